// Progress that a killed or signalled runner keeps: the steady save puts play on disk while the game runs,
// SIGINT and SIGTERM quit (and so save) the way closing the window does, and the runner's clock never
// falls behind the stored "lastEarnTime".

#include "tests/e2e/RunnerLaunch.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

// 1 Jan 2026 12:00:00, where a fresh runner data folder starts its clock.
constexpr long long CLOCK_START_TICKS = 639028656000000000LL;
constexpr long long TICKS_PER_SECOND = 10000000LL;

pid_t StartRunner(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        static std::string bin = PITLANE_HEADLESS_BIN, quiet = "--quiet";
        argv.push_back(bin.data());
        argv.push_back(quiet.data());
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Seconds past the clock's start as the runner's clock file holds them, or -1 while there is none.
double RunnerClockSeconds(const fs::path& dir) {
    std::ifstream in(dir / "runner-clock.txt");
    long long ticks = 0;
    if (!(in >> ticks)) return -1;
    return static_cast<double>(ticks - CLOCK_START_TICKS) / TICKS_PER_SECOND;
}

// Waits (in real time) until the runner has saved at or past the given game second.
bool WaitForSaveAt(const fs::path& dir, double seconds, pid_t child) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (RunnerClockSeconds(dir) >= seconds) return true;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return false; // ended on its own
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The clock text "01/01/2026 12:MM:SS" as seconds past noon.
int SecondsPastNoon(const std::string& text) {
    if (text.size() != 19 || text.substr(0, 14) != "01/01/2026 12:") return -1;
    return std::stoi(text.substr(14, 2)) * 60 + std::stoi(text.substr(17, 2));
}

void WriteScript(const fs::path& file) {
    // A new game: both first crates opened, the cars lent to the earning track, then laps earn coins.
    std::ofstream out(file);
    out << "at 0 set tutorial_step 58\n" // past the onboarding
           "at 12 tap Garage/Canvas/Board/Space0\n"
           "at 14 drag Garage/Canvas/Board/Space0 Garage/Canvas/TrackArea\n"
           "at 31 tap Garage/Canvas/Board/Space1\n"
           "at 33 drag Garage/Canvas/Board/Space1 Garage/Canvas/TrackArea\n";
}

} // namespace

TEST(ProgressRunnerTest, AKilledRunnerLosesAtMostTheSteadySaveInterval) {
    fs::path dir = FreshDir("kill");
    WriteScript(dir / "script.txt");
    // Far longer than the test waits: only the kill ends this run.
    pid_t child = StartRunner(
        {"--data-dir", dir.string(), "--seconds", "36000", "--script", (dir / "script.txt").string()});
    ASSERT_GT(child, 0);
    const bool saved = WaitForSaveAt(dir, 120, child);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(saved) << "the runner never saved two minutes of play while it ran";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const double killedAfter = RunnerClockSeconds(dir);

    // The next start finds the play of the killed session, up to its last steady save.
    ASSERT_EQ(0,
              std::system(("'" + std::string(PITLANE_HEADLESS_BIN) + "' --quiet --data-dir '" + dir.string() +
                           "' --seconds 0.5 --dump '" + (dir / "after.json").string() + "' >/dev/null 2>&1")
                              .c_str()));
    auto after = ReadJson(dir / "after.json");
    ASSERT_FALSE(after.is_discarded());
    const auto& prefs = after["prefs"];
    ASSERT_TRUE(prefs.contains("lastEarnTime")) << prefs.dump();
    const int lastEarn = SecondsPastNoon(prefs["lastEarnTime"]);
    EXPECT_GE(lastEarn, static_cast<int>(killedAfter) - 5) << prefs["lastEarnTime"];
    EXPECT_GE(lastEarn, 120 - 5);
    // The clock goes on from the last save, never behind the stored "lastEarnTime".
    EXPECT_GE(SecondsPastNoon(after["deviceClock"]), lastEarn);
    // The laps of both lent cars paid, and the board still knows the cars are on the track.
    ASSERT_TRUE(prefs.contains("numCoins"));
    EXPECT_GT(std::stod(prefs["numCoins"].get<std::string>()), 1000.0);
    const std::string board = prefs["mergeAreaState"];
    EXPECT_NE(board.find("\"recall\":true"), std::string::npos) << board;
    EXPECT_EQ(2, after["game"]["currencies"]["numSessions"]);
}

TEST(ProgressRunnerTest, SigintAndSigtermQuitAndSaveLikeClosingTheWindow) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::path dir = FreshDir("signal" + std::to_string(signal));
        fs::path dump = dir / "dump.json";
        pid_t child =
            StartRunner({"--data-dir", dir.string(), "--seconds", "36000", "--dump", dump.string()});
        ASSERT_GT(child, 0);
        const bool saved = WaitForSaveAt(dir, 10, child);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(saved);
        ASSERT_TRUE(WIFEXITED(status)) << "the runner died of the signal instead of quitting";
        EXPECT_EQ(0, WEXITSTATUS(status));
        // The quit saved: the stored "lastEarnTime" is the moment of the quit, which is the dump's clock.
        auto state = ReadJson(dump);
        ASSERT_FALSE(state.is_discarded());
        EXPECT_EQ(state["prefs"]["lastEarnTime"], state["deviceClock"]);
        EXPECT_GE(SecondsPastNoon(state["deviceClock"]), 10);
        EXPECT_EQ(static_cast<int>(RunnerClockSeconds(dir)), SecondsPastNoon(state["deviceClock"]));
    }
}
