/*
 * Examples pin down how markup text is split into styled runs, how colour names and hex codes are
 * read and written, and how byte strings are repaired, counted and shortened as UTF-8. The strip
 * table sends one input per case through StripRichText, while the later tests meet the same
 * grammar through ParseRichText and through the Text component, which offers both the plain text
 * and its runs. No test depends on another.
 */
#include "engine/ui/RichText.h"

#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

struct StripCase {
    const char* input;
    const char* plain;
};

class StripRichTextTest : public ::testing::TestWithParam<StripCase> {};

} // namespace

TEST_P(StripRichTextTest, RemovesOnlyWellFormedMarkup) {
    EXPECT_EQ(StripRichText(GetParam().input), GetParam().plain);
}

// A colour tag goes only when its pair is whole and its value readable: an unknown colour name or
// a five-digit hex code leaves both tags in the output as literal text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripRichTextTest,
    ::testing::Values(StripCase{"<color=green>Comparison SUCCEEDED</color>", "Comparison SUCCEEDED"},
                      StripCase{"<color=#FF0000>红</color>色", "红色"},
                      StripCase{"a <b>bold</b> and <i>it</i> <size=40>big</size>", "a bold and it big"},
                      StripCase{"<color=\"#00ff00ff\">q</color>", "q"},
                      StripCase{"<color=red>outer <color=blue>inner</color> back</color>",
                                "outer inner back"},
                      StripCase{"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
                      StripCase{"<color=nosuch>x</color>", "<color=nosuch>x</color>"},
                      StripCase{"<color=#12345>x</color>", "<color=#12345>x</color>"},
                      StripCase{"<b>unclosed", "<b>unclosed"}, StripCase{"stray</b>", "stray</b>"},
                      // The italic pair is whole; the bold one is crossed by it and stays as text.
                      StripCase{"<b><i>crossed</b></i>", "<b>crossed</b>"},
                      StripCase{"<unknown>tag</unknown>", "<unknown>tag</unknown>"}, StripCase{"", ""}));

TEST(RichTextTest, SplitsIntoStyledRuns) {
    Color base = Color::White();
    auto runs = ParseRichText("Earn <color=#FFA500>+<b>50</b></color> coins", base);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (RichTextRun{"Earn ", base, false, false, 0}));
    // FFA500 splits into the bytes 255, 165 and 0, each divided by 255; alpha is 1 because no
    // fourth byte is given.
    Color orange{1, 165.0f / 255.0f, 0, 1};
    EXPECT_EQ(runs[1], (RichTextRun{"+", orange, false, false, 0}));
    EXPECT_EQ(runs[2], (RichTextRun{"50", orange, true, false, 0}));
    EXPECT_EQ(runs[3], (RichTextRun{" coins", base, false, false, 0}));

    // Closing the inner colour must bring back the outer one, so c is red again, while the size
    // from the outermost tag still covers it.
    auto nested = ParseRichText("<size=20><color=red>a<color=cyan>b</color>c</color></size>", base);
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[0].color, Color::Red());
    EXPECT_EQ(nested[1].color, (Color{0, 1, 1, 1}));
    EXPECT_EQ(nested[2].color, Color::Red());
    EXPECT_EQ(nested[2].size, 20);
}

TEST(RichTextTest, ParsesColoursAndWritesThemBack) {
    EXPECT_EQ(ParseHtmlColor("#ff000080"), (Color{1, 0, 0, 128.0f / 255.0f}));
    // Names ignore case, and green is the HTML colour with 128 in its channel, not the full 255.
    EXPECT_EQ(ParseHtmlColor("GREEN"), (Color{0, 128.0f / 255.0f, 0, 1}));
    EXPECT_FALSE(ParseHtmlColor("#GG0000").has_value());
    EXPECT_FALSE(ParseHtmlColor("").has_value());
    // Channels are clamped to 0..1 before scaling: 0.5 gives 127.5 and is written as 80 hex (128),
    // while 2 becomes FF and -1 becomes 00.
    EXPECT_EQ(ColorToHex(Color{1, 0.5f, 0, 1}), "#FF8000FF");
    EXPECT_EQ(ColorToHex(Color{2, -1, 0, 0}), "#FF000000");
}

TEST(RichTextTest, TextComponentShowsPlainTextAndRuns) {
    Text text;
    text.SetText("<color=red>FAILED</color>");
    EXPECT_EQ(text.plainText(), "FAILED");
    ASSERT_EQ(text.Runs().size(), 1u);
    EXPECT_EQ(text.Runs()[0].color, Color::Red());
    text.SetSupportRichText(false);
    EXPECT_EQ(text.plainText(), "<color=red>FAILED</color>");
}

TEST(Utf8Test, RepairsCountsAndTrims) {
    // FF never occurs in UTF-8 and C3 is a lead byte with nothing after it, so each becomes its
    // own U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(SanitizeUtf8("ok\xff\xc3"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(SanitizeUtf8("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
        << "a surrogate is no text";
    EXPECT_EQ(SanitizeUtf8("赛车手"), "赛车手");
    // Lengths count code points: the string has 10 bytes but 4 characters, and a prefix of 2 keeps
    // the first 6 bytes.
    EXPECT_EQ(Utf8Length("赛车手a"), 4u);
    EXPECT_EQ(Utf8Prefix("赛车手a", 2), "赛车");
    std::string s = "a赛";
    Utf8PopBack(s);
    EXPECT_EQ(s, "a");
}
