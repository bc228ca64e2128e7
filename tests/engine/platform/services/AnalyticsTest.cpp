/*
 * Checks the analytics sinks with a clock the tests set by hand. The file tests send events, then
 * read the JSON lines back from disk, so they check what a later reader of the file would find and
 * not the sink's own state. Failures show up as captured log text or as the result of SendAt.
 */
#include "engine/platform/Analytics.h"

#include "engine/platform/Log.h"
#include "tests/engine/store/StoreTestDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace pitlane::engine;
using pitlane::engine::test::StoreTestDir;

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AnalyticsTest, JsonLinesSinkAppendsOneLinePerEventWithTheClocksTime) {
    StoreTestDir dir;
    FakeClock clock(DateTime::FromYMDHMS(2026, 3, 4, 5, 6, 7, 89));
    std::filesystem::path file = dir.Path() / "logs" / "analytics.jsonl";
    {
        JsonLinesAnalyticsSink sink(file, &clock);
        sink.Send("race_finished", {{"place", 1}, {"car", "level-7"}, {"reward", 12.5}});
        // 61 s carries 05:06:07.089 to 05:07:08.089, so the second line proves that the clock is
        // read at each Send and not once at construction.
        clock.Advance(61.0);
        sink.Send("shop_opened", nlohmann::ordered_json());
        // SendAt stamps the given time, here 2030 while the clock stands in 2026, and wraps the
        // bare 3 as {"value":3}.
        EXPECT_TRUE(sink.SendAt("level_up", 3, DateTime::FromYMDHMS(2030, 12, 31, 23, 59, 59)));
    }
    JsonLinesAnalyticsSink(file, &clock).Send("app_start", {{"first", false}});

    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 4u);
    // Compared as raw text, so the order of the keys counts too: place, car, reward, as inserted
    // and not sorted.
    EXPECT_EQ(lines[0], R"({"time":"2026-03-04T05:06:07.089Z","event":"race_finished",)"
                        R"("params":{"place":1,"car":"level-7","reward":12.5}})");
    EXPECT_EQ(lines[1], R"({"time":"2026-03-04T05:07:08.089Z","event":"shop_opened","params":{}})");
    EXPECT_EQ(lines[2], R"({"time":"2030-12-31T23:59:59.000Z","event":"level_up","params":{"value":3}})");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "app_start") << "a new sink appends";
}

TEST(AnalyticsTest, BadEventsAreDroppedOrRepairedNeverThrown) {
    StoreTestDir dir;
    FakeClock clock;
    std::filesystem::path file = dir.Path() / "analytics.jsonl";
    JsonLinesAnalyticsSink sink(file, &clock);
    LogCapture log;
    sink.Send("", {{"x", 1}});
    EXPECT_TRUE(log.Contains("without a name"));
    // The byte ff is never valid in UTF-8, and nlohmann's dump throws on it by default; the sink
    // writes U+FFFD (ef bf bd) in its place.
    sink.Send("player_named", {{"name", "bad\xff"}});
    // The sink is still alive here, so a line has to be in the file by the time Send returns.
    std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["params"]["name"], "bad\xef\xbf\xbd");
}

TEST(AnalyticsTest, UnwritableFileIsLoggedOnce) {
    StoreTestDir dir;
    FakeClock clock;
    // A folder at the file's own path makes opening it for writing fail, whatever rights the test
    // runs with.
    std::filesystem::create_directories(dir.Path() / "is-a-folder");
    JsonLinesAnalyticsSink sink(dir.Path() / "is-a-folder", &clock);
    LogCapture log;
    EXPECT_FALSE(sink.SendAt("a", {}, clock.Now()));
    sink.Send("b", {});
    EXPECT_EQ(log.Count("cannot write"), 1u);
}

TEST(AnalyticsTest, RecordingSinkKeepsEventsInOrder) {
    RecordingAnalyticsSink recording;
    AnalyticsSink& sink = recording;
    sink.Send("merge", {{"level", 3}});
    sink.Send("race", {{"place", 2}});
    sink.Send("merge", {{"level", 4}});
    ASSERT_EQ(recording.events().size(), 3u);
    auto merges = recording.Named("merge");
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[1].params["level"], 4);
}

} // namespace
