/*
 * Checks that random numbers are repeatable and stay within their ranges. RandomStreams derives a
 * seed from a master seed and a purpose name and keeps one RandomStream per purpose, so draws for
 * one purpose do not shift those of another. The sequence tests compare raw 64-bit draws through
 * Draws; the range and chance tests take many draws from a stream with a fixed seed, so their
 * statistical checks give the same outcome on each run.
 */
#include "engine/platform/Random.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// Takes the stream by reference and moves it forward by count draws, so a second call on the same
// stream continues the sequence instead of repeating it.
std::vector<std::uint64_t> Draws(RandomStream& stream, int count) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(stream.NextUInt64());
    return out;
}

TEST(RandomTest, SeedingUsesFixedPublishedHashes) {
    // Published test vectors: seeds must not depend on the standard library.
    EXPECT_EQ(StableHash64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(StableHash64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(StableHash64("foobar"), 0x85944171f73967e8ULL);
    // The state is passed by reference and advanced by each call, so the three values below are
    // consecutive outputs and their order matters.
    std::uint64_t state = 0;
    EXPECT_EQ(SplitMix64(state), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(SplitMix64(state), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(SplitMix64(state), 0x06c45d188009454fULL);
}

TEST(RandomTest, SameSeedAndPurposeGiveTheSameNumbers) {
    RandomStreams a(42);
    RandomStreams b(42);
    // Creation order and draws on other purposes must not matter.
    b.Stream("effects").NextUInt64();
    EXPECT_EQ(Draws(a.Stream("race"), 64), Draws(b.Stream("race"), 64));
    EXPECT_EQ(a.Stream("race").Seed(), RandomStreams::SeedFor(42, "race"));

    // A stream built straight from the derived seed gives the same numbers, so the seed alone
    // fixes a stream's sequence.
    RandomStream direct(RandomStreams::SeedFor(42, "race"));
    RandomStreams c(42);
    EXPECT_EQ(Draws(direct, 16), Draws(c.Stream("race"), 16));
}

TEST(RandomTest, PurposesAndMasterSeedsGiveIndependentStreams) {
    RandomStreams streams(42);
    RandomStream& race = streams.Stream("race");
    RandomStream& effects = streams.Stream("effects");
    EXPECT_EQ(&race, &streams.Stream("race")) << "one stream per purpose";
    // race was obtained before the effects stream was created and is still used here, so creating
    // a stream must not move the existing ones.
    EXPECT_NE(Draws(race, 8), Draws(effects, 8));

    // Drawing heavily from one stream leaves the other's sequence untouched.
    RandomStreams quiet(42);
    RandomStreams busy(42);
    Draws(busy.Stream("effects"), 1000);
    EXPECT_EQ(Draws(quiet.Stream("race"), 32), Draws(busy.Stream("race"), 32));

    std::set<std::uint64_t> seeds;
    // Four master seeds times five purposes must give 20 different seeds. Names are case
    // sensitive: race and Race count as two.
    for (std::uint64_t master : {0ULL, 1ULL, 2ULL, 42ULL})
        for (const char* purpose : {"", "race", "Race", "effects", "offers"})
            seeds.insert(RandomStreams::SeedFor(master, purpose));
    EXPECT_EQ(seeds.size(), 20u);
}

TEST(RandomTest, ReseedRestartsExistingStreams) {
    RandomStreams streams(7);
    RandomStream& race = streams.Stream("race");
    const auto first = Draws(race, 8);
    // Reseeding works on the existing streams in place, so the reference taken earlier stays
    // usable and starts again from its first number. With master seed 8 it matches a newly built
    // set.
    streams.Reseed(7);
    EXPECT_EQ(Draws(race, 8), first);
    streams.Reseed(8);
    EXPECT_EQ(streams.MasterSeed(), 8u);
    RandomStreams other(8);
    EXPECT_EQ(Draws(race, 8), Draws(other.Stream("race"), 8));

    RandomStream single(5);
    const auto a = Draws(single, 4);
    single.Reseed(5);
    EXPECT_EQ(Draws(single, 4), a);
}

TEST(RandomTest, IntegerRangeExcludesTheUpperEndAndReachesEveryOtherValue) {
    struct Case {
        int min, max;
    };
    RandomStream stream(1234);
    for (const auto& c : std::vector<Case>{{0, 5}, {-3, 3}, {10, 11}, {-10, -7}, {0, 2}}) {
        std::map<int, int> counts;
        for (int i = 0; i < 5000; ++i) {
            const int v = stream.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[v];
        }
        // Having seen as many different values as the range is wide, with none outside it, means
        // that each one turned up. The range 10 to 11 holds just the value 10.
        EXPECT_EQ(counts.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, InclusiveRangeReachesBothEnds) {
    struct Case {
        int min, max;
    };
    RandomStream stream(99);
    // The upper end counts here, so 7 to 7 is a valid range with one value, where Range would
    // treat it as empty.
    for (const auto& c : std::vector<Case>{{1, 6}, {-2, 2}, {0, 1}, {7, 7}}) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = stream.RangeInclusive(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min + 1)) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, EmptyAndReversedRangesReturnTheMinimum) {
    RandomStream stream(3);
    EXPECT_EQ(stream.Range(5, 5), 5);
    // The result is the first argument, not the smaller of the two: the ends are not swapped.
    EXPECT_EQ(stream.Range(7, 3), 7);
    EXPECT_EQ(stream.RangeInclusive(9, 2), 9);
}

TEST(RandomTest, ExtremeIntegerRangesDoNotOverflow) {
    RandomStream stream(11);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width of this range is 2^32 - 1, too large for an int. The inclusive range below has
        // 2^32 values, one more than even a 32-bit unsigned count can hold.
        const int v = stream.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
        (void)stream.RangeInclusive(INT_MIN, INT_MAX);
    }
    EXPECT_TRUE(negative && positive);
    EXPECT_EQ(stream.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomTest, IntegerRangeIsRoughlyUniform) {
    RandomStream stream(2024);
    constexpr int BUCKETS = 6, DRAWS = 60000;
    std::vector<int> counts(BUCKETS);
    for (int i = 0; i < DRAWS; ++i)
        ++counts[stream.Range(0, BUCKETS)];
    // Each bucket should get 10000 of the 60000 draws and may be off by 500. The standard
    // deviation is about 91, so this passes an even spread but catches a clear bias.
    for (int count : counts)
        EXPECT_NEAR(count, DRAWS / BUCKETS, DRAWS / BUCKETS / 20);
}

TEST(RandomTest, FloatValuesStayWithinBothEnds) {
    // The low 24 bits run from 0 to 0xffffff and map onto 0 to 1 with both ends included. The
    // values next to the ends must not round onto them.
    EXPECT_EQ(RandomStream::UnitFloatFromBits(0), 0.0f);
    EXPECT_EQ(RandomStream::UnitFloatFromBits(0xffffff), 1.0f);
    EXPECT_EQ(RandomStream::UnitFloatFromBits(0xffffffff), 1.0f) << "only the low 24 bits count";
    EXPECT_GT(RandomStream::UnitFloatFromBits(1), 0.0f);
    EXPECT_LT(RandomStream::UnitFloatFromBits(0xfffffe), 1.0f);

    struct Case {
        float min, max;
    };
    RandomStream stream(77);
    for (const auto& c :
         std::vector<Case>{{0.1f, 0.7f}, {-1.0f, 1.0f}, {3.0f, 3.0f}, {5.0f, -5.0f}, {0, 1e-6f}}) {
        // Float ranges accept reversed ends: 5 to -5 covers the whole interval between them, where
        // the integer Range returns its first argument.
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Each starts at the opposite end, so the draws can only move them outwards from there.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            const float v = stream.Range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Spread over the whole interval, not stuck in part of it.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f) << c.min << ".." << c.max;
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f) << c.min << ".." << c.max;
    }
    for (int i = 0; i < 20000; ++i) {
        const float v = stream.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, ChanceFollowsItsProbabilityAndAlwaysTakesOneDraw) {
    RandomStream stream(5);
    int hits = 0;
    for (int i = 0; i < 20000; ++i)
        hits += stream.Chance(0.25f) ? 1 : 0;
    // A quarter of 20000 is 5000. The standard deviation is about 61, so 300 leaves nearly five of
    // them.
    EXPECT_NEAR(hits, 5000, 300);
    for (int i = 0; i < 1000; ++i) {
        // Chances below 0 behave like 0 and chances above 1 like 1.
        EXPECT_FALSE(stream.Chance(0.0f));
        EXPECT_FALSE(stream.Chance(-1.0f));
        EXPECT_TRUE(stream.Chance(1.0f));
        EXPECT_TRUE(stream.Chance(2.0f));
    }

    // Both outcomes are certain, yet the two streams must stay in step afterwards. The numbers
    // that follow therefore do not depend on the probability passed in.
    RandomStream a(8), b(8);
    a.Chance(0.0f);
    b.Chance(1.0f);
    EXPECT_EQ(a.NextUInt64(), b.NextUInt64());
}

} // namespace
