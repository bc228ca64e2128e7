#include "game/core/Util.h"

#include "engine/platform/Log.h"
#include "game/GameFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

using engine::LogCapture;

TEST(UtilMoney, FormattedCurrencyWithoutSpace) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {5, "5"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {999999, "999,999"},
        {1000000, "1,000K"},
        {1234567, "1,234K"},
        {12345678, "12,345K"},
        {123456789, "123,456K"},
        {999999999, "999,999K"},
        {1234567890, "1,234M"},
        {1e12, "1,000B"},
        {1e15, "1,000T"},
        {1e18, "1,000Q"},
        {1e21, "1,000aa"},
        {1e24, "1,000ab"},
        {1e21 * std::pow(1000.0, 26), "1,000ba"},
        {inf, "999,999xx"},
        // money rounds halves to even
        {0.5, "0"},
        {1.5, "2"},
        {2.5, "2"},
        {3.5, "4"},
        {42.5, "42"},
        {42.51, "43"},
        {999999.5, "1,000K"}, // the tie carries into the next suffix
        {0.4, "0"},
        // negatives: the magnitude's text with a minus in front
        {-200, "-200"},
        {-1000, "-1,000"},
        {-123456, "-123,456"},
        {-1234567, "-1,234K"},
        {-1e21, "-1,000aa"},
        {-0.4, "0"},
        {-0.5, "0"},
        {-2.5, "-2"},
        {-3.5, "-4"},
        {-inf, "-999,999xx"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Util::FormattedCurrency(amount, false), text) << amount;
}

TEST(UtilMoney, FormattedCurrencyWithSpace) {
    const std::pair<double, const char*> cases[] = {
        {5, "5 "},          {123456, "123,456 "}, {1234567, "1,234 K"},
        {1e21, "1,000 aa"}, {-200, "-200 "},      {-1234567, "-1,234 K"},
        {42.5, "42 "}, // an earnings label of 42.5 coins a second

    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Util::FormattedCurrency(amount, true), text) << amount;
}

TEST(UtilMoney, SuffixTablesAndTheirOneLogLine) {
    engine::ResetProcessState();
    LogCapture log;
    const auto& extra = Util::ExtraPostfixes();
    ASSERT_EQ(extra.size(), 676u);
    EXPECT_EQ(extra.front(), "aa");
    EXPECT_EQ(extra[1], "ab");
    EXPECT_EQ(extra[26], "ba");
    EXPECT_EQ(extra.back(), "zz");
    Util::FormattedCurrency(1e30, false);
    EXPECT_EQ(log.Count("额外的后缀长度 676,用于金币单位"), 1u) << "written once, whatever the log switch";
    EXPECT_EQ((std::vector<std::string>(Util::postfixes.begin(), Util::postfixes.end())),
              (std::vector<std::string>{"", "K", "M", "B", "T", "Q"}));
}

TEST(UtilMoney, LeaderboardFormBothWays) {
    const std::pair<const char*, std::int32_t> fromText[] = {
        {"1,234 K", 1001234}, {"12,345aa", 6012345},
        {"500", 500},         {"999,999", 999999},
        {"1,000Q", 5001000},  {"1,000 zz", 681001000},
        {"-200", -200},       {"", 0},
        {"K", 1000000},       {"12?", 12}, // an unknown suffix adds nothing
    };
    for (const auto& [text, value] : fromText)
        EXPECT_EQ(Util::LeaderboardRepresentationFromFormattedScore(text), value) << text;

    const std::tuple<std::int32_t, bool, const char*> toText[] = {
        {6012345, false, "12,345aa"},
        {1001234, true, "1,234 K"},
        {500, false, "500"},
        {500, true, "500 "},
        {681001000, false, "1,000zz"},
        // beyond the tables: "xx" rather than a read past their end
        {682000001, false, "1xx"},
        {std::numeric_limits<std::int32_t>::max(), false, "483,647xx"},
        {-200, false, "-200"},
        {std::numeric_limits<std::int32_t>::min(), false, "-483,648xx"},
    };
    for (const auto& [value, space, text] : toText)
        EXPECT_EQ(Util::FormattedScoreFromLeaderboardRepresentation(value, space), text) << value;

    for (double amount : {0.0, 5.0, 123456.0, 1234567.0, 1e18, 1e21, 1e24})
        EXPECT_EQ(
            Util::FormattedScoreFromLeaderboardRepresentation(
                Util::LeaderboardRepresentationFromFormattedScore(Util::FormattedCurrency(amount, true)),
                true),
            Util::FormattedCurrency(amount, true))
            << amount;
}

TEST(UtilTime, TimeToString) {
    const std::tuple<float, bool, const char*> cases[] = {
        {3725, true, "1:02:05"},     {3725, false, "62:05"},   {65, false, "01:05"},
        {7500, false, "125:00"},     {59.9f, false, "00:59"},  {0, false, "00:00:00"},
        {0, true, "00:00:00"},       {-5, false, "00:00:00"},  {-3725, true, "00:00:00"},
        {0.5f, true, "0:00:00"},     {59.9f, true, "0:00:59"}, {86400, true, "24:00:00"},
        {360000, true, "100:00:00"},
    };
    for (const auto& [seconds, includeHour, text] : cases)
        EXPECT_EQ(Util::TimeToString(seconds, includeHour), text) << seconds << " " << includeHour;
    EXPECT_EQ(Util::TimeToString(std::numeric_limits<float>::quiet_NaN(), true), "00:00:00");
}

TEST(UtilTime, OrdinalSuffix) {
    const std::pair<int, const char*> cases[] = {
        {0, "0th"},       {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
        {11, "11th"},     {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
        {23, "23rd"},     {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"},
        {1002, "1002nd"}, {-1, "-1th"},   {-2, "-2th"},   {-11, "-11th"}, {-21, "-21th"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Util::OrdinalSuffix(n), text) << n;
}

TEST(UtilRandom, WeightedIndexTakesTheFirstRunningTotalThatReachesTheDraw) {
    const std::vector<float> w = {0, 1, 2};
    const std::pair<float, size_t> cases[] = {{0, 0}, {0.5f, 1}, {1, 1}, {1.01f, 2}, {3, 2}, {3.5f, 0}};
    for (const auto& [draw, index] : cases)
        EXPECT_EQ(Util::WeightedIndex(w, draw), index) << draw;
    EXPECT_EQ(Util::WeightedIndex({}, 0), 0u);
}

class UtilRandomTest : public GameFixture {};

TEST_F(UtilRandomTest, WeightedChoiceFollowsTheWeightsOnTheUtilStream) {
    std::map<char, int> counts;
    for (int i = 0; i < 4000; ++i)
        ++counts[Util::WeightedChoice<char>({1, 3, 0}, {'a', 'b', 'c'})];
    EXPECT_NEAR(counts['b'] / 4000.0, 0.75, 0.04);
    EXPECT_EQ(counts['c'], 0);

    // Same seed, same choices; a passed stream leaves the util stream alone.
    engine::RandomStreams again(SEED);
    engine::RandomStream& util = random.Stream("util");
    util.Reseed(engine::RandomStreams::SeedFor(SEED, "util"));
    std::vector<int> first, second;
    for (int i = 0; i < 20; ++i)
        first.push_back(Util::WeightedChoice<int>({1, 1, 1}, {0, 1, 2}));
    for (int i = 0; i < 20; ++i)
        second.push_back(Util::WeightedChoice<int>({1, 1, 1}, {0, 1, 2}, &again.Stream("util")));
    EXPECT_EQ(first, second);

    EXPECT_EQ(Util::WeightedChoice<int>({1}, {}), 0) << "no choices: a default value";
    EXPECT_EQ(Util::WeightedChoice<int>({}, {7, 8}), 7) << "no weights: the first choice";
}

TEST_F(UtilRandomTest, ShuffleKeepsTheElements) {
    std::vector<int> list = {1, 2, 3, 4, 5, 6, 7, 8};
    Util::Shuffle(list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(UtilWaits, WaitForSecondsRoundsToSteps) {
    const std::tuple<float, float, double> cases[] = {
        {0.26f, 0.1f, 0.3}, {0.05f, 0.1f, 0.05}, {0.25f, 0.1f, 0.2},
        {1.0f, 0.0f, 1.0},  {0.12f, 0.5f, 0.12}, {2.4f, 1.0f, 2.0},
    };
    for (const auto& [seconds, round, expected] : cases) {
        engine::WaitSpec wait = Util::WaitForSeconds(seconds, round);
        EXPECT_EQ(wait.kind, engine::WaitKind::SECONDS);
        EXPECT_NEAR(wait.seconds, expected, 1e-6) << seconds << " by " << round;
    }
}

TEST(UtilLog, LogHelpersWriteOnlyWhileTheSwitchIsOn) {
    engine::ResetProcessState();
    LogCapture log;
    Util::Log("plain");
    Util::LogFormat("value {0} and {1}", 3, "x");
    Util::LogError("bad");
    EXPECT_TRUE(log.Lines().empty()) << "the switch is off by default";

    Util::LogLevel = Util::E_LOGLEVEL::ON;
    Util::LogFormat("value {0} and {1}", 3, "x");
    Util::LogWarningFormat("{1}{0}", "a", "b");
    Util::LogError("bad");
    Util::LogFormat("broken {0", 1);
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0].text, "value 3 and x");
    EXPECT_EQ(log.Lines()[1].text, "ba");
    EXPECT_EQ(log.Lines()[1].level, engine::LogLevel::WARNING);
    EXPECT_EQ(log.Lines()[2].level, engine::LogLevel::ERROR);
    EXPECT_EQ(log.Lines()[3].text, "broken {0") << "a malformed format is written as it is";
    engine::ResetProcessState();
}

class UtilSceneTest : public GameFixture {};

TEST_F(UtilSceneTest, TreeHelpers) {
    using engine::GameObject;
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->transform());
    GameObject* a1 = GameObject::Create("Target", a->transform());
    GameObject* b = GameObject::Create("B", root->transform());
    GameObject* b1 = GameObject::Create("Target", b->transform());

    EXPECT_EQ(Util::FindChildRecursive(root->transform(), "Target"), a1->transform());
    EXPECT_EQ(Util::FindChildRecursive(root->transform(), "Root"), root->transform());
    EXPECT_EQ(Util::FindChildRecursive(root->transform(), "Nope"), nullptr);
    EXPECT_EQ(Util::FindDeepChild(root->transform(), "B"), b->transform());
    EXPECT_EQ(Util::FindDeepChild(b->transform(), "Target"), b1->transform());
    EXPECT_EQ(Util::GetRootTransform(b1->transform()), root->transform());

    std::vector<engine::Transform*> list;
    Util::GetTransformList(root->transform(), list);
    EXPECT_EQ(list, (std::vector<engine::Transform*>{a1->transform(), a->transform(), b1->transform(),
                                                     b->transform(), root->transform()}));

    Util::SetLayerRecursively(root, 5);
    for (auto* t : list)
        EXPECT_EQ(t->gameObject()->layer(), 5);

    EXPECT_NEAR(Util::AngleSigned({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90, 1e-4);
    EXPECT_NEAR(Util::AngleSigned({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-4);
}

} // namespace
} // namespace pitlane::game::test
