// Every sprite id the game can show has a drawing: the ids the assets name (any "sprite" or "icon"
// field of a data file, the car catalogue's icons), the ids the scene builders put on images,
// buttons and fly-in icons of the start-up scene and the garage (walked with everything in them,
// shown or hidden), and the kit's garage buttons. A new menu that brings a sprite id without its SVG
// under assets/sprites/ fails here.

#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/core/GamePaths.h"
#include "game/core/ImageChangeComponent.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeSpace.h"
#include "game/menus/CurrencyUI.h"
#include "game/scenes/GameScenes.h"
#include "game/ui/UiKit.h"
#include "tests/scenario/ScenarioFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace pitlane::game::test {
namespace {

namespace fs = std::filesystem;

bool NamesASprite(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key.find("sprite") != std::string::npos || key.find("icon") != std::string::npos;
}

// String values of sprite-like keys anywhere in a JSON value.
void SpritesIn(const nlohmann::json& value, std::set<std::string>& ids, const std::string& key = "") {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            SpritesIn(it.value(), ids, it.key());
    } else if (value.is_array()) {
        for (const auto& item : value)
            SpritesIn(item, ids, key);
    } else if (value.is_string() && NamesASprite(key) && !value.get<std::string>().empty()) {
        ids.insert(value.get<std::string>());
    }
}

std::set<std::string> AssetSprites() {
    std::set<std::string> ids;
    for (const auto& entry : fs::recursive_directory_iterator(GamePaths::AssetsDir())) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(root.is_discarded()) << entry.path();
        if (!root.is_discarded()) SpritesIn(root, ids);
    }
    for (const garage::CarTemplateData& car : garage::CarTemplates::Catalogue().cars) {
        ids.insert(car.icon);
        ids.insert(car.iconFade);
    }
    return ids;
}

// The ids on everything the scenes built, hidden or shown.
std::set<std::string> SceneSprites() {
    std::set<std::string> ids;
    for (engine::Image* image : engine::GameObject::FindObjectsOfType<engine::Image>(true))
        if (image->hasSprite()) ids.insert(image->sprite());
    for (engine::SpriteRenderer* sprite : engine::GameObject::FindObjectsOfType<engine::SpriteRenderer>(true))
        if (!sprite->sprite.empty()) ids.insert(sprite->sprite);
    for (ImageChangeComponent* change : engine::GameObject::FindObjectsOfType<ImageChangeComponent>(true))
        for (const ImageItem& item : change->imageItems)
            if (!item.sprite.empty()) ids.insert(item.sprite);
    for (garage::MergeSpace* space : engine::GameObject::FindObjectsOfType<garage::MergeSpace>(true))
        for (const std::string* id :
             {&space->crateSprite_random, &space->crateSprite_purchase, &space->crateSprite_prize})
            if (!id->empty()) ids.insert(*id);
    return ids;
}

class SpriteCoverageTest : public ScenarioFixture {};

TEST_F(SpriteCoverageTest, EverySpriteIdOfTheAssetsAndTheScenesHasADrawing) {
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    std::set<std::string> ids = SceneSprites();
    RunSeconds(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    // Icons of every currency in flight, so the fly-in templates are built too.
    menus::CurrencyUI::GiveRewardedCoins(500, 1, 0, 5, 1, 0, 360, 1, true, false);
    menus::CurrencyUI::GiveRewardedGems(5, 1, 0, 5, 1, 0, 360, 1, true);
    menus::CurrencyUI::GiveRewardedUltraCurrency(5, 1, 0, 5, 1, 0, 360, 1, true);
    // A crate on the board, opened: the board shows a car picture.
    for (int frame = 0; frame < 6 * 60 && garage::MergeArea::Instance()->NumMergeableObjects(-1) < 1; ++frame)
        Step();
    Tap("Garage/Canvas/Board/Space0");
    Step(20);
    ids.merge(SceneSprites());
    for (const std::string& id : AssetSprites())
        ids.insert(id);
    for (const ui::ButtonArt& button : ui::GarageButtons())
        ids.insert(button.sprite);

    // The walk reaches what it must: crates, cars, currencies, the board's own pictures.
    for (const char* expected :
         {"crate_random", "crate_purchase", "crate_prize", "car_00", "car_49_fade", "icon_coin", "icon_gem",
          "icon_ultra", "trash_can", "vip_tile", "space_tile", "lent_marker", "slot_empty", "challenge_off",
          "button_camera", "button_race"})
        EXPECT_TRUE(ids.count(expected)) << expected << " was not found by the walk";

    const fs::path folder = GamePaths::AssetsDir() / "sprites";
    for (const std::string& id : ids)
        EXPECT_TRUE(fs::is_regular_file(folder / (id + ".svg")))
            << "sprite id '" << id << "' has no drawing " << (folder / (id + ".svg")).string();
}

} // namespace
} // namespace pitlane::game::test
