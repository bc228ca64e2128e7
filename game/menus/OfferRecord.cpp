/*
 * Holds the offer record's rules and its two JSON forms. The player's running offers go from
 * StateSerializer::Load through FromJson, and back through Save and ToJson to the player
 * preferences; there, a bad field falls back to a default so that the rest survives. The
 * designers' offers.json goes through OfferData::Assets, Load and Parse, where problems are
 * collected in a report and a report that is not ok discards the whole file. The name tables and
 * the enum values must stay in the same order, since both forms rely on it.
 */
#include "game/menus/OfferRecord.h"

#include "engine/core/Seams.h"
#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/GamePaths.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <array>
#include <fmt/format.h>

namespace pitlane::menus {

using engine::Json;
using engine::JsonEntry;
using engine::Range;

namespace {

// A name's position is its enum value, for printing and for reading offers.json alike. The array
// sizes appear again as the literal counts in StateSerializer::FromJson, so a new value must be
// added in both places.
constexpr std::array<const char*, 7> CONTENT_NAMES{"NONE",      "GEMS",        "CAR",         "SPEED_BOOST",
                                                   "TIME_WARP", "EARNINGS_5X", "MYSTERY_CARS"};
constexpr std::array<const char*, 5> COST_NAMES{"NONE", "IAP", "GEMS", "AD", "REVIEW"};
constexpr std::array<const char*, 3> SPEND_NAMES{"LOW", "MEDIUM", "HIGH"};

// A value outside the table gives "NONE" instead of reading past the end, for instance 7 in the
// seven content names. Spend levels use the same fallback although their table has no such entry.
template <size_t N> const char* NameOf(const std::array<const char*, N>& names, int value) {
    return value >= 0 && value < static_cast<int>(N) ? names[static_cast<size_t>(value)] : "NONE";
}

// A missing id and an empty one count as the same, since offers.json yields an empty string where
// other records may hold no value. An empty id does not match a filled one.
bool SameId(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return *a == *b;
}

// A missing id is written as null, which IdFromJson reads back as missing, so it stays distinct
// from an empty string after a save and a load.
Json IdToJson(const std::optional<std::string>& id) {
    return id ? Json(*id) : Json(nullptr);
}

std::optional<std::string> IdFromJson(const Json& object, const char* field) {
    auto it = object.find(field);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A missing field, a non-integer or a number outside 0 to count - 1 becomes the zero value. A
// stored content of 9 with a count of 7 therefore loads as NONE instead of an invalid enum.
template <class E> E EnumFromJson(const Json& object, const char* field, int count) {
    auto it = object.find(field);
    if (it == object.end() || !it->is_number_integer()) return E{};
    const int v = it->get<int>();
    return v >= 0 && v < count ? static_cast<E>(v) : E{};
}

// Missing or non-numeric fields read as 0, which for the undiscounted amounts means that there is
// no discount.
double NumberFromJson(const Json& object, const char* field) {
    auto it = object.find(field);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool BoolFromJson(const Json& object, const char* field) {
    auto it = object.find(field);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

const char* OfferContentName(E_OFFER_CONTENT content) {
    return NameOf(CONTENT_NAMES, static_cast<int>(content));
}
const char* OfferCostName(E_OFFER_COST cost) {
    return NameOf(COST_NAMES, static_cast<int>(cost));
}
const char* SpendLevelName(E_SPEND_LEVEL level) {
    return NameOf(SPEND_NAMES, static_cast<int>(level));
}

engine::RandomStream& OfferRandom() {
    return engine::StreamFor("offers");
}

// ---- the record ----

bool SpecialOffer::Equals(const SpecialOffer* lhs, const SpecialOffer* rhs) {
    // Two nulls are deliberately not equal: a caller asking whether an offer is the one shown gets
    // false when there is none.
    if (lhs == rhs) return lhs != nullptr;
    if (!lhs || !rhs) return false;
    // Expiry, duration, seen, character, bigOffer and idx are left out, so copies of an offer
    // still match when only those differ. Amounts are compared exactly, so a floor applied to one
    // copy alone, such as cost1Amount raised from 0 to 1, breaks the match.
    return lhs->content1 == rhs->content1 && lhs->content2 == rhs->content2 && lhs->cost1 == rhs->cost1 &&
           lhs->cost2 == rhs->cost2 && lhs->content1Amount == rhs->content1Amount &&
           lhs->content2Amount == rhs->content2Amount && lhs->cost1Amount == rhs->cost1Amount &&
           lhs->cost1Amount_noDiscount == rhs->cost1Amount_noDiscount &&
           lhs->cost2Amount == rhs->cost2Amount &&
           lhs->cost2Amount_noDiscount == rhs->cost2Amount_noDiscount &&
           lhs->showInStore == rhs->showInStore && lhs->spendLevel == rhs->spendLevel &&
           SameId(lhs->purchaseId, rhs->purchaseId) &&
           SameId(lhs->purchaseId_noDiscount, rhs->purchaseId_noDiscount);
}

bool SpecialOffer::Expired() const {
    // The comparison is strict, so an offer is still valid at the exact moment of its expiry. An
    // expiry of MinValue, left by an unreadable time, counts as expired.
    return game::GameClock::UnbiasedNow() > expiryTime;
}

// Sets the character for a big offer; other offers keep theirs. The call can consume the stored
// next-boss value and otherwise draws a random number, so calling it twice may give two different
// characters.
void SpecialOffer::PickCharacter() {
    if (!bigOffer) return;
    const int nextBoss = game::ZeltPlayerPrefs::GetInt(game::keys::NEXT_BOSS_OFFER, -1);
    if (nextBoss != -1) {
        // The stored boss counts from 0 and characters from 1, so a stored 2 gives character 3.
        // The clamp keeps a damaged preference within 1 to 6.
        character = static_cast<E_CHARACTER>(std::clamp(nextBoss + 1, 1, 6));
        // Writing -1 marks the request as used, so the next big offer goes back to the random
        // choice.
        game::ZeltPlayerPrefs::SetInt(game::keys::NEXT_BOSS_OFFER, -1);
        return;
    }
    // The range grows with progress: with 0 stored the draw can only give character 1, and with 2
    // stored it gives 1 to 3. The clamp to 5 keeps the highest result at 6.
    const int beaten = std::clamp(game::ZeltPlayerPrefs::GetInt(game::keys::BEAT_BOSS_RACE, 0), 0, 5);
    character = static_cast<E_CHARACTER>(1 + OfferRandom().RangeInclusive(0, beaten));
}

void SpecialOffer::SerializeExpiryTime() {
    // expiryTime is the value the game works with, and the string is its stored form. It goes
    // stale when expiryTime changes, so it has to be refreshed before ToJson.
    expiryTimeStr = game::ZeltPlayerPrefs::TimeToText(expiryTime);
}

void SpecialOffer::DeserializeExpiryTime() {
    engine::DateTime parsed;
    // Text that does not parse becomes the earliest time, so a damaged offer expires at once
    // rather than running without end.
    expiryTime =
        engine::DateTime::TryParseStored(expiryTimeStr, parsed) ? parsed : engine::DateTime::MinValue();
}

std::string SpecialOffer::ToString() const {
    return fmt::format("{} ({}), {} ({}), {} ({}), {} ({}), {}, {}", OfferCostName(cost1), cost1Amount,
                       OfferCostName(cost2), cost2Amount, OfferContentName(content1), content1Amount,
                       OfferContentName(content2), content2Amount, purchaseId.value_or(""),
                       SpendLevelName(spendLevel));
}

// ---- stored state ----

std::string StateSerializer::ToJson(const std::vector<OfferPtr>& offers) {
    // Enums are stored as numbers, so reordering their values would change the meaning of offers
    // already saved. Only expiryTimeStr carries the expiry, which is why Save refreshes it first.
    Json list = Json::array();
    for (const OfferPtr& o : offers) {
        // Null entries are dropped here, so FromJson has no gaps to restore.
        if (!o) continue;
        Json j;
        j["content1"] = static_cast<int>(o->content1);
        j["content2"] = static_cast<int>(o->content2);
        j["cost1"] = static_cast<int>(o->cost1);
        j["cost2"] = static_cast<int>(o->cost2);
        j["content1Amount"] = o->content1Amount;
        j["content2Amount"] = o->content2Amount;
        j["cost1Amount"] = o->cost1Amount;
        j["cost1Amount_noDiscount"] = o->cost1Amount_noDiscount;
        j["cost2Amount"] = o->cost2Amount;
        j["cost2Amount_noDiscount"] = o->cost2Amount_noDiscount;
        j["expiryDurationMinutes"] = o->expiryDurationMinutes;
        j["expiryTimeStr"] = o->expiryTimeStr;
        j["showInStore"] = o->showInStore;
        j["purchaseId"] = IdToJson(o->purchaseId);
        j["purchaseId_noDiscount"] = IdToJson(o->purchaseId_noDiscount);
        j["spendLevel"] = static_cast<int>(o->spendLevel);
        j["seen"] = o->seen;
        j["character"] = static_cast<int>(o->character);
        j["bigOffer"] = o->bigOffer;
        j["idx"] = o->idx;
        list.push_back(std::move(j));
    }
    Json root;
    root["offers"] = std::move(list);
    return root.dump();
}

// No value means that the text is not a JSON object. An object without an offers list is valid and
// gives an empty vector. The expiry is left as text for the caller to convert.
std::optional<std::vector<OfferPtr>> StateSerializer::FromJson(std::string_view text) {
    engine::LoadReport report("specialOffers");
    const auto root = engine::ParseJsonText(text, report);
    if (!root || !root->is_object()) {
        engine::LogSink::Warning("specialOffers: the stored offers do not read; no offers kept");
        return std::nullopt;
    }
    std::vector<OfferPtr> offers;
    auto it = root->find("offers");
    if (it == root->end() || !it->is_array()) return offers;
    for (const Json& j : *it) {
        // One entry of the wrong kind is skipped without losing the others.
        if (!j.is_object()) continue;
        auto o = std::make_shared<SpecialOffer>();
        o->content1 = EnumFromJson<E_OFFER_CONTENT>(j, "content1", 7);
        o->content2 = EnumFromJson<E_OFFER_CONTENT>(j, "content2", 7);
        o->cost1 = EnumFromJson<E_OFFER_COST>(j, "cost1", 5);
        o->cost2 = EnumFromJson<E_OFFER_COST>(j, "cost2", 5);
        o->content1Amount = NumberFromJson(j, "content1Amount");
        o->content2Amount = NumberFromJson(j, "content2Amount");
        o->cost1Amount = NumberFromJson(j, "cost1Amount");
        o->cost1Amount_noDiscount = NumberFromJson(j, "cost1Amount_noDiscount");
        o->cost2Amount = NumberFromJson(j, "cost2Amount");
        o->cost2Amount_noDiscount = NumberFromJson(j, "cost2Amount_noDiscount");
        o->expiryDurationMinutes = NumberFromJson(j, "expiryDurationMinutes");
        auto str = j.find("expiryTimeStr");
        o->expiryTimeStr = str != j.end() && str->is_string() ? str->get<std::string>() : "";
        o->showInStore = BoolFromJson(j, "showInStore");
        o->purchaseId = IdFromJson(j, "purchaseId");
        o->purchaseId_noDiscount = IdFromJson(j, "purchaseId_noDiscount");
        o->spendLevel = EnumFromJson<E_SPEND_LEVEL>(j, "spendLevel", 3);
        o->seen = BoolFromJson(j, "seen");
        // The count of 7 admits 0 to 6: the six characters that PickCharacter can choose, plus the
        // zero value.
        o->character = EnumFromJson<E_CHARACTER>(j, "character", 7);
        o->bigOffer = BoolFromJson(j, "bigOffer");
        auto idx = j.find("idx");
        o->idx = idx != j.end() && idx->is_number_integer() ? idx->get<int>() : 0;
        offers.push_back(std::move(o));
    }
    return offers;
}

StateSerializer StateSerializer::Load() {
    const std::string json = game::ZeltPlayerPrefs::GetString(game::keys::SPECIAL_OFFERS, "");
    game::Util::LogFormat("<color=red>json = '{0}'</color>", json);
    StateSerializer state;
    // No stored text is the normal state before the first save, so it returns early and avoids the
    // warning that FromJson would log.
    if (json.empty()) return state;
    // If the text does not read, the list stays empty and the game goes on without offers.
    if (auto offers = FromJson(json)) state.offers = std::move(*offers);
    for (const OfferPtr& o : state.offers) {
        // FromJson fills only the string, so this must run before anything asks whether the offer
        // has expired.
        o->DeserializeExpiryTime();
        // The main content gives at least 1, so a missing amount read as 0 becomes 1.
        // content2Amount has no such floor, because 0 is its normal value when there is no second
        // content.
        o->content1Amount = std::max(1.0, o->content1Amount);
    }
    return state;
}

void StateSerializer::Save() {
    // The strings must be brought up to date before ToJson, or the save would hold the old expiry
    // times.
    for (const OfferPtr& o : offers)
        if (o) o->SerializeExpiryTime();
    game::ZeltPlayerPrefs::SetString(game::keys::SPECIAL_OFFERS, ToJson(offers));
}

// ---- editor data ----

namespace {

// Reads an enum by name, where accepted may allow fewer names than the table holds. An absent
// optional field gives the zero value, while no value means the field is unusable. The result is
// the name's position: "TIME_WARP" is entry 4 of the content names and becomes value 4.
template <class E, size_t N>
std::optional<E> ReadEnum(const JsonEntry& e, std::string_view field, const std::array<const char*, N>& names,
                          std::initializer_list<std::string_view> accepted, bool optional) {
    if (optional && !e.Has(field)) return E{};
    const auto text = e.OneOf(field, accepted);
    if (!text) return std::nullopt;
    for (size_t i = 0; i < N; ++i)
        if (*text == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// Reads one big offer. The fields are all read before the result is judged, so a single run can
// report several mistakes in the same entry.
std::optional<SpecialOffer> ReadBigOffer(const JsonEntry& e) {
    if (!e.ExpectObject()) return std::nullopt;
    e.OnlyKeys({"spendLevel", "content1", "content1Amount", "content2", "content2Amount", "cost1",
                "cost1Amount", "cost1Amount_noDiscount", "cost2", "cost2Amount", "cost2Amount_noDiscount",
                "expiryDurationMinutes", "showInStore", "purchaseId", "purchaseId_noDiscount"});
    // Big offers give what the store's panels can show: gems, a car or a time warp.
    const std::initializer_list<std::string_view> contents{"NONE", "GEMS", "CAR", "TIME_WARP"};
    // Videos and reviews are not accepted as payment for a big offer.
    const std::initializer_list<std::string_view> costs{"NONE", "IAP", "GEMS"};
    SpecialOffer o;
    o.bigOffer = true;
    auto spend = ReadEnum<E_SPEND_LEVEL>(e, "spendLevel", SPEND_NAMES, {"LOW", "MEDIUM", "HIGH"}, false);
    auto c1 = ReadEnum<E_OFFER_CONTENT>(e, "content1", CONTENT_NAMES, contents, false);
    auto c2 = ReadEnum<E_OFFER_CONTENT>(e, "content2", CONTENT_NAMES, contents, true);
    auto k1 = ReadEnum<E_OFFER_COST>(e, "cost1", COST_NAMES, costs, false);
    auto k2 = ReadEnum<E_OFFER_COST>(e, "cost2", COST_NAMES, costs, true);
    auto a1 = e.Number("content1Amount", Range::AtLeast(1));
    // The second content, the second cost and the undiscounted amounts are optional, with 0
    // standing for absent. The first content and the first cost need an amount of at least 1.
    auto a2 = e.Number("content2Amount", 0, Range::AtLeast(0));
    auto p1 = e.Number("cost1Amount", Range::AtLeast(1));
    auto p1full = e.Number("cost1Amount_noDiscount", 0, Range::AtLeast(0));
    auto p2 = e.Number("cost2Amount", 0, Range::AtLeast(0));
    auto p2full = e.Number("cost2Amount_noDiscount", 0, Range::AtLeast(0));
    auto life = e.Number("expiryDurationMinutes", Range::Above0());
    auto store = e.Bool("showInStore", false);
    auto id = e.Text("purchaseId");
    // Without this id the field becomes an empty string, which SameId and the popup's discount
    // check treat as no id.
    auto idFull = e.Text("purchaseId_noDiscount", std::string());
    if (!spend || !c1 || !c2 || !k1 || !k2 || !a1 || !a2 || !p1 || !p1full || !p2 || !p2full || !life ||
        !store || !id || !idFull)
        return std::nullopt;
    // The checks from here on concern how fields fit together. They record an error but still
    // return the offer; the decision to reject the data is made in OfferData::Assets from the
    // report.
    if (*c1 == E_OFFER_CONTENT::NONE) e.Error("'content1' must give something");
    if (*k1 == E_OFFER_COST::NONE) e.Error("'cost1' must name a way to pay");
    if (*c2 != E_OFFER_CONTENT::NONE && *a2 < 1) e.Error("'content2Amount' must be at least 1");
    // The level is cut to an int when the car's sprite is looked up, so 7.5 would otherwise show
    // as level 7.
    if (*c1 == E_OFFER_CONTENT::CAR && *a1 != std::floor(*a1)) e.Error("a car's level must be whole");
    // 0 means no discount and is allowed. A price of 200 with 150 as the full price is an error,
    // since the popup would show a negative discount.
    if (*p1full != 0 && *p1full < *p1) e.Error("'cost1Amount_noDiscount' must not be below 'cost1Amount'");
    o.spendLevel = *spend;
    o.content1 = *c1;
    o.content2 = *c2;
    o.cost1 = *k1;
    o.cost2 = *k2;
    o.content1Amount = *a1;
    o.content2Amount = *a2;
    o.cost1Amount = *p1;
    o.cost1Amount_noDiscount = *p1full;
    o.cost2Amount = *p2;
    o.cost2Amount_noDiscount = *p2full;
    o.expiryDurationMinutes = *life;
    o.showInStore = *store;
    o.purchaseId = *id;
    o.purchaseId_noDiscount = *idFull;
    return o;
}

// Overwrites only the rules that are present and valid; the rest keep what r already holds, which
// is the built-in set when called from Parse.
void ReadSmallOffers(const JsonEntry& e, SmallOfferRules& r) {
    e.OnlyKeys({"reviewMinCarLevel", "reviewRepeatChance", "reviewGems", "reviewLifetimeSeconds",
                "kindWeights", "discountMin", "discountMax", "lifetimeSeconds", "aggressiveLifetimeSeconds",
                "timeWarps", "speedBoostAmount", "speedBoostPrices", "speedBoostFullPrice", "earnings5xGems",
                "mysteryCarsGems", "mysteryCarsGemsHigh", "mysteryCarsHighLevel", "shortLifetimeSeconds"});
    auto integer = [&](const char* f, int& out) {
        if (auto v = e.Integer(f, Range::Between(0, 1000))) out = static_cast<int>(*v);
    };
    auto number = [&](const char* f, double& out, Range range) {
        if (auto v = e.Number(f, range)) out = *v;
    };
    auto fraction = [&](const char* f, float& out) {
        if (auto v = e.Number(f, Range::Between(0, 1))) out = static_cast<float>(*v);
    };
    integer("reviewMinCarLevel", r.reviewMinCarLevel);
    fraction("reviewRepeatChance", r.reviewRepeatChance);
    number("reviewGems", r.reviewGems, Range::AtLeast(1));
    number("reviewLifetimeSeconds", r.reviewLifetimeSeconds, Range::Above0());
    fraction("discountMin", r.discountMin);
    fraction("discountMax", r.discountMax);
    // This compares the final values, so giving only one of the two limits still checks it against
    // the built-in value of the other.
    if (r.discountMax < r.discountMin) e.Error("'discountMax' must not be below 'discountMin'");
    number("lifetimeSeconds", r.lifetimeSeconds, Range::Above0());
    number("aggressiveLifetimeSeconds", r.aggressiveLifetimeSeconds, Range::Above0());
    number("speedBoostAmount", r.speedBoostAmount, Range::Above0());
    number("speedBoostFullPrice", r.speedBoostFullPrice, Range::AtLeast(1));
    number("earnings5xGems", r.earnings5xGems, Range::AtLeast(1));
    number("mysteryCarsGems", r.mysteryCarsGems, Range::AtLeast(1));
    number("mysteryCarsGemsHigh", r.mysteryCarsGemsHigh, Range::AtLeast(1));
    integer("mysteryCarsHighLevel", r.mysteryCarsHighLevel);
    number("shortLifetimeSeconds", r.shortLifetimeSeconds, Range::Above0());
    if (auto list = e.List("kindWeights")) {
        // Weights are collected apart from the rules and taken over only as a full set. A rejected
        // weight leaves four of five, and the whole list is refused; otherwise the later weights
        // would shift to the wrong kinds.
        std::vector<float> weights;
        // A weight of 0 is accepted here, unlike in the two lists below, where each choice needs a
        // weight above 0.
        for (const JsonEntry& w : list->Items("weight"))
            if (auto v = w.AsNumber(Range::AtLeast(0))) weights.push_back(static_cast<float>(*v));
        if (weights.size() != 5)
            list->Error("must hold five weights (CAR, TIME_WARP, SPEED_BOOST, MYSTERY_CARS, EARNINGS_5X)");
        else
            r.kindWeights = weights;
    }
    if (auto list = e.List("timeWarps")) {
        std::vector<TimeWarpChoice> choices;
        for (const JsonEntry& w : list->Items("time warp")) {
            if (!w.ExpectObject()) continue;
            w.OnlyKeys({"hours", "weight", "fullPrice"});
            auto h = w.Number("hours", Range::Above0());
            auto wt = w.Number("weight", Range::Above0());
            auto p = w.Number("fullPrice", Range::AtLeast(2));
            // A time warp counts only if its three values are usable, so no choice with a made-up
            // price enters the list.
            if (h && wt && p) choices.push_back({*h, static_cast<float>(*wt), *p});
        }
        // A usable list replaces the built-in choices instead of adding to them. An empty one is
        // an error and leaves the old choices in place, so there is still something to draw from.
        if (choices.empty())
            list->Error("needs at least one time warp");
        else
            r.timeWarps = choices;
    }
    if (auto list = e.List("speedBoostPrices")) {
        std::vector<PriceChoice> choices;
        for (const JsonEntry& w : list->Items("price")) {
            if (!w.ExpectObject()) continue;
            w.OnlyKeys({"gems", "weight"});
            auto g = w.Number("gems", Range::AtLeast(1));
            auto wt = w.Number("weight", Range::Above0());
            if (g && wt) choices.push_back({*g, static_cast<float>(*wt)});
        }
        // The same rule as for time warps: replace the list as a whole, or keep the previous
        // prices.
        if (choices.empty())
            list->Error("needs at least one price");
        else
            r.speedBoostPrices = choices;
    }
}

} // namespace

OfferData OfferData::Parse(const Json& root, engine::LoadReport& report) {
    OfferData data;
    const JsonEntry top = engine::RootEntry(root, report);
    if (!top.ExpectObject()) return data;
    top.OnlyKeys({"bigOffers", "smallOffers", "storePacks"});
    if (auto list = top.List("bigOffers")) {
        int i = 0;
        for (const JsonEntry& e : list->Items("big offer", true)) {
            if (auto o = ReadBigOffer(e)) {
                // The index is the entry's position in the file, and i advances even if an entry
                // does not read. If entry 0 is refused, entry 1 still gets idx 1, so messages
                // point to the right place.
                o->idx = i;
                // Purchase ids must be unique among big offers. The comparison runs before the new
                // offer is added, so an offer does not clash with itself.
                for (const SpecialOffer& other : data.bigOffers)
                    if (other.purchaseId == o->purchaseId)
                        e.Error("'purchaseId' " + *o->purchaseId + " is already used by big offer " +
                                std::to_string(other.idx));
                data.bigOffers.push_back(*o);
            }
            ++i;
        }
    }
    if (auto rules = top.Object("smallOffers")) ReadSmallOffers(*rules, data.smallOffers);
    if (auto list = top.List("storePacks")) {
        for (const JsonEntry& e : list->Items("pack")) {
            if (!e.ExpectObject()) continue;
            e.OnlyKeys({"gems", "ultra"});
            auto g = e.Number("gems", Range::AtLeast(1));
            auto u = e.Number("ultra", Range::AtLeast(1));
            // A pack is added only when both amounts are usable.
            if (g && u) data.storePacks.push_back({*g, *u});
        }
    }
    return data;
}

OfferData OfferData::Load(const std::string& path, engine::LoadReport& report) {
    const auto json = engine::ReadJsonFile(path, report);
    // An unreadable file gives the same empty data as one without entries, so the caller has to
    // look at the report to tell them apart.
    if (!json) return {};
    return Parse(*json, report);
}

const OfferData& OfferData::Assets() {
    static engine::ProcessStatic<std::shared_ptr<const OfferData>> cached;
    // The first call loads the file and later calls reuse the result. The fallback is cached as
    // well, so a broken file is read and logged once and not again on each call.
    if (!*cached) {
        const std::string path = (game::GamePaths::AssetsDir() / "offers.json").string();
        engine::LoadReport report(path);
        OfferData loaded = Load(path, report);
        report.Log();
        if (!report.ok()) {
            engine::LogSink::Error(
                "offers.json: unusable; no big offers, built-in small offers, no store packs");
            // Data that was partly read is thrown away as a whole, so the game runs on either the
            // complete file or the built-in rules, not on a mixture with faulty entries.
            loaded = OfferData{};
        }
        *cached = std::make_shared<const OfferData>(std::move(loaded));
    }
    return **cached;
}

} // namespace pitlane::menus
