#pragma once
// The car shop's editor data (assets/shop.json): the coin price progressions, the carousel's card
// size and glide, the pictures of the cards' backs and decorations, and one card per car level with
// its picture. Read through the checked reader: a price of 0 or less, a card missing for a level of
// the catalogue or a malformed field is an error naming the file and the entry, and the shop then
// takes its built-in data (the catalogue's pictures and the standard prices).

#include "engine/data/JsonReader.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/ScrollEntry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::garage {

struct CarShopCard {
    int level = 0;
    std::string icon;
};

struct CarShopData {
    static constexpr const char* FILE_NAME = "shop.json";

    ShopPrices prices;
    float cardWidth = 150;
    float cardSpacing = 170;
    float snapSpeed = 10;
    float velocityCutoff = 50;
    float arrowPadding = 100;
    std::string back = "shop_card_back";
    std::string backLight = "shop_card_back_light";
    std::string newRays = "shop_rays_new";
    std::string freeRays = "shop_rays_free";
    std::string arrowLeft = "shop_arrow_left";
    std::string arrowRight = "shop_arrow_right";
    std::vector<CarShopCard> cards;
    // Error and warning lines of the load (also logged).
    std::vector<std::string> errors;

    // The built-in data: one card per catalogue level with the catalogue's picture.
    static CarShopData BuiltIn(const CarCatalogue& catalogue);
    // A parsed file checked against the catalogue; with an error, the built-in data (the lines kept).
    static CarShopData Read(const std::optional<engine::Json>& json, engine::LoadReport& report,
                            const CarCatalogue& catalogue);
    static CarShopData Parse(std::string_view jsonText, const CarCatalogue& catalogue,
                             std::string_view sourceName = FILE_NAME);
    static CarShopData Load(const std::filesystem::path& file, const CarCatalogue& catalogue);
};

} // namespace pitlane::garage
