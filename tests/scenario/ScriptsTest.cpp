// Every script under tests/scenario/scripts/ played in-process through the host, with the runner
// options its "# options:" line names: each expect must hold and every step must act. A regression
// check for a garage or track situation is a text file there.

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

class ScriptsTest : public ::testing::TestWithParam<fs::path> {
  protected:
    void TearDown() override { engine::ResetProcessState(); }
};

TEST_P(ScriptsTest, PlaysThroughWithEveryExpectationHolding) {
    const std::string text = ReadText(GetParam());
    const ParsedScript parsed = ParseScript(text);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_TRUE(std::any_of(parsed.commands.begin(), parsed.commands.end(), [](const ScriptCommand& c) {
        return c.verb == "expect";
    })) << "a script here asserts what it plays";
    const RunnerOptionsResult options = ParseRunnerOptions(parsed.options);
    ASSERT_TRUE(options.options) << options.message;
    ASSERT_TRUE(options.options->dataDir.empty() && options.options->script.empty())
        << "the test chooses the folders; a script names only how it runs";

    const fs::path work = fs::path(PITLANE_TEST_TMP) / "scripts" / GetParam().stem();
    fs::remove_all(work);
    fs::create_directories(work);
    InFolder here(work);
    engine::ResetProcessState();
    HostOptions host;
    host.memoryStore = true;
    host.clockOffsetSeconds = options.options->clockOffset;
    host.platform = options.options->platform;
    host.seed = options.options->seed;
    host.videosReady = options.options->videosReady;
    host.developerKeys = options.options->developerKeys;
    Host game(host);
    ASSERT_TRUE(game.LoadScript(text));
    game.Boot();
    const long long frames = static_cast<long long>(options.options->seconds * 60 + 0.5);
    for (long long i = 0; i < frames && !game.quitting(); ++i)
        game.Frame();
    EXPECT_TRUE(game.ScriptFinished()) << "the run ends before the script's last line";
    game.Quit();
    for (const std::string& failure : game.ScriptFailures())
        ADD_FAILURE() << GetParam().filename().string() << ": " << failure;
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
