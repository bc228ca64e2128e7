#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(PITLANE_TEST_TMP) / "e2e" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int RunRunner(const std::string& args) {
    std::string cmd = std::string("'") + PITLANE_HEADLESS_BIN + "' --quiet " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

TEST(RunnerTest, SameScriptAndSeedGiveIdenticalDumps) {
    fs::path work = FreshDir("repeat");
    {
        std::ofstream script(work / "script.txt");
        script << "at 0.5 tap @540,960\nat 1 pause\nat 1.2 resume\nat 2 unfocus\nat 2.5 focus\n";
    }
    for (const char* run : {"a", "b"}) {
        fs::create_directories(work / run);
        std::string args = "--data-dir '" + (work / run).string() + "' --seconds 3 --seed 7 --script '" +
                           (work / "script.txt").string() + "' --dump '" +
                           (work / run / "dump.json").string() + "'";
        ASSERT_EQ(RunRunner(args), 0);
    }
    auto a = ReadJson(work / "a" / "dump.json");
    auto b = ReadJson(work / "b" / "dump.json");
    ASSERT_FALSE(a.is_discarded());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["frame"], 180);
    EXPECT_TRUE(a["prefs"].is_object());
    EXPECT_TRUE(a["objects"].is_array());
}

TEST(RunnerTest, DeviceClockContinuesAcrossRunsAndJumpsByTheOffset) {
    fs::path dir = FreshDir("clock");
    std::string base =
        "--data-dir '" + dir.string() + "' --seconds 2 --dump '" + (dir / "d.json").string() + "'";
    ASSERT_EQ(RunRunner(base), 0);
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
        script << "at soon explode\n";
    }
    EXPECT_EQ(RunRunner("--help"), 0);
    EXPECT_NE(RunRunner("--platform console"), 0);
    EXPECT_EQ(RunRunner("--data-dir '" + dir.string() + "' --script '" + (dir / "bad.txt").string() + "'"),
              2);
}
