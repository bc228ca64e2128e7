#pragma once
// A car of one level (0-based), as every car template carries it: its earnings curve, lap and offline
// payments, gem price, the unlock state of levels ("highestMergeUnlock") and the merge of two equal
// cars into one of the next level. The drivable car rig builds on this class.

#include "engine/core/GameObject.h"

#include <array>
#include <string>

namespace pitlane::garage {

class MergeSpace;

class MergeableObject : public engine::Component {
  public:
    // The floor that speed scaling uses for the top level.
    static constexpr int EventualMaxLevel = 49;
    // Gem price by level 0..29; lower levels take the first entry, higher ones the last.
    static const std::array<int, 30> gemCosts;

    const char* TypeName() const override { return "MergeableObject"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Template data.
    int level = 0;
    engine::Ref<engine::GameObject> visual_full; // the car's 3D visual
    std::string icon_full;                       // sprite id of the icon on a grid space
    std::string icon_fade;                       // sprite id of the faded icon (lent or grabbed car)

    // Coins per second of this car's level; computed once and kept.
    double EarningsPerSecond() const;
    // The curve itself, uncached: 4.32, then per level round half to even and times 2.1, rounded at the
    // end. 4 for level 0 and below.
    static double EarningsPerSecondOfLevel(int level);
    // Coins per second of the factory's top level; 0 while there is no factory.
    static double MaxEarningsPerSecond();

    // Lap payment: coins since the previous call (engine time, single precision) with the running
    // boosts (x2 speed boost, x5 multiplier, x5 5x period, stacking); restarts the earning clock.
    double Earn();
    // Offline payment for a duration in seconds; forceVip has no effect.
    double Earn(double duration, bool forceVip) const;
    // Starts the earning clock now (the track takes the car).
    void ResetLastEarningsTime();
    float lastEarningsTime() const { return _lastEarningsTime; }

    static int GemCost(int level);

    // level <= stored "highestMergeUnlock" (default 0), so level 0 and below are always unlocked.
    static bool IsUnlocked(int level);
    bool IsUnlocked() const { return IsUnlocked(level); }
    bool IsPurchasable() const { return level <= HighestPurchasableLevel(); }
    static int HighestUnlockLevel();
    // The top level the shop sells: max(0, HighestUnlockLevel() - 2).
    static int HighestPurchasableLevel();
    // Raises "highestMergeUnlock" to level if it is lower, and has the shop redraw.
    static void Unlock(int level);

    // The car made by merging `other` (dropped on) with this one (dragged): a car of the next level, or
    // null for the same car, different levels or the top level. Counts the merge for the missions and
    // grants experience; isNewUnlock tells whether the merge made that level for the first time. The
    // two old cars are not touched.
    MergeableObject* TryMerge(MergeableObject* other, bool& isNewUnlock);

    // The parked pose on a grid space: local position and rotation cleared and scale zero (the space
    // shows the icon, not the 3D car). The space is not used.
    void OccupyMergeSpace(MergeSpace* space);
    // Render layer of the car's object and all its children.
    void SetLayer(int layer);

  private:
    mutable double _earningsPerSecond = 0; // 0 = not yet computed
    float _lastEarningsTime = 0;
};

} // namespace pitlane::garage
