// The experience total: the caps of old and oversized saves, grants that cross a level (and the held
// level-up of a first unlock), the badge redrawn; and merges in the garage levelling the player up
// through the real board, the level-up menu opening half a second later.

#include "game/menus/XPManager.h"

#include "engine/ui/Ui.h"
#include "game/menus/Submenus.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace pitlane::game::test {
namespace {

using menus::XPManager;

// A lone manager with a small table of its own and two bare widgets, so that the sums can be
// checked by hand and do not move with the shipped table.
class XPManagerTest : public GameFixture {
  protected:
    // A table of 100, 200, 300: levels start at 0, 100, 300, 600, 2350 (R(3) = 1750).
    XPManager* MakeXP() {
        // Fill the store before calling MakeXP: the saved total is cut, and the badge drawn from
        // it, while the manager comes up. Values stored later do not pass through that first cut.
        xp = Spawn<XPManager>("XP", [this](XPManager& m) {
            m.levelUpValues = {100, 200, 300};
            m.level = {engine::Ref<engine::Text>(label)};
            m.xpFill = {engine::Ref<engine::Image>(fill)};
        });
        Step();
        return xp;
    }
    void SetUp() override {
        GameFixture::SetUp();
        runtime().BeginBuild();
        engine::GameObject* hud = engine::GameObject::Create("Hud");
        label = hud->AddComponent<engine::Text>();
        fill = engine::GameObject::Create("Fill", hud->transform())->AddComponent<engine::Image>();
        runtime().EndBuild();
    }

    // Plain pointers into the scene. SetUp sets the label and the fill, MakeXP sets the manager;
    // after a TearDown they are stale until those have run again.
    XPManager* xp = nullptr;
    engine::Text* label = nullptr;
    engine::Image* fill = nullptr;
};

TEST_F(XPManagerTest, OldAndOversizedSavesAreCutOnceAtCreation) {
    // A missing total is a case of its own, apart from a stored 0, hence the separate flag.
    struct Case {
        bool stored;
        int total;
        int xpFix; // -1: not stored
        int expected;
    };
    // Without the xpFix mark, or with 0, the total is cut to 73697, so 100000 shrinks and 500
    // stays. With the mark at 1 just the higher cap of 22812047 holds: 100000 is kept and 30000000
    // is cut.
    for (const Case c :
         {Case{true, 100000, -1, 73697}, Case{true, 500, -1, 500}, Case{true, 100000, 0, 73697},
          Case{true, 100000, 1, 100000}, Case{true, 30000000, 1, 22812047}, Case{false, 0, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " xpFix " << c.xpFix);
        // The cut happens at creation, so each case needs a new manager. The store is wiped in
        // between because the case before leaves xpFix at 1, which would switch off the lower cap.
        // The loop ends set up, ready for the test's own TearDown.
        TearDown();
        store.DeleteAll();
        SetUp();
        if (c.stored) store.SetInt("playerXP", c.total);
        if (c.xpFix >= 0) store.SetInt("xpFix", c.xpFix);
        MakeXP();
        // The default of -1 tells a missing key from a stored 0, so the last case proves that a
        // new player's total is written.
        EXPECT_EQ(store.GetInt("playerXP", -1), c.expected);
        EXPECT_EQ(store.GetInt("xpFix", -1), 1);
    }
}

TEST_F(XPManagerTest, AGrantThatCrossesALevelRedrawsTheBadge) {
    store.SetInt("playerXP", 250);
    MakeXP();
    EXPECT_EQ(label->text(), "1");
    // Level 1 starts at 100 and takes 200 points, so a total of 250 is 150 points into it.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 150.0f / 200.0f);

    EXPECT_FALSE(XPManager::GotXP(49, false)) << "299 stays in level 1";
    // 299 + 1 is exactly the start of level 2. Reaching the threshold counts as crossing it, and
    // the call reports that by returning true.
    EXPECT_TRUE(XPManager::GotXP(1, false));
    EXPECT_EQ(store.GetInt("playerXP"), 300);
    EXPECT_EQ(label->text(), "2");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    EXPECT_EQ(XPManager::GetCurrentLevelXP(), 0);
    // Level 2 takes the third entry of the table. The fill is empty because 300 - 300 leaves no
    // points inside the level.
    EXPECT_EQ(XPManager::GetNextLevelRequiredXP(), 300);
    RunSeconds(1); // no navigator: nothing to open, nothing breaks
}

TEST_F(XPManagerTest, AFirstUnlockStopsOnePointShortAndTheNextGrantCrosses) {
    store.SetInt("playerXP", 120); // level 1, 20 of 200
    MakeXP();

    // 120 + 500 would be 620, past the starts of levels 2 and 3. A grant for a first unlock is
    // held at 299, one below the next level, and the rest is dropped.
    EXPECT_FALSE(XPManager::GotXP(500, true));
    EXPECT_EQ(store.GetInt("playerXP"), 299);
    EXPECT_EQ(XPManager::GetCurrentLevel(), 1);
    EXPECT_FALSE(XPManager::GotXP(5, true)) << "still held";
    EXPECT_EQ(store.GetInt("playerXP"), 299);

    // An ordinary grant counts on from the held total: 299 + 2 = 301. The points dropped before
    // are not paid later.
    EXPECT_TRUE(XPManager::GotXP(2, false));
    EXPECT_EQ(store.GetInt("playerXP"), 301);
}

TEST_F(XPManagerTest, TheTotalNeverPassesItsCap) {
    // Without this mark the creation would cut the total to 73697, and the higher cap would not be
    // reached.
    store.SetInt("xpFix", 1);
    store.SetInt("playerXP", 22812040);
    MakeXP();
    // 22812040 + 100 would pass the cap by 93. The second grant starts at the cap and must change
    // nothing.
    XPManager::GotXP(100, false);
    EXPECT_EQ(store.GetInt("playerXP"), 22812047);
    XPManager::GotXP(100, false);
    EXPECT_EQ(store.GetInt("playerXP"), 22812047);
}

TEST_F(XPManagerTest, WithoutAnXPManagerExperienceGoesNowhere) {
    // No manager is made in this test, so the static calls have no instance to work on. They
    // answer false and 0 and must leave the store untouched.
    EXPECT_FALSE(XPManager::GotXP(50, false));
    EXPECT_FALSE(store.HasKey("playerXP"));
    EXPECT_EQ(XPManager::GetCurrentLevel(), 0);
}

// The garage's own badge and the board's merges.
class GarageXPTest : public BoardFixture {
  protected:
    void SetUp() override {
        // The base comes first: it sets up the recorder that is cleared next, so clearing earlier
        // would have no effect.
        BoardFixture::SetUp();
        // The real experience system answers, not the recorder.
        menus::XPManager::gotXP.Clear();
    }
    // A missing widget or text component gives a marker string, so a wrong path fails a comparison
    // instead of crashing the test.
    static std::string Text(const std::string& path) {
        engine::RectTransform* widget = engine::FindWidget(path);
        const engine::Text* text = widget ? widget->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
};

TEST_F(GarageXPTest, MergesLevelThePlayerUpOnceTheNewCarIsNoLongerNew) {
    prefs.SetInt("playerXP", 2);
    StartGarage();
    // The totals below rest on this number. 2 + 2 = 4 would reach level 1 but is held at 3, and
    // the second merge then gives 3 + 2 = 5. If the shipped table changes, the test stops here.
    const int firstLevelXP = XPManager::GetRequiredXP(0);
    ASSERT_EQ(firstLevelXP, 4) << "the shipped table: a merge of level-0 cars gives 2";
    EXPECT_EQ(Text("Garage/Canvas/TrackArea/Level/Hop/Badge/Number"), "0");

    Put(0, 0);
    Put(1, 0);
    Drag(Centre(Space(1)), Centre(Space(0))); // a first unlock: held one short
    EXPECT_EQ(prefs.GetInt("playerXP"), firstLevelXP - 1);
    // The first merge emptied space 1. This pair makes the same car again, so it is no longer a
    // first unlock and its grant may cross the level.
    Put(1, 0);
    Put(2, 0);
    Drag(Centre(Space(2)), Centre(Space(1)));
    EXPECT_EQ(prefs.GetInt("playerXP"), firstLevelXP + 1);
    auto* navigator = menus::Submenus::Instance();
    ASSERT_NE(navigator, nullptr);
    // 0.4 s lies before the half-second delay and 0.6 s after it. The badge does not wait for the
    // menu and already shows the new level.
    RunSeconds(0.4);
    EXPECT_EQ(navigator->CurrentSubmenu(), menus::SubmenuType::COUNT);
    EXPECT_EQ(Text("Garage/Canvas/TrackArea/Level/Hop/Badge/Number"), "1");
    RunSeconds(0.2);
    EXPECT_EQ(navigator->CurrentSubmenu(), menus::SubmenuType::LEVEL_UP);
}

} // namespace
} // namespace pitlane::game::test
