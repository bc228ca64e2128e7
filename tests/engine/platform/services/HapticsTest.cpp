/*
 * Checks that RecordingHaptics, called through the Haptics interface, keeps one entry per call in
 * call order.
 */
#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

TEST(HapticsTest, RecordingKeepsEachKindInOrderThroughTheInterface) {
    RecordingHaptics recording;
    Haptics& haptics = recording;
    haptics.Light();
    haptics.Success();
    haptics.Light();
    haptics.Heavy();
    haptics.Medium();
    haptics.Selection();
    // LIGHT comes twice with SUCCESS between, so merging repeats or grouping by kind would fail
    // here.
    EXPECT_EQ(recording.kinds(),
              (std::vector<HapticKind>{HapticKind::LIGHT, HapticKind::SUCCESS, HapticKind::LIGHT,
                                       HapticKind::HEAVY, HapticKind::MEDIUM, HapticKind::SELECTION}));
    EXPECT_EQ(recording.Count(HapticKind::LIGHT), 2u);
    EXPECT_EQ(recording.Count(HapticKind::SUCCESS), 1u);
    recording.Clear();
    EXPECT_TRUE(recording.kinds().empty());
}

} // namespace
