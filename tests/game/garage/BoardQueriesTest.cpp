// The garage board's queries and the actions other parts of the game call: the top car, counts and
// free spaces, the track's take-back, the onboarding's best-car and gift-crate actions, the time-warp
// reward, the new-space flashes, the VIP tile and the music that follows the boosts.

#include "game/menus/CurrencyUI.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/Submenus.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// Calls the board's public queries and actions directly and checks the answers along with their
// side effects: how many times the board was stored, which sounds played and what was reported.
// Gestures serve mainly to set up a state, such as a car lent to the track through Lend. Each test
// starts the garage itself, since some need prefs in place first. Several put a lent or crated car
// next to plain ones, because the queries treat the two differently: lent cars still count, while
// crated ones neither race nor earn.
class BoardQueriesTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
    }
    // Lends through a real drag, so the track and the space both know of the car. The ASSERT
    // leaves this helper alone; the calling test would still go on.
    void Lend(size_t i) {
        Drag(Centre(Space(i)), Centre("Garage/Canvas/TrackArea"));
        ASSERT_TRUE(Space(i)->HasRecallObject());
    }
};

TEST_F(BoardQueriesTest, TheTopCarCountsPlaceholdersAndTies) {
    StartGarage();
    Put(0, 7);
    Put(1, 7);
    Put(2, 3);
    Lend(0);
    EXPECT_TRUE(board->ContainsTopObject(Space(0))) << "a lent level-7 car is the top too";
    EXPECT_TRUE(board->ContainsTopObject(Space(1)));
    EXPECT_FALSE(board->ContainsTopObject(Space(2)));
    EXPECT_FALSE(board->ContainsTopObject(Space(3))) << "an empty space holds no top car";
    EXPECT_FALSE(board->ContainsTopObject(nullptr));
    // -1 counts cars of any level: 7, 7 and 3 give three, with the lent car on Space0 among them.
    EXPECT_EQ(board->NumMergeableObjects(-1), 3);
    EXPECT_EQ(board->NumMergeableObjects(7), 2);
    EXPECT_EQ(board->NumMergeableObjects(4), 0);
    // Space0 has sent its car away but is not open: the placeholder keeps the space for the car's
    // return.
    EXPECT_EQ(board->GetFirstOpenSpace(), Space(3));
    Put(3, 0);
    EXPECT_EQ(board->GetFirstOpenSpace(), nullptr);
    EXPECT_FALSE(board->HasOpenSpace());
}

TEST_F(BoardQueriesTest, TheTrackTakingBackACarRestoresItQuietlyAndSaves) {
    StartGarage();
    Put(1, 2);
    Lend(1);
    // Kept before the recall, because the space moves the car from its recall slot back to its
    // normal one.
    MergeableObject* lent = Space(1)->currentRecallObject.Get();
    timeline.Clear();

    // An unknown car returns false and stores nothing; the single save counted below belongs to
    // the second call.
    EXPECT_FALSE(board->RecallObject(Car(0))) << "no space lends that car";
    EXPECT_TRUE(board->RecallObject(lent));

    EXPECT_FALSE(Space(1)->HasRecallObject());
    // The very same object comes back, not a new car of equal level.
    EXPECT_EQ(Space(1)->currentMergeableObject.Get(), lent);
    EXPECT_TRUE(timeline.Starting("sound").empty()) << "a take-back plays no return sound";
    EXPECT_EQ(timeline.Count("store mergeAreaState"), 1u);
    EXPECT_TRUE(Track()->LentCars().empty());
}

TEST_F(BoardQueriesTest, TheBestCarGoesToTheTrackOnlyWhenItIsNotLentAlready) {
    StartGarage();
    Put(0, 1);
    Put(2, 4);
    timeline.Clear();
    board->TryPutHighestCarOnTrack();
    EXPECT_TRUE(Space(2)->HasRecallObject());
    EXPECT_EQ(Icon(2), "car_04_fade");
    EXPECT_EQ(timeline.Count("store mergeAreaState"), 1u);
    EXPECT_TRUE(timeline.Starting("tutorial dropped").empty()) << "no drop is reported";
    EXPECT_EQ(haptics.Count(engine::HapticKind::LIGHT), 0u);

    timeline.Clear();
    // The second call does not fall back to the level-1 car: with the best one lent there is
    // nothing to do, and so nothing to save.
    board->TryPutHighestCarOnTrack();
    EXPECT_FALSE(Space(0)->HasRecallObject()) << "the best car drives already";
    EXPECT_EQ(timeline.Count("store mergeAreaState"), 0u);
}

TEST_F(BoardQueriesTest, TheGiftCrateFillsTheFirstEmptySpaceAndIsSavedAtOnce) {
    prefs.SetInt("highestMergeUnlock", 2);
    StartGarage();
    Put(0, 0);
    timeline.Clear();
    board->SpawnMergeableObject(2);
    EXPECT_EQ(Space(1)->Level(), 2);
    EXPECT_EQ(Space(1)->crateState, E_MERGESPACECRATESTATE::BOX_RANDOM);
    // A kill right after the gift must not lose the crate the onboarding waits for.
    EXPECT_EQ(timeline.Count("store mergeAreaState"), 1u);
    // The stored crateState 1 is BOX_RANDOM, the state the gift is given on the space.
    EXPECT_NE(prefs.GetString("mergeAreaState", "").find("\"lvl\":2,\"recall\":false,\"crateState\":1"),
              std::string::npos);

    // Space0 holds a car and Space1 the gift, so filling from index 2 leaves no space empty.
    for (size_t i = 2; i < board->Spaces().size(); ++i)
        Put(i, 0);
    timeline.Clear();
    board->SpawnMergeableObject(2);
    EXPECT_EQ(timeline.Count("store mergeAreaState"), 0u) << "a full board takes no gift and saves nothing";
}

// The crated level 6 beats the level 2 by number, so picking by level without looking at the crate
// would choose the wrong space.
TEST_F(BoardQueriesTest, TheBestCarForTheTrackIsNeverOneStillInItsCrate) {
    StartGarage();
    Put(0, 2);
    Put(1, 6, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    board->TryPutHighestCarOnTrack();
    EXPECT_FALSE(Space(1)->HasRecallObject());
    EXPECT_TRUE(Space(1)->IsCrated()) << "the crated car stays packed on the board";
    EXPECT_TRUE(Space(0)->HasRecallObject()) << "the highest unpacked car drives instead";
}

TEST_F(BoardQueriesTest, TheTimeWarpPaysTheBestCarsTheTrackCouldTake) {
    // Records each payout and where its coins fly from, and checks the fixed parts of the style as
    // the call comes in.
    class Display : public engine::Component {
      public:
        void GiveRewardedCoins(double amount, const menus::FlyInStyle& style) {
            paid.push_back(amount);
            origins.push_back(style.originIndx);
            EXPECT_FLOAT_EQ(style.delay, 0.4f);
            EXPECT_EQ(style.maxCurrencyShown, 50);
            EXPECT_FLOAT_EQ(style.steeringSpeedMultiplier, 1.5f);
            EXPECT_TRUE(style.earnedParticles);
            EXPECT_FALSE(style.allowNoEffects);
        }
        std::vector<double> paid;
        std::vector<int> origins;
    };
    StartGarage();
    // Must return quietly while no display is set. It also leaves no payment behind for later, as
    // the list at the end has a single amount.
    board->GiveTimeWarpIAP(3600); // no display: nothing to pay through
    auto* display = recorder->gameObject()->AddComponent<Display>();
    menus::CurrencyUI::coinDisplay.Set(display, [display](double amount, const menus::FlyInStyle& style) {
        display->GiveRewardedCoins(amount, style);
    });

    // Five plain cars and one crate need six spaces, more than the layout of four holds.
    MergeArea::SetLayout(6);
    board->SwitchToCurLayout();
    for (int level : {1, 2, 3, 4, 5})
        Put(static_cast<size_t>(level - 1), level);
    Put(5, 9, E_MERGESPACECRATESTATE::BOX_PRIZE); // crates do not earn
    // With room for three, the cars of level 5, 4 and 3 are paid for. Were the level-9 crate
    // counted, it would push out level 3.
    Track()->capacity = 3;
    board->GiveTimeWarpIAP(2 * 3600.0);

    // The payout is compared exactly, and the order in which doubles are added can change the last
    // digits, so the sum runs from the best car down. Two hours make the factor 7200.
    const double perSecond = MergeableObject::EarningsPerSecondOfLevel(5) +
                             MergeableObject::EarningsPerSecondOfLevel(4) +
                             MergeableObject::EarningsPerSecondOfLevel(3);
    EXPECT_EQ(display->paid, (std::vector<double>{perSecond * 7200}));
    EXPECT_EQ(display->origins, (std::vector<int>{2}));
}

TEST_F(BoardQueriesTest, NewSpacesFlash) {
    StartGarage();
    Step();
    // The false call must leave the animator idle, which makes the later change to "NewSpot" the
    // work of the true call.
    board->ShowNewSpace(false);
    Step(2);
    EXPECT_EQ(Space(3)->animator()->GetCurrentState(), "Idle");
    board->ShowNewSpace(true);
    Step(2);
    EXPECT_EQ(Space(3)->animator()->GetCurrentState(), "NewSpot");
    // Space2 is the one watched here, so the flash cannot be left over from the new-space call,
    // which was checked on Space3.
    board->FlashVipSpaces();
    Step(2);
    EXPECT_EQ(Space(2)->animator()->GetCurrentState(), "NewSpot");
}

TEST_F(BoardQueriesTest, TheVipTileOpensTheVipMenu) {
    StartGarage();
    ASSERT_NE(menus::Submenus::Instance(), nullptr);
    Tap(Centre("Garage/Canvas/Board/Layout4/VIP"));
    EXPECT_EQ(menus::Submenus::Instance()->CurrentSubmenu(), menus::SubmenuType::VIP);
    EXPECT_TRUE(menus::Submenus::SubMenuOpen());
    EXPECT_FALSE(board->isDragging) << "the tile is not a space";
}

TEST_F(BoardQueriesTest, TheMusicFollowsTheBoosts) {
    StartGarage();
    // The main music does not start at once, so the test waits for it before switching anything.
    RunSeconds(2.1);
    ASSERT_TRUE(timeline.Has("sound music_main"));
    timeline.Clear();
    menus::SpeedBoostMenu::SetBoostStates(false, false, true);
    Step();
    EXPECT_TRUE(timeline.Has("sound music_boost")) << "a 5x period plays the boost music";
    menus::SpeedBoostMenu::SetBoostStates(false, false, false);
    timeline.Clear();
    // Boost music comes within one step, but the way back to the main music is given up to 1.5 s.
    RunSeconds(1.5);
    EXPECT_TRUE(timeline.Has("sound music_main"));
}

} // namespace
} // namespace pitlane::game::test
