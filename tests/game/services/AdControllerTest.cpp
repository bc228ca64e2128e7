// The advert controller on the three platforms, its handler contract and the payment of a video's
// reward, with the stand-in publisher SDK behind the transport on the phone.

#include "tests/game/services/ServicesFixture.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Button.h"
#include "game/core/GameController.h"
#include "game/core/Util.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::PlatformMode;

class AdControllerTest : public ServicesFixture {};

// What each platform does with availability, a video, a tracking event and a level report.
TEST_F(AdControllerTest, ThePlatformTable) {
    struct Case {
        PlatformMode mode;
        bool ready;
        bool handlerHeardAtOnce; // the editor's video finishes before ShowRewardedAds returns
        bool sdkCalled;
    };
    const Case cases[] = {
        {PlatformMode::PHONE, true, false, true},
        {PlatformMode::EDITOR, true, true, false},
        {PlatformMode::OTHER, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::PlatformModeName(c.mode));
        // The framework has already run SetUp for the first row, so each row tears down before it
        // sets up, and the last row is left for the framework to tear down.
        TearDown();
        SetUp();
        // LogLevel is static and outlives the row's fixture, so it is put back to OFF at the end
        // of the row.
        game::Util::LogLevel = game::Util::E_LOGLEVEL::ON;
        engine::LogCapture log;
        UsePlatform(c.mode);
        SpawnController();
        EXPECT_EQ(AdController::IsRewardedVideoAvailable(), c.ready);
        EXPECT_EQ(AdController::IsVideoFlag(), c.ready);

        std::vector<ShowResult> heard;
        AdController::ShowRewardedAds([&](ShowResult r) { heard.push_back(r); });
        // Only the editor row has a result here. On the phone the video is still playing, and on
        // the third platform none was ready.
        EXPECT_EQ(heard.size(), c.handlerHeardAtOnce ? 1u : 0u);
        if (c.handlerHeardAtOnce) {
            EXPECT_EQ(heard[0], ShowResult::Finished);
        }
        EXPECT_EQ(log.Contains("展示视频"), c.ready);

        AdController::UserCustomEvent("Match_revive");
        AdController::SetCarMaxLevel(7);
        // The event line is logged on the phone and in the editor, the level line in the editor
        // alone. The phone's level is checked below through the startLevel call.
        EXPECT_EQ(log.Contains("打点——自定义事件: Match_revive"), c.mode != PlatformMode::OTHER);
        EXPECT_EQ(log.Contains("当前汽车最高等级 7"), c.mode == PlatformMode::EDITOR);
        // The level goes in as the number 7 and is compared as the text "7", because SdkArgText
        // turns the recorded argument into text.
        if (sdk) {
            EXPECT_EQ(sdk->CallsOf("showVideo").size(), 1u);
            ASSERT_EQ(sdk->CallsOf("userCustomEvent").size(), 1u);
            EXPECT_EQ(engine::SdkArgText(sdk->CallsOf("userCustomEvent")[0].args[0]), "Match_revive");
            ASSERT_EQ(sdk->CallsOf("startLevel").size(), 1u);
            EXPECT_EQ(engine::SdkArgText(sdk->CallsOf("startLevel")[0].args[0]), "7");
            EXPECT_TRUE(sdk->videoPlaying());
            // On the phone the handler waits for the end of the video. The list was empty until
            // now, so exactly one Finished must be in it.
            WatchToTheEnd();
            EXPECT_EQ(heard, std::vector<ShowResult>{ShowResult::Finished});
        }
        game::Util::LogLevel = game::Util::E_LOGLEVEL::OFF;
    }
}

TEST_F(AdControllerTest, InTheEditorTheHandlerRunsBeforeTheShowLogLine) {
    game::Util::LogLevel = game::Util::E_LOGLEVEL::ON;
    UsePlatform(PlatformMode::EDITOR);
    SpawnController();
    // The capture starts after the controller is spawned, so the count of exactly two lines covers
    // the request alone.
    engine::LogCapture log;
    AdController::ShowRewardedAds([](ShowResult) { engine::LogSink::Info("handler ran"); });
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "handler ran");
    EXPECT_NE(log.Lines()[1].text.find("展示视频"), std::string::npos);
    game::Util::LogLevel = game::Util::E_LOGLEVEL::OFF;
}

// The video's outcome as the phone reports it, through the stand-in.
TEST_F(AdControllerTest, OnThePhoneOnlyAVideoWatchedToTheEndFinishes) {
    // act runs one second into the video, and heard is the full list of results expected by the
    // end. An empty list means the handler must stay silent.
    struct Case {
        const char* name;
        std::function<void(app::StandInSdk&)> act;
        std::vector<ShowResult> heard;
    };
    const std::vector<Case> cases = {
        {"watched", [](app::StandInSdk&) {}, {ShowResult::Finished}},
        {"closed early", [](app::StandInSdk& s) { s.CloseVideo(); }, {ShowResult::Failed}},
        {"never answers", [](app::StandInSdk& s) { s.SetAnswersVideos(false); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartPhone();
        std::vector<ShowResult> heard;
        AdController::ShowRewardedAds([&](ShowResult r) { heard.push_back(r); });
        ASSERT_TRUE(sdk->videoPlaying());
        RunSeconds(1);
        EXPECT_TRUE(heard.empty()) << "nothing is heard while the video plays";
        c.act(*sdk);
        WatchToTheEnd();
        // The extra 0.2 s leaves room for a late or repeated result to show up before the lists
        // are compared.
        RunSeconds(0.2);
        EXPECT_EQ(heard, c.heard);
        EXPECT_FALSE(sdk->videoPlaying());
    }
}

// A handler is kept only when a video is really asked for, and it is used up by the first result.
// The results sent by hand check both halves: the first finds no handler because no video was
// ready, the second because the watched video has already used it.
TEST_F(AdControllerTest, AHandlerRunsAtMostOnceAndNeverWithoutAVideo) {
    StartPhone({.videosReady = false});
    int calls = 0;
    AdController::ShowRewardedAds([&](ShowResult) { ++calls; });
    EXPECT_TRUE(sdk->CallsOf("showVideo").empty()) << "no video is asked for when none is ready";
    sdk->Send("OnPlayVideoSuc", R"({"videoResult":1})");
    RunSeconds(0.2);
    EXPECT_EQ(calls, 0);

    sdk->SetVideosReady(true);
    // The same counter is used again, so the final 1 also shows that the refused request's handler
    // was not kept for this video.
    AdController::ShowRewardedAds([&](ShowResult) { ++calls; });
    WatchToTheEnd();
    sdk->Send("OnPlayVideoSuc", R"({"videoResult":1})");
    RunSeconds(0.2);
    EXPECT_EQ(calls, 1) << "a second result finds no handler";
}

// There is room for one pending handler. Both requests are made before any result arrives, so the
// video's end is reported to the second alone and "first" is never recorded.
TEST_F(AdControllerTest, ASecondRequestReplacesThePendingHandler) {
    StartPhone();
    std::vector<std::string> heard;
    AdController::ShowRewardedAds([&](ShowResult) { heard.push_back("first"); });
    AdController::ShowRewardedAds(
        [&](ShowResult r) { heard.push_back(std::string("second ") + AdController::ShowResultName(r)); });
    WatchToTheEnd();
    EXPECT_EQ(heard, std::vector<std::string>{"second Finished"});
}

// The controller has to let go of the pending handler before it calls it. If it cleared the
// handler afterwards, it would wipe out the one registered from inside the call, and the second
// video would end unheard.
TEST_F(AdControllerTest, ARequesterThatAsksAgainFromItsHandlerKeepsItsNewHandler) {
    StartPhone();
    std::vector<ShowResult> heard;
    std::function<void(ShowResult)> again = [&](ShowResult r) { heard.push_back(r); };
    AdController::ShowRewardedAds([&](ShowResult r) {
        heard.push_back(r);
        AdController::ShowRewardedAds(again);
    });
    WatchToTheEnd();
    // One result so far: the first video's. The request made inside the handler has started a
    // second video, which has yet to end.
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_TRUE(sdk->videoPlaying()) << "the second video plays";
    WatchToTheEnd();
    EXPECT_EQ(heard, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Finished}));
}

// A result that arrives after its requester is gone pays nothing into what came next.
TEST_F(AdControllerTest, AResultAfterTheRequestersSceneWasLeftIsDropped) {
    StartPhone();
    // A plain handler belongs to the scene it was asked from.
    LoadScene(SCENE_A);
    // One counter serves the whole test. It must stay at 0 through both dropped results, so the 2
    // at the end comes from the last two videos alone.
    int paid = 0;
    AdController::ShowRewardedAds([&paid](ShowResult) { ++paid; });
    engine::LogCapture log;
    // The scene changes while the video is still playing. The result still arrives as Finished,
    // and the log line shows that it was dropped on arrival, not lost on the way.
    LoadScene(SCENE_B);
    WatchToTheEnd();
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(log.Contains("Video result Finished dropped: its requester is gone"));

    // A handler tied to an object goes with the object.
    engine::GameObject* popup = engine::GameObject::Create("Popup");
    // This overload names an owner. The scene stays the same here, so the owner's destruction
    // alone must silence the handler.
    AdController::ShowRewardedAds(popup, [&paid](ShowResult) { ++paid; });
    engine::Destroy(popup);
    WatchToTheEnd();
    EXPECT_EQ(paid, 0);

    // Still there: heard, in the same scene.
    engine::GameObject* dialog = engine::GameObject::Create("Dialog");
    AdController::ShowRewardedAds(dialog, [&paid](ShowResult) { ++paid; });
    WatchToTheEnd();
    AdController::ShowRewardedAds([&paid](ShowResult) { ++paid; });
    WatchToTheEnd();
    // One payment comes from the handler tied to the living dialog and one from the plain handler
    // whose scene is still loaded.
    EXPECT_EQ(paid, 2);
}

// GiveReward pays by id where the target exists, and always counts the watch.
TEST_F(AdControllerTest, GiveRewardPaysItsTargetAndCountsTheWatch) {
    UsePlatform(PlatformMode::EDITOR);
    SpawnController();
    std::vector<std::string> paid;
    engine::GameObject* owner = engine::GameObject::Create("Targets");
    // Every id but SPEED_BOOST gets a target, all with the same owner, so destroying that one
    // object later removes them together. The id is captured by value because it changes on each
    // turn.
    for (int i = 0; i < AdController::REWARD_ID_COUNT; ++i) {
        const auto id = static_cast<RewardID>(i);
        if (id == RewardID::SPEED_BOOST) continue; // its menu is not in this scene
        AdController::SetRewardTarget(id, owner,
                                      [&paid, id] { paid.push_back(AdController::RewardIDName(id)); });
    }
    // All nine ids are given, including the one without a target. That makes eight payments in id
    // order but nine watches, nine mission entries and nine events.
    for (int i = 0; i < AdController::REWARD_ID_COUNT; ++i)
        AdController::GiveReward(static_cast<RewardID>(i));
    EXPECT_EQ(paid,
              (std::vector<std::string>{"CONTINUE", "DOUBLE_OFFLINE", "FREE_STORE_CAR", "DO_RACE",
                                        "DOUBLE_RACE_REWARD", "UPGRADE_CAR", "RACE_BOOST", "SPECIAL_OFFER"}));
    EXPECT_EQ(store.GetInt("numAdWatches_rewarded"), 9);
    EXPECT_EQ(menus->entries.size(), 9u);
    EXPECT_EQ(menus->entries[0], "mission 0 0");
    const auto watched = analytics.Named("WatchedRewardedAd");
    ASSERT_EQ(watched.size(), 9u);
    EXPECT_EQ(watched[0].params, (nlohmann::ordered_json{{"appVersion", "1.0.0"}}));

    // A target whose owner is gone is skipped; the watch still counts.
    engine::Destroy(owner);
    // A frame runs after Destroy so that the owner is really gone before the reward is given.
    Step();
    paid.clear();
    AdController::GiveReward(RewardID::CONTINUE);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(store.GetInt("numAdWatches_rewarded"), 10);
}

// Only the two requests that pass a reward id count for the missions and the stored count.
TEST_F(AdControllerTest, OnlyRewardIdVideosCountForTheMissions) {
    StartPhone();
    int upgraded = 0;
    engine::GameObject* shop = engine::GameObject::Create("Shop");
    AdController::SetRewardTarget(RewardID::UPGRADE_CAR, shop, [&] { ++upgraded; });

    // The request carries an id instead of a handler, so a finished video pays the target
    // registered for UPGRADE_CAR and raises the stored count from 0 to 1.
    AdController::ShowRewardedVideoAd(RewardID::UPGRADE_CAR);
    WatchToTheEnd();
    EXPECT_EQ(upgraded, 1);
    EXPECT_EQ(store.GetInt("numAdWatches_rewarded"), 1);

    int boosted = 0;
    // The comparison adds 1 for Finished and 0 for any other result, so boosted counts finished
    // videos only.
    AdController::ShowRewardedAds([&](ShowResult r) { boosted += r == ShowResult::Finished; });
    WatchToTheEnd();
    EXPECT_EQ(boosted, 1);
    EXPECT_EQ(store.GetInt("numAdWatches_rewarded"), 1) << "a video with its own handler does not count";
    EXPECT_EQ(menus->entries, std::vector<std::string>{"mission 0 0"});

    AdController::ShowRewardedVideoAd(RewardID::UPGRADE_CAR);
    // Closing the video early means no reward is given, so the payment and the event count both
    // keep their values from the first video.
    sdk->CloseVideo();
    RunSeconds(0.2);
    EXPECT_EQ(upgraded, 1) << "a closed video pays nothing";
    EXPECT_EQ(analytics.Named("WatchedRewardedAd").size(), 1u);
}

TEST_F(AdControllerTest, AFailingSdkReadsAsNoVideo) {
    StartPhone();
    // A failed getVideoFlag call is logged and read as "not ready", so the request below stops
    // before it reaches showVideo.
    sdk->FailCalls("getVideoFlag");
    engine::LogCapture log;
    EXPECT_FALSE(AdController::IsRewardedVideoAvailable());
    EXPECT_TRUE(log.Contains("getVideoFlag failed"));
    int calls = 0;
    AdController::ShowRewardedAds([&](ShowResult) { ++calls; });
    EXPECT_TRUE(sdk->CallsOf("showVideo").empty());
}

// The end of an advert restores the sound as the player left it.
TEST_F(AdControllerTest, AdDoneRestoresTheSoundSwitch) {
    UsePlatform(PlatformMode::OTHER);
    AdController* controller = SpawnController();
    // An empty soundOn means the key is absent, which must count as sound on: the three rows
    // expect volumes 1, 1 and 0.
    struct Case {
        std::optional<int> soundOn;
        float volume;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{1, 1}, Case{0, 0}}) {
        if (c.soundOn)
            store.SetInt("soundOn", *c.soundOn);
        else
            store.DeleteKey("soundOn");
        store.SetInt("sound", 0); // an old key nothing writes any more
        // Opening the advert mutes the listener in every row, so the volume seen after AdDone must
        // come from the stored switch.
        controller->RewardedVideoAdOpenedEvent();
        EXPECT_TRUE(AdController::InAd());
        EXPECT_EQ(engine::AudioListener::volume(), 0);
        controller->AdDone();
        EXPECT_FALSE(AdController::InAd());
        EXPECT_EQ(engine::AudioListener::volume(), c.volume);
    }
}

TEST_F(AdControllerTest, TheInterstitialTimerStartsLaterForANewPlayer) {
    for (int sessions : {1, 2}) {
        TearDown();
        SetUp();
        // The session count has to be set before the controller is spawned, because the timer's
        // start is fixed at creation: 600 s ahead for session 1, 300 s from session 2 on.
        GameController::numSessions = sessions;
        AdController* controller = SpawnController();
        const float now = static_cast<float>(runtime().time().time);
        EXPECT_NEAR(controller->interstitialTime() - now, sessions >= 2 ? 300 : 600, 0.1);
        EXPECT_FALSE(AdController::ShowInterstitialAd());
    }
}

TEST_F(AdControllerTest, NoAdsIsReadAtCreationAndStoredWhenBought) {
    // The key is written before the spawn because the controller reads it at creation. The
    // purchase then takes effect at once, without a new controller.
    store.SetInt("noAds", 0);
    SpawnController();
    EXPECT_TRUE(AdController::UsingInterstitials());
    AdController::NoAdsPurchased();
    EXPECT_EQ(store.GetInt("noAds"), 1);
    EXPECT_FALSE(AdController::UsingInterstitials());
}

// The video button turns live on the first poll after it is enabled, and stays live.
TEST_F(AdControllerTest, TheStrictVideoButtonWaitsForAReadyVideo) {
    StartPhone({.videosReady = false});
    auto* button = Spawn<engine::Button>("WatchButton");
    engine::GameObject* on = engine::GameObject::Create("On", button->transform());
    engine::GameObject* off = engine::GameObject::Create("Off", button->transform());
    auto* strict = button->gameObject()->AddComponent<services::WatchAdsButtonStrict>();
    strict->activeContents = on;
    strict->inactiveContents = off;
    Step();
    EXPECT_FALSE(button->interactable());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());

    sdk->SetVideosReady(true);
    // The calls made so far are the baseline. At most two more may follow in the next 2.6 s, which
    // shows that polling stops once the button is live.
    const size_t asked = sdk->CallsOf("getVideoFlag").size();
    RunSeconds(0.6);
    EXPECT_TRUE(strict->state());
    EXPECT_TRUE(button->interactable());
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    sdk->SetVideosReady(false);
    RunSeconds(2);
    EXPECT_TRUE(strict->state()) << "once live it does not turn itself off";
    EXPECT_LE(sdk->CallsOf("getVideoFlag").size(), asked + 2) << "no polling while live";

    // Enabled again while a video is ready: live at the first poll, not at once.
    sdk->SetVideosReady(true);
    // Switching the component off and on clears its live state, and the next frame's poll sets it
    // again.
    strict->SetEnabled(false);
    strict->SetEnabled(true);
    EXPECT_FALSE(strict->state());
    Step();
    EXPECT_TRUE(strict->state());
}

} // namespace
} // namespace pitlane::game::test
