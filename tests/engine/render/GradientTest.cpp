#include "engine/render/Gradient.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}
} // namespace

TEST(GradientTest, BlendsBetweenKeysAndHoldsBeyondThem) {
    // Red at 0.2 to blue at 0.6 to green at 1; alpha 1 at 0 down to 0 at 0.5.
    const Gradient g({{Color::Red(), 0.2f}, {Color::Blue(), 0.6f}, {Color::Green(), 1}}, {{1, 0}, {0, 0.5f}});
    struct Case {
        float t;
        Color expected;
    };
    const std::vector<Case> cases = {
        {0, {1, 0, 0, 1}},             // before the first colour key: its colour
        {0.2f, {1, 0, 0, 0.6f}},       // on a key
        {0.4f, {0.5f, 0, 0.5f, 0.2f}}, // half way red -> blue
        {0.5f, {0.25f, 0, 0.75f, 0}},
        {0.8f, {0, 0.5f, 0.5f, 0}}, // past the last alpha key: its alpha
        {1, {0, 1, 0, 0}},
        {-3, {1, 0, 0, 1}}, // t limited to 0..1
        {7, {0, 1, 0, 0}},
        {NAN, {1, 0, 0, 1}}, // NaN reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        ExpectColor(g.Evaluate(c.t), c.expected);
    }
}

TEST(GradientTest, KeysAreSortedAndLimitedToTheUnitRange) {
    Gradient g({{Color::Blue(), 2}, {Color::Red(), -1}}, {{0.5f, 0.5f}});
    ASSERT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.colorKeys()[0].time, 0);
    EXPECT_EQ(g.colorKeys()[0].color, Color::Red());
    EXPECT_EQ(g.colorKeys()[1].time, 1);
    ExpectColor(g.Evaluate(0.5f), {0.5f, 0, 0.5f, 0.5f});
}

TEST(GradientTest, DefaultsAndFixedMode) {
    ExpectColor(Gradient().Evaluate(0.3f), Color::White());
    ExpectColor(Gradient({}, {}).Evaluate(0.7f), Color::White()); // no keys: white and opaque
    ExpectColor(Gradient::Constant({0.1f, 0.2f, 0.3f, 0.4f}).Evaluate(0.9f), {0.1f, 0.2f, 0.3f, 0.4f});
    ExpectColor(Gradient::Between(Color::Black(), Color::White().WithAlpha(0)).Evaluate(0.25f),
                {0.25f, 0.25f, 0.25f, 0.75f});

    Gradient fixed({{Color::Red(), 0.3f}, {Color::Blue(), 0.7f}}, {{1, 0}, {0.2f, 0.5f}});
    fixed.mode = Gradient::Mode::FIXED;
    ExpectColor(fixed.Evaluate(0.1f), {1, 0, 0, 0.2f});  // alpha: the key at 0.5 already rules
    ExpectColor(fixed.Evaluate(0.31f), {0, 0, 1, 0.2f}); // the next key's value, not a blend
    ExpectColor(fixed.Evaluate(0.7f), {0, 0, 1, 0.2f});
    ExpectColor(fixed.Evaluate(0.9f), {0, 0, 1, 0.2f});
}
