// Every script under tests/scenario/scripts/ played in-process through the host, with the runner
// options its "# options:" line names: each expect must hold and every step must act. A regression
// check for a garage or track situation is a text file there. A script that continues another's game
// names it in a line "# after: other.txt": that one is played first, and this one then starts, as a
// relaunch does, on the settings and the clock it left in the same data folder.

#include "app/common/Host.h"
#include "app/common/Script.h"
#include "app/headless/RunnerOptions.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace pitlane::app {
namespace {

fs::path ScriptsDir() {
    return fs::path(PITLANE_ASSETS_DIR).parent_path() / "tests" / "scenario" / "scripts";
}

std::vector<fs::path> Scripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(ScriptsDir()))
        if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Restores the working folder, where a script's dumps land, however the test ends.
class InFolder {
  public:
    explicit InFolder(const fs::path& dir) : _previous(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(_previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path _previous;
};

// The script that this one continues, from its "# after:" line; empty for none.
std::string AfterScript(const std::string& text) {
    static const std::string TAG = "# after:";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(TAG, 0) == 0) {
            std::string name = line.substr(TAG.size());
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(" \r") + 1);
            return name;
        }
    return {};
}

class ScriptsTest : public ::testing::TestWithParam<fs::path> {
  protected:
    void TearDown() override { engine::ResetProcessState(); }
    // Plays one script to its end; with a data folder on a store on disk there (else in memory).
    void Play(const fs::path& file, const fs::path& dataDir);
};

TEST_P(ScriptsTest, PlaysThroughWithEveryExpectationHolding) {
    const fs::path work = fs::path(PITLANE_TEST_TMP) / "scripts" / GetParam().stem();
    fs::remove_all(work);
    fs::create_directories(work);
    InFolder here(work);
    const std::string after = AfterScript(ReadText(GetParam()));
    if (after.empty()) {
        Play(GetParam(), {});
        return;
    }
    ASSERT_TRUE(fs::exists(ScriptsDir() / after)) << after;
    ASSERT_TRUE(AfterScript(ReadText(ScriptsDir() / after)).empty()) << "one game before, not a chain";
    const fs::path data = work / "data";
    fs::create_directories(data);
    Play(ScriptsDir() / after, data);
    if (HasFatalFailure()) return;
    Play(GetParam(), data);
}

void ScriptsTest::Play(const fs::path& file, const fs::path& dataDir) {
    const std::string text = ReadText(file);
    const ParsedScript parsed = ParseScript(text);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_TRUE(std::any_of(parsed.commands.begin(), parsed.commands.end(), [](const ScriptCommand& c) {
        return c.verb == "expect";
    })) << "a script here asserts what it plays";
    const RunnerOptionsResult options = ParseRunnerOptions(parsed.options);
    ASSERT_TRUE(options.options) << options.message;
    ASSERT_TRUE(options.options->dataDir.empty() && options.options->script.empty())
        << "the test chooses the folders; a script names only how it runs";

    engine::ResetProcessState();
    HostOptions host;
    host.memoryStore = dataDir.empty();
    host.dataDir = dataDir;
    host.clockOffsetSeconds = options.options->clockOffset;
    host.platform = options.options->platform;
    host.seed = options.options->seed;
    for (const std::string& setText : options.options->storedSettings) {
        std::string error;
        auto setting = ParseStoredSetting(setText, error);
        ASSERT_TRUE(setting) << error;
        host.storedSettings.push_back(*setting);
    }
    Host game(host);
    ASSERT_TRUE(game.LoadScript(text));
    game.Boot();
    const long long frames = static_cast<long long>(options.options->seconds * 60 + 0.5);
    for (long long i = 0; i < frames && !game.quitting(); ++i)
        game.Frame();
    EXPECT_TRUE(game.ScriptFinished()) << "the run ends before the script's last line";
    game.Quit();
    for (const std::string& failure : game.ScriptFailures())
        ADD_FAILURE() << file.filename().string() << ": " << failure;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsTest, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& param) {
                             std::string name = param.param.stem().string();
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
} // namespace pitlane::app
