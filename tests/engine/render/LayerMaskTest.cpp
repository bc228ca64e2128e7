/*
 * Pins down the table that maps layer names to indexes 0 to 31 and back, and the bit masks built
 * from it. The tests define game layers beside the engine's own, look them up both ways and turn
 * names into masks. The table is process-wide state, so a definition lasts until
 * ResetProcessState, which brings back the engine's layers alone.
 */
#include "engine/render/LayerMask.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

using namespace pitlane::engine;

namespace {
// Resets on both sides of a test: before, so that layers left by earlier tests cannot show up, and
// after, so that "Cars" at 8 does not reach the next suite.
class LayerMaskTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};
} // namespace

TEST_F(LayerMaskTest, EngineLayersHaveFixedIndexes) {
    struct Case {
        const char* name;
        int layer;
    };
    for (const Case& c : {Case{"Default", 0}, Case{"TransparentFX", 1}, Case{"Ignore Raycast", 2},
                          Case{"Water", 4}, Case{"UI", 5}}) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("Cars"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST_F(LayerMaskTest, GameLayersAreDefinedAndMasked) {
    ASSERT_TRUE(LayerMask::Define(8, "Cars"));
    ASSERT_TRUE(LayerMask::Define(31, "Track"));
    EXPECT_EQ(LayerMask::NameToLayer("Cars"), 8);
    EXPECT_EQ(LayerMask::GetMask({"Cars", "UI"}), (1 << 8) | (1 << 5));
    // Layer 31 is the sign bit of an int, so this mask is negative. Code that uses masks has to
    // test bits, not ask whether the mask is above zero.
    EXPECT_EQ(LayerMask::GetMask({"Track"}), static_cast<int>(1u << 31));
    EXPECT_TRUE(LayerMask(LayerMask::GetMask({"Track"})).Contains(31));
    {
        LogCapture log;
        EXPECT_EQ(LayerMask::GetMask({"Cars", "Nope"}), 1 << 8); // unknown names are skipped
        EXPECT_TRUE(log.Contains("Nope"));
    }
    // Renaming a game layer frees its old name.
    ASSERT_TRUE(LayerMask::Define(8, "Racers"));
    EXPECT_EQ(LayerMask::NameToLayer("Cars"), -1);
    EXPECT_EQ(LayerMask::LayerToName(8), "Racers");
}

TEST_F(LayerMaskTest, DefineRefusesWhatWouldBreakTheTable) {
    LogCapture log;
    ASSERT_TRUE(LayerMask::Define(9, "Board"));
    EXPECT_FALSE(LayerMask::Define(5, "Menus"));  // the engine's UI layer
    EXPECT_FALSE(LayerMask::Define(32, "Far"));   // out of range
    EXPECT_FALSE(LayerMask::Define(-1, "Below")); // out of range
    EXPECT_FALSE(LayerMask::Define(10, "Board")); // name taken by 9
    EXPECT_FALSE(LayerMask::Define(10, "UI"));    // name taken by the engine
    EXPECT_FALSE(LayerMask::Define(10, ""));
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(10), "");
    EXPECT_EQ(LayerMask::NameToLayer("Board"), 9);
    // Six refused calls give six lines, so the accepted Define of "Board" and the lookups log
    // nothing.
    EXPECT_EQ(log.Lines().size(), 6u); // each refusal says why
}

TEST_F(LayerMaskTest, ProcessResetForgetsGameLayers) {
    ASSERT_TRUE(LayerMask::Define(12, "Pit"));
    ResetProcessState();
    EXPECT_EQ(LayerMask::NameToLayer("Pit"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
}
