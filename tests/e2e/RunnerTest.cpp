/*
 * Starts the headless runner as a separate process and judges it from outside, by its exit status,
 * its JSON dump and its error output. Each test takes a fresh folder, writes any script it needs
 * there, builds the command line with quoted paths and reads the results back through the shared
 * launch helpers. The statuses are told apart: 0 for a run that went through, 1 for a run in which
 * script steps failed, 2 for options or scripts refused at the start.
 */
#include "tests/e2e/RunnerLaunch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

} // namespace

TEST(RunnerTest, SameScriptAndSeedGiveIdenticalDumps) {
    fs::path work = FreshDir("repeat");
    {
        // The inner block closes the stream, so the whole script is on disk before the runner
        // opens it.
        std::ofstream script(work / "script.txt");
        script << "at 0.5 tap @540,960\nat 1 pause\nat 1.2 resume\nat 2 unfocus\nat 2.5 focus\n";
    }
    // Each run gets its own data folder; with a shared one the second run would start from what
    // the first had stored, such as the device clock.
    for (const char* run : {"a", "b"}) {
        fs::create_directories(work / run);
        std::string args = "--data-dir '" + (work / run).string() + "' --seconds 3 --seed 7 --script '" +
                           (work / "script.txt").string() + "' --dump '" +
                           (work / run / "dump.json").string() + "'";
        ASSERT_EQ(RunRunner(args), 0);
    }
    // The dumps are compared whole. Only the first is checked for being readable, since a
    // discarded second one could not equal it.
    auto a = ReadJson(work / "a" / "dump.json");
    auto b = ReadJson(work / "b" / "dump.json");
    ASSERT_FALSE(a.is_discarded());
    EXPECT_EQ(a, b);
    // 3 seconds make 180 frames, which is 60 frames to the simulated second.
    EXPECT_EQ(a["frame"], 180);
    EXPECT_TRUE(a["prefs"].is_object());
    EXPECT_TRUE(a["objects"].is_array());
}

// Both runs share one data folder, through which the clock carries on. The first ends 2 s after
// 12:00:00; the second starts from 12:00:02, jumps 3600 s to 13:00:02 and runs 2 s more, to
// 13:00:04.
TEST(RunnerTest, DeviceClockContinuesAcrossRunsAndJumpsByTheOffset) {
    fs::path dir = FreshDir("clock");
    std::string base =
        "--data-dir '" + dir.string() + "' --seconds 2 --dump '" + (dir / "d.json").string() + "'";
    ASSERT_EQ(RunRunner(base), 0);
    // Read before the second run, which writes its dump over the same file.
    std::string first = ReadJson(dir / "d.json")["deviceClock"];
    ASSERT_EQ(RunRunner(base + " --clock-offset 3600"), 0);
    std::string second = ReadJson(dir / "d.json")["deviceClock"];
    EXPECT_EQ(first, "01/01/2026 12:00:02");
    EXPECT_EQ(second, "01/01/2026 13:00:04");
}

TEST(RunnerTest, BadArgumentsAndScriptsFailWithAnExitCode) {
    fs::path dir = FreshDir("bad");
    {
        std::ofstream script(dir / "bad.txt");
        // The word after "at" has to be a time, so this line cannot be read.
        script << "at soon explode\n";
    }
    EXPECT_EQ(RunRunner("--help"), 0);
    // Any status but 0 passes here, even the -1 for a runner that did not exit normally; the exact
    // status is pinned in the options test.
    EXPECT_NE(RunRunner("--platform console"), 0);
    EXPECT_EQ(RunRunner("--data-dir '" + dir.string() + "' --script '" + (dir / "bad.txt").string() + "'"),
              2);
}

namespace {} // namespace

TEST(RunnerTest, BadOptionsAreRefusedWithAClearLineAndStatus2) {
    fs::path dir = FreshDir("options");
    // The arguments as typed in the shell, and a part of the message that must appear in the error
    // output.
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--seconds 1e18", "--seconds: 1e18 lies outside 0.."},
        {"--seconds nan", "--seconds: 'nan' is not a finite number"},
        {"--seconds inf", "--seconds: 'inf' is not a finite number"},
        {"--seconds -1", "--seconds: -1 lies outside"},
        {"--seconds ten", "--seconds: 'ten' is not a number"},
        {"--clock-offset 1e18", "--clock-offset: 1e18 lies outside"},
        {"--clock-offset nan", "--clock-offset: 'nan' is not a finite number"},
        {"--data-dir ''", "--data-dir: must name a folder"},
        {"--dump ''", "--dump: must name"},
        {"--platform desk", "--platform"},
        {"--script /no/such/script.txt", "--script"},
        {"--unknown 3", "--unknown"},
    };
    // The redirection empties err.txt at each start, so a message found there belongs to the
    // current case.
    for (const Case& c : cases) {
        EXPECT_EQ(RunRunnerKeepingErrors(c.args, dir / "err.txt"), 2) << c.args;
        EXPECT_NE(ReadText(dir / "err.txt").find(c.says), std::string::npos)
            << c.args << ": " << ReadText(dir / "err.txt");
    }
    EXPECT_EQ(RunRunner("--help"), 0);
}

TEST(RunnerTest, AFailedExpectOrAStepThatCannotActFailsTheRunWithItsLine) {
    fs::path dir = FreshDir("expect");
    {
        std::ofstream script(dir / "script.txt");
        script << "# a new game in the garage\n"
                  "at 3 expect scene == Garage\n"
                  "at 3 expect currencies.coins >= 1000\n"
                  "at 3 expect Garage/Canvas/TrackArea/ActiveCars == 0/2\n"
                  "at 3 expect currencies.coins == 7\n"
                  "at 3.5 tap Garage/Canvas/NoSuchWidget\n"
                  "at 3.5 drag Garage/Canvas/Nothing Garage/Canvas/TrackArea\n"
                  "at 4 expect no.such.field == 1\n"
                  "at 4 expect scene > 2\n";
    }
    const std::string args =
        "--data-dir '" + dir.string() + "' --seconds 5 --script '" + (dir / "script.txt").string() + "'";
    // Failed steps give status 1 and do not end the run: the failures at 3, 3.5 and 4 seconds are
    // all reported by the one run.
    ASSERT_EQ(RunRunnerKeepingErrors(args, dir / "err.txt"), 1);
    const std::string errors = ReadText(dir / "err.txt");
    for (const char* line :
         {"script line 5: expected currencies.coins == 7, saw 1000",
          "script line 6: nothing to tap at Garage/Canvas/NoSuchWidget",
          "script line 7: nothing to drag between Garage/Canvas/Nothing",
          "script line 8: expected no.such.field == 1, but there is no such",
          "script line 9: expected scene > 2: '>' needs numbers on both sides; saw Garage"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    // Expectations that hold must leave no line, or the failing ones would be hard to find.
    for (const char* held : {"script line 2", "script line 3", "script line 4"})
        EXPECT_EQ(errors.find(held), std::string::npos) << held << " held:\n" << errors;

    // Unreadable lines stop the run before it starts.
    {
        std::ofstream script(dir / "bad.txt");
        script << "at 1 expect scene ~ Garage\n";
    }
    EXPECT_EQ(RunRunnerKeepingErrors("--data-dir '" + dir.string() + "' --seconds 1 --script '" +
                                         (dir / "bad.txt").string() + "'",
                                     dir / "err.txt"),
              2);
    EXPECT_NE(ReadText(dir / "err.txt").find("line 1: expected 'expect SUBJECT OP VALUE'"),
              std::string::npos);
}
