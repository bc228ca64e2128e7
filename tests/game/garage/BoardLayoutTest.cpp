// The garage board's layouts: which layout a stored board size gets, how cars move when the layout
// changes (growing, shrinking, a VIP tile that hides a slot), effects that were running on a space
// whose car moves, and the shipped layout file.

#include "game/core/GamePaths.h"
#include "game/garage/MergeLayoutTable.h"
#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace pitlane::game::test {
namespace {

using garage::MergeLayout;
using garage::MergeLayoutDef;
using garage::MergeLayoutTable;

// Drives the real board through changes of layout and checks where cars, crates and lent
// placeholders end up, then checks the table the layouts come from. A test stores a size, starts
// the garage, fills spaces by index and switches; the outcome is read from Levels, the icons, the
// saved text and the timeline. The size, any saved board and any replaced assets folder must be
// set before the garage starts, because the board picks its layout then. The MergeLayoutTableTest
// cases need no garage and use the table alone.
class BoardLayoutTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
    }
    void StartWith(int numSpaces) {
        prefs.SetInt("numSpaces", numSpaces);
        StartGarage();
    }
    // The order matters: SetLayout is static and takes the size, while SwitchToCurLayout takes
    // none and relies on what was set just before.
    void SwitchTo(int numSpaces) {
        MergeArea::SetLayout(numSpaces);
        board->SwitchToCurLayout();
    }
    // The position in the list is the space index and a negative level skips that space: {4, -1,
    // 2} puts cars in spaces 0 and 2. The list may be shorter than the board.
    void Fill(const std::vector<int>& levels) {
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] >= 0) Put(i, levels[i]);
    }
    // The layout objects that are on, and the space widgets that are on.
    static std::vector<std::string> ActiveNames(const std::string& prefix) {
        std::vector<std::string> names;
        // Looks at direct children only and keeps their order, which callers rely on when they
        // compare whole lists. The prefix has to match at the start of the name.
        for (engine::Transform* child : engine::FindWidget("Garage/Canvas/Board")->children())
            if (child->gameObject()->activeSelf() && child->gameObject()->name().rfind(prefix, 0) == 0)
                names.push_back(child->gameObject()->name());
        return names;
    }
};

struct SizeCase {
    int stored;
    int layout; // the layout the board takes
    // Whether the layout has a child named VIP, the tile that covers one slot beyond the counted
    // ones.
    bool vip;
};

class BoardSizeTest : public BoardLayoutTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BoardSizeTest, StoredSizeGivesItsLayout) {
    const SizeCase& c = GetParam();
    StartWith(c.stored);
    ASSERT_NE(board->currentLayout.Get(), nullptr);
    EXPECT_EQ(board->currentLayout->numSpaces, c.layout);
    EXPECT_EQ(board->Spaces().size(), static_cast<size_t>(c.layout));
    // In a layout with a tile the slot beneath it must be off, so a sixth name in the 5-space
    // layout would fail the comparison.
    std::vector<std::string> expected;
    for (int i = 0; i < c.layout; ++i)
        expected.push_back("Space" + std::to_string(i));
    EXPECT_EQ(ActiveNames("Space"), expected) << "exactly the counted spaces are on";
    EXPECT_EQ(ActiveNames("Layout"), (std::vector<std::string>{"Layout" + std::to_string(c.layout)}));
    const engine::GameObject* vip =
        engine::GameObject::Find("Garage/Canvas/Board/Layout" + std::to_string(c.layout) + "/VIP");
    EXPECT_EQ(vip != nullptr, c.vip);
    // The board is usable: a crate can drop into its last space.
    EXPECT_TRUE(board->HasOpenSpace());
}

// Sizes from 4 to 15 get their own layout, and 0 and 2 go up to the smallest one, 4.
INSTANTIATE_TEST_SUITE_P(Board, BoardSizeTest,
                         ::testing::Values(SizeCase{0, 4, true}, SizeCase{2, 4, true}, SizeCase{4, 4, true},
                                           SizeCase{5, 5, true}, SizeCase{6, 6, false}, SizeCase{9, 9, false},
                                           SizeCase{14, 14, true}, SizeCase{15, 15, false},
                                           // nothing bigger exists: the nearest layout, never no board
                                           SizeCase{16, 15, false}, SizeCase{1000, 15, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters and digits; each stored size may therefore appear
                             // only once in the list.
                             return "Stored" + std::to_string(param.param.stored);
                         });

TEST_F(BoardLayoutTest, AStoredSizeWithoutLayoutKeepsEverySavedCar) {
    prefs.SetInt("highestMergeUnlock", 5);
    prefs.SetInt("numSpaces", 16);
    prefs.SetString(
        "mergeAreaState",
        R"({"spaceStates":[{"lvl":5,"recall":false,"crateState":0},{"lvl":4,"recall":false,"crateState":0}]})");
    StartGarage();
    EXPECT_TRUE(LogHas("No layout satisfies 16 spaces; the board takes the 15-space layout"));
    EXPECT_EQ(Levels()[0], 5);
    EXPECT_EQ(Levels()[1], 4);
    RunSeconds(6); // the timed save
    // The searched text runs from one record into the next, so it is found only if the save still
    // has both cars side by side and in this order.
    EXPECT_NE(prefs.GetString("mergeAreaState").find(R"({"lvl":5,"recall":false,"crateState":0},{"lvl":4)"),
              std::string::npos);
}

TEST_F(BoardLayoutTest, SixteenWhileALayoutIsCurrentLeavesTheBoardAsItIs) {
    StartWith(6);
    Fill({1, 2});
    // At a start 16 falls back to the 15-space layout. With a layout already current the same size
    // is ignored, so no car has to move.
    board->SwitchLayout(16);
    EXPECT_EQ(board->currentLayout->numSpaces, 6);
    EXPECT_EQ(Levels(), (std::vector<int>{1, 2, -1, -1, -1, -1}));
}

// The shipped assets in a folder of their own, with the layout file changed by edit (or left out).
std::filesystem::path AssetsWithLayouts(const std::string& name,
                                        const std::function<void(nlohmann::ordered_json&)>& edit) {
    const std::filesystem::path dir = std::filesystem::path(PITLANE_TEST_TMP) / name;
    // A folder left by an earlier run has to go first, because copy without options fails on a
    // file that already exists. It also means that two callers must not share a name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(GamePaths::AssetsDir()))
        std::filesystem::copy(entry.path(), dir / entry.path().filename());
    // An empty function, passed as {}, asks for a folder without the layout file.
    if (!edit) {
        std::filesystem::remove(dir / MergeLayoutTable::FILE_NAME);
        return dir;
    }
    std::ifstream in(dir / MergeLayoutTable::FILE_NAME);
    nlohmann::ordered_json layouts = nlohmann::ordered_json::parse(in);
    // Closed before the same path is opened for writing, which some platforms refuse while a
    // reader holds the file.
    in.close();
    edit(layouts);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the folder is returned.
    std::ofstream(dir / MergeLayoutTable::FILE_NAME) << layouts.dump(2);
    return dir;
}

TEST_F(BoardLayoutTest, ASizeTheTableLacksTakesTheNearestLayout) {
    GamePaths::SetAssetsDir(AssetsWithLayouts("assets-without-7", [](nlohmann::ordered_json& layouts) {
        auto& list = layouts["layouts"];
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["numSpaces"] == 7) {
                // Erasing invalidates the iterator, so the loop has to stop here.
                list.erase(it);
                break;
            }
    }));
    StartWith(7);
    EXPECT_EQ(board->currentLayout->numSpaces, 8) << "6 and 8 are as near; the larger keeps more cars";
    // The folder is set through a static call and outlives the fixture, so it is cleared to keep
    // the changed table away from later tests.
    GamePaths::SetAssetsDir({});
}

TEST_F(BoardLayoutTest, ABoardWithoutAnyLayoutNeverOverwritesTheSavedCars) {
    GamePaths::SetAssetsDir(AssetsWithLayouts("assets-without-layouts", {}));
    const std::string saved = R"({"spaceStates":[{"lvl":0,"recall":false,"crateState":0}]})";
    prefs.SetString("mergeAreaState", saved);
    LoadGarage();
    // Another test sees the timed save within 6 seconds, so 30 give a board without spaces ample
    // time to write an empty array over the saved car, if it were going to.
    RunSeconds(30);
    EXPECT_TRUE(board->Spaces().empty());
    EXPECT_FALSE(board->stateLoaded());
    EXPECT_EQ(prefs.GetString("mergeAreaState"), saved);
    EXPECT_TRUE(LogHas("the garage board has no layout"));
    GamePaths::SetAssetsDir({});
}

TEST_F(BoardLayoutTest, ShrinkingThrowsAwayTheLowestAndMovesTheRestInBoardOrder) {
    StartWith(5);
    Fill({5, 1, 3, 1, 2});
    Drag(Centre(Space(1)), Centre("Garage/Canvas/TrackArea")); // the first level-1 car is lent
    ASSERT_EQ(Track()->LentCars().size(), 1u);
    // Drops the events of the lend, so the sound and the recall found below come from the switch.
    timeline.Clear();

    SwitchTo(4);

    // Five cars need four spaces, so one goes. The lowest level, 1, is there twice and the earlier
    // one, in space 1, is taken although it is lent. The others, 5, 3, 1 and 2, close up without
    // changing order.
    EXPECT_EQ(Levels(), (std::vector<int>{5, 3, 1, 2}));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(Space(i)->HasRecallObject()) << i;
    EXPECT_TRUE(Track()->LentCars().empty()) << "the removed lent car left the track first";
    EXPECT_TRUE(timeline.Has("sound ReturnCar"));
    EXPECT_TRUE(timeline.Has("tutorial recalled Space1"));
    EXPECT_EQ(prefs.GetInt("numSpaces"), 4);
}

TEST_F(BoardLayoutTest, ATileThatHidesASlotCountsAsAShrinkEvenWithEqualArrays) {
    // Layout 6 has six slots; layout 5 has six too, the last one under the VIP tile.
    StartWith(6);
    Fill({4, -1, 2, -1, -1, 3});

    SwitchTo(5);

    // Three cars fit in five spaces, yet they still close up from 0, 2 and 5 to 0, 1 and 2. Had
    // they kept their index, the level-3 car would sit in the slot under the tile.
    EXPECT_EQ(Levels(), (std::vector<int>{4, 2, 3, -1, -1}));
    const MergeSpace* hidden = board->currentLayout->HiddenSpace();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsOccupied());
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    board->SaveState();
    const std::string saved = prefs.GetString("mergeAreaState");
    for (const char* car : {R"("lvl":4)", R"("lvl":2)", R"("lvl":3)"})
        EXPECT_NE(saved.find(car), std::string::npos) << car << " was lost at the save";
}

TEST_F(BoardLayoutTest, AFullBoardShrinkingBehindATileLosesOnlyItsLowestCar) {
    StartWith(6);
    Fill({0, 1, 2, 3, 4, 5});
    SwitchTo(5);
    // Level 0 is dropped and each other car moves one space forward, the last from slot 5 to space
    // 4.
    EXPECT_EQ(Levels(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(BoardLayoutTest, GrowingKeepsEveryCarCrateAndPlaceholderInPlace) {
    StartWith(4);
    Put(0, 1);
    Put(1, 2, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    Put(2, 0);
    Drag(Centre(Space(2)), Centre("Garage/Canvas/TrackArea"));
    // Uses up eight seconds of the crate's wait before the move, so that a timer that merely ran
    // on would open it too early for the check after the switch.
    RunSeconds(8);
    ASSERT_TRUE(Space(1)->IsCrated());

    SwitchTo(6);

    EXPECT_EQ(Levels(), (std::vector<int>{1, 2, 0, -1, -1, -1}));
    EXPECT_TRUE(Space(1)->IsCrated());
    EXPECT_TRUE(Space(2)->HasRecallObject());
    EXPECT_EQ(Track()->LentCars().size(), 1u);
    EXPECT_EQ(Icon(2), "car_00_fade");
    EXPECT_EQ(ActiveNames("Layout"), (std::vector<std::string>{"Layout6"}));
    // The moved crate's timer started again with the move.
    RunSeconds(9.8);
    // Still closed 9.8 seconds after the move, which is 17.8 after the crate was put down, and
    // open by 11.2 seconds after the move.
    EXPECT_TRUE(Space(1)->IsCrated());
    RunSeconds(1.4);
    EXPECT_FALSE(Space(1)->IsCrated());
}

TEST_F(BoardLayoutTest, AMergeWhoseCarMovesFinishesAtOnceWithItsReveal) {
    StartWith(6);
    Put(4, 0);
    Put(5, 0);
    Drag(Centre(Space(4)), Centre(Space(5))); // a first unlock, animating in Space5
    ASSERT_TRUE(Space(5)->isDoingMergeEffect());
    // Held as a pointer because index 5 is no longer a counted space after the switch, while the
    // checks below still need the object.
    MergeSpace* animating = Space(5);
    timeline.Clear();

    SwitchTo(5); // Space5 goes under the VIP tile; its car moves to Space0

    // Two level-0 cars made one of level 1, and as the only car it goes to the first space.
    EXPECT_EQ(Levels(), (std::vector<int>{1, -1, -1, -1, -1}));
    EXPECT_FALSE(Space(0)->isDoingMergeEffect());
    EXPECT_TRUE(Space(0)->IsInteractable());
    EXPECT_EQ(Icon(0), "car_01");
    EXPECT_FALSE(animating->isDoingMergeEffect());
    // The switch ends the merge early, but its reveal and its report must still happen, and
    // exactly once. The timeline was cleared after the drag, so both entries belong to the switch.
    EXPECT_EQ(timeline.Starting("reveal"), (std::vector<std::string>{"reveal 1"}));
    EXPECT_EQ(timeline.Starting("sdk"), (std::vector<std::string>{"sdk level 1"}));

    // A late end event on the emptied space changes nothing and reports nothing.
    animating->FinishMergeEffect();
    RunSeconds(1);
    EXPECT_EQ(timeline.Count("reveal 1"), 1u);
    EXPECT_EQ(Icon(0), "car_01");
}

TEST_F(BoardLayoutTest, ACrateOpeningWhoseCarMovesShowsTheCar) {
    StartWith(6);
    Put(5, 2, E_MERGESPACECRATESTATE::BOX_RANDOM);
    Tap(Centre(Space(5)));
    ASSERT_TRUE(Space(5)->isOpening());
    MergeSpace* opening = Space(5);

    SwitchTo(5);

    EXPECT_EQ(Levels()[0], 2);
    // The opening is not carried over to the new space: the crate counts as opened and the car
    // shows there at once.
    EXPECT_FALSE(Space(0)->IsCrated());
    EXPECT_FALSE(Space(0)->isOpening());
    EXPECT_EQ(Icon(0), "car_02");
    EXPECT_FALSE(opening->isOpening());
    opening->FinishCrateOpen(); // tolerated on an empty space
    // The late end of the opening must not switch the image back on in a space that no longer
    // holds a car.
    EXPECT_EQ(opening->GetMainImage()->enabled(), false);
}

TEST(MergeLayoutTableTest, TheShippedLayoutsServeEveryBoardSize) {
    const MergeLayoutTable table =
        MergeLayoutTable::Load(GamePaths::AssetsDir() / MergeLayoutTable::FILE_NAME);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    for (int n = MergeLayoutTable::MIN_SPACES; n <= MergeLayoutTable::MAX_SPACES; ++n) {
        const MergeLayoutDef* def = table.Find(n);
        ASSERT_NE(def, nullptr) << n;
        EXPECT_EQ(def->slots.size(), static_cast<size_t>(n + (def->vip ? 1 : 0))) << n;
        // Squares, the trash can and the track area never overlap, so the tile hides no counted space.
        std::vector<engine::Rect> rects;
        // Slot positions are centres, so half the size is taken off: a slot at 200 with size 100
        // spans 150 to 250. The trash can is converted the same way, while trackArea is a
        // rectangle already. The numbers in a failure message follow this order: slots, trash can,
        // track.
        for (const auto& slot : def->slots)
            rects.push_back(
                {slot.x - def->spaceSize / 2, slot.y - def->spaceSize / 2, def->spaceSize, def->spaceSize});
        rects.push_back({def->trashCanPosition.x - def->trashCanSize / 2,
                         def->trashCanPosition.y - def->trashCanSize / 2, def->trashCanSize,
                         def->trashCanSize});
        rects.push_back(def->trackArea);
        for (size_t a = 0; a < rects.size(); ++a) {
            EXPECT_GE(rects[a].xMin(), 0) << n;
            EXPECT_LE(rects[a].xMax(), 1080) << n;
            EXPECT_GE(rects[a].yMin(), 0) << n;
            EXPECT_LE(rects[a].yMax(), 1780) << n << ": below the heads-up bar";
            for (size_t b = a + 1; b < rects.size(); ++b) {
                // Two rectangles are apart if one ends before the other begins on either axis.
                // Sharing an edge is allowed, such as 100..200 beside 200..300. Starting b after a
                // checks each pair once.
                const bool apart = rects[a].xMax() <= rects[b].xMin() || rects[b].xMax() <= rects[a].xMin() ||
                                   rects[a].yMax() <= rects[b].yMin() || rects[b].yMax() <= rects[a].yMin();
                EXPECT_TRUE(apart) << "layout " << n << ": " << a << " overlaps " << b;
            }
        }
    }
}

TEST(MergeLayoutTableTest, BadRecordsAreLeftOutWithALine) {
    struct Case {
        const char* record;
        const char* fault;
    };
    // A record yields one error, for the first fault met. The first one has empty parts as well
    // but is reported for its size of 3, and the last lacks its spaces but is reported for
    // spaceSize. The tile changes the expected count: for size 4, five spaces are one too many
    // without it and four are one too few with it.
    const Case cases[] = {
        {R"({"numSpaces": 3, "spaceSize": 10, "spaces": [], "trashCan": {}, "trackArea": {}})",
         "outside 4..15"},
        {R"({"numSpaces": 4, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3,3],[4,4]],
             "trashCan": {"x":0,"y":0,"size":1}, "trackArea": {"x":0,"y":0,"width":1,"height":1}})",
         "lists 5 spaces, 4 expected"},
        {R"({"numSpaces": 4, "vip": true, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3,3]],
             "trashCan": {"x":0,"y":0,"size":1}, "trackArea": {"x":0,"y":0,"width":1,"height":1}})",
         "lists 4 spaces, 5 expected"},
        {R"({"numSpaces": 4, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3]],
             "trashCan": {"x":0,"y":0,"size":1}, "trackArea": {"x":0,"y":0,"width":1,"height":1}})",
         "not [x, y]"},
        {R"({"numSpaces": 4, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3,3]],
             "trackArea": {"x":0,"y":0,"width":1,"height":1}})",
         "no \"trashCan\""},
        {R"({"numSpaces": 4, "spaceSize": -1})", "positive \"spaceSize\""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged for an earlier record cannot satisfy the
        // check at the end.
        engine::LogCapture log;
        const std::string text = std::string(R"({"layouts": [)") + c.record + "]}";
        const MergeLayoutTable table = MergeLayoutTable::Parse(text, "layouts.json");
        EXPECT_TRUE(table.layouts.empty()) << c.record;
        ASSERT_EQ(table.errors.size(), 1u) << c.record;
        EXPECT_NE(table.errors[0].find(c.fault), std::string::npos) << table.errors[0];
        // The error has to begin with the source name given to Parse and the record's index in the
        // array, which is 0 as each record is wrapped alone.
        EXPECT_EQ(table.errors[0].rfind("layouts.json: layout 0: ", 0), 0u) << table.errors[0];
        EXPECT_TRUE(log.Contains(c.fault));
    }
    engine::LogCapture log;
    EXPECT_FALSE(MergeLayoutTable::Parse("not json").errors.empty());
    const std::string twice =
        R"({"layouts": [{"numSpaces": 4, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3,3]],
            "trashCan": {"x":0,"y":0,"size":1}, "trackArea": {"x":0,"y":0,"width":1,"height":1}},
           {"numSpaces": 4, "spaceSize": 10, "spaces": [[0,0],[1,1],[2,2],[3,3]],
            "trashCan": {"x":0,"y":0,"size":1}, "trackArea": {"x":0,"y":0,"width":1,"height":1}}]})";
    const MergeLayoutTable table = MergeLayoutTable::Parse(twice);
    // Two records of the same size leave one layout, and the other becomes an error instead of a
    // second entry.
    EXPECT_EQ(table.layouts.size(), 1u);
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_NE(table.errors[0].find("like an earlier layout"), std::string::npos);
}

} // namespace
} // namespace pitlane::game::test
