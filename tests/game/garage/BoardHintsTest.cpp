// The board's guidance on the real garage: the idle hints find the next useful action and show it with
// the guidance hand (a swipe between two cars, a swipe to the track, a point at a lent car or a crate,
// the shop's suggestion), and the focus circle fits around the spaces of a level or the track.

#include "game/garage/CarScrollStore.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialFocus.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using guidance::CharacterOverlayController;
using guidance::TutorialFocus;

class BoardHintsTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
        StartGarage();
        overlay = CharacterOverlayController::Instance();
        ASSERT_NE(overlay, nullptr);
    }
    void Lend(size_t i) {
        Drag(Centre(Space(i)), Centre("Garage/Canvas/TrackArea"));
        ASSERT_TRUE(Space(i)->HasRecallObject());
    }
    static engine::Vector3 At(const MergeSpace* space) { return space->transform()->position(); }
    static void ExpectAt(const engine::Vector3& actual, const engine::Vector3& expected) {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
    }
    CharacterOverlayController* overlay = nullptr;
};

TEST_F(BoardHintsTest, ABoardWithAPossibleMergeSwipesBetweenTheHighestPair) {
    Put(0, 1);
    Put(1, 3);
    Put(2, 1);
    Put(3, 3);
    ASSERT_TRUE(board->SuggestMerge());
    EXPECT_TRUE(overlay->IsPointing());
    EXPECT_FALSE(overlay->oneWay);
    // The highest level that has a pair; the swipe starts at the left one of the two.
    engine::Vector3 left = At(Space(1)), right = At(Space(3));
    if (right.x < left.x) std::swap(left, right);
    ExpectAt(overlay->endpointA, left);
    ExpectAt(overlay->endpointB, right);
}

TEST_F(BoardHintsTest, NoMergeHintWithoutAPairOfFreeCars) {
    Put(0, 5);
    Put(1, 5);
    Put(2, 2);
    Lend(0);
    EXPECT_FALSE(board->SuggestMerge()) << "a lent car cannot be merged";
    EXPECT_FALSE(overlay->IsPointing());

    // Its placeholder pairs with the other level-5 car: the hand points at the lent one to bring it back.
    ASSERT_TRUE(board->SuggestUntrack());
    EXPECT_TRUE(overlay->IsPointing());
    ExpectAt(overlay->pointerTargetPoint, At(Space(0)));
    EXPECT_EQ(overlay->endpointA, overlay->endpointB) << "a point, not a swipe";
}

TEST_F(BoardHintsTest, CratedCarsAndTheTopLevelAreNoMergeHint) {
    const int top = garage::MergeableObjectFactory::Instance()->MaxLevel();
    Put(0, top);
    Put(1, top);
    Put(2, 4, E_MERGESPACECRATESTATE::BOX_RANDOM);
    Put(3, 4);
    EXPECT_FALSE(board->SuggestMerge());
}

TEST_F(BoardHintsTest, AnIdleTrackHintsALendFromTheBestFreeCar) {
    Put(0, 2);
    Put(1, 6);
    ASSERT_TRUE(board->SuggestTrack());
    EXPECT_TRUE(overlay->oneWay);
    ExpectAt(overlay->endpointA, At(Space(1)));
    const engine::Vector2 track = Centre("Garage/Canvas/TrackArea");
    EXPECT_FLOAT_EQ(overlay->endpointB.x, track.x);
    EXPECT_FLOAT_EQ(overlay->endpointB.y, track.y);

    // A full track takes no car: no hint, whatever the board holds.
    overlay->StopPointing();
    SetTrackCapacity(1);
    Lend(0);
    EXPECT_FALSE(board->SuggestTrack());
    EXPECT_FALSE(overlay->IsPointing());
}

TEST_F(BoardHintsTest, CratesAreHintedOnlyWhileTheyDoNotOpenByThemselves) {
    Put(1, 3, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    EXPECT_FALSE(board->SuggestOpen());
    recorder->allowAutoCrateOpens = false;
    ASSERT_TRUE(board->SuggestOpen());
    ExpectAt(overlay->pointerTargetPoint, At(Space(1)));
}

TEST_F(BoardHintsTest, AnEmptyBoardHintsTheShopOnlyWithRoomForACar) {
    int asked = 0;
    engine::HookOverride shop(garage::CarScrollStore::snapToSuggestedBuy, [&](bool instant) {
        EXPECT_FALSE(instant);
        ++asked;
        return true;
    });
    EXPECT_TRUE(board->SuggestBuy());
    EXPECT_EQ(asked, 1);
    for (size_t i = 0; i < board->Spaces().size(); ++i)
        Put(i, 0);
    EXPECT_FALSE(board->SuggestBuy());
    EXPECT_EQ(asked, 1) << "a full board does not ask the shop";
}

TEST_F(BoardHintsTest, ARunningSwipeIsKeptAndAPointReplacesIt) {
    Put(0, 1);
    Put(1, 1);
    Put(2, 2);
    Put(3, 2);
    board->PointBetween(1);
    const engine::Vector3 a = overlay->endpointA;
    board->PointBetween(2);
    EXPECT_EQ(overlay->endpointA, a) << "only a new swipe replaces nothing that runs";
    board->PointAtFirst(2, false);
    EXPECT_EQ(overlay->endpointA, overlay->endpointB);
    ExpectAt(overlay->pointerTargetPoint, At(Space(2)));
}

TEST_F(BoardHintsTest, TheFocusFitsTheSpacesOfALevelOrTheTrack) {
    TutorialFocus* focus = TutorialFocus::Instance();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(focus->IsActive()) << "the layer starts hidden";
    Put(0, 2);
    Put(2, 2);
    Put(1, 4);
    board->FocusSpaces(2, true);
    EXPECT_TRUE(focus->IsActive());
    const engine::Vector2 a = Centre(Space(0)), b = Centre(Space(2));
    EXPECT_NEAR(focus->smoothPos.x, (a.x + b.x) / 2, 0.01);
    EXPECT_NEAR(focus->smoothPos.y, (a.y + b.y) / 2, 0.01);
    EXPECT_GE(focus->smoothRadius, glm::length(a - b) / 2) << "the circle covers both spaces";

    board->FocusActionArea();
    const engine::Vector2 track = Centre("Garage/Canvas/TrackArea");
    EXPECT_NEAR(focus->targetPos.x, track.x, 0.01);
    EXPECT_NEAR(focus->targetPos.y, track.y, 0.01);
    EXPECT_NE(focus->smoothPos, focus->targetPos) << "the track's focus glides there";
}

} // namespace
} // namespace pitlane::game::test
