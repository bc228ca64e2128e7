// The start-up scene through the scene manager, as the front ends boot it.

#include "app/common/Host.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/scenes/GameScenes.h"
#include "game/startup/LoadingScreen.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// Adds a recording audio output to the game fixture and registers it with the runtime before a
// test body loads its first scene.
class StartupScenarioTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        runtime().SetService<engine::AudioOut>(&audio);
    }
    // The runtime is handed a plain pointer to this object, so it is a member and not a local of
    // SetUp: it must still exist while the test steps its scenes.
    engine::RecordingAudioOut audio;
};

TEST_F(StartupScenarioTest, BootsIntoTheGarageAndSavesOnPause) {
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_STARTUP);
    Step();
    EXPECT_NE(engine::FindWidget("LoadingScreen/Panel/Bar/Fill"), nullptr) << "the loading bar shows";

    RunSeconds(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    EXPECT_FALSE(LoadingScreen::IsLoadingScene());
    EXPECT_EQ(engine::FindWidget("LoadingScreen/Panel"), nullptr) << "the loading screen is hidden";
    ASSERT_NE(LoadingScreen::Instance(), nullptr);
    // The lookup above gives null although the panel object still exists: it is merely inactive.
    // The instance is asserted first because this line dereferences it.
    EXPECT_FALSE(LoadingScreen::Instance()->panel->activeSelf());

    EXPECT_EQ(store.GetInt("numSessions"), 1);
    EXPECT_TRUE(store.HasKey("launchDate"));
    EXPECT_EQ(store.GetInt("agreedToTerms"), 1);
    EXPECT_EQ(store.GetInt("reviewOfferShown"), 1);
    EXPECT_FALSE(store.HasKey("ver")) << "nothing saved before the pause";

    // The pause is what writes the verification value: the key was absent just before, and the
    // checks below need it present.
    runtime().SendApplicationPause(true);
    EXPECT_TRUE(store.HasKey("lastEarnTime"));
    ASSERT_TRUE(store.HasKey("ver"));
    EXPECT_EQ(store.GetString("ver"), ZeltPlayerPrefs::GetVerificationHash());
    EXPECT_FALSE(ZeltPlayerPrefs::tampered);
}

TEST(StartupHostScenario, ARunEndingInQuitLeavesTheSessionAndAMatchingVerificationValue) {
    app::HostOptions options;
    options.memoryStore = true;
    app::Host host(options);
    host.Boot();
    // At most 300 frames, left early once the host is quitting; the bound keeps a boot that never
    // quits from looping forever.
    for (int i = 0; i < 5 * 60 && !host.quitting(); ++i)
        host.Frame();
    EXPECT_EQ(host.runtime().activeScene().buildIndex, SCENE_GARAGE);
    // Quit comes before the store is read, as the keys checked below include the ones the other
    // test sees written on a pause.
    host.Quit();
    engine::PrefsStore& store = host.store();
    EXPECT_EQ(store.GetInt("numSessions"), 1);
    for (const char* key : {"launchDate", "agreedToTerms", "reviewOfferShown", "lastEarnTime", "ver"})
        EXPECT_TRUE(store.HasKey(key)) << key;
    EXPECT_EQ(store.GetString("ver"), ZeltPlayerPrefs::GetVerificationHash());
    // Recomputed from the covered keys' stored texts, in the layer's key order.
    std::string covered;
    // The texts are joined without a separator, so the key order changes the hash; a missing key
    // adds an empty text.
    for (const char* key : {"cachedOfflineEarnings", "lastEarnTime", "mergeAreaState", "numCoins"})
        covered += store.GetString(key, "");
    EXPECT_EQ(store.GetString("ver"), ZeltPlayerPrefs::Sha1Hex(covered) + "_4");
}

} // namespace
} // namespace pitlane::game::test
