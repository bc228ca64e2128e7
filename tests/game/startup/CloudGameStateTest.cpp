/*
 * Checks the rules for saved snapshots of the game: which of two is better, when they conflict,
 * and what a snapshot may change in the local store. A snapshot keeps keys and values in parallel
 * arrays, so much of this is about arrays that don't line up. The store tests run the whole path:
 * fill a snapshot from the store, turn it into JSON and back, then write it to a store that has
 * changed meanwhile. The manager sits on top of this and applies the remote snapshot only while a
 * conflict is being resolved. A last table covers the text for a snapshot's age.
 */
#include "tests/game/GameFixture.h"
#include "game/core/Localizer.h"
#include "game/startup/CloudCanvas.h"
#include "game/startup/CloudGameState.h"
#include "game/startup/CloudManager.h"

namespace pitlane::game::test {
namespace {

// Builds a snapshot with just the two values that the comparison tests vary, an unlock level and
// the total earnings. The time and its text come from the same value, so they agree.
CloudGameState Snapshot(int unlock, const std::string& earnings, engine::DateTime saved) {
    CloudGameState s;
    s.intKeys = std::vector<std::string>{"highestMergeUnlock"};
    s.intValues = std::vector<std::int32_t>{unlock};
    s.stringKeys = std::vector<std::string>{"totalCoinEarnings"};
    s.stringValues = std::vector<std::string>{earnings};
    s.saveTime = saved;
    s.saveTimeStr = saved.ToGeneralText();
    return s;
}

const engine::DateTime EARLY = engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0);
const engine::DateTime LATE = engine::DateTime::FromYMDHMS(2020, 1, 2, 0, 0, 0);

TEST(CloudGameStateRules, BetterAndConflicting) {
    struct Case {
        int unlockA;
        std::string earningsA;
        engine::DateTime timeA;
        int unlockB;
        std::string earningsB;
        engine::DateTime timeB;
        bool aBetter;
        bool conflict;
    };
    // Two snapshots conflict when the better one is also the older, whichever side it is on. In
    // the fourth row B is better with 300.00 against 200.00 but was saved a day earlier, so there
    // is a conflict although A is not better. Equal progress gives no conflict, whatever the
    // times.
    for (const Case& c : std::vector<Case>{
             {12, "0", EARLY, 10, "0", LATE, true, true},      // the better one is also the older
             {12, "0", LATE, 10, "0", EARLY, true, false},     // the better one is newer
             {5, "300.00", LATE, 5, "200.00", EARLY, true, false},
             {5, "200.00", LATE, 5, "300.00", EARLY, false, true},
             {5, "100.00", EARLY, 5, "100.00", LATE, false, false}, // neither better
             {5, "garbage", EARLY, 5, "0", LATE, false, false},     // unparsable counts as 0
         }) {
        CloudGameState a = Snapshot(c.unlockA, c.earningsA, c.timeA);
        CloudGameState b = Snapshot(c.unlockB, c.earningsB, c.timeB);
        EXPECT_EQ(a.IsBetterThan(b), c.aBetter) << c.unlockA << " " << c.earningsA;
        EXPECT_EQ(CloudGameState::DoStatesConflict(a, b), c.conflict) << c.unlockA << " " << c.earningsA;
    }
    // Earnings of 1.00 are enough to make a snapshot count as played, even with nothing unlocked.
    EXPECT_TRUE(Snapshot(0, "0", EARLY).IsDefault());
    EXPECT_FALSE(Snapshot(0, "1.00", EARLY).IsDefault());
}

TEST(CloudGameStateRules, FilterAndLookups) {
    // True means the key is kept. A leading underscore drops a key, and so does the word in the
    // second example, here in capitals and in the middle of the name.
    EXPECT_FALSE(CloudGameState::FilterKey("_hidden"));
    EXPECT_FALSE(CloudGameState::FilterKey("Some.UPDATER.key"));
    EXPECT_TRUE(CloudGameState::FilterKey("numCoins"));
    CloudGameState s;
    // With no arrays set at all, a lookup falls back to the default given by the caller.
    EXPECT_EQ(s.GetInt("x", 7), 7);
    s.intKeys = std::vector<std::string>{"a", "b"};
    s.intValues = std::vector<std::int32_t>{1};
    EXPECT_EQ(s.GetInt("a", 0), 1);
    EXPECT_EQ(s.GetInt("b", 9), 9); // the value array does not reach it
    // Two keys with one value make the snapshot invalid as a whole, even though the lookup of the
    // first key still works.
    EXPECT_FALSE(s.IsValid());
}

class CloudSnapshotTest : public GameFixture {
  protected:
    // The key lists that decide what is captured and what may be written back. The tests put keys
    // in the store or in a snapshot that are not listed here to show that they are left out.
    std::vector<std::string> ints{"highestMergeUnlock", "numSessions"};
    std::vector<std::string> floats{};
    std::vector<std::string> texts{"numCoins", "totalCoinEarnings"};
};

TEST_F(CloudSnapshotTest, CaptureCompareAndApplyRoundTrip) {
    store.SetInt("highestMergeUnlock", 7);
    store.SetString("numCoins", "1234.00");
    store.SetString("totalCoinEarnings", "99.00");
    store.SetString("ver", "ABC_4");
    CloudGameState local;
    local.FillFromStore(store, ints, floats, texts);
    EXPECT_EQ(*local.intKeys, std::vector<std::string>{"highestMergeUnlock"}); // numSessions not held
    // The save time comes from the fixture's clock, so the two can be compared exactly.
    EXPECT_EQ(local.saveTime, cheatResistantClock.Now());

    auto copy = CloudGameState::FromJson(local.ToJson().dump());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Equals(&local));
    EXPECT_FALSE(local.Equals(nullptr));

    // Both values are changed after the capture, so finding 7 and 1234.00 again proves that the
    // write took place.
    store.SetInt("highestMergeUnlock", 1);
    store.SetString("numCoins", "5.00");
    EXPECT_TRUE(copy->WriteToStore(store, ints, floats, texts));
    EXPECT_EQ(store.GetInt("highestMergeUnlock", 0), 7);
    EXPECT_EQ(store.GetString("numCoins", ""), "1234.00");
}

TEST_F(CloudSnapshotTest, OnlyTheSnapshotKeyListsAreWrittenAndImportantKeysKeepTheLarger) {
    store.SetString("ver", "GOOD_4");
    store.SetInt("highestMergeUnlock", 20);
    CloudGameState remote;
    // Only the first of these keys is in the caller's lists. The other two, and "ver" below, must
    // not reach the store even though the snapshot itself is well formed.
    remote.intKeys = std::vector<std::string>{"highestMergeUnlock", "agreedToTerms", "_private"};
    remote.intValues = std::vector<std::int32_t>{3, 0, 1};
    remote.stringKeys = std::vector<std::string>{"ver", "numCoins"};
    remote.stringValues = std::vector<std::string>{"FORGED_4", "10.00"};
    // Important keys are matched by a part of the name, so "MergeUnlock" covers
    // highestMergeUnlock. The store's 20 therefore outlasts the snapshot's 3, while numCoins is
    // not covered and takes the snapshot's value.
    CloudGameState::importantKeys = {"MergeUnlock"};
    EXPECT_TRUE(remote.WriteToStore(store, ints, floats, texts));
    EXPECT_EQ(store.GetString("ver", ""), "GOOD_4");
    EXPECT_FALSE(store.HasKey("agreedToTerms"));
    EXPECT_FALSE(store.HasKey("_private"));
    EXPECT_EQ(store.GetInt("highestMergeUnlock", 0), 20);
    EXPECT_EQ(store.GetString("numCoins", ""), "10.00");
}

TEST_F(CloudSnapshotTest, AnInvalidSnapshotChangesNothing) {
    store.SetString("numCoins", "5.00");
    CloudGameState shortValues;
    // Two keys but one value. The first key does have a value, yet nothing is written: validity is
    // settled before the store is touched, so a half-applied snapshot can't arise.
    shortValues.stringKeys = std::vector<std::string>{"numCoins", "totalCoinEarnings"};
    shortValues.stringValues = std::vector<std::string>{"99.00"};
    EXPECT_FALSE(shortValues.WriteToStore(store, ints, floats, texts));
    EXPECT_EQ(store.GetString("numCoins", ""), "5.00");

    // In turn: a string where a number belongs, a number too large for a double, a string where a
    // list belongs, text that is no JSON, and a list at the top level instead of an object.
    for (const char* text : {R"({"intKeys":["highestMergeUnlock"],"intValues":["7"]})",
                             R"({"floatKeys":["f"],"floatValues":[1e400]})", R"({"intKeys":"x"})", "not json",
                             R"([1,2])"})
        EXPECT_FALSE(CloudGameState::FromJson(text).has_value()) << text;
}

TEST_F(CloudSnapshotTest, KeepRemoteWritesOnlyWhileResolving) {
    auto* manager = Spawn<CloudManager>("CloudManager", [&](CloudManager& m) {
        m.intKeys = ints;
        m.stringKeys = texts;
    });
    Step();
    CloudManager::remoteGameState = Snapshot(9, "10.00", EARLY);
    // No conflict has been put to the player yet, so the call must leave the store alone although
    // a remote snapshot is there.
    manager->KeepRemoteGameState();
    EXPECT_FALSE(store.HasKey("highestMergeUnlock"));
    manager->PromptForConflictResolution(&*CloudManager::remoteGameState, nullptr);
    manager->KeepRemoteGameState();
    EXPECT_EQ(store.GetInt("highestMergeUnlock", 0), 9);
    EXPECT_FALSE(manager->resolvingConflict);
    // A value different from the snapshot's 9, so that a second write would show.
    store.SetInt("highestMergeUnlock", 2);
    manager->KeepRemoteGameState(); // a second press does nothing
    EXPECT_EQ(store.GetInt("highestMergeUnlock", 0), 2);
}

TEST(CloudAgeText, ChoosesTheKeyForTheAge) {
    struct Case {
        double seconds;
        std::string expected;
    };
    auto text = [](const char* key, std::vector<std::string> r = {}) { return Localizer::String(key, false, r); };
    // The largest unit that fits picks the key, and its count is cut to whole units: 15 days give
    // 2 weeks and 150 seconds give 2 minutes. A count of one has its own key without a number, as
    // for 9 days or 90 seconds. Below that, 45 seconds are counted, while 19 seconds and a time in
    // the future share one text.
    for (const Case& c : std::vector<Case>{{15 * 86400.0, text("qz_7", {"2"})},
                                           {9 * 86400.0, text("qz_6")},
                                           {3 * 86400.0, text("qz_9", {"3"})},
                                           {86400.0 + 5, text("qz_8")},
                                           {5 * 3600.0, text("qz_11", {"5"})},
                                           {3600.0 + 59, text("qz_10")},
                                           {90, text("qz_12")},
                                           {150, text("qz_13", {"2"})},
                                           {45, text("qz_15", {"45"})},
                                           {19, text("qz_14")},
                                           {-30, text("qz_14")}})
        EXPECT_EQ(CloudCanvas::AgeText(engine::TimeSpan::FromSeconds(c.seconds)), c.expected) << c.seconds;
    // Both sides of the table come from the same lookup, so this checks separately that the number
    // really lands in the text.
    EXPECT_NE(text("qz_7", {"2"}).find('2'), std::string::npos);
}

} // namespace
} // namespace pitlane::game::test
