// Feature-test groups: a new player is split at the first launch, before the game state counts the
// session; a returning player without a group stays out; forced groups last for the run; images follow
// the group.

#include "tests/game/services/ServicesFixture.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Image.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ServerSideSettings.h"
#include "game/services/TestingManager.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using services::TestingManager;
using E_TEST = TestingManager::E_TEST;

// Checks how players are put into feature-test groups and what follows from the group. A test
// prepares the store, then either boots the start-up scene or spawns a TestingManager alone, and
// reads the result from the stored test_ keys, from IsTestActive and from the reports sent to
// analytics. The stored numSessions decides the path: without it the player is new and gets a
// drawn group, with it a missing group becomes control. Booting also counts the session, while
// spawning the manager alone does not.
class FeatureTestsTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        runtime().SetService<engine::AudioOut>(&audio);
    }
    // The start-up scene, as the front ends boot it.
    void Boot() {
        // The scenes have to be registered before one of them can be loaded by its index.
        RegisterGameScenes();
        runtime().LoadFirstScene(SCENE_STARTUP);
        Step();
    }
    TestingManager* SpawnManager() {
        // The list of tests is filled in by the spawn callback, and the groups are settled by the
        // time Spawn returns: callers read them without running a frame.
        return Spawn<TestingManager>("TestingManager", [](TestingManager& m) {
            m.availableTests = {E_TEST::WRENNA_ART, E_TEST::AGGR_CONTENT};
        });
    }
    // Other reports share the event name af_content_view, so the content type is checked too. Each
    // entry reads like "WRENNA_ART active", in the order sent.
    std::vector<std::string> TestReports() const {
        std::vector<std::string> out;
        for (const auto& e : analytics.Named("af_content_view"))
            if (e.params.value("af_content_type", "") == "feature test")
                out.push_back(e.params.value("test", "") + " " + e.params.value("state", ""));
        return out;
    }
    engine::RecordingAudioOut audio;
};

TEST_F(FeatureTestsTest, ANewPlayerIsSplitAtTheFirstLaunchBeforeTheSessionCounts) {
    Boot();
    // The count is already 1 here, yet both groups exist. The split must therefore have come
    // first, since a manager that finds a stored session treats the player as returning.
    EXPECT_EQ(store.GetInt("numSessions"), 1);
    ASSERT_TRUE(store.HasKey("test_WRENNA_ART"));
    ASSERT_TRUE(store.HasKey("test_AGGR_CONTENT"));
    std::vector<std::string> expected;
    for (const char* name : {"WRENNA_ART", "AGGR_CONTENT"}) {
        // The draw is random, so the expected reports are built from what was stored: 1 means
        // active, anything else control.
        const bool active = store.GetInt(std::string("test_") + name) == 1;
        expected.push_back(std::string(name) + (active ? " active" : " control"));
        EXPECT_EQ(TestingManager::IsTestActive(name[0] == 'W' ? E_TEST::WRENNA_ART : E_TEST::AGGR_CONTENT),
                  active);
    }
    EXPECT_EQ(TestReports(), expected);
    const auto reports = analytics.Named("af_content_view");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].params.back(), "1.0.0") << "the version comes last";
}

TEST_F(FeatureTestsTest, AReturningPlayerWithoutAGroupStaysInTheControlGroup) {
    store.SetInt("numSessions", 3);
    store.SetInt("test_AGGR_CONTENT", 1); // a group from an earlier launch stays
    Boot();
    EXPECT_EQ(store.GetInt("numSessions"), 4);
    // The default of -1 tells a missing key from a stored 0, so this shows that the control group
    // was really written.
    EXPECT_EQ(store.GetInt("test_WRENNA_ART", -1), 0);
    EXPECT_FALSE(TestingManager::IsTestActive(E_TEST::WRENNA_ART));
    EXPECT_TRUE(TestingManager::IsTestActive(E_TEST::AGGR_CONTENT));
    EXPECT_TRUE(TestReports().empty()) << "a returning player sends no report";
}

TEST_F(FeatureTestsTest, NewPlayersLandInBothGroups) {
    // Sixty new players are drawn with seeds 1 to 60, so the outcome is the same on every run.
    // Each group must be active for more than 15 and fewer than 45 of them, which catches a draw
    // that is stuck or heavily one-sided.
    int active[2] = {0, 0};
    const int players = 60;
    for (int seed = 1; seed <= players; ++seed) {
        // Emptying the store makes the next player new again. Without it, the first player's
        // groups would be kept for all sixty.
        store.DeleteAll();
        random.Reseed(static_cast<std::uint64_t>(seed));
        TestingManager* manager = SpawnManager();
        active[0] += TestingManager::IsTestActive(E_TEST::WRENNA_ART);
        active[1] += TestingManager::IsTestActive(E_TEST::AGGR_CONTENT);
        // The old manager is destroyed and a frame run before the next one is spawned, so that two
        // never overlap.
        engine::Destroy(manager->gameObject());
        Step();
    }
    for (int count : active) {
        EXPECT_GT(count, players / 4);
        EXPECT_LT(count, players * 3 / 4);
    }
}

TEST_F(FeatureTestsTest, ASecondManagerInTheFirstSessionReportsTheSameGroupsAgain) {
    // No session is counted in this test, so the second manager still sees a first session. It
    // keeps the stored groups and reports them again, giving two old reports and two equal new
    // ones.
    TestingManager* first = SpawnManager();
    const auto reports = TestReports();
    ASSERT_EQ(reports.size(), 2u);
    engine::Destroy(first->gameObject());
    Step();
    SpawnManager();
    const auto again = TestReports();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(again.begin() + 2, again.end()), reports);
}

TEST_F(FeatureTestsTest, ForcedGroupsLastForTheRunOnly) {
    // One stored session makes the player a returning one with no groups, so no test is active
    // before any is forced.
    store.SetInt("numSessions", 1);
    TestingManager* manager = SpawnManager();
    ASSERT_TRUE(manager->activeTests().empty());
    const std::vector<E_TEST> both = {E_TEST::AGGR_CONTENT};
    manager->ForceTests(&both, &both);
    EXPECT_FALSE(TestingManager::IsTestActive(E_TEST::AGGR_CONTENT)) << "in both lists ends inactive";
    const std::vector<E_TEST> on = {E_TEST::WRENNA_ART};
    // A null list forces nothing on that side.
    manager->ForceTests(&on, nullptr);
    EXPECT_TRUE(TestingManager::IsTestActive(E_TEST::WRENNA_ART));
    EXPECT_EQ(store.GetInt("test_WRENNA_ART", -1), 0) << "the stored group stays";

    // The remote settings force through the same call.
    services::ServerSideSettings::Settings settings;
    settings.forcedInactiveTests = std::vector<E_TEST>{E_TEST::WRENNA_ART};
    settings.Apply();
    EXPECT_FALSE(TestingManager::IsTestActive(E_TEST::WRENNA_ART));
}

TEST_F(FeatureTestsTest, ATestOutsideTheBuildIsNeverActive) {
    EXPECT_FALSE(TestingManager::IsTestActive(E_TEST::AGGR_CONTENT)) << "no manager";
    // A stored group of 1 is not enough: the manager spawned below does not list this test as
    // available, so it stays inactive.
    store.SetInt("test_AGGR_CONTENT", 1);
    Spawn<TestingManager>("TestingManager",
                          [](TestingManager& m) { m.availableTests = {E_TEST::WRENNA_ART}; });
    EXPECT_FALSE(TestingManager::IsTestActive(E_TEST::AGGR_CONTENT));
}

TEST_F(FeatureTestsTest, ATestImageShowsThePictureOfItsGroup) {
    store.SetInt("numSessions", 2);
    store.SetInt("test_WRENNA_ART", 1);
    store.SetInt("test_AGGR_CONTENT", 0);
    SpawnManager();
    for (E_TEST test : {E_TEST::WRENNA_ART, E_TEST::AGGR_CONTENT}) {
        // The build bracket holds the components back until test and both sprites are set. The
        // picture is chosen by the time EndBuild returns, with no frame in between.
        runtime().BeginBuild();
        engine::GameObject* go = engine::GameObject::Create("Picture");
        auto* image = go->AddComponent<engine::Image>();
        auto* choice = go->AddComponent<services::TestDependentImage>();
        choice->test = test;
        choice->activeSprite = "art_new";
        choice->inactiveSprite = "art_old";
        runtime().EndBuild();
        EXPECT_EQ(image->sprite(), test == E_TEST::WRENNA_ART ? "art_new" : "art_old");
    }
    // Without an image the picture is left alone.
    auto* bare = Spawn<services::TestDependentImage>("Bare");
    // Switching the component off and on runs its enabling code again on an object without an
    // Image. The test passes if that does not crash.
    bare->SetEnabled(false);
    bare->SetEnabled(true);
}

} // namespace
} // namespace pitlane::game::test
