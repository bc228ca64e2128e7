// The race end dialog's double-reward video on the phone platform, played as a player plays it: a
// race with a coin reward is won (one swipe takes the fast car out of the slow lane), the double
// button plays the stand-in SDK's video, and only a video watched to the end doubles the reward. The
// stored result keys and the tracking events that reached the SDK show the difference.

#include "app/common/Host.h"
#include "game/race/RaceController.h"
#include "game/ui/UiKit.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    bool won = false;
    std::string doubleRaceReward;
    std::string wonRaceEventIndx;
    std::vector<std::string> tracked; // the tracking events the SDK received, in order
};

race::RaceController* Controller() {
    engine::GameObject* object = engine::GameObject::Find("Race/RaceController");
    return object ? object->GetComponent<race::RaceController>() : nullptr;
}

// Plays a won race with a 3,000-coin reward, taps the double button when the dialog has opened, then
// either taps the video's close control after a second or lets it play out.
Outcome PlayDoubleVideo(const std::string& name, bool closeEarly) {
    const fs::path dir = fs::path(PITLANE_TEST_TMP) / "race_double" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::ResetProcessState();

    app::HostOptions options;
    options.dataDir = dir;
    options.platform = engine::PlatformMode::PHONE;
    options.race = app::RaceLaunch{40, 0, 2};
    app::Host host(options);
    EXPECT_TRUE(host.LoadScript("at 12 swipe left\n"));
    host.Boot();
    // The garage's hand-over, with a coin reward and its icon, as a race-board slot gives it.
    race::RaceController::SetParameters(1, 40, 0, 0.5f, ui::sprite::COIN, 3000, "", 0, "", "", false, false,
                                        nullptr, race::RaceType::FREE, 1);

    Outcome outcome;
    auto runUntil = [&host](auto done, double limit) {
        while (!done() && host.runtime().time().time < limit)
            host.Frame();
        return done();
    };
    const bool opened = runUntil([] { return Controller() && Controller()->DialogOpen(); }, 150);
    EXPECT_TRUE(opened) << "the race ends within the run";
    if (!opened) return outcome;
    outcome.won = Controller()->won();
    host.Frame();

    const auto button = host.PointOf("Race/EndRaceDialog/Panel/DoubleButton");
    EXPECT_TRUE(button.has_value()) << "a won race with a reward offers the double video";
    if (!button) return outcome;
    using Kind = engine::InputEvent::Kind;
    for (Kind kind : {Kind::POINTER_MOVE, Kind::POINTER_DOWN, Kind::POINTER_UP})
        host.runtime().input().Queue({kind, *button});
    const double tapped = host.runtime().time().time;
    EXPECT_TRUE(runUntil([&host] { return host.standInSdk()->videoPlaying(); }, tapped + 2))
        << "the double button plays the video";
    if (closeEarly) {
        runUntil([] { return false; }, tapped + 1);
        host.standInSdk()->CloseVideo();
    }
    runUntil([] { return false; }, tapped + 10);
    EXPECT_FALSE(host.standInSdk()->videoPlaying());

    // The stored values as the runner's expect lines read them.
    auto stored = [&host](const std::string& key) {
        const auto value = host.Lookup(key);
        return value ? (value->is_string() ? value->get<std::string>() : value->dump())
                     : std::string("missing");
    };
    outcome.doubleRaceReward = stored("doubleRaceReward");
    outcome.wonRaceEventIndx = stored("wonRaceEventIndx");
    for (const auto& call : host.standInSdk()->CallsOf("userCustomEvent"))
        if (!call.args.empty()) outcome.tracked.push_back(engine::SdkArgText(call.args.front()));
    host.Quit();
    return outcome;
}

TEST(RaceDoubleVideoScenario, OnlyAVideoWatchedToTheEndDoublesTheReward) {
    const Outcome watched = PlayDoubleVideo("watched", false);
    EXPECT_TRUE(watched.won);
    EXPECT_EQ(watched.wonRaceEventIndx, "1");
    EXPECT_EQ(watched.doubleRaceReward, "1");
    EXPECT_EQ(watched.tracked,
              (std::vector<std::string>{"NO4_no_resurrection_success", "Double_settlement"}));

    const Outcome closed = PlayDoubleVideo("closed", true);
    EXPECT_TRUE(closed.won);
    EXPECT_EQ(closed.wonRaceEventIndx, "1");
    EXPECT_EQ(closed.doubleRaceReward, "0") << "a video closed early pays nothing";
    EXPECT_EQ(closed.tracked, std::vector<std::string>{"NO4_no_resurrection_success"});
}

} // namespace
} // namespace pitlane::game::test
