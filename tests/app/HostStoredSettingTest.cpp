// The runner's --set: a stored setting checked against the key table and written before start-up, so
// the game reads it as it would read a saved value.

#include "app/common/Host.h"
#include "app/headless/RunnerOptions.h"
#include "engine/core/Runtime.h"
#include "game/core/GameController.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane;

TEST(HostStoredSettingTest, ASettingMustNameAKeyOfTheGameAndFitItsType) {
    struct Case {
        const char* text;
        bool ok;
        const char* stored; // as the store keeps it
    };
    // Gem amounts are kept with two decimals, so 100 becomes 100.00, while beatBossRace keeps -1
    // as it is. The pattern mission{0}{1} is refused as a key, yet missionMERGE0, with its places
    // filled, passes. Infinity, a reviewOfferShown of 2 and text without an equals sign are
    // refused too.
    const std::vector<Case> cases{
        {"numGems=100", true, "100.00"},
        {"numGems=2.5", true, "2.50"},
        {"beatBossRace=-1", true, "-1"},
        {"reviewOfferShown=1", true, "1"},
        {"nextSo=01/02/2026 10:00:00", true, "01/02/2026 10:00:00"},
        {"mission{0}{1}=3", false, ""},
        {"missionMERGE0=3", true, "3"},
        {"numGems=lots", false, ""},
        {"numGems=inf", false, ""},
        {"reviewOfferShown=2", false, ""},
        {"nextSo=tomorrow", false, ""},
        {"noSuchKey=1", false, ""},
        {"=1", false, ""},
        {"numGems", false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto setting = app::ParseStoredSetting(c.text, error);
        EXPECT_EQ(setting.has_value(), c.ok) << c.text << ": " << error;
        if (!setting) {
            EXPECT_NE(error.find("--set"), std::string::npos) << c.text;
            continue;
        }
        // asInt tells which field holds the value; turning the integer into text lets one column
        // serve both kinds.
        EXPECT_EQ(setting->asInt ? std::to_string(setting->intValue) : setting->textValue, c.stored)
            << c.text;
    }
    EXPECT_FALSE(app::ParseRunnerOptions({"--set", "numGems=lots"}).options);
    // Repeated options add up in the order given, and stay as raw text at this stage.
    const auto options = app::ParseRunnerOptions({"--set", "numGems=7", "--set", "offerProfile=3"});
    ASSERT_TRUE(options.options) << options.message;
    EXPECT_EQ(options.options->storedSettings, (std::vector<std::string>{"numGems=7", "offerProfile=3"}));
}

TEST(HostStoredSettingTest, TheGameStartsFromTheSettingsGiven) {
    // numGems is static and outlives a Host, so the test starts from, and leaves behind, a reset
    // process.
    engine::ResetProcessState();
    app::HostOptions options;
    options.memoryStore = true;
    std::string error;
    options.storedSettings.push_back(*app::ParseStoredSetting("numGems=42", error));
    {
        // The inner block destroys the host before the second reset.
        app::Host host(options);
        host.Boot();
        host.Frame();
        EXPECT_EQ(game::GameController::numGems, 42);
    }
    engine::ResetProcessState();
}
