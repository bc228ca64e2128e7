// The stand-in publisher SDK's video as the window and the runner show it: booted on the phone platform
// through the host, a video request puts the full-screen overlay up with its count-down; a tap on its
// close control (through the script, as a player's touch) ends it early without a reward, watching to
// the end pays; with no videos the request shows nothing and the handler is never called.

#include "app/common/Host.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/AdController.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using services::AdController;
using ShowResult = AdController::ShowResult;

void RunUntil(app::Host& host, double seconds) {
    while (host.runtime().time().time < seconds - 1e-9)
        host.Frame();
}

std::string CountdownText() {
    engine::RectTransform* widget = engine::FindWidget("StandInVideo/Backdrop/Countdown");
    auto* text = widget ? widget->gameObject()->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
}

TEST(StandInVideoScenario, ClosedEarlyPaysNothingAndWatchedPays) {
    app::HostOptions options;
    options.memoryStore = true;
    options.platform = engine::PlatformMode::PHONE;
    app::Host host(options);
    ASSERT_TRUE(host.LoadScript("at 5 tap StandInVideo/Backdrop/CloseButton\n"));
    host.Boot();
    RunUntil(host, 3);
    ASSERT_NE(host.standInSdk(), nullptr);
    EXPECT_FALSE(host.standInSdk()->CallsOf("login").empty()) << "the SDK's start made the game log in";
    ASSERT_TRUE(AdController::IsRewardedVideoAvailable());

    std::vector<ShowResult> heard;
    AdController::ShowRewardedAds([&](ShowResult r) { heard.push_back(r); });
    host.Frame();
    ASSERT_NE(engine::FindWidget("StandInVideo/Backdrop/CloseButton"), nullptr) << "the overlay is up";
    EXPECT_EQ(CountdownText(), "5秒后获得奖励");
    RunUntil(host, 4.6);
    EXPECT_EQ(CountdownText(), "4秒后获得奖励");
    RunUntil(host, 5.3);
    EXPECT_EQ(engine::FindWidget("StandInVideo/Backdrop/CloseButton"), nullptr) << "the tap closed it";
    EXPECT_EQ(heard, std::vector<ShowResult>{ShowResult::Failed});

    AdController::ShowRewardedAds([&](ShowResult r) { heard.push_back(r); });
    RunUntil(host, 10);
    EXPECT_EQ(heard, (std::vector<ShowResult>{ShowResult::Failed}));
    RunUntil(host, 10.6);
    EXPECT_EQ(heard, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Finished}));
    EXPECT_EQ(engine::FindWidget("StandInVideo"), nullptr);
}

TEST(StandInVideoScenario, WithoutVideosNothingShowsAndNoHandlerRuns) {
    app::HostOptions options;
    options.memoryStore = true;
    options.platform = engine::PlatformMode::PHONE;
    options.videosReady = false;
    app::Host host(options);
    host.Boot();
    RunUntil(host, 3);
    EXPECT_FALSE(AdController::IsRewardedVideoAvailable());
    int calls = 0;
    AdController::ShowRewardedAds([&](ShowResult) { ++calls; });
    RunUntil(host, 10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine::FindWidget("StandInVideo"), nullptr);
    EXPECT_TRUE(host.standInSdk()->CallsOf("showVideo").empty());
}

TEST(StandInVideoScenario, TheRunnerPlatformKeepsNoVideoAndNoSdk) {
    app::HostOptions options;
    options.memoryStore = true;
    app::Host host(options);
    host.Boot();
    RunUntil(host, 1);
    EXPECT_EQ(host.standInSdk(), nullptr);
    EXPECT_FALSE(AdController::IsRewardedVideoAvailable());
}

} // namespace
} // namespace pitlane::game::test
