// The README's runner example, run as the README shows it: its script block saved as demo.txt and its
// command line run in a fresh folder. It must run without a script error and do what the README says:
// open the two crates, merge their cars, lend the new car to the track and turn the camera.

#include "tests/e2e/RunnerLaunch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

// The runner's path as the README writes it. It serves to find the command line and is then
// replaced by the path of the binary under test.
constexpr const char* RUNNER = "build/dev/app/headless/pitlane-headless";

// The README's fenced blocks, each as its lines.
std::vector<std::vector<std::string>> FencedBlocks(const std::string& text) {
    std::vector<std::vector<std::string>> blocks;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Only the start of the line is compared, so an opening fence may carry a language name.
        // Fence lines flip the state and are not stored themselves; each opening one adds a new
        // block, so back() below has a block to append to.
        if (line.rfind("```", 0) == 0) {
            inside = !inside;
            if (inside) blocks.emplace_back();
        } else if (inside) {
            blocks.back().push_back(line);
        }
    }
    return blocks;
}

} // namespace

TEST(ReadmeExampleTest, TheRunnerExampleRunsAsShownAndDoesWhatItSays) {
    const fs::path readme = fs::path(PITLANE_ASSETS_DIR).parent_path() / "README.md";
    const std::vector<std::vector<std::string>> blocks = FencedBlocks(ReadText(readme));
    std::string script, command;
    for (const auto& block : blocks) {
        // A block counts as the script when every line is empty or starts with "at ". The first
        // such block wins, since script is no longer empty when later ones are looked at.
        const bool allTimed =
            !block.empty() && std::all_of(block.begin(), block.end(), [](const std::string& l) {
                return l.empty() || l.rfind("at ", 0) == 0;
            });
        if (allTimed && script.empty())
            for (const auto& l : block)
                script += l + "\n";
        for (const auto& l : block)
            if (l.find(std::string(RUNNER) + " --data-dir") != std::string::npos && command.empty())
                command = l;
    }
    ASSERT_FALSE(script.empty()) << "the README has a block of script lines";
    ASSERT_FALSE(command.empty()) << "the README runs the runner on a data folder";
    const std::string prefix = std::string("rm -rf demo-data && ") + RUNNER + " ";
    // The run below cuts off exactly this prefix by its length, so the README line has to begin
    // with it to the letter.
    ASSERT_EQ(command.rfind(prefix, 0), 0u) << "the command as this test expects it: " << command;
    ASSERT_NE(command.find("--script demo.txt"), std::string::npos);
    const fs::path work = fs::path(PITLANE_TEST_TMP) / "e2e" / "readme";
    fs::remove_all(work);
    fs::create_directories(work);
    // The temporary stream closes at the end of this statement, so demo.txt is complete before the
    // runner starts.
    std::ofstream(work / "demo.txt") << script;
    // Changing into the work folder makes the README's relative names, such as demo.txt and
    // demo-data, resolve there.
    const std::string run = "cd '" + work.string() + "' && rm -rf demo-data && '" PITLANE_HEADLESS_BIN "' " +
                            command.substr(prefix.size()) + " 2>stderr.txt >stdout.txt";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string errors = ReadText(work / "stderr.txt");
    // Any error output containing the word "script" fails the test; other messages are let
    // through.
    EXPECT_EQ(errors.find("script"), std::string::npos) << errors;

    ASSERT_TRUE(fs::exists(work / "mid.json")) << "the script's own dump";
    std::ifstream endFile(work / "end.json");
    // With exceptions turned off, a missing or broken end.json gives a discarded value, which the
    // next line reports as a failure.
    const nlohmann::json end = nlohmann::json::parse(endFile, nullptr, false);
    ASSERT_FALSE(end.is_discarded());
    const nlohmann::json& board = end["game"]["board"];
    EXPECT_EQ(board["track"]["cars"], nlohmann::json::array({1})) << "the merged level-1 car is on the track";
    EXPECT_EQ(board["spaces"][0]["level"], 1);
    EXPECT_EQ(board["spaces"][0]["recall"], true) << "its space keeps the placeholder";
    // Level -1 marks a space without a car. The second crate's space must be among these, because
    // its car went into the merge.
    for (size_t i = 1; i < board["spaces"].size(); ++i)
        EXPECT_EQ(board["spaces"][i]["level"], -1) << "space " << i;
    EXPECT_EQ(end["prefs"]["cameraAngle"], 1) << "the camera turned once";
}
