/*
 * Checks how JSON text and files are read into a LoadReport, and how typed fields are then read
 * from the parsed value. RootEntry ties a value to the caller's report; List, Items, Object and
 * Members go down from it, and each entry knows its path, so a report line can say where a bad
 * value sits. A failed read adds a line and returns nothing instead of throwing, so one pass can
 * gather many errors. Unknown fields are only warnings.
 */
#include "engine/data/JsonReader.h"

#include "engine/platform/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace pitlane::engine;

namespace {

// Matches a part of a line, so tests can fix the wording that matters and leave open what follows
// it.
bool HasLine(const std::vector<std::string>& lines, std::string_view fragment) {
    for (const auto& line : lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(JsonReaderTest, EveryKindOfUnreadableTextIsAReportLineNotAnException) {
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;
    };
    // A cut-off object, a number above the largest double (about 1.8e308), bytes that never occur
    // in UTF-8, and empty text must all end in the same report line.
    const Case cases[] = {
        {"syntax", "{ \"a\": ", "data.json: is not valid JSON"},
        {"a number beyond a double", "{ \"a\": 1e400 }", "data.json: is not valid JSON"},
        {"bad UTF-8", std::string("{ \"a\": \"\xff\xfe\" }"), "data.json: is not valid JSON"},
        {"nothing", "", "data.json: is not valid JSON"},
    };
    for (const Case& c : cases) {
        LoadReport report("data.json");
        // Declared outside the macro so that the result can still be checked after
        // EXPECT_NO_THROW.
        std::optional<Json> json;
        EXPECT_NO_THROW(json = ParseJsonText(c.text, report)) << c.name;
        EXPECT_FALSE(json) << c.name;
        EXPECT_FALSE(report.ok()) << c.name;
        EXPECT_TRUE(HasLine(report.errors, c.fragment)) << c.name << ": " << report.Text();
    }
    LoadReport good("data.json");
    EXPECT_TRUE(ParseJsonText("{\"a\": [1, 2]}", good));
    EXPECT_TRUE(good.ok());
}

TEST(JsonReaderTest, AFileIsNamedInItsLines) {
    // A directory of its own, so that remove_all at the end deletes only what this test made.
    const std::filesystem::path dir = std::filesystem::path(PITLANE_TEST_TMP) / "json_reader";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "table.json").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << "{\"rows\": [1, 2, 3]}";
    // Starts without a source name; ReadJsonFile fills in the path.
    LoadReport read;
    auto json = ReadJsonFile(path, read);
    ASSERT_TRUE(json);
    EXPECT_EQ(read.source, path);
    EXPECT_EQ((*json)["rows"].size(), 3u);

    LoadReport missing;
    EXPECT_FALSE(ReadJsonFile((dir / "absent.json").string(), missing));
    EXPECT_TRUE(HasLine(missing.errors, "absent.json: cannot be read"));
    std::filesystem::remove_all(dir);
}

TEST(JsonReaderTest, FieldReadsCheckPresenceTypeAndRange) {
    // Car 1 is valid, car 2 is wrong in every known field and has an extra one, and car 3 lacks a
    // name and has a level out of range.
    const Json root = Json::parse(R"({
        "cars": [
            {"name": "Van", "level": 3, "speed": 1.5, "boxed": true, "kind": "truck"},
            {"name": "", "level": 2.5, "speed": -1, "boxed": "yes", "kind": "boat", "colour": "red"},
            {"level": 1000}
        ]
    })");
    LoadReport report("cars.json");
    const auto cars = RootEntry(root, report).List("cars");
    ASSERT_TRUE(cars);
    const auto items = cars->Items("car");
    // Must be an ASSERT, because the indexing below relies on three items.
    ASSERT_EQ(items.size(), 3u);

    const JsonEntry& good = items[0];
    EXPECT_EQ(good.Text("name"), "Van");
    EXPECT_EQ(good.Integer("level", Range::Between(1, 10)), 3);
    EXPECT_EQ(good.Number("speed", Range::Above0()), 1.5);
    EXPECT_EQ(good.Bool("boxed"), true);
    EXPECT_EQ(good.OneOf("kind", {"car", "truck"}), "truck");
    EXPECT_EQ(good.Number("grip", 0.5, Range::Between(0, 1)), 0.5) << "absent optional: the fallback";
    good.OnlyKeys({"name", "level", "speed", "boxed", "kind"});
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_TRUE(report.warnings.empty());

    const JsonEntry& bad = items[1];
    EXPECT_FALSE(bad.Text("name"));
    // No range is given, so 2.5 can fail only for not being whole.
    EXPECT_FALSE(bad.Integer("level"));
    EXPECT_FALSE(bad.Number("speed", Range::AtLeast(0)));
    // A false result alone could also be the fallback; the 'boxed' line in the expected list shows
    // that an error was recorded.
    EXPECT_FALSE(bad.Bool("boxed", false)) << "present but wrong is an error even when optional";
    EXPECT_FALSE(bad.OneOf("kind", {"car", "truck"}));
    bad.OnlyKeys({"name", "level", "speed", "boxed", "kind"});
    EXPECT_FALSE(items[2].Text("name"));
    EXPECT_FALSE(items[2].Integer("level", Range::Between(1, 10)));

    // Messages count from 1, so items[1] is "car 2".
    const char* expected[] = {
        "cars.json: 'cars', car 2: 'name' must not be empty",
        "cars.json: 'cars', car 2: 'level' must be a whole number, not 2.5",
        "cars.json: 'cars', car 2: 'speed' must be at least 0 (is -1)",
        "cars.json: 'cars', car 2: 'boxed' must be true or false, not \"yes\"",
        "cars.json: 'cars', car 2: 'kind' must be one of car, truck (is 'boat')",
        "cars.json: 'cars', car 3: 'name' is missing",
        "cars.json: 'cars', car 3: 'level' must lie in [1, 10] (is 1000)",
    };
    for (const char* line : expected)
        EXPECT_TRUE(HasLine(report.errors, line)) << line << "\n" << report.Text();
    // With every expected line found, an equal count rules out extra ones. Car 3 also lacks
    // 'speed', but that is no error because nobody reads it.
    EXPECT_EQ(report.errors.size(), std::size(expected));
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{"cars.json: 'cars', car 2: unknown field 'colour'"}));

    // Must exist before report.Log() to catch its lines. Errors are logged ahead of warnings:
    // seven, then one.
    LogCapture log;
    report.Log();
    EXPECT_EQ(log.Lines().size(), report.errors.size() + report.warnings.size());
    EXPECT_EQ(log.Lines().front().level, LogLevel::ERROR);
    EXPECT_EQ(log.Lines().back().level, LogLevel::WARNING);
}

TEST(JsonReaderTest, ChildEntriesNameTheirPathAndSkipNotes) {
    const Json root = Json::parse(R"({"_note": "editor text", "sounds": {"_about": 1, "tap": {"gain": 2}},
                                      "list": 3})");
    LoadReport report("sounds.json");
    const JsonEntry top = RootEntry(root, report);
    // '_note' is not in this list, yet the warnings stay empty at the end: notes are not unknown
    // fields.
    top.OnlyKeys({"sounds", "list"});
    const auto sounds = top.Object("sounds");
    ASSERT_TRUE(sounds);
    const auto members = sounds->Members("sound");
    ASSERT_EQ(members.size(), 1u) << "keys beginning with '_' are notes";
    EXPECT_EQ(members[0].first, "tap");
    EXPECT_FALSE(members[0].second.Number("gain", Range::Between(0, 1)));
    EXPECT_FALSE(top.List("list"));
    EXPECT_FALSE(top.Object("missing"));
    EXPECT_FALSE(top.OptionalList("missing")) << "absent and optional: no line";
    // Compares the whole list, so the order counts too: lines stand in the order of the reads
    // above, and OptionalList adds none.
    EXPECT_EQ(report.errors, (std::vector<std::string>{
                                 "sounds.json: 'sounds', sound 'tap': 'gain' must lie in [0, 1] (is 2)",
                                 "sounds.json: 'list' must be a list",
                                 "sounds.json: 'missing' is missing",
                             }));
    EXPECT_TRUE(report.warnings.empty());
}

} // namespace
