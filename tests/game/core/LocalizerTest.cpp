/*
 * Exercises the text table from CSV parsing up to what a label shows. ParseCsv splits raw text
 * into rows, Localizer::ParseTable maps those rows to entries by column position, and
 * Localizer::String looks an id up, fills placeholders and changes case. Most fixture tests spawn
 * a Localizer with hand-made rows and then use the static lookups, while two read through the
 * asset folder instead. The export tests add a temporary data folder and step a frame to let the
 * file be written.
 */
#include "game/core/Localizer.h"

#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/core/Csv.h"
#include "game/core/GamePaths.h"
#include "tests/game/GameFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace pitlane::game::test {
namespace {

using Entry = Localizer::Entry;

// Fills only the id, English and Chinese columns; the other languages stay empty.
Entry Row(std::string id, std::string english, std::string chinese) {
    Entry e;
    e.id = std::move(id);
    e.English = std::move(english);
    e.Chinese = std::move(chinese);
    return e;
}

TEST(Csv, QuotesCommasAndLineBreaks) {
    // Each row covers one rule: the byte-order mark is dropped, \r\n, \n and a lone \r all end a
    // row, and a line break inside quotes does not. The blank line gives no row, the comma after
    // qz_3 gives an empty third field, quotes in the middle of plain text are kept, and qz_6
    // counts although no line break follows it.
    const std::string text = "\xEF\xBB\xBF"
                             "id,English\r\n"
                             "qz_1,\"Hello, world\"\r\n"
                             "qz_2,\"two\nlines\"\n"
                             "qz_3,\"say \"\"hi\"\"\",\n"
                             "\n"
                             "qz_4,plain \"quoted\" words\r"
                             "qz_5,\"\"\n"
                             "qz_6";
    CsvTable t = ParseCsv(text);
    EXPECT_TRUE(t.errors.empty());
    const std::vector<std::vector<std::string>> expected = {
        {"id", "English"},
        {"qz_1", "Hello, world"},
        {"qz_2", "two\nlines"},
        {"qz_3", "say \"hi\"", ""},
        {"qz_4", "plain \"quoted\" words"},
        {"qz_5", ""},
        {"qz_6"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST(Csv, MalformedQuotesAreReportedNotFatal) {
    CsvTable t = ParseCsv("a,\"open\nb,c");
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("line 1"), std::string::npos);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"a", "open\nb,c"}));

    // Text after a closing quote is joined to the field, so "x" followed by y reads as xy, with
    // one error recorded.
    CsvTable after = ParseCsv("\"x\"y,z\n");
    EXPECT_EQ(after.errors.size(), 1u);
    EXPECT_EQ(after.rows[0], (std::vector<std::string>{"xy", "z"}));
}

TEST(LocalizerTable, NineColumnsByPositionWithTheHeaderSkipped) {
    engine::LogCapture log;
    auto table = Localizer::ParseTable("id,English,French,German,Korean,Portuguese,Russian,Spanish,Chinese\n"
                                       "qz_1,One,Un,Eins,Hana,Um,Odin,Uno,一\n"
                                       "qz_2,Two\n"
                                       ",orphan\n"
                                       "qz_3,a,b,c,d,e,f,g,三,extra\n",
                                       "test");
    // Four data rows go in and three come out: the one with an empty id is dropped and logged. The
    // short qz_2 row leaves its remaining columns empty, and the tenth field of qz_3 is ignored.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].id, "qz_1");
    EXPECT_EQ(table[0].French, "Un");
    EXPECT_EQ(table[0].Spanish, "Uno");
    EXPECT_EQ(table[0].Chinese, "一");
    EXPECT_EQ(table[1].English, "Two");
    EXPECT_EQ(table[1].Chinese, "");
    EXPECT_EQ(table[2].Chinese, "三");
    EXPECT_TRUE(log.Contains("no id"));
    EXPECT_TRUE(log.Contains("columns"));
}

class LocalizerTest : public GameFixture {
  protected:
    // The rows are moved in through Spawn's setup callback. Tests can ignore the returned pointer
    // because the lookups are static.
    Localizer* WithEntries(std::vector<Entry> entries) {
        return Spawn<Localizer>("Localizer", [&](Localizer& l) { l.entries = std::move(entries); });
    }
};

TEST_F(LocalizerTest, LastRowWinsAndUnknownKeysAreEmpty) {
    WithEntries({Row("qz_1", "first", "第一"), Row("qz_2", "other", "其他"), Row("qz_1", "again", "第二")});
    EXPECT_EQ(Localizer::String("qz_1"), "第二");
    EXPECT_EQ(Localizer::String("qz_2"), "其他");
    EXPECT_EQ(Localizer::String("qz_404"), "");
    EXPECT_EQ(Localizer::String("qz_404", true), "");
}

TEST_F(LocalizerTest, NumberedPlaceholders) {
    WithEntries({Row("qz_7", "", "_placeholder_周前"),
                 Row("m", "", "_placeholder_ 和 _placeholder2_ 和 _placeholder_"),
                 Row("three", "", "_placeholder3_/_placeholder1_/_placeholder2_"),
                 Row("self", "", "_placeholder_")});
    struct Case {
        const char* id;
        std::vector<std::string> replacements;
        const char* text;
    };
    // "_placeholder_" takes the first replacement, "_placeholder2_" the second and
    // "_placeholder3_" the third, while "_placeholder1_" is no placeholder and stays as it is. One
    // without a matching replacement also stays. The "self" case shows that inserted text is not
    // searched again, which could otherwise go on forever.
    const Case cases[] = {
        {"qz_7", {"3"}, "3周前"},
        {"qz_7", {}, "_placeholder_周前"},
        {"m", {"甲", "乙"}, "甲 和 乙 和 甲"},
        {"m", {"甲"}, "甲 和 _placeholder2_ 和 甲"},
        {"three", {"a", "b", "c"}, "c/_placeholder1_/b"},
        {"self", {"x_placeholder_y"}, "x_placeholder_y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localizer::String(c.id, false, c.replacements), c.text) << c.id;
}

TEST_F(LocalizerTest, AllCapsUpperCasesLettersAndLeavesChinese) {
    WithEntries({Row("k", "", "Level 等级 up! éàü straße привет ｆｕｌｌ")});
    // Case mapping is one letter to one letter: ß stays, since its capital form would be two
    // letters, while accented, Cyrillic and full-width letters do change.
    EXPECT_EQ(Localizer::String("k", true), "LEVEL 等级 UP! ÉÀÜ STRAßE ПРИВЕТ ＦＵＬＬ");
    EXPECT_EQ(Localizer::String("k", false), "Level 等级 up! éàü straße привет ｆｕｌｌ");
}

TEST_F(LocalizerTest, ALocalizedLabelShowsItsKeysTextWhenItStartsOrKeepsTheScenesText) {
    WithEntries({Row("qz_30", "Garage", "车库 go"), Row("qz_31", "", "")});
    struct Case {
        const char* id;
        bool allCaps;
        bool withText; // the object carries a text component
        const char* shown;
    };
    const Case cases[] = {
        {"qz_30", true, true, "车库 GO"}, // allCaps unless the scene says otherwise
        {"qz_30", false, true, "车库 go"},
        {"qz_404", true, true, "scene text"}, // no text for the key: the scene's stays
        {"qz_31", true, true, "scene text"},  // an empty text counts as none
        {"qz_30", true, false, ""},           // nothing to fill, nothing happens
    };
    std::vector<engine::Text*> labels;
    std::vector<LocalizedString*> localized;
    runtime().BeginBuild();
    for (const Case& c : cases) {
        engine::GameObject* go = engine::GameObject::Create(c.id);
        engine::Text* text = nullptr;
        if (c.withText) {
            text = go->AddComponent<engine::Text>();
            text->SetText("scene text");
        }
        auto* label = go->AddComponent<LocalizedString>();
        label->id = c.id;
        // Assigned only when the case wants false, so the other cases also test the default value.
        if (!c.allCaps) label->allCaps = false;
        // A null is stored for the object without a text component, keeping labels and cases
        // aligned by index.
        labels.push_back(text);
        localized.push_back(label);
    }
    runtime().EndBuild();
    EXPECT_EQ(labels[0]->text(), "scene text") << "filled when the object starts, not at creation";
    Step();
    // Null entries are skipped; for that case it is enough that the step above ran without
    // trouble.
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i]) {
            EXPECT_EQ(labels[i]->text(), cases[i].shown) << cases[i].id << " " << cases[i].allCaps;
        }
    }
    EXPECT_TRUE(LocalizedString().allCaps);
}

TEST(LocalizerTranslate, ColumnsByLanguageWithEnglishFallback) {
    // Korean is left empty on purpose, so the KOREAN case must fall back to English. Japanese and
    // Italian have no column at all and end up there too, whereas UNKNOWN gives Chinese.
    Entry e{"id", "english", "french", "german", "", "portuguese", "russian", "spanish", "中文"};
    using L = Localizer::Language;
    const std::pair<L, const char*> cases[] = {
        {L::CHINESE, "中文"},    {L::CHINESE_SIMPLIFIED, "中文"}, {L::CHINESE_TRADITIONAL, "中文"},
        {L::UNKNOWN, "中文"},    {L::FRENCH, "french"},           {L::GERMAN, "german"},
        {L::KOREAN, "english"},  {L::PORTUGUESE, "portuguese"},   {L::RUSSIAN, "russian"},
        {L::SPANISH, "spanish"}, {L::ENGLISH, "english"},         {L::JAPANESE, "english"},
        {L::ITALIAN, "english"},
    };
    for (const auto& [language, text] : cases)
        EXPECT_EQ(Localizer::Translate(e, language), text);
    Entry noChinese = e;
    noChinese.Chinese.clear();
    EXPECT_EQ(Localizer::Translate(noChinese, L::CHINESE), "english");
    EXPECT_EQ(Localizer::CurrentSystemLanguage(), L::CHINESE);
}

TEST_F(LocalizerTest, ShippedTableHasChineseAndEnglishForEveryKey) {
    const auto& table = Localizer::Table();
    ASSERT_FALSE(table.empty());
    std::set<std::string> ids;
    for (const auto& e : table) {
        // rfind with position 0 can only match at the very start, which makes this a prefix test.
        EXPECT_EQ(e.id.rfind("qz_", 0), 0u) << e.id;
        EXPECT_FALSE(e.Chinese.empty()) << e.id;
        EXPECT_FALSE(e.English.empty()) << e.id;
        // insert reports false for an id already in the set. Lookups would hide a repeat, because
        // the last row silently wins.
        EXPECT_TRUE(ids.insert(e.id).second) << "repeated key " << e.id;
    }
    EXPECT_EQ(Localizer::String("qz_196"), "金币不足！");
    EXPECT_EQ(Localizer::String("qz_7", false, {"2"}), "2周前");
    EXPECT_NE(Localizer::String("qz_198").find("视频"), std::string::npos);
}

TEST_F(LocalizerTest, MissingTableFileGivesEmptyTextsAndALogLine) {
    // The folder is changed before the first lookup of this test, so that lookup is the one that
    // meets the missing file.
    GamePaths::SetAssetsDir("/nonexistent-folder-for-this-test");
    engine::LogCapture log;
    EXPECT_EQ(Localizer::String("qz_196"), "");
    EXPECT_TRUE(log.Contains("localisation table"));
}

// Gives each test its own folder, named after the process id and the test, so that parallel runs
// do not share files. SetUp leaves the data folder unset; a test that needs it calls SetDataDir
// itself, and the last one relies on its absence.
class LocalizerExportTest : public LocalizerTest {
  protected:
    void SetUp() override {
        LocalizerTest::SetUp();
        _dir = std::filesystem::temp_directory_path() /
               ("pitlane-localiser-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        // With an error code remove_all reports failure instead of throwing, so a failed cleanup
        // cannot stop the base TearDown from running.
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
        LocalizerTest::TearDown();
    }
    std::filesystem::path ExportFile() const { return _dir / "Resources" / "localiser.csv"; }
    std::filesystem::path _dir;
};

TEST_F(LocalizerExportTest, NothingIsWrittenUnlessAsked) {
    GamePaths::SetDataDir(_dir);
    WithEntries({Row("qz_1", "One", "一")});
    Step();
    EXPECT_FALSE(std::filesystem::exists(ExportFile()));
}

TEST_F(LocalizerExportTest, WrittenIntoTheDataFolderWhenAsked) {
    GamePaths::SetDataDir(_dir);
    Localizer::exportTable = true;
    // The export holds id, English and Chinese only, with a space before each line feed. The comma
    // in "a, b" is written without quotes, so this is not text that ParseCsv would split back into
    // the same fields.
    WithEntries({Row("qz_1", "One", "一"), Row("qz_2", "a, b", "二")});
    Step();
    std::ifstream in(ExportFile(), std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The text writer's byte-order mark, the lines, then one more line feed.
    EXPECT_EQ(text.str(), "\xEF\xBB\xBFqz_1,One,一 \nqz_2,a, b,二 \n\n");
}

TEST_F(LocalizerExportTest, ALongerEarlierExportLeavesNoTail) {
    GamePaths::SetDataDir(_dir);
    std::filesystem::create_directories(ExportFile().parent_path());
    {
        // The inner scope closes the stream, so all 500 bytes are on disk before the export runs.
        // The new content is just 18 bytes, and a file opened without truncation would still show
        // the x's behind it.
        std::ofstream old(ExportFile(), std::ios::binary);
        old << std::string(500, 'x');
    }
    Localizer::exportTable = true;
    WithEntries({Row("qz_1", "One", "一")});
    Step();
    std::ifstream in(ExportFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\xEF\xBB\xBFqz_1,One,一 \n\n");
}

TEST_F(LocalizerExportTest, WithoutADataFolderNothingIsWritten) {
    Localizer::exportTable = true;
    engine::LogCapture log;
    WithEntries({Row("qz_1", "One", "一")});
    Step();
    EXPECT_TRUE(log.Contains("no data folder"));
    EXPECT_FALSE(std::filesystem::exists(ExportFile()));
}

} // namespace
} // namespace pitlane::game::test
