// Merging two cars on the garage board by dragging one onto the other: the order of the merge's
// effects, the follow-up at the end of its animation, and merges that must not happen.

#include "game/core/GameEvents.h"
#include "game/core/ObjectPoolManager.h"
#include "game/garage/CarTemplates.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// Plays merges on the board through simulated presses, moves and releases, then reads the outcome
// from the timeline, the stored prefs, and the levels and icons of the spaces. Most tests follow
// one path: store any earlier unlock, start the garage, put cars down, clear the timeline, drag.
// An unlock has to be in prefs before StartGarage. Effects due at the release are checked straight
// after the drag, and the follow-up after RunSeconds has carried the animation past its end.
class BoardMergeTest : public BoardFixture {
  protected:
    // The entries that tell the merge's story (log lines of other kinds left out).
    std::vector<std::string> Story() const {
        // rfind with position 0 can match at the very start alone, so it works as a prefix test.
        // "sound MergeSpace" stays because it is no log line, "log Doing merge effect newUnlock
        // True" stays because of its text, and other "log " entries drop out.
        std::vector<std::string> out;
        for (const auto& e : timeline.entries())
            if (e.rfind("log ", 0) != 0 || e.find("merge effect") != std::string::npos) out.push_back(e);
        return out;
    }
};

// Nothing is unlocked in prefs here, so two level-0 cars merging into level 1 count as a new
// unlock.
TEST_F(BoardMergeTest, FirstUnlockRunsItsEffectsInOrderAndTheRevealAfterTheAnimation) {
    StartGarage();
    Put(0, 0);
    Put(1, 0);
    // Entries from starting the garage and putting the cars down would otherwise appear in the
    // story.
    timeline.Clear();

    Drag(Centre(Space(1)), Centre(Space(0)));

    // The whole list is compared, so an extra, missing or swapped entry fails the test. The unlock
    // is stored ahead of the board, and the drop report comes last, when the merge is complete and
    // saved.
    const std::vector<std::string> atRelease = {
        "tutorial grabbed Space1",
        // the car catalogue's merge: the unlock, the missions, experience held back for the reveal
        "store highestMergeUnlock=1",
        "shop redraw",
        "mission MERGE 0",
        "mission RACE 2",
        "xp 2 held",
        // the board: the merge effect, the save and its report, then the drop report
        "log Doing merge effect newUnlock True",
        "sound MergeSpace",
        "store mergeAreaState",
        "tutorial states 4",
        "tutorial dropped Space0",
    };
    EXPECT_EQ(Story(), atRelease);
    // Space 0 took the merged car, so it has level 1; the source and the two unused spaces are
    // written as level -1 with the other fields at their defaults.
    EXPECT_EQ(
        prefs.GetString("mergeAreaState"),
        R"({"spaceStates":[{"lvl":1,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0},)"
        R"({"lvl":-1,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0}]})");
    EXPECT_EQ(Levels(), (std::vector<int>{1, -1, -1, -1}));
    // Both old cars went back to the pool.
    const auto& level0 = garage::CarTemplates::Prefabs()[0].prefab;
    // An ASSERT, because the next line dereferences the pool.
    ASSERT_NE(ObjectPoolManager::Existing()->PoolOf(level0), nullptr);
    EXPECT_EQ(ObjectPoolManager::Existing()->PoolOf(level0)->Count(), 2u);

    // The animation starts from the old car; the space takes no touch until it ends.
    EXPECT_TRUE(Space(0)->isDoingMergeEffect());
    // The merged level is in place already, as Levels() shows, but the space is busy and its
    // picture still lags behind.
    EXPECT_FALSE(Space(0)->IsInteractable());
    EXPECT_EQ(Icon(0), "car_00");
    EXPECT_EQ(Space(0)->icon_merge->sprite(), "car_00");
    EXPECT_EQ(Icon(1), "") << "the emptied source shows nothing";

    timeline.Clear();
    // 0.45 s and then 0.1 s more put the end of the animation between 0.45 and 0.55 s after the
    // release. A change in the animation's length has to be matched here.
    RunSeconds(0.45);
    EXPECT_TRUE(timeline.Starting("reveal").empty()) << "the reveal waits for the end of the animation";
    RunSeconds(0.1);
    EXPECT_EQ(timeline.Starting("sdk"), (std::vector<std::string>{"sdk level 1"}));
    // The reveal stands between the two level reports; other entries of the follow-up are filtered
    // out, so they may be added without breaking this check.
    const std::vector<std::string> followUp = {"sdk level 1", "reveal 1", "analytics level 1"};
    std::vector<std::string> seen;
    for (const auto& e : timeline.entries())
        if (e.rfind("sdk", 0) == 0 || e.rfind("reveal", 0) == 0 || e.rfind("analytics", 0) == 0)
            seen.push_back(e);
    EXPECT_EQ(seen, followUp);
    EXPECT_FALSE(Space(0)->isDoingMergeEffect());
    EXPECT_EQ(Icon(0), "car_01");
    EXPECT_FALSE(Space(0)->icon_merge->enabled());

    // The end event is the end: firing it again reports nothing more.
    timeline.Clear();
    // Fires the animator's event by hand with no merge running, to show that the follow-up runs
    // once for each merge and not once for each event.
    Space(0)->animator()->FireEvent("FinishMergeEffect");
    EXPECT_TRUE(timeline.Starting("reveal").empty());
}

// The stored unlock is 3 and the merge makes level 2, so no new level is reached: experience goes
// through as "free" where a first unlock has it "held".
TEST_F(BoardMergeTest, MergeIntoAnUnlockedLevelLetsTheLevelUpThroughAndOpensNoReveal) {
    prefs.SetInt("highestMergeUnlock", 3);
    StartGarage();
    Put(2, 1);
    Put(3, 1);
    timeline.Clear();

    Drag(Centre(Space(2)), Centre(Space(3)));
    // One second is well past the animation, so a missing reveal means that none was opened, not
    // that it is still due.
    RunSeconds(1);

    EXPECT_EQ(Levels(), (std::vector<int>{-1, -1, -1, 2}));
    EXPECT_TRUE(timeline.Has("xp 3 free"));
    EXPECT_TRUE(timeline.Has("mission RACE 3"));
    EXPECT_TRUE(timeline.Has("log Doing merge effect newUnlock False"));
    EXPECT_TRUE(timeline.Starting("store highestMergeUnlock").empty());
    EXPECT_TRUE(timeline.Starting("reveal").empty());
    EXPECT_TRUE(timeline.Starting("sdk").empty());
    EXPECT_EQ(prefs.GetInt("highestMergeUnlock"), 3);
}

// Level 49 is the last one, so an equal pair at that level has nothing to merge into and must
// count as incompatible from the press on.
TEST_F(BoardMergeTest, TopLevelCarsNeitherMergeNorLightUp) {
    prefs.SetInt("highestMergeUnlock", 49);
    StartGarage();
    Put(0, 49);
    Put(1, 49);
    timeline.Clear();

    // The press, move and release are made one by one, as the highlight has to be read while the
    // car is held.
    Press(Centre(Space(0)));
    EXPECT_FALSE(Space(1)->compatibleHighlighted());
    MoveTo(Centre(Space(1)));
    Release(Centre(Space(1)));

    EXPECT_EQ(Levels(), (std::vector<int>{49, 49, -1, -1}));
    EXPECT_TRUE(timeline.Starting("mission").empty()) << "nothing is counted";
    EXPECT_TRUE(timeline.Starting("store mergeAreaState").empty()) << "nothing changed, nothing is saved";
    EXPECT_EQ(Icon(0), "car_49") << "the source's icon is full again";
}

// Each space stands for one case against the level-0 source: Space1 is equal, Space2 is equal but
// crated, and Space3 holds another level.
TEST_F(BoardMergeTest, DraggingLightsUpEqualUncratedCarsAndTheTargetUnderTheFinger) {
    StartGarage();
    Put(0, 0);
    Put(1, 0);
    Put(2, 0, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    Put(3, 1);

    Press(Centre(Space(0)));
    EXPECT_TRUE(board->isDragging);
    EXPECT_EQ(Icon(0), "car_00_fade") << "the grabbed car fades in its space";
    EXPECT_TRUE(board->cursor->gameObject()->activeSelf());
    EXPECT_EQ(board->cursor->sprite(), "car_00");
    // The cursor covers 90 % of the icon.
    const auto iconRect = Space(0)->GetMainImage()->rectTransform()->ScreenRect();
    const auto cursorRect = board->cursor->rectTransform()->ScreenRect();
    EXPECT_NEAR(cursorRect.width, iconRect.width * 0.9f, 0.01f);
    EXPECT_NEAR(cursorRect.height, iconRect.height * 0.9f, 0.01f);

    EXPECT_FALSE(Space(0)->compatibleHighlighted()) << "not the source";
    EXPECT_TRUE(Space(1)->compatibleHighlighted());
    EXPECT_FALSE(Space(2)->compatibleHighlighted()) << "not a crate";
    EXPECT_FALSE(Space(3)->compatibleHighlighted()) << "not another level";

    // Two separate marks are in play: Space3 is not compatible, yet its highlightObj lights up
    // because the finger is over it.
    MoveTo(Centre(Space(3)));
    EXPECT_TRUE(Space(3)->highlightObj->activeSelf());
    EXPECT_EQ(board->cursor->transform()->position().x, Centre(Space(3)).x)
        << "the cursor follows the finger";
    MoveTo(Centre(Trash()));
    EXPECT_FALSE(Space(3)->highlightObj->activeSelf());
    EXPECT_TRUE(Trash()->highlightObj->activeSelf());
    MoveTo(Centre(Space(0)));
    EXPECT_FALSE(Space(0)->highlightObj->activeSelf()) << "the source never lights up";

    // Letting go over the source ends the drag without a move, so all that is left to check is the
    // clean-up: cursor, scale, highlights and icon.
    Release(Centre(Space(0)));
    EXPECT_FALSE(board->isDragging);
    EXPECT_FALSE(board->cursor->gameObject()->activeSelf());
    EXPECT_EQ(board->cursor->transform()->localScale(), board->defaultCursorScale);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(Space(i)->compatibleHighlighted()) << i;
        EXPECT_FALSE(Space(i)->highlightObj->activeSelf()) << i;
    }
    EXPECT_EQ(Icon(0), "car_00");
}

// Merges (after the board has saved them) and opened crates are announced to whoever listens
// (missions, analytics, the onboarding), and a listener that is gone hears nothing.
TEST_F(BoardMergeTest, MergesAfterTheSaveAndOpenedCratesAreAnnounced) {
    StartGarage();
    std::vector<std::string> heard;
    // A bare component is enough to own the subscriptions; their life is tied to it, which the
    // second half of the test relies on.
    auto* listener = engine::GameObject::Create("Listener")->AddComponent<engine::Component>();
    events::mergeMade.Subscribe(listener, [&](const events::MergeMade& e) {
        // The store is read inside the callback, so the text records what was saved at the moment
        // of the event. No level-1 car is on the board before the first merge, so finding "lvl":1
        // there shows that the save came first.
        heard.push_back(
            fmt::format("merge {} {} {} saved={}", e.level, e.isNewUnlock ? "new" : "again",
                        e.space ? e.space->name() : "none",
                        prefs.GetString("mergeAreaState").find(R"("lvl":1)") != std::string::npos));
    });
    // The event carries the state the crate had before it opened: BOX_PURCHASE prints as 2,
    // although the space itself is no longer crated.
    events::crateOpened.Subscribe(listener, [&](const events::CrateOpened& e) {
        heard.push_back(
            fmt::format("crate {} {} {}", e.level, e.crateState, e.space ? e.space->name() : "none"));
    });
    Put(0, 0);
    Put(1, 0);
    Put(2, 3, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    Drag(Centre(Space(1)), Centre(Space(0)));
    Tap(Centre(Space(2)));
    // Lets the merge on Space0 and the crate's opening finish before the board is filled again.
    RunSeconds(1);
    Put(1, 0);
    Put(3, 0);
    Drag(Centre(Space(3)), Centre(Space(1)));
    EXPECT_EQ(heard, (std::vector<std::string>{"merge 1 new Space0 saved=true", "crate 3 2 Space2",
                                               "merge 1 again Space1 saved=true"}));

    engine::Destroy(listener->gameObject());
    Step();
    heard.clear();
    // Space1 is still busy with the merge just made and would refuse a drop until its animation
    // ends.
    RunSeconds(1);
    Put(3, 1);
    Drag(Centre(Space(3)), Centre(Space(1)));
    // Shows that the merge did take place, so the silence checked next is not for want of an
    // event.
    EXPECT_EQ(Space(1)->Level(), 2);
    EXPECT_TRUE(heard.empty()) << "a destroyed listener is not called";
}

} // namespace
} // namespace pitlane::game::test
