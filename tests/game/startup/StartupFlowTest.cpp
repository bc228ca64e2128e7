/*
 * Boots scene 0 on recording services and follows the start-up into the garage frame by frame.
 * Record steps the runtime and keeps a FrameView of each frame; the tests then look up the first
 * garage frame with FirstInScene and judge the times, the bar and the overlay around it. Tests
 * about later loads, stored values or surviving services first run three seconds, by which time
 * the start-up is over. Later loads go through the same LoadingScreen instance, which outlives the
 * first scene.
 */
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/BackButton.h"
#include "game/core/DelayTimer.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/MusicManager.h"
#include "game/core/SoundManager.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/startup/CloudCanvas.h"
#include "game/startup/CloudManager.h"
#include "game/startup/LoadingScreen.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

// One frame of the start-up as seen after it ran.
struct FrameView {
    double time;
    int scene;
    // Holds -1 when there was no loading screen in that frame.
    float fill;
    bool loading;
    bool panelShown;
};

class StartupFlowTest : public StartupFixture {
  protected:
    // Returns -1 when there is no loading screen, so that its absence is not mistaken for an empty
    // bar at 0.
    float Fill() {
        LoadingScreen* loading = LoadingScreen::Instance();
        return loading ? loading->progressFill->fillAmount() : -1;
    }
    // Also false when the screen or its panel is missing, so a false result alone does not show
    // that a living panel was hidden.
    bool PanelShown() {
        LoadingScreen* loading = LoadingScreen::Instance();
        return loading && loading->panel && loading->panel->activeSelf();
    }
    // Runs frames, recording each.
    std::vector<FrameView> Record(int frames) {
        std::vector<FrameView> out;
        for (int i = 0; i < frames; ++i) {
            // The step comes first, so each entry shows the state at the end of its frame, and
            // entry 0 is the first frame after the call.
            Step();
            out.push_back({runtime().time().time, ActiveBuildIndex(), Fill(), LoadingScreen::IsLoadingScene(),
                           PanelShown()});
        }
        return out;
    }
    // Returns the number of frames when the scene never became active. Callers must check for that
    // before using the result as an index.
    static size_t FirstInScene(const std::vector<FrameView>& frames, int scene) {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].scene == scene) return i;
        return frames.size();
    }
};

TEST_F(StartupFlowTest,
       GarageActivatesAboutPointSevenSecondsAfterTheFlowStartsWithTheBarNearFortyFivePercent) {
    BootStartup();
    EXPECT_EQ(ActiveBuildIndex(), SCENE_STARTUP);
    // At 60 frames per second this is four seconds, enough for the activation near 0.7 s and the
    // overlay's last second.
    const std::vector<FrameView> frames = Record(240);
    const double flowStart = frames.front().time; // the flow starts in the first frame

    const size_t garage = FirstInScene(frames, SCENE_GARAGE);
    ASSERT_LT(garage, frames.size()) << "the garage never activated";
    const double released = frames[garage].time - flowStart;
    // The small allowance absorbs rounding in the summed frame times. The upper limit of 0.75 s
    // leaves room for three frames.
    EXPECT_GE(released, 0.7 - 1e-6);
    EXPECT_LE(released, 0.75);

    for (size_t i = 0; i < garage; ++i) {
        EXPECT_EQ(frames[i].scene, SCENE_STARTUP);
        EXPECT_TRUE(frames[i].loading);
        if (frames[i].time - flowStart < 0.2 - 1e-6) {
            EXPECT_EQ(frames[i].fill, 0) << "empty until 0.2 s, t=" << frames[i].time;
        }
        if (i > 0) {
            EXPECT_GE(frames[i].fill, frames[i - 1].fill) << "the bar never goes back";
        }
    }
    EXPECT_NEAR(frames[garage - 1].fill, 0.45f, 0.01f) << "the bar just before the garage activates";
    EXPECT_TRUE(frames[1].panelShown) << "the overlay shows while loading";

    // Done in the activation frame; the overlay stays for a second, then hides.
    const double done = frames[garage].time;
    // The bar is full one frame after the activation, so the activation frame itself is not
    // checked for it.
    EXPECT_FLOAT_EQ(frames[garage + 1].fill, 1);
    for (const auto& f : frames) {
        if (f.time < done) continue;
        if (f.time <= done + 1.0 - 1e-6) {
            EXPECT_TRUE(f.loading) << "still loading at " << f.time - done << " s after done";
            EXPECT_TRUE(f.panelShown);
        }
        // Nothing is checked between 1.0 and 1.1 s after the activation; the overlay may hide in
        // any of those frames.
        if (f.time >= done + 1.1) {
            EXPECT_FALSE(f.loading) << f.time - done << " s after done";
            EXPECT_FALSE(f.panelShown) << "hidden " << f.time - done << " s after done";
        }
    }
}

TEST_F(StartupFlowTest, LoadingWaitsPointFourSecondsEvenWhenTheConditionHoldsAtOnce) {
    BootStartup();
    RunSeconds(3); // the start-up is over
    ASSERT_EQ(ActiveBuildIndex(), SCENE_GARAGE);
    const double start = runtime().time().time;
    // The condition is true from the start, so the minimum showing time is what holds the
    // activation back here.
    LoadingScreen::Instance()->LoadScene(SCENE_GARAGE, [] { return true; });
    // The garage replaces itself, so its build index stays the same. The handle tells the new copy
    // of the scene from the old one.
    const long long handle = engine::SceneManager::GetActiveScene().handle;
    double activatedAt = -1;
    // Gives up after 120 frames, about two seconds, with activatedAt still -1, which the check
    // below reports.
    for (int i = 0; i < 120 && activatedAt < 0; ++i) {
        Step();
        if (engine::SceneManager::GetActiveScene().handle != handle) activatedAt = runtime().time().time;
    }
    ASSERT_GT(activatedAt, 0) << "the garage was not reloaded";
    EXPECT_GE(activatedAt - start, LoadingScreen::SHOW_SECONDS);
}

TEST_F(StartupFlowTest, ASecondLoadDuringALoadIsDropped) {
    BootStartup();
    // 0.3 s lies well inside the first load, which activates the garage at about 0.7 s.
    RunSeconds(0.3);
    ASSERT_TRUE(LoadingScreen::IsLoadingScene());
    LoadingScreen::Instance()->LoadScene(SCENE_STARTUP); // would start the game over if it were queued
    std::vector<FrameView> frames = Record(300);
    const size_t garage = FirstInScene(frames, SCENE_GARAGE);
    ASSERT_LT(garage, frames.size());
    // A load that was queued instead of dropped would bring scene 0 back some frames later, so all
    // the remaining frames are checked, not just the first.
    for (size_t i = garage; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].scene, SCENE_GARAGE) << "at " << frames[i].time;
    EXPECT_EQ(GameController::numSessions, 1) << "scene 0 ran once";
    EXPECT_FALSE(frames.back().loading);
}

TEST_F(StartupFlowTest, ALaterLoadStartsTheBarAtZeroAndFollowsTheLoad) {
    BootStartup();
    RunSeconds(3);
    ASSERT_FALSE(LoadingScreen::IsLoadingScene());
    LoadingScreen* loading = LoadingScreen::Instance();
    ASSERT_NE(loading, nullptr) << "the loading screen outlives the start-up scene";
    // Leaves the bar partly filled, so that the 0 read below can only come from LoadScene
    // resetting it. No frame runs in between.
    loading->SetLoadingProgress(0.8f);
    loading->LoadScene(SCENE_GARAGE);
    EXPECT_TRUE(LoadingScreen::IsLoadingScene());
    EXPECT_EQ(Fill(), 0);
    std::vector<FrameView> frames = Record(150);
    std::vector<float> progressSeen;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(frames[i].fill, frames[i - 1].fill);
        }
        // Keeps only values strictly between empty and full, because 0 and 1 would also appear if
        // the bar just jumped.
        if (frames[i].fill > 0 && frames[i].fill < 1) progressSeen.push_back(frames[i].fill);
    }
    ASSERT_GE(progressSeen.size(), 3u) << "the bar follows the load's progress in steps";
    EXPECT_GE(progressSeen.back(), 0.7f) << "the last progress before done";
    EXPECT_EQ(frames.back().fill, 1);
    EXPECT_FALSE(frames.back().loading);
}

TEST_F(StartupFlowTest, LaunchDateIsWrittenOnceAcrossTwoLaunches) {
    BootStartup();
    RunSeconds(3);
    runtime().SendApplicationQuit();
    ASSERT_TRUE(store.HasKey("launchDate"));
    const std::string first = store.GetString("launchDate");
    EXPECT_EQ(first, ZeltPlayerPrefs::TimeToText(engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0)));

    // A second launch a day later, on the same store.
    TearDown();
    // The clock moves on by 86400 s, one day, between the two launches, so a date written again
    // would differ from the first. The store keeps its contents through TearDown and SetUp.
    deviceClock.Advance(86400.0);
    SetUp();
    BootStartup();
    RunSeconds(3);
    EXPECT_EQ(store.GetString("launchDate"), first);
    // Shows that the second launch did its start-up work; otherwise an unchanged date would prove
    // nothing.
    EXPECT_EQ(store.GetInt("numSessions"), 2);
}

TEST_F(StartupFlowTest, FirstRunPassesTheVerificationCheckBecauseTheSettingsLayerComesFirst) {
    BootStartup();
    EXPECT_FALSE(ZeltPlayerPrefs::tampered) << "the check saw numSessions 0 (first run)";
    EXPECT_EQ(GameController::numSessions, 1);
    EXPECT_TRUE(ZeltPlayerPrefs::GetBool("agreedToTerms"));
    EXPECT_TRUE(ZeltPlayerPrefs::GetBool("reviewOfferShown"));
}

TEST_F(StartupFlowTest, LongLivedServicesOutliveTheStartupSceneAndTheFlowDoesNot) {
    BootStartup();
    RunSeconds(3);
    ASSERT_EQ(ActiveBuildIndex(), SCENE_GARAGE);
    EXPECT_NE(ZeltPlayerPrefs::Instance(), nullptr);
    EXPECT_NE(GameController::Instance(), nullptr);
    EXPECT_NE(DelayTimer::Instance(), nullptr);
    EXPECT_NE(Localizer::Instance(), nullptr);
    EXPECT_NE(SoundManager::Instance(), nullptr);
    EXPECT_NE(MusicManager::Instance(), nullptr);
    EXPECT_NE(LoadingScreen::Instance(), nullptr);
    EXPECT_EQ(CloudManager::Instance(), nullptr);
    EXPECT_EQ(CloudCanvas::Instance(), nullptr);

    // The stored-settings layer still flushes queued doubles in the garage.
    GameController::GetCoins(5);
    // The coins are queued first and must be in the store after this wait. The text has two
    // decimals, and 1005.00 means that the balance was 1000 before the 5 were added.
    RunSeconds(5.1);
    EXPECT_EQ(store.GetString("numCoins"), "1005.00");

    // The back key still works in the garage.
    int clicks = 0;
    auto* back = Spawn<BackButton>("Back", [](BackButton& b) { b.priority = 3; });
    // The key press has to arrive as one click of the button on the same object, so the listener
    // counts clicks and not key events.
    back->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    TapKey(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StartupFlowTest, TheFlowRecordsSnapshotKeysAndDoesNotShowItsCanvas) {
    BootStartup();
    EXPECT_FALSE(CloudManager::static_stringKeys.empty());
    EXPECT_EQ(CloudManager::static_intKeys, CloudManager::Instance()->intKeys);
    // Half a second is still before the garage takes over at about 0.7 s. After that, CloudManager
    // and CloudCanvas have no instance to ask.
    RunSeconds(0.5);
    EXPECT_TRUE(CloudManager::Instance()->skipLogin);
    EXPECT_FALSE(CloudCanvas::Instance()->window->activeSelf()) << "terms were accepted: no prompt";
}

} // namespace
} // namespace pitlane::game::test
