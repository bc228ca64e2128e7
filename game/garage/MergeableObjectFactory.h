#pragma once
// The car factory of a scene: its car templates (template i builds a car of level i), the top and the
// best unlocked level, and cars made by level from pooled template copies, for the board, the shop, the
// crates, the track and the races.

#include "engine/core/Runtime.h"
#include "engine/platform/Random.h"
#include "game/core/Singleton.h"
#include "game/garage/MergeableObject.h"

#include <string>
#include <vector>

namespace pitlane::garage {

// A car template as the factory holds it: the prefab (pools key on it) and what the catalogue reads
// without making a copy, matching the MergeableObject that the prefab builds.
struct MergeablePrefab {
    engine::Prefab prefab;
    int level = 0;
    std::string icon_full;
    std::string icon_fade;
};

class MergeableObjectFactory : public game::Singleton<MergeableObjectFactory> {
  public:
    // The game layer that the factory names mergeSceneLayer when no layer has that name yet.
    static constexpr int MERGE_SCENE_LAYER_INDEX = 8;

    const char* TypeName() const override { return "MergeableObjectFactory"; }

    // Scene data.
    std::string regularLayer = "Default";       // cars on the grid, the track and in races
    std::string mergeSceneLayer = "MergeScene"; // cars shown in the new-car reveal
    std::vector<MergeablePrefab> mergeablePrefabs;
    // The stream crates draw from; null means the shared "util" stream.
    engine::RandomStream* random = nullptr;

    // The highest template level; computed on first use and kept (-1, recomputed, while there are no
    // templates). Also gives the utility library its top earnings per second.
    int MaxLevel() const;
    // The highest unlocked template level; -1 if none. The player's race level.
    int MaxUnlockedLevel() const;
    // Earnings per second of the template at index MaxUnlockedLevel; 0 when no template is unlocked.
    double MaxUnlockedEarningsPerSecond() const;
    // Earnings per second of the template at index clamp(level, 0, MaxLevel); 0 without templates.
    double CarEarningsPerSecond(int level) const;

    // A car of this level from the pool, on the regular layer (the reveal's layer with forMergeScene).
    // Null without a template of that level, or for a locked level unless one of the flags is set.
    // fromMerge unlocks the level.
    MergeableObject* Create(int level, bool fromMerge, bool forMergeScene, bool force);
    // The car of a random crate: RandomCarLevel of the highest unlocked level, one level more one time
    // in six above level 3.
    MergeableObject* CreateRandom();
    // The full icon of the first template of this level; "" when there is none.
    std::string GetSprite(int level) const;

    // The crate level for a highest unlocked level: highest - m + roundToInt((m + 1)^2 * 0.02) with
    // m = min(highest, 30), in single precision, halves to even; 0 for a negative highest.
    static int RandomCarLevel(int highest);

    // The layer index of a layer name; the default layer (with a log line) for an unknown name.
    static int LayerOf(const std::string& layerName);

    void Awake() override;

  private:
    const MergeablePrefab* TemplateAt(int index) const;

    mutable int _maxLevel = -1;
};

} // namespace pitlane::garage
