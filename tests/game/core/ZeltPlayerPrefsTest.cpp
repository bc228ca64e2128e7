/*
 * Checks how ZeltPlayerPrefs turns values into stored text, holds doubles back and guards the
 * stored content. SetDouble parks a value in doublesToSet, which the component writes to the store
 * on its first frame, at five-second intervals after that, or in a save. A save writes the pending
 * doubles, then "lastEarnTime" outside a race, then "ver" over the covered texts, and commits
 * last; with another order "ver" would not fit them. A new component compares "ver" with the
 * stored texts and sets the static `tampered` flag on a mismatch.
 */
#include "game/core/ZeltPlayerPrefs.h"

#include "engine/platform/Log.h"
#include "game/core/Util.h"
#include "game/race/RaceController.h"
#include "tests/game/GameFixture.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>

namespace pitlane::game::test {
namespace {

using engine::DateTime;
using engine::LogCapture;
using P = ZeltPlayerPrefs;

class ZeltPlayerPrefsTest : public GameFixture {};

// ---- text forms ----

TEST(StoredTextForms, DoublesAreWrittenWithTwoDecimalsAndFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The value is rounded twice, to 15 significant digits and then to two decimals, which is why
    // 123456789012345678 ends in 346000. A result of zero has no minus sign, so -0.001 gives
    // "0.00".
    const Case cases[] = {
        {1000, "1000.00"},
        {-12.5, "-12.50"},
        {1234.5, "1234.50"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {0.001, "0.00"},
        {-0.001, "0.00"},
        {0.005, "0.01"},
        {0.125, "0.13"}, // an exact half: the stored form rounds it away from zero, unlike money texts
        {2.675, "2.68"}, // held as 2.67499999..., which reads 2.675 at 15 digits
        {99.999, "100.00"},
        {123456789012345678.0, "123456789012346000.00"},
        {1e20, "100000000000000000000.00"},
        {0.1 + 0.2, "0.30"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::DoubleToText(c.value), c.text) << c.value;
}

TEST(StoredTextForms, DoublesAreReadAsGeneralNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    // A group comma is accepted after a digit but not at the start, and a number beyond the double
    // range is 0, not infinity. An infinite amount, written as "Infinity" above, therefore reads
    // back as 0.
    const Case cases[] = {
        {"1000.00", 1000},
        {"-12.50", -12.5},
        {"  42 ", 42},
        {"\t+7.25\n", 7.25},
        {"1,234,567.5", 1234567.5},
        {"1e3", 1000},
        {"-2.5E-1", -0.25},
        {".5", 0.5},
        {"5.", 5},
        {"123456789012346000.00", 123456789012346000.0},
        // not numbers: 0, whatever the caller's default would be
        {"abc", 0},
        {"", 0},
        {"1.2.3", 0},
        {"1e", 0},
        {"--1", 0},
        {",5", 0},
        {"1 000", 0},
        {"NaN", 0},
        {"0x10", 0},
        {"1e999", 0},
        {"Infinity", 0}, // money is finite
        {"-Infinity", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::TextToDouble(c.text), c.value) << '"' << c.text << '"';
}

TEST(StoredTextForms, WrittenDoublesReadBackUnchangedAtTwoDecimals) {
    // These values stay within two decimals and 15 significant digits. Beyond that the text form
    // would drop digits and the pair would not match.
    for (double v : {0.0, 1.0, -1.0, 1234.56, -98765.43, 1e15, 12345678901.25})
        EXPECT_DOUBLE_EQ(P::TextToDouble(P::DoubleToText(v)), v) << v;
}

TEST(StoredTextForms, DateTimesUseTheMonthFirstFormAndUnparsableGivesTheMinimum) {
    // Fractions of a second are cut off, not rounded: 45.9 s is stored as 45. Months and days need
    // two digits, so "5/1/2019" is refused. A stored minimum and an unreadable text can not be
    // told apart when read.
    EXPECT_EQ(P::TimeToText(DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0)), "05/01/2019 13:07:00");
    EXPECT_EQ(P::TimeToText(DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45, 900)), "05/01/2019 13:07:45");
    EXPECT_EQ(P::TextToTime("12/31/2020 23:59:59"), DateTime::FromYMDHMS(2020, 12, 31, 23, 59, 59));
    for (const char* bad : {"", "garbage", "2019-05-01 13:07:00", "13/01/2019 00:00:00", "5/1/2019 13:07:00"})
        EXPECT_EQ(P::TextToTime(bad), DateTime::MinValue()) << bad;
    EXPECT_EQ(P::TimeToText(DateTime::MinValue()), "01/01/0001 00:00:00");
}

TEST(StoredTextForms, Sha1MatchesTheStandardVectors) {
    // The hex digits are upper case, which is part of the stored form, since the verification
    // value is kept and compared as text.
    EXPECT_EQ(P::Sha1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(P::Sha1Hex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// ---- typed operations on the store ----

TEST_F(ZeltPlayerPrefsTest, ReadsFallBackAsDescribed) {
    store.SetString("bad", "abc");
    store.SetString("good", "1,234.5");
    store.SetInt("flag2", 2);
    store.SetInt("flag1", 1);
    store.SetInt("n", 7);
    store.SetString("when", "not a date");

    EXPECT_EQ(P::GetDouble("bad", 1000), 0) << "an unparsable text gives 0, not the default";
    EXPECT_EQ(P::GetDouble("missing", 1000), 1000);
    EXPECT_DOUBLE_EQ(P::GetDouble("missing", 12.345), 12.35)
        << "a missing key gives the default at two decimals";
    EXPECT_EQ(P::GetDouble("good", 0), 1234.5);
    EXPECT_EQ(P::GetDouble("n", 5), 0) << "an int under the key is no text";

    // Just the int 1 is true. The stored 2 gives false, and the default of true does not apply
    // because the key is there.
    EXPECT_FALSE(P::GetBool("flag2", true));
    EXPECT_TRUE(P::GetBool("flag1", false));
    EXPECT_TRUE(P::GetBool("missingFlag", true));
    EXPECT_FALSE(P::GetBool("bad", true)) << "a text under the key is not 1";

    EXPECT_EQ(P::GetInt("n", 0), 7);
    EXPECT_EQ(P::GetInt("missing", -1), -1);
    EXPECT_EQ(P::GetString("missing", "def"), "def");

    EXPECT_EQ(P::GetTime("when", DateTime::FromYMDHMS(2000, 1, 1, 0, 0, 0)), DateTime::MinValue());
    EXPECT_EQ(P::GetTime("missing", DateTime::FromYMDHMS(2000, 1, 1, 0, 0, 1, 500)),
              DateTime::FromYMDHMS(2000, 1, 1, 0, 0, 1));
}

TEST_F(ZeltPlayerPrefsTest, WritesUseTheTextForms) {
    P::SetBool("b", true);
    P::SetBool("c", false);
    P::SetTime("t", DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45, 900));
    EXPECT_EQ(store.GetInt("b", -1), 1);
    EXPECT_EQ(store.GetInt("c", -1), 0);
    EXPECT_EQ(store.GetString("t"), "05/01/2019 13:07:45");
    EXPECT_EQ(store.CommitCount(), 0) << "sets do not commit";
}

TEST_F(ZeltPlayerPrefsTest, PendingDoubleIsReadBackBeforeItReachesTheStore) {
    store.SetString("numCoins", "10.00");
    Spawn<ZeltPlayerPrefs>("Prefs");
    Step(); // first frame flush (nothing pending)
    // Set after the first frame's flush, so the value stays pending for about five seconds. The
    // read below must find it in doublesToSet while the store still has the old text.
    P::SetDouble("numCoins", 1234.5);
    EXPECT_EQ(P::GetDouble("numCoins", 0), 1234.5);
    EXPECT_EQ(store.GetString("numCoins"), "10.00");
    RunSeconds(5);
    EXPECT_EQ(store.GetString("numCoins"), "1234.50");
    EXPECT_TRUE(P::doublesToSet.empty());
}

TEST_F(ZeltPlayerPrefsTest, DoublesFlushOnTheFirstFrameThenEveryFiveSeconds) {
    // Set before a component exists: the pending values are static and wait for the first one to
    // flush them.
    P::SetDouble("a", 1);
    Spawn<ZeltPlayerPrefs>("Prefs");
    EXPECT_FALSE(store.HasKey("a"));
    Step();
    EXPECT_EQ(store.GetString("a"), "1.00") << "the first frame flushes";

    EXPECT_EQ(store.CommitCount(), 0) << "the first frame's flush does not commit";

    P::SetDouble("a", 2);
    RunSeconds(4.9);
    EXPECT_EQ(store.GetString("a"), "1.00");
    RunSeconds(0.1);
    EXPECT_EQ(store.GetString("a"), "2.00") << "five seconds after the first flush";

    // The third argument asks for an early flush. Without it the value would wait for about five
    // seconds more.
    P::SetDouble("a", 3, true);
    Step();
    EXPECT_EQ(store.GetString("a"), "3.00") << "a forced write goes out on the next frame";
}

TEST_F(ZeltPlayerPrefsTest, WhileTheGameRunsItSavesEveryPeriodButNotOnTheFirstFrame) {
    store.SetString("lastEarnTime", "05/01/2019 13:07:00");
    Spawn<ZeltPlayerPrefs>("Prefs");
    Step();
    EXPECT_EQ(store.CommitCount(), 0);
    EXPECT_EQ(store.GetString("lastEarnTime"), "05/01/2019 13:07:00")
        << "the garage's offline check still has to read it";

    for (int period = 1; period <= 3; ++period) {
        SCOPED_TRACE(period);
        P::SetDouble("numCoins", 100.0 * period);
        // The clock is moved before the period runs, so the save at its end must carry this
        // period's time: 5, 10 or 15 s.
        deviceClock.Set(engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 0, period * 5));
        RunSeconds(P::SAVE_PERIOD - 0.1);
        EXPECT_EQ(store.CommitCount(), period - 1);
        RunSeconds(0.1);
        ASSERT_EQ(store.CommitCount(), period) << "one save per period";
        // The same save as on pause: doubles, "lastEarnTime", "ver", all committed.
        EXPECT_EQ(store.CommittedEntries(), store.Entries());
        EXPECT_EQ(store.GetString("numCoins"), fmt::format("{}.00", 100 * period));
        EXPECT_EQ(store.GetString("lastEarnTime"), fmt::format("01/01/2020 00:00:{:02}", period * 5));
        EXPECT_EQ(store.GetString("ver"), P::GetVerificationHash());
    }

    // During a race the steady save leaves "lastEarnTime" alone, as every save does.
    race::RaceController::InRaceMode = true;
    deviceClock.Set(engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 1, 0));
    RunSeconds(P::SAVE_PERIOD);
    EXPECT_EQ(store.CommitCount(), 4);
    EXPECT_EQ(store.GetString("lastEarnTime"), "01/01/2020 00:00:15");
}

TEST_F(ZeltPlayerPrefsTest, SaveAfterAMomentCommitsAtOnceAndRestartsThePeriod) {
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    Spawn<ZeltPlayerPrefs>("Prefs");
    RunSeconds(3);
    P::SetDouble("numCoins", 4321);
    LogCapture log;
    P::SaveAfter("a merge to a new level");
    EXPECT_EQ(store.CommitCount(), 1);
    EXPECT_EQ(store.CommittedEntries(), store.Entries());
    EXPECT_EQ(store.GetString("numCoins"), "4321.00");
    EXPECT_TRUE(log.Contains("Saving after a merge to a new level"));
    // No second commit two seconds later at the old period's end; the next comes a full period on.
    RunSeconds(P::SAVE_PERIOD - 0.1);
    // This is at 7.9 s. The old period would have ended at 5 s; the new one runs from the save at
    // 3 s to 8 s, which the next 0.2 s pass.
    EXPECT_EQ(store.CommitCount(), 1);
    RunSeconds(0.2);
    EXPECT_EQ(store.CommitCount(), 2);
}

// ---- verification value ----

TEST_F(ZeltPlayerPrefsTest, VerificationValueIsTheSha1OfTheCoveredTexts) {
    // Missing keys add nothing to the hashed text. The part behind "_" is the number of covered
    // keys, which stays 4 even when none of them is stored.
    EXPECT_EQ(P::GetVerificationHash(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709_4");
    store.SetString("numCoins", "1000.00");
    EXPECT_EQ(P::GetVerificationHash(), "C1607B1865546ED40076EF62E54D961839A1D3A2_4");

    // All four keys, in their fixed order, and an uncovered key that changes nothing.
    store.SetString("mergeAreaState", "{\"spaces\":[]}");
    store.SetString("lastEarnTime", "05/01/2019 13:07:00");
    store.SetString("cachedOfflineEarnings", "12.00");
    store.SetString("numGems", "5.00");
    EXPECT_EQ(P::GetVerificationHash(), "5A4F00F211145322363197600BF55A1F0EF94387_4");
}

// Turns the log switch on, because these tests read the outcome of the check from its log lines as
// well as from `tampered`.
class StartupCheckTest : public ZeltPlayerPrefsTest {
  protected:
    void SetUp() override {
        ZeltPlayerPrefsTest::SetUp();
        Util::LogLevel = Util::E_LOGLEVEL::ON;
    }
};

TEST_F(StartupCheckTest, MatchingValueSucceeds) {
    store.SetString("numCoins", "1000.00");
    store.SetInt("numSessions", 3);
    store.SetString("ver", P::GetVerificationHash());
    LogCapture log;
    Spawn<ZeltPlayerPrefs>("Prefs");
    EXPECT_TRUE(log.Contains("比较存储的哈希值 (" + P::GetVerificationHash() + ") 实际哈希 (" +
                             P::GetVerificationHash() + ")..."));
    EXPECT_TRUE(log.Contains("<color=green>Comparison SUCCEEDED</color>"));
    EXPECT_FALSE(P::tampered);
}

// With no numSessions stored the start counts as a first run, so a "ver" that does not fit is let
// pass.
TEST_F(StartupCheckTest, FirstRunIsNotChecked) {
    store.SetString("ver", "0000000000000000000000000000000000000000_4");
    LogCapture log;
    Spawn<ZeltPlayerPrefs>("Prefs");
    EXPECT_TRUE(log.Contains("<color=yellow>跳过首次运行的篡改检查</color>"));
    EXPECT_FALSE(P::tampered);
}

TEST_F(StartupCheckTest, DifferentKeyCountIsADifferentVersion) {
    store.SetInt("numSessions", 2);
    store.SetString("numCoins", "1000.00");
    // The hash is the right one for "1000.00"; what differs is the count of 3 behind "_". The
    // count decides before the hashes do, because values made over different numbers of keys can
    // not be compared.
    store.SetString("ver", "C1607B1865546ED40076EF62E54D961839A1D3A2_3");
    LogCapture log;
    Spawn<ZeltPlayerPrefs>("Prefs");
    EXPECT_TRUE(log.Contains("<color=yellow>Skipping tamper check for different versions</color>"));
    EXPECT_FALSE(P::tampered);
}

TEST_F(StartupCheckTest, ChangedValueFails) {
    // Four ways to fail: the hash of an older amount, an empty text and two texts with three
    // pieces between underscores. A "ver" not in the form hash_count is a mismatch, not another
    // version.
    for (const char* storedVer :
         {"C1607B1865546ED40076EF62E54D961839A1D3A2_4", "", "no_pieces_here", "C1607B_4_x"}) {
        P::tampered = false;
        store.SetInt("numSessions", 2);
        store.SetString("numCoins", "999999.00");
        store.SetString("ver", storedVer);
        LogCapture log;
        auto* prefs = Spawn<ZeltPlayerPrefs>("Prefs");
        EXPECT_TRUE(log.Contains("<color=red>Comparison FAILED</color>")) << storedVer;
        EXPECT_TRUE(P::tampered) << storedVer;
        EXPECT_EQ(store.GetString("numCoins"), "999999.00") << "nothing is repaired";
        engine::Destroy(prefs->gameObject());
        Step();
    }
}

TEST_F(ZeltPlayerPrefsTest, StartupCheckLogsNothingWithTheLogSwitchOff) {
    store.SetInt("numSessions", 2);
    store.SetString("ver", "X_4");
    LogCapture log;
    Spawn<ZeltPlayerPrefs>("Prefs");
    // The switch silences the lines, not the check.
    EXPECT_TRUE(P::tampered);
    EXPECT_TRUE(log.Lines().empty());
}

// ---- saving ----

TEST_F(ZeltPlayerPrefsTest, SaveWritesPendingDoublesLastEarnTimeAndVerThenCommits) {
    P::SetDouble("numCoins", 1500);
    P::Save();
    EXPECT_EQ(store.CommitCount(), 1);
    EXPECT_EQ(store.GetString("numCoins"), "1500.00");
    EXPECT_EQ(store.GetString("lastEarnTime"), "01/01/2020 00:00:00");
    // A fixed hash pins the covered texts and their order. It takes in the "lastEarnTime" just
    // written, so the save has to set that before it computes "ver".
    EXPECT_EQ(store.GetString("ver"), "F580FEE5F5EF263BBBCF8FC51030B65868CBFBF4_4");
    // Equal contents show that nothing is written behind the commit.
    EXPECT_EQ(store.CommittedEntries(), store.Entries());
}

TEST_F(ZeltPlayerPrefsTest, SaveUsesTheCheatResistantClock) {
    // The offset is taken off the device time: one hour before midnight on 1 January 2020 is 23:00
    // on the day before.
    cheatResistantClock.SetOffsetSeconds(3600);
    P::Save();
    EXPECT_EQ(store.GetString("lastEarnTime"), "12/31/2019 23:00:00");
}

TEST_F(ZeltPlayerPrefsTest, SaveInRaceModeLeavesLastEarnTimeAlone) {
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    store.SetString("lastEarnTime", "05/01/2019 13:07:00");
    race::RaceController::InRaceMode = true;
    LogCapture log;
    P::Save();
    EXPECT_EQ(store.GetString("lastEarnTime"), "05/01/2019 13:07:00");
    EXPECT_TRUE(log.Contains("<color=red>NOT WRITING lastEarnTime because IN race mode</color>"));
    // "ver" is computed anew in race mode too, over the time left in place, so it still fits the
    // store.
    EXPECT_EQ(store.GetString("ver"), P::GetVerificationHash());
    EXPECT_EQ(store.CommitCount(), 1);

    race::RaceController::InRaceMode = false;
    P::Save();
    EXPECT_TRUE(log.Contains("<color=green>WRITING lastEarnTime because NOT in race mode</color>"));
    EXPECT_EQ(store.GetString("lastEarnTime"), "01/01/2020 00:00:00");
}

TEST_F(ZeltPlayerPrefsTest, SavesOnPauseFocusLossAndQuitOnly) {
    Spawn<ZeltPlayerPrefs>("Prefs");
    Step();
    struct Case {
        const char* what;
        std::function<void()> send;
        int commits;
    };
    // Resume and pause are one event with opposite flags, and so are focus gain and loss, so the
    // handlers have to look at the flag.
    const Case cases[] = {
        {"resume", [&] { runtime().SendApplicationPause(false); }, 0},
        {"focus gain", [&] { runtime().SendApplicationFocus(true); }, 0},
        {"pause", [&] { runtime().SendApplicationPause(true); }, 1},
        {"focus loss", [&] { runtime().SendApplicationFocus(false); }, 1},
        {"quit", [&] { runtime().SendApplicationQuit(); }, 1},
    };
    for (const auto& c : cases) {
        const int before = store.CommitCount();
        P::SetDouble("numCoins", 77);
        c.send();
        EXPECT_EQ(store.CommitCount() - before, c.commits) << c.what;
        if (c.commits) {
            EXPECT_EQ(store.GetString("numCoins"), "77.00") << c.what;
        }
    }
}

} // namespace
} // namespace pitlane::game::test

namespace pitlane::game::test {
namespace {

TEST_F(ZeltPlayerPrefsTest, StoredContentPassesTheBackupCheckOnlyWhenItsVerificationValueHolds) {
    store.SetString("numCoins", "1500.00");
    store.SetString("mergeAreaState", "{\"spaceStates\":[]}");
    P::Save();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool passes;
    };
    // A count of 3 or a missing "ver" leaves nothing to compare with, so the content passes. A
    // covered text or a hash that does not fit is refused, while the uncovered numSessions takes
    // no part.
    const Case cases[] = {
        {"as saved", [] {}, true},
        {"an uncovered key changed", [&] { store.SetInt("numSessions", 99); }, true},
        {"a covered key from elsewhere", [&] { store.SetString("numCoins", "99999999.00"); }, false},
        {"a verification value from elsewhere", [&] { store.SetString("ver", "ABCDEF_4"); }, false},
        {"another build's key list", [&] { store.SetString("ver", "ABCDEF_3"); }, true},
        {"never saved", [&] { store.DeleteKey("ver"); }, true},
    };
    const auto saved = store.Entries();
    for (const auto& c : cases) {
        // Writes the saved entries back before each change, which also restores a "ver" replaced
        // by an earlier case. An added key stays: numSessions remains 99 in later cases, without
        // effect because it is uncovered.
        for (const auto& e : saved)
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The setter follows the type held in the entry, so a text comes back as a
                    // text. Under the wrong type a covered text would no longer be read as one.
                    if constexpr (std::is_same_v<V, int>)
                        store.SetInt(e.key, v);
                    else if constexpr (std::is_same_v<V, float>)
                        store.SetFloat(e.key, v);
                    else
                        store.SetString(e.key, v);
                },
                e.value);
        c.change();
        std::string problem;
        EXPECT_EQ(P::CheckStoredContent(store, problem), c.passes) << c.what;
        EXPECT_EQ(problem.empty(), c.passes) << c.what << ": " << problem;
    }
}

} // namespace
} // namespace pitlane::game::test
