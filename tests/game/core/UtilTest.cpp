/*
 * Pins down the money, time, random, wait, log, scene, web and short-id helpers of Util, largely
 * by tables of inputs with the exact result expected. Helpers that need no game state run as plain
 * tests; those that draw random numbers, wait on frames or build objects run on GameFixture. The
 * log switch, the cached waits and their counters are static, so tests of them rely on a known
 * starting state. Waits and web requests are driven by stepping frames and timed by the engine
 * clock.
 */
#include "game/core/Util.h"

#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "tests/game/GameFixture.h"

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
    // Amounts are rounded to whole units, then shown with at most six digits. From one million up,
    // groups of three digits are cut off, not rounded, and counted by the suffix: 123456789 loses
    // 789 and becomes "123,456K". Past Q the two-letter suffixes go on in steps of a thousand, so
    // 1e21 times 1000^26 lands on entry 26, "ba".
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

// The blank goes between number and suffix even when the suffix is empty, so 5 becomes "5 " with a
// blank at its end.
TEST(UtilMoney, FormattedCurrencyWithSpace) {
    const std::pair<double, const char*> cases[] = {
        {5, "5 "},       {123456, "123,456 "},   {1234567, "1,234 K"}, {1e21, "1,000 aa"},
        {-200, "-200 "}, {-1234567, "-1,234 K"}, {42.5, "42 "}, // an earnings label of 42.5 coins a second

    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Util::FormattedCurrency(amount, true), text) << amount;
}

// The reset comes first so that the tables are built, and their line is written, while the capture
// listens. 676 is 26 times 26; the first letter counts 26 each, so "ba" is entry 26.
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

// The int packs a suffix index times 1,000,000 plus the displayed digits. The index runs through
// the short table first ("" is 0, K is 1, Q is 5) and goes on with "aa" at 6, so "12,345aa" is
// 6012345 and "zz", 6 + 675, gives 681 million and its digits.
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

    // 682000001 is index 682 with digits 1, one past "zz". The smallest int32 has a magnitude of
    // 2147483648, which does not fit in an int32, so its sign can not be dropped in that type.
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

    // What survives the round trip is the text, not the amount: 1234567 becomes "1,234 K", then
    // 1001234, then "1,234 K" again.
    for (double amount : {0.0, 5.0, 123456.0, 1234567.0, 1e18, 1e21, 1e24})
        EXPECT_EQ(
            Util::FormattedScoreFromLeaderboardRepresentation(
                Util::LeaderboardRepresentationFromFormattedScore(Util::FormattedCurrency(amount, true)),
                true),
            Util::FormattedCurrency(amount, true))
            << amount;
}

TEST(UtilTime, TimeToString) {
    // Fractions of a second are cut off, so 59.9 shows 59. Without the hour part the minutes keep
    // growing: 3725 s is 62:05. Zero and negative lengths give the fixed "00:00:00" whatever the
    // flag says, while 0.5 s takes the normal path with its one-digit hour.
    const std::tuple<float, bool, const char*> cases[] = {
        {3725, true, "1:02:05"},     {3725, false, "62:05"},   {65, false, "01:05"},
        {7500, false, "125:00"},     {59.9f, false, "00:59"},  {0, false, "00:00:00"},
        {0, true, "00:00:00"},       {-5, false, "00:00:00"},  {-3725, true, "00:00:00"},
        {0.5f, true, "0:00:00"},     {59.9f, true, "0:00:59"}, {86400, true, "24:00:00"},
        {360000, true, "100:00:00"},
    };
    for (const auto& [seconds, includeHour, text] : cases)
        EXPECT_EQ(Util::TimeToString(seconds, includeHour), text) << seconds << " " << includeHour;
    // "seconds <= 0" is false for NaN, so a plain test of that kind would let it through to an
    // integer conversion, which is undefined.
    EXPECT_EQ(Util::TimeToString(std::numeric_limits<float>::quiet_NaN(), true), "00:00:00");
}

TEST(UtilTime, OrdinalSuffix) {
    // The last two digits decide first: 111 ends in 11 and takes "th", while 101 takes "st". The
    // negative numbers get "th", -21 included; in C++ -21 % 10 is -1, not 1.
    const std::pair<int, const char*> cases[] = {
        {0, "0th"},       {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
        {11, "11th"},     {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
        {23, "23rd"},     {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"},
        {1002, "1002nd"}, {-1, "-1th"},   {-2, "-2th"},   {-11, "-11th"}, {-21, "-21th"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Util::OrdinalSuffix(n), text) << n;
}

// The running totals of 0, 1, 2 are 0, 1 and 3. A draw equal to a total belongs to that entry, so
// 1 picks index 1, and 0 picks index 0 in spite of its zero weight. A draw above the last total
// falls back to 0.
TEST(UtilRandom, WeightedIndexTakesTheFirstRunningTotalThatReachesTheDraw) {
    const std::vector<float> w = {0, 1, 2};
    const std::pair<float, size_t> cases[] = {{0, 0}, {0.5f, 1}, {1, 1}, {1.01f, 2}, {3, 2}, {3.5f, 0}};
    for (const auto& [draw, index] : cases)
        EXPECT_EQ(Util::WeightedIndex(w, draw), index) << draw;
    EXPECT_EQ(Util::WeightedIndex({}, 0), 0u);
}

class UtilRandomTest : public GameFixture {};

TEST_F(UtilRandomTest, WeightedChoiceFollowsTheWeightsOnTheUtilStream) {
    // The weights add up to 4, so 'b' is due 3/4 of the draws. The spread expected over 4000 draws
    // is about 0.007, which makes 0.04 a wide margin. 'c' can not come up, because the total of 4
    // is already reached at 'b'.
    std::map<char, int> counts;
    for (int i = 0; i < 4000; ++i)
        ++counts[Util::WeightedChoice<char>({1, 3, 0}, {'a', 'b', 'c'})];
    EXPECT_NEAR(counts['b'] / 4000.0, 0.75, 0.04);
    EXPECT_EQ(counts['c'], 0);

    // Same seed, same choices; a passed stream leaves the util stream alone.
    engine::RandomStreams again(SEED);
    // The 4000 draws above have moved this stream on, so it goes back to the seed that "util" gets
    // from SEED, where the one in `again` starts too.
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
    // A length becomes the nearest whole number of steps: 0.26 by 0.1 is 2.6 steps, so 3, so 0.3
    // s. 0.25 sits half way and comes out at 2 steps. Lengths below one step are kept as they are,
    // since 0.12 by 0.5 would otherwise round to no wait. A step of 0 means no rounding.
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

class UtilWaitTest : public GameFixture {};

// Records when its routine got past a wait.
class WaitingComponent : public engine::Component {
  public:
    SharedWait wait = Util::WaitForEndOfFrame();
    double startedAt = -1;
    double doneAt = -1;
    void Start() override { StartRoutine(Run()); }

  private:
    engine::Routine Run() {
        startedAt = engine::Time::timeAsDouble();
        co_await wait;
        doneAt = engine::Time::timeAsDouble();
    }
};

TEST_F(UtilWaitTest, OneSharedWaitPerRoundedLengthAndAFreshOneBelowAStep) {
    const SharedWait first = Util::WaitForSeconds(0.26f, 0.1f);
    EXPECT_EQ(Util::WaitForSeconds(0.26f, 0.1f).get(), first.get()) << "the same wait again";
    EXPECT_EQ(Util::WaitForSeconds(0.31f, 0.1f).get(), first.get()) << "0.31 rounds to 0.3 as well";
    EXPECT_NE(Util::WaitForSeconds(0.26f, 0.2f).get(), first.get()) << "0.2 steps make 0.2 s";
    // Three of the four requests above landed on 0.3 s and one on 0.2 s. Uses are counted per
    // rounded length, wfsCount() across lengths.
    EXPECT_EQ(Util::IntervalUses(0.1f * 3), 3);
    EXPECT_EQ(Util::wfsCount(), 4);

    const SharedWait brief = Util::WaitForSeconds(0.05f, 0.1f);
    EXPECT_NE(Util::WaitForSeconds(0.05f, 0.1f).get(), brief.get()) << "shorter than a step: not shared";
    EXPECT_DOUBLE_EQ(brief.Wait().seconds, 0.05f);
    EXPECT_EQ(Util::wfsCount(), 4) << "nor counted";
    EXPECT_EQ(Util::CachedWaitCount(), 2u);
    EXPECT_EQ(Util::WaitForEndOfFrame().get(), Util::WaitForEndOfFrame().get());
    EXPECT_EQ(Util::WaitForFixedUpdate().Wait().kind, engine::WaitKind::FIXED_STEP);

    // A routine awaiting the shared wait waits its rounded length.
    WaitingComponent* waiter = Spawn<WaitingComponent>(
        "Waiter", [&](WaitingComponent& w) { w.wait = Util::WaitForSeconds(0.26f, 0.1f); });
    RunSeconds(1);
    ASSERT_GE(waiter->doneAt, 0);
    EXPECT_NEAR(waiter->doneAt - waiter->startedAt, 0.3, 1.0 / 60 + 1e-6);
}

// Awaited straight from the call, as callers write it, again and again: the cached wait stays whole.
class RepeatWaiter : public engine::Component {
  public:
    int rounds = 0;
    void Start() override { StartRoutine(Run()); }

  private:
    engine::Routine Run() {
        for (int i = 0; i < 5; ++i) {
            // Each turn asks the cache anew and awaits the temporary it gets. If awaiting emptied
            // the shared object, the second turn would find it broken.
            co_await Util::WaitForSeconds(0.26f, 0.1f);
            co_await Util::WaitForSeconds(0.05f, 0.1f);
            ++rounds;
        }
    }
};

TEST_F(UtilWaitTest, AWaitAwaitedStraightFromTheCallKeepsTheCachedOneIntact) {
    const SharedWait held = Util::WaitForSeconds(0.3f, 0.1f);
    RepeatWaiter* waiter = Spawn<RepeatWaiter>("Repeat");
    // The waits add up to 1.75 s. Each of the ten may end up to a frame late, about 0.17 s
    // together, which the extra 0.5 s covers.
    RunSeconds(0.3 * 5 + 0.05 * 5 + 0.5);
    EXPECT_EQ(waiter->rounds, 5);
    EXPECT_EQ(Util::WaitForSeconds(0.3f, 0.1f).get(), held.get());
    EXPECT_NEAR(held.Wait().seconds, 0.3, 1e-6);
    // One request for `held`, five from the routine, whose 0.26 rounds to 0.3, and one in the
    // check above make 7. The brief waits are not counted.
    EXPECT_EQ(Util::IntervalUses(0.1f * 3), 7);
}

TEST_F(UtilWaitTest, EveryThousandthRequestDropsTheLeastUsedHalfButKeepsTheOneAskedFor) {
    // Lengths 1 .. 70 s once each (70 requests), then 36 .. 70 often, up to 999 requests.
    const SharedWait one = Util::WaitForSeconds(1, 1);
    const SharedWait two = Util::WaitForSeconds(2, 1);
    for (int s = 3; s <= 70; ++s)
        Util::WaitForSeconds(static_cast<float>(s), 1);
    // 26 rounds over 35 lengths are 910 requests, 980 with the first 70; the loop below adds 19
    // for 70 s. Lengths 36 to 69 end with 27 uses and 70 with 46, well above the one or two uses
    // of 1 to 35, so no tie falls on the cut.
    for (int round = 0; round < 26; ++round)
        for (int s = 36; s <= 70; ++s)
            Util::WaitForSeconds(static_cast<float>(s), 1);
    while (Util::wfsCount() < 999)
        Util::WaitForSeconds(70, 1);
    ASSERT_EQ(Util::CachedWaitCount(), 70u) << "no pruning before the 1000th request";

    // The 1000th asks for 1 s (used twice now): the 35 least used lengths go, 1 s among them, and the
    // wait just asked for is put back.
    EXPECT_EQ(Util::WaitForSeconds(1, 1).get(), one.get());
    // 70 less the 35 dropped, plus the 1 s wait put back. `one` is compared by pointer, so a new
    // object of the same length would not do.
    EXPECT_EQ(Util::CachedWaitCount(), 36u);
    EXPECT_TRUE(Util::IsWaitCached(1));
    for (int s = 2; s <= 35; ++s)
        EXPECT_FALSE(Util::IsWaitCached(static_cast<float>(s))) << s;
    for (int s = 36; s <= 70; ++s)
        EXPECT_TRUE(Util::IsWaitCached(static_cast<float>(s))) << s;

    // Use counts stay; a dropped length comes back as a new wait.
    EXPECT_EQ(Util::IntervalUses(2), 1);
    EXPECT_NE(Util::WaitForSeconds(2, 1).get(), two.get());
    EXPECT_EQ(Util::IntervalUses(2), 2);
    EXPECT_EQ(two.Wait().seconds, 2) << "a wait still held outlives its place in the cache";

    // With fewer than 60 waits cached, the 2000th request prunes nothing.
    while (Util::wfsCount() < 2000)
        Util::WaitForSeconds(1, 1);
    EXPECT_EQ(Util::CachedWaitCount(), 37u);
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
    // One line for each of the four calls made with the switch on: messages from before are
    // dropped, not held back. As an ASSERT it also guards the indexing below.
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
    // Children come before their parent and the starting transform comes last, so a caller can
    // take objects apart in list order.
    EXPECT_EQ(list, (std::vector<engine::Transform*>{a1->transform(), a->transform(), b1->transform(),
                                                     b->transform(), root->transform()}));

    Util::SetLayerRecursively(root, 5);
    for (auto* t : list)
        EXPECT_EQ(t->gameObject()->layer(), 5);

    // The sign comes from the axis: x cross z points along -y, against the given axis, so the turn
    // is -90. Swapping the two directions flips it.
    EXPECT_NEAR(Util::AngleSigned({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90, 1e-4);
    EXPECT_NEAR(Util::AngleSigned({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-4);
}

// ---- web requests ----

// Runs WWWTimeout over one request and notes when each action ran.
class Fetcher : public engine::Component {
  public:
    engine::HttpRequestHandle request;
    bool withSuccess = true;
    double succeededAt = -1;
    double failedAt = -1;
    int actions = 0;
    engine::RoutineHandle routine;
    void Start() override {
        // Stays an empty std::function when withSuccess is false. Calling an empty one throws, so
        // WWWTimeout has to test it first.
        std::function<void()> success;
        if (withSuccess) success = [this] { Note(succeededAt); };
        routine = StartRoutine(Util::WWWTimeout(request, success, [this] { Note(failedAt); }));
    }

  private:
    // Both actions come through here with their own field, so `actions` counts them together and a
    // second action of either kind shows.
    void Note(double& at) {
        at = engine::Time::timeAsDouble();
        ++actions;
    }
};

class UtilRequestTest : public GameFixture {
  protected:
    // Frames as the host runs them: the HTTP client is polled, then the frame runs.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Polling first lets an answer that arrives now be seen by the routine in the same
            // frame.
            http.Poll();
            Step();
        }
    }
    Fetcher* Fetch(const std::string& url, bool withSuccess = true) {
        engine::HttpRequestHandle request = url.empty() ? nullptr : http.Get(url, 0);
        return Spawn<Fetcher>("Fetcher", [&](Fetcher& f) {
            f.request = request;
            f.withSuccess = withSuccess;
        });
    }
    engine::FakeHttpClient http;
};

TEST_F(UtilRequestTest, AnAnsweredRequestSucceedsOrFailsByItsErrorAndASilentOneTimesOutAfterFiveSeconds) {
    http.SetResponse("http://promo.test/icon.png", 200, "png");
    http.SetResponse("http://promo.test/missing", 404, "");
    http.SetFailure("http://promo.test/down", engine::HttpResult::CONNECTION_ERROR, "refused");
    Fetcher* ok = Fetch("http://promo.test/icon.png");
    Fetcher* missing = Fetch("http://promo.test/missing");
    Fetcher* down = Fetch("http://promo.test/down");
    Fetcher* okWithoutSuccessAction = Fetch("http://promo.test/icon.png", false);
    Fetcher* none = Fetch("");
    Frames(3);
    EXPECT_GE(ok->succeededAt, 0);
    EXPECT_GE(missing->failedAt, 0) << "an HTTP error status carries an error text";
    EXPECT_GE(down->failedAt, 0);
    EXPECT_EQ(okWithoutSuccessAction->actions, 0) << "a missing action is skipped";
    EXPECT_FALSE(okWithoutSuccessAction->routine.IsRunning());
    EXPECT_EQ(none->actions, 0);
    EXPECT_FALSE(none->routine.IsRunning()) << "no request: it ends at once";
    for (Fetcher* f : {ok, missing, down})
        EXPECT_EQ(f->actions, 1);

    // A server that never answers in time: the fail action runs once, just after five seconds.
    http.SetResponse("http://promo.test/slow", 200, "late");
    http.SetPollsToComplete(100000);
    Fetcher* slow = Fetch("http://promo.test/slow");
    const double startedAt = engine::Time::timeAsDouble();
    // 298 frames are just under five seconds, and the four run next carry the clock to about 5.03
    // s, so the fail action must fall between these two points.
    Frames(60 * 5 - 2);
    EXPECT_EQ(slow->actions, 0) << "still waiting";
    Frames(4);
    ASSERT_EQ(slow->actions, 1);
    EXPECT_LT(slow->succeededAt, 0);
    EXPECT_GT(slow->failedAt - startedAt, Util::wwwTimeout);
    EXPECT_LE(slow->failedAt - startedAt, Util::wwwTimeout + 2.0 / 60);
    EXPECT_FALSE(slow->routine.IsRunning());
}

TEST(UtilResponse, StatusCodesFromHeadersAndStatusLinesWithTheirErrorLines) {
    engine::ResetProcessState();
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    struct Case {
        std::map<std::string, std::string> headers;
        int code;
        const char* log; // the error line, or "" for none
    };
    // The status line is split at single blanks and needs at least three pieces, the second being
    // the code: "HTTP/1.1 200" has two and is refused. 99999999999 is beyond the int range and
    // counts as no code, so it can not wrap to some other number.
    const Case cases[] = {
        {{{"STATUS", "HTTP/1.1 200 OK"}, {"Content-Type", "text/plain"}}, 200, ""},
        {{{"STATUS", "HTTP/1.1 404 Not Found"}}, 404, ""},
        {{{"STATUS", "HTTP/2 301 Moved"}}, 301, ""},
        {{}, 0, "no response headers."},
        {{{"Content-Type", "text/plain"}}, 0, "response headers has no STATUS."},
        {{{"STATUS", "HTTP/1.1 200"}}, 0, "invalid response status: HTTP/1.1 200"},
        {{{"STATUS", "HTTP/1.1 OK fine"}}, 0, "invalid response code: OK"},
        {{{"STATUS", "HTTP/1.1  200 OK"}}, 0, "invalid response code: "}, // two blanks: an empty piece
        {{{"STATUS", "HTTP/1.1 99999999999 big"}}, 0, "invalid response code: 99999999999"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Util::GetResponseCode(c.headers), c.code) << c.log;
        if (*c.log) {
            ASSERT_EQ(log.Lines().size(), 1u) << c.log;
            EXPECT_EQ(log.Lines()[0].text, c.log);
            EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::ERROR);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.code;
        }
    }
    Util::LogLevel = Util::E_LOGLEVEL::OFF;
    LogCapture quiet;
    EXPECT_EQ(Util::ParseResponseCode("nonsense"), 0);
    EXPECT_TRUE(quiet.Lines().empty()) << "the error lines follow the log switch";
    engine::ResetProcessState();
}

TEST(UtilQueryString, NameValuePairsOfThePathAndQueryInOrder) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A name has to follow a separator directly: in "?na-me=1" the part "me=1" stands behind "-",
    // so it is not taken for a pair either. Values are given as written, without decoding "%20".
    const std::pair<const char*, Pairs> cases[] = {
        {"https://promo.test/icon?id=42&lang=zh", {{"id", "42"}, {"lang", "zh"}}},
        {"https://promo.test/path?b=2&a=1#frag=9", {{"b", "2"}, {"a", "1"}}}, // the fragment is not asked
        {"https://promo.test/?v.1=x|y=z", {{"v.1", "x"}, {"y", "z"}}},        // "|" separates too
        {"https://promo.test/?a=1&a=2&b=3", {{"a", "2"}, {"b", "3"}}},        // a name again: the later value
        {"https://promo.test/?empty=&ok=1", {{"ok", "1"}}},                   // no value, no pair
        {"https://promo.test/?na-me=1", {}},                                  // "-" is not a name character
        {"https://promo.test:8080?x=1", {{"x", "1"}}},
        {"https://host.test=1/", {}}, // the host is not searched
        {"/local?q=%20s", {{"q", "%20s"}}},
        {"", {}},
    };
    for (const auto& [uri, pairs] : cases)
        EXPECT_EQ(Util::ParseQueryString(uri), pairs) << uri;
}

// ---- short ids and Rot39 ----

TEST(UtilShortIds, LetterLetterDigitLetterWithoutLookAlikes) {
    for (int i = 0; i < 200; ++i) {
        const std::string id = Util::CreateShortId();
        ASSERT_TRUE(Util::IsValidShortId(id)) << id;
        ASSERT_TRUE(Util::HasValidCharactersForShortId(id)) << id;
    }

    const std::pair<const char*, bool> valid[] = {
        {"AB2C", true},  {"ZZ9Z", true},  {"", false},     {"AB2", false},  {"AB2CD", false},
        {"ab2c", false}, {"AI2C", false}, {"AB1C", false}, {"A22C", false}, {"ABC2", false},
    };
    for (const auto& [id, expected] : valid)
        EXPECT_EQ(Util::IsValidShortId(id), expected) << '"' << id << '"';

    // This check looks at single characters and not at the shape, so "2AB9" and an empty text
    // pass; a finished id needs IsValidShortId as well.
    const std::pair<const char*, bool> characters[] = {
        {"2AB9", true}, {"", true}, {"A B", false}, {"AO", false}, {"a", false}, {"10", false},
    };
    for (const auto& [id, expected] : characters)
        EXPECT_EQ(Util::HasValidCharactersForShortId(id), expected) << '"' << id << '"';

    const std::pair<char, char> typed[] = {
        {'a', 'A'}, {'Z', 'Z'}, {'7', '7'}, {'i', '\0'}, {'O', '\0'}, {'1', '\0'}, {'0', '\0'}, {'-', '\0'},
    };
    for (const auto& [c, expected] : typed)
        EXPECT_EQ(Util::FilterShortIdInput(c), expected) << c;
}

TEST(UtilRot39, SwapsTheAlphabetsHalvesAndTwiceGivesTheTextBack) {
    // In the order A to Z, a to z, 'n' is 39 places after 'A', and another 39 places wrap round to
    // 'A'. Characters outside the alphabet, such as the blank and "~" in "Hi 5~", stay as they
    // are.
    const std::pair<const char*, const char*> cases[] = {
        {"A", "n"}, {"n", "A"}, {"Z", "$"}, {"?", "m"}, {"a", "%"}, {"Hi 5~", "u/ S~"}, {"", ""},
    };
    for (const auto& [text, rotated] : cases)
        EXPECT_EQ(Util::Rot39(text), rotated) << text;
    // The cast picks the const char* form; building a std::string from a null pointer would be
    // undefined.
    EXPECT_EQ(Util::Rot39(static_cast<const char*>(nullptr)), "") << "a missing text counts as empty";

    // The Chinese characters are UTF-8 bytes above 127, which are negative where char is signed,
    // so used directly as table indexes they would point before the table.
    const std::string everything = std::string(Util::ROT39_ALPHABET) + " 中文 {}[]~^_\t";
    const std::string once = Util::Rot39(everything);
    EXPECT_NE(once, everything);
    EXPECT_EQ(Util::Rot39(once), everything);
    for (char c : Util::ROT39_ALPHABET)
        EXPECT_NE(Util::Rot39(std::string(1, c)), std::string(1, c)) << "every letter of it moves: " << c;
}

} // namespace
} // namespace pitlane::game::test
