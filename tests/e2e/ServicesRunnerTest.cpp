// The runner on the phone platform: a scripted session's analytics lines and the calls that reached the
// stand-in publisher SDK, and the check of the video option.

#include "tests/e2e/RunnerLaunch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

} // namespace

TEST(ServicesRunnerTest, AScriptedSessionLeavesItsEventsInOrderAndItsLevelAtTheSdk) {
    fs::path work = FreshDir("services_session");
    {
        // Two crates open into two cars of the first level, which are merged.
        std::ofstream script(work / "script.txt");
        script << "at 0 set tutorial_step 58\n" // past the onboarding
                  "at 12 tap Garage/Canvas/Board/Space0\n"
                  "at 31 tap Garage/Canvas/Board/Space1\n"
                  "at 33 drag Garage/Canvas/Board/Space1 Garage/Canvas/Board/Space0\n";
    }
    const std::string args = "--platform phone --data-dir '" + work.string() + "' --seconds 40 --script '" +
                             (work / "script.txt").string() + "' --dump '" + (work / "dump.json").string() +
                             "'";
    ASSERT_EQ(RunRunner(args), 0);

    const auto lines = ReadLines(work / "analytics.jsonl");
    std::vector<std::string> names;
    for (const auto& line : lines) {
        ASSERT_FALSE(line.is_discarded());
        names.push_back(line["event"]);
        EXPECT_EQ(line["params"]["appVersion"], "1.0.0") << line.dump();
    }
    // The lifetime earnings go to the leaderboard on the first frame and 30 s later; no score passes the
    // plausibility check, so each post is a denied submission. The garage resumes the finished
    // onboarding: its last step is reported as it is entered.
    EXPECT_EQ(names,
              (std::vector<std::string>{"af_content_view", "af_content_view", "DeniedLeaderboardSubmission",
                                        "ReachedTutorialStep", "af_tutorial_completion",
                                        "DeniedLeaderboardSubmission", "af_level_achieved"}));
    EXPECT_EQ(lines[0]["params"]["test"], "WRENNA_ART");
    EXPECT_EQ(lines[1]["params"]["test"], "AGGR_CONTENT");
    EXPECT_EQ(lines[6]["params"]["af_level"], "1");

    std::ifstream dumpFile(work / "dump.json");
    const auto dump = nlohmann::json::parse(dumpFile, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["platform"], "phone");
    // Besides the shop's questions whether a video is ready, as it redraws.
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& call : dump["sdk"]["calls"])
        if (call != "getVideoFlag()") calls.push_back(call);
    EXPECT_EQ(calls, (nlohmann::json{"login()", "startLevel(1)"}));
    EXPECT_EQ(dump["prefs"]["highestMergeUnlock"], 1);
}

TEST(ServicesRunnerTest, TheVideoOptionIsChecked) {
    fs::path work = FreshDir("services_videos");
    const std::string dir = " --seconds 1 --data-dir '" + work.string() + "'";
    EXPECT_EQ(RunRunner("--platform phone --videos none" + dir), 0);
    EXPECT_EQ(RunRunner("--platform phone --videos ready" + dir), 0);
    EXPECT_EQ(RunRunner("--videos sometimes" + dir), 2);
}
