// Where a dragged car ends up when the finger lets go, as one table: its own space, an empty space, a
// car of another level, a crate, the trash with the board's top car or a lower one, nowhere, and the
// track's drop area with and without room.

#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

enum class Target { SPACE, TRASH, TRACK, NOWHERE };

struct ReleaseCase {
    const char* name = "";
    std::vector<int> board; // levels of spaces 0..3, -1 empty
    int crated = -1;        // a space whose car is still in a random crate
    size_t source = 0;
    Target target = Target::SPACE;
    size_t targetSpace = 0;
    int trackCapacity = 2;
    std::vector<int> after;  // levels afterwards
    bool sourceLent = false; // the source keeps a placeholder of a lent car
    const char* sound = "";  // the one sound the release plays, if any
    bool saved = false;
    const char* droppedOn = ""; // what the onboarding hears the car was dropped on
};

class BoardReleaseTest : public BoardFixture, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(BoardReleaseTest, Outcome) {
    const ReleaseCase& c = GetParam();
    recorder->allowDrops = false;
    StartGarage();
    SetTrackCapacity(c.trackCapacity);
    for (size_t i = 0; i < c.board.size(); ++i)
        if (c.board[i] >= 0)
            Put(i, c.board[i],
                static_cast<int>(i) == c.crated ? E_MERGESPACECRATESTATE::BOX_RANDOM
                                                : E_MERGESPACECRATESTATE::NORMAL);
    timeline.Clear();

    engine::Vector2 to = Nowhere();
    if (c.target == Target::SPACE) to = Centre(Space(c.targetSpace));
    if (c.target == Target::TRASH) to = Centre(Trash());
    if (c.target == Target::TRACK) to = Centre("Garage/Canvas/TrackArea");
    Drag(Centre(Space(c.source)), to);

    EXPECT_EQ(Levels(), c.after);
    EXPECT_EQ(Space(c.source)->HasRecallObject(), c.sourceLent);
    const auto sounds = timeline.Starting("sound ");
    const std::vector<std::string> expectedSounds =
        std::string(c.sound).empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{std::string("sound ") + c.sound};
    EXPECT_EQ(sounds, expectedSounds);
    EXPECT_EQ(timeline.Count("store mergeAreaState"), c.saved ? 1u : 0u);
    const auto drops = timeline.Starting("tutorial dropped");
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ(drops.back(), std::string("tutorial dropped ") + c.droppedOn);
    if (c.crated >= 0) {
        EXPECT_TRUE(Space(static_cast<size_t>(c.crated))->IsCrated()) << "a crate stays shut";
    }

    // Whatever happened, the source shows what it holds and nothing stays lit.
    const MergeSpace* source = Space(c.source);
    const std::string expectedIcon = source->currentMergeableObject
                                         ? source->currentMergeableObject->icon_full
                                     : source->currentRecallObject ? source->currentRecallObject->icon_fade
                                                                   : std::string();
    EXPECT_EQ(Icon(c.source), expectedIcon);
    EXPECT_FALSE(board->isDragging);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(Space(i)->compatibleHighlighted());
}

ReleaseCase Case(const char* name, std::vector<int> board, Target target, size_t targetSpace,
                 std::vector<int> after, const char* sound, bool saved, const char* droppedOn) {
    ReleaseCase c;
    c.name = name;
    c.board = std::move(board);
    c.target = target;
    c.targetSpace = targetSpace;
    c.after = std::move(after);
    c.sound = sound;
    c.saved = saved;
    c.droppedOn = droppedOn;
    return c;
}
ReleaseCase WithCrateIn(ReleaseCase c, int space) {
    c.crated = space;
    return c;
}
ReleaseCase Lent(ReleaseCase c) {
    c.sourceLent = true;
    return c;
}
ReleaseCase WithTrackCapacity(ReleaseCase c, int capacity) {
    c.trackCapacity = capacity;
    return c;
}

const ReleaseCase RELEASES[] = {
    Case("OwnSpace", {1, -1, -1, -1}, Target::SPACE, 0, {1, -1, -1, -1}, "", false, "Space0"),
    Case("EmptySpace", {1, -1, -1, -1}, Target::SPACE, 2, {-1, -1, 1, -1}, "", true, "Space2"),
    Case("OtherLevel", {1, 2, -1, -1}, Target::SPACE, 1, {1, 2, -1, -1}, "", false, "Space1"),
    WithCrateIn(
        Case("SameLevelInACrate", {1, 1, -1, -1}, Target::SPACE, 1, {1, 1, -1, -1}, "", false, "Space1"), 1),
    Case("TrashWithTheTopCar", {2, 1, -1, -1}, Target::TRASH, 0, {2, 1, -1, -1}, "ErrorParking", false,
         "TrashCan"),
    Case("TrashWithATieForTop", {2, 2, -1, -1}, Target::TRASH, 0, {2, 2, -1, -1}, "ErrorParking", false,
         "TrashCan"),
    Case("TrashWithALowerCar", {1, 2, -1, -1}, Target::TRASH, 0, {-1, 2, -1, -1}, "TrashCar", true,
         "TrashCan"),
    Case("NoTarget", {1, -1, -1, -1}, Target::NOWHERE, 0, {1, -1, -1, -1}, "", false, "none"),
    Lent(Case("TrackWithRoom", {1, -1, -1, -1}, Target::TRACK, 0, {1, -1, -1, -1}, "AddToTrack", true,
              "none")),
    WithTrackCapacity(
        Case("FullTrack", {1, -1, -1, -1}, Target::TRACK, 0, {1, -1, -1, -1}, "ErrorRacing", false, "none"),
        0),
};

INSTANTIATE_TEST_SUITE_P(Board, BoardReleaseTest, ::testing::ValuesIn(RELEASES),
                         [](const ::testing::TestParamInfo<ReleaseCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(BoardFixture, ALendToTheTrackPulsesTellsTheOnboardingAndKeepsAFadedPlaceholder) {
    recorder->allowDrops = false;
    StartGarage();
    Put(0, 0);
    timeline.Clear();

    Drag(Centre(Space(0)), Centre("Garage/Canvas/TrackArea"));

    ASSERT_EQ(Track()->LentCars().size(), 1u);
    EXPECT_EQ(Track()->LentCars()[0], Space(0)->currentRecallObject.Get());
    EXPECT_EQ(haptics.Count(engine::HapticKind::LIGHT), 1u);
    EXPECT_EQ(timeline.Starting("tutorial dropped"),
              (std::vector<std::string>{"tutorial dropped TrackArea", "tutorial dropped none"}));
    EXPECT_EQ(Icon(0), "car_00_fade");
    EXPECT_TRUE(Space(0)->recallHighlightObj->activeSelf());
    EXPECT_NE(prefs.GetString("mergeAreaState").find(R"({"lvl":0,"recall":true,"crateState":0})"),
              std::string::npos);
    // The cursor's copy shrinks away and is gone.
    EXPECT_NE(engine::GameObject::Find("Garage/Canvas/CursorCopy"), nullptr);
    RunSeconds(0.5);
    EXPECT_EQ(engine::GameObject::Find("Garage/Canvas/CursorCopy"), nullptr);
}

TEST_F(BoardFixture, AFullTrackSaysSoInAToastAndKeepsTheCar) {
    recorder->allowDrops = false;
    StartGarage();
    SetTrackCapacity(1);
    Put(0, 0);
    Put(1, 0);
    Drag(Centre(Space(0)), Centre("Garage/Canvas/TrackArea"));
    timeline.Clear();

    Drag(Centre(Space(1)), Centre("Garage/Canvas/TrackArea"));

    EXPECT_TRUE(timeline.Has("toast 赛道已满，请先召回一辆车！"));
    EXPECT_TRUE(timeline.Has("sound ErrorRacing"));
    EXPECT_FALSE(Space(1)->HasRecallObject());
    EXPECT_EQ(Track()->LentCars().size(), 1u);
}

TEST_F(BoardFixture, TrackDropsWaitWhileTheOnboardingLocksThem) {
    recorder->allowDrops = false;
    StartGarage();
    Put(0, 1);
    board->LockInteractions(2, false);
    timeline.Clear();

    Drag(Centre(Space(0)), Centre("Garage/Canvas/TrackArea"));

    EXPECT_FALSE(Space(0)->HasRecallObject());
    EXPECT_TRUE(Track()->LentCars().empty());
    EXPECT_EQ(timeline.Starting("tutorial dropped"), (std::vector<std::string>{"tutorial dropped none"}));
}

// A press on an empty space holds nothing. A crate that drops into that space before the release over
// the track stays a crate on the board: it is not lent unopened (it could never be recalled).
TEST_F(BoardFixture, ACrateLandingUnderAPressOnAnEmptySpaceStaysOnTheBoard) {
    recorder->allowDrops = false;
    StartGarage();
    Put(0, 1);
    timeline.Clear();

    Press(Centre(Space(1)));
    EXPECT_EQ(board->sourceMergeSpace.Get(), nullptr) << "nothing is picked up from an empty space";
    EXPECT_TRUE(timeline.Has("tutorial grabbed none"));
    ASSERT_TRUE(Space(1)->ParkMergeableObject(Car(2), E_MERGESPACECRATESTATE::BOX_RANDOM));
    MoveTo(Centre("Garage/Canvas/TrackArea"));
    Release(Centre("Garage/Canvas/TrackArea"));

    EXPECT_TRUE(Track()->LentCars().empty());
    EXPECT_TRUE(Space(1)->IsCrated());
    EXPECT_FALSE(Space(1)->HasRecallObject());
    EXPECT_EQ(Space(1)->Level(), 2);
    EXPECT_TRUE(timeline.Starting("tutorial dropped").empty()) << "no source, no drop report";

    // The crate opens as any crate does, and its car can then be lent.
    Tap(Centre(Space(1)));
    EXPECT_FALSE(Space(1)->IsCrated());
    RunSeconds(1);
    Drag(Centre(Space(1)), Centre("Garage/Canvas/TrackArea"));
    EXPECT_EQ(Track()->LentCars().size(), 1u);
    EXPECT_TRUE(Space(1)->HasRecallObject());
}

} // namespace
} // namespace pitlane::game::test
