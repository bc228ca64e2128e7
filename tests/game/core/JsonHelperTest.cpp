/*
 * Checks how JsonHelper writes date-times and JSON values as text and reads them back. Good texts
 * are compared in both directions, while bad ones must yield an empty result and a log line
 * instead of an exception.
 */
#include "game/core/JsonHelper.h"

#include "engine/platform/Log.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::DateTime;

TEST(JsonHelper, DateTimesAreIsoStrings) {
    const std::pair<DateTime, const char*> cases[] = {
        {DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45), "2019-05-01T13:07:45"},
        {DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45, 900), "2019-05-01T13:07:45.9"},
        {DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45).AddTicks(1), "2019-05-01T13:07:45.0000001"},
        {DateTime::MinValue(), "0001-01-01T00:00:00"},
    };
    // Fractions are written without trailing zeros, so 900 ms becomes ".9", and a single tick is
    // the seventh decimal, ".0000001".
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(JsonHelper::Serialize(value), std::string("\"") + text + "\"");
        EXPECT_EQ(JsonHelper::Deserialize<DateTime>(std::string("\"") + text + "\""), value) << text;
    }
    EXPECT_EQ(JsonHelper::Deserialize<DateTime>("\"2019-05-01T13:07:45Z\""),
              DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 45));
}

TEST(JsonHelper, BadTextGivesNothingRatherThanAnError) {
    engine::LogCapture log;
    // The last text has eight decimals, one more than a tick can express, so it is refused rather
    // than rounded.
    for (const char* bad : {"", "{", "\"2019-13-01T00:00:00\"", "\"2019-05-01 13:07:45\"", "42",
                            "\"2019-05-01T13:07:45.12345678\""})
        EXPECT_FALSE(JsonHelper::Deserialize<DateTime>(bad).has_value()) << bad;
    EXPECT_TRUE(JsonHelper::Deserialize("not json").is_null());
    EXPECT_TRUE(JsonHelper::DeserializeToList<int>("{\"a\":1}").empty());
    // Six date texts, one untyped read and one list read: each failure logs exactly once.
    EXPECT_EQ(log.Count("JSON text not read"), 8u);
}

TEST(JsonHelper, IndentedOutputAndListsReadBack) {
    // ordered_json keeps insertion order, which is why "b" is expected ahead of "a".
    nlohmann::ordered_json record = {{"b", 1}, {"a", {1, 2}}};
    EXPECT_EQ(JsonHelper::Serialize(record), "{\n  \"b\": 1,\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(JsonHelper::DeserializeToList<int>("[3, 1, 2]"), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(JsonHelper::Deserialize("{\"x\": true}")["x"], true);
}

} // namespace
} // namespace pitlane::game::test
