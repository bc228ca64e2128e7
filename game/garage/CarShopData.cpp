/*
 * Fills one CarShopData from the shop's JSON, checked against the car catalogue. Parse and Load
 * differ only in where the JSON comes from; both end in Read, which lets ReadShop overwrite the
 * struct's defaults field by field and report faults as it goes. Only afterwards does Read look at
 * the report, and one error anywhere discards every file value in favour of BuiltIn. The catalogue
 * has to be loaded first, because the number of cards is compared with its number of cars.
 */
#include "game/garage/CarShopData.h"

#include <fmt/format.h>

namespace pitlane::garage {

// Fills the cards only; prices, sizes and sprite ids keep the defaults of the struct's members. An
// empty catalogue gives a shop without cards.
CarShopData CarShopData::BuiltIn(const CarCatalogue& catalogue) {
    CarShopData data;
    for (const CarTemplateData& car : catalogue.cars)
        data.cards.push_back({car.level, car.icon});
    return data;
}

namespace {

// Hands the reader no fallback, whereas ReadFloat and ReadSprite pass the current value as one.
// Without a result the default in out stays.
void ReadNumber(const engine::JsonEntry& e, const char* field, double& out, engine::Range range) {
    if (auto v = e.Number(field, range)) out = *v;
}

void ReadFloat(const engine::JsonEntry& e, const char* field, float& out, engine::Range range) {
    if (auto v = e.Number(field, out, range)) out = static_cast<float>(*v);
}

void ReadSprite(const engine::JsonEntry& e, const char* field, std::string& out) {
    if (auto v = e.Text(field, out)) out = *v;
}

void ReadShop(const engine::JsonEntry& root, CarShopData& data, const CarCatalogue& catalogue) {
    if (!root.ExpectObject()) return;
    root.OnlyKeys({"prices", "carousel", "look", "cards"});
    if (const auto prices = root.Object("prices")) {
        prices->OnlyKeys({"firstLevelBase", "firstLevelGrowth", "base", "levelGrowth", "purchaseGrowth"});
        ReadNumber(*prices, "firstLevelBase", data.prices.firstLevelBase, engine::Range::Above0());
        ReadNumber(*prices, "firstLevelGrowth", data.prices.firstLevelGrowth, engine::Range::Above0());
        ReadNumber(*prices, "base", data.prices.base, engine::Range::Above0());
        ReadNumber(*prices, "levelGrowth", data.prices.levelGrowth, engine::Range::Above0());
        ReadNumber(*prices, "purchaseGrowth", data.prices.purchaseGrowth, engine::Range::Above0());
    }
    // This section and "look" may be left out, and their defaults then stand. A padding of 0 is
    // accepted; the other sizes and speeds must be above 0.
    if (const auto carousel = root.OptionalObject("carousel")) {
        carousel->OnlyKeys({"cardWidth", "cardSpacing", "snapSpeed", "velocityCutoff", "arrowPadding"});
        ReadFloat(*carousel, "cardWidth", data.cardWidth, engine::Range::Above0());
        ReadFloat(*carousel, "cardSpacing", data.cardSpacing, engine::Range::Above0());
        ReadFloat(*carousel, "snapSpeed", data.snapSpeed, engine::Range::Above0());
        ReadFloat(*carousel, "velocityCutoff", data.velocityCutoff, engine::Range::Above0());
        ReadFloat(*carousel, "arrowPadding", data.arrowPadding, engine::Range::AtLeast(0));
    }
    if (const auto look = root.OptionalObject("look")) {
        look->OnlyKeys({"back", "backLight", "newRays", "freeRays", "arrowLeft", "arrowRight"});
        ReadSprite(*look, "back", data.back);
        ReadSprite(*look, "backLight", data.backLight);
        ReadSprite(*look, "newRays", data.newRays);
        ReadSprite(*look, "freeRays", data.freeRays);
        ReadSprite(*look, "arrowLeft", data.arrowLeft);
        ReadSprite(*look, "arrowRight", data.arrowRight);
    }
    const auto cards = root.List("cards");
    if (!cards) return;
    // Card i sells level i: the rows run 0, 1, 2 ... up to the catalogue's top level.
    for (const engine::JsonEntry& item : cards->Items("card", true)) {
        // A faulty row is skipped without a card, so the next row no longer fits: if row 2 has no
        // icon, row 3 meets an expected level of 2 and ends the reading.
        if (!item.ExpectObject()) continue;
        item.OnlyKeys({"level", "icon"});
        const auto level = item.Integer("level", engine::Range::Between(0, 1e6));
        const auto icon = item.Text("icon");
        if (!level || !icon) continue;
        // Only rows in order are appended, so the number of cards so far is also the level the
        // next row must have.
        const int expected = static_cast<int>(data.cards.size());
        if (*level != expected) {
            item.Error(
                fmt::format("has level {}; the card for level {} is missing (cards run in level order)",
                            *level, expected));
            return;
        }
        data.cards.push_back({static_cast<int>(*level), *icon});
    }
    // The loop can't notice rows missing at the end or rows beyond the catalogue, so the counts
    // are compared here. With 12 cards and an empty catalogue the second branch reports it and the
    // shop ends up with no cards.
    if (data.cards.size() < catalogue.cars.size())
        cards->Error(fmt::format("the card for level {} is missing (the catalogue has {} levels)",
                                 data.cards.size(), catalogue.cars.size()));
    else if (data.cards.size() > catalogue.cars.size())
        cards->Error(fmt::format("has {} cards; the catalogue has only {} levels", data.cards.size(),
                                 catalogue.cars.size()));
}

} // namespace

CarShopData CarShopData::Read(const std::optional<engine::Json>& json, engine::LoadReport& report,
                              const CarCatalogue& catalogue) {
    CarShopData data;
    if (json) ReadShop(engine::RootEntry(*json, report), data, catalogue);
    if (!report.ok()) {
        // Added before the report is logged and copied, so that both the log and data.errors say
        // what the shop fell back to.
        report.errors.back() += "; the shop takes its built-in cards and prices";
        data = BuiltIn(catalogue);
    }
    report.Log();
    // Has to follow the swap to BuiltIn, which replaces the whole struct and would wipe lines
    // stored earlier.
    data.errors = report.errors;
    data.errors.insert(data.errors.end(), report.warnings.begin(), report.warnings.end());
    return data;
}

CarShopData CarShopData::Parse(std::string_view jsonText, const CarCatalogue& catalogue,
                               std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    const auto json = engine::ParseJsonText(jsonText, report);
    return Read(json, report, catalogue);
}

CarShopData CarShopData::Load(const std::filesystem::path& file, const CarCatalogue& catalogue) {
    engine::LoadReport report{file.string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    return Read(json, report, catalogue);
}

} // namespace pitlane::garage
