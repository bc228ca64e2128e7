/*
 * Turns a car level into a pooled car, and answers catalogue questions from the template list
 * without building one. Create is the common path: it finds the template, checks or raises the
 * unlock level, takes a copy from the pool and sets its layer. Random crates only choose a level
 * and then go through it. The earnings queries use a level as an index into the list, so template
 * i has to carry level i, while Create and GetSprite search by the level field.
 */
#include "game/garage/MergeableObjectFactory.h"

#include "engine/platform/Log.h"
#include "engine/render/LayerMask.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/Util.h"

#include <algorithm>
#include <fmt/format.h>

namespace pitlane::garage {

void MergeableObjectFactory::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    // The reveal draws its cars on a layer of their own; name it if the game has not.
    if (!mergeSceneLayer.empty() && engine::LayerMask::NameToLayer(mergeSceneLayer) < 0)
        engine::LayerMask::Define(MERGE_SCENE_LAYER_INDEX, mergeSceneLayer);
}

const MergeablePrefab* MergeableObjectFactory::TemplateAt(int index) const {
    if (index < 0 || index >= static_cast<int>(mergeablePrefabs.size())) return nullptr;
    return &mergeablePrefabs[static_cast<size_t>(index)];
}

int MergeableObjectFactory::MaxLevel() const {
    if (_maxLevel >= 0) return _maxLevel;
    // The scan repeats until a template exists; after that the result is kept, so templates added
    // later do not raise it.
    for (const MergeablePrefab& t : mergeablePrefabs)
        _maxLevel = std::max(_maxLevel, t.level);
    if (_maxLevel >= 0) {
        const double top = MergeableObject::EarningsPerSecondOfLevel(_maxLevel);
        // The value is captured by copy, so the callback does not depend on this factory staying
        // alive.
        game::Util::maxEarningsPerSecond = [top] { return top; };
    }
    return _maxLevel;
}

int MergeableObjectFactory::MaxUnlockedLevel() const {
    // Scanned on each call rather than kept, because a merge can raise the unlock level at any
    // time.
    int best = -1;
    for (const MergeablePrefab& t : mergeablePrefabs)
        if (MergeableObject::IsUnlocked(t.level)) best = std::max(best, t.level);
    return best;
}

double MergeableObjectFactory::MaxUnlockedEarningsPerSecond() const {
    // With nothing unlocked the index is -1, which TemplateAt answers with null, giving 0.
    const MergeablePrefab* t = TemplateAt(MaxUnlockedLevel());
    return t ? MergeableObject::EarningsPerSecondOfLevel(t->level) : 0.0;
}

double MergeableObjectFactory::CarEarningsPerSecond(int carLevel) const {
    const int top = MaxLevel();
    if (top < 0) return 0.0;
    const MergeablePrefab* t = TemplateAt(std::clamp(carLevel, 0, top));
    return t ? MergeableObject::EarningsPerSecondOfLevel(t->level) : 0.0;
}

int MergeableObjectFactory::LayerOf(const std::string& layerName) {
    const int layer = engine::LayerMask::NameToLayer(layerName);
    if (layer >= 0) return layer;
    engine::LogSink::Warning(
        fmt::format("MergeableObjectFactory: no layer named '{}', cars stay on Default", layerName));
    return engine::LayerMask::DEFAULT;
}

MergeableObject* MergeableObjectFactory::Create(int carLevel, bool fromMerge, bool forMergeScene,
                                                bool force) {
    // Unlocking is per level, so a locked level finds no template without one of the flags.
    const bool allowed = MergeableObject::IsUnlocked(carLevel) || fromMerge || forMergeScene || force;
    engine::Prefab prefab;
    for (const MergeablePrefab& t : mergeablePrefabs) {
        if (t.level != carLevel) continue;
        // For a locked level without a flag the loop runs out and prefab stays empty, the same
        // result as for an unknown level.
        if (allowed) {
            prefab = t.prefab;
            break;
        }
    }
    if (!prefab) return nullptr;
    // Comes after the template check, so merging two top-level cars does not unlock a level that
    // has no car.
    if (fromMerge) MergeableObject::Unlock(carLevel);

    engine::GameObject* copy =
        game::ObjectPoolManager::CreatePooled(prefab, engine::Vector3(0, 0, 0), engine::IdentityQuaternion());
    if (!copy) return nullptr;
    auto* car = copy->GetComponent<MergeableObject>();
    if (!car) {
        engine::LogSink::Error(
            fmt::format("MergeableObjectFactory: template '{}' has no car on it", prefab->name));
        // The copy goes back to the pool, since the caller gets null and could not return it.
        game::ObjectPoolManager::DestroyPooled(copy);
        return nullptr;
    }
    car->SetLayer(LayerOf(forMergeScene ? mergeSceneLayer : regularLayer));
    return car;
}

MergeableObject* MergeableObjectFactory::CreateRandom() {
    const int highest = MergeableObject::HighestUnlockLevel();
    int carLevel = RandomCarLevel(highest);
    // Weights 2 and 10 give one extra level in 2 of 12 draws. Even with it the result stays within
    // the highest unlocked level, so Create needs no flag below.
    if (highest > 3) carLevel += game::Util::WeightedChoice<int>({2.0f, 10.0f}, {1, 0}, random);
    if (carLevel < 0) carLevel = 0;
    return Create(carLevel, false, false, false);
}

std::string MergeableObjectFactory::GetSprite(int carLevel) const {
    for (const MergeablePrefab& t : mergeablePrefabs)
        if (t.level == carLevel) return t.icon_full;
    return {};
}

int MergeableObjectFactory::RandomCarLevel(int highest) {
    // No level is below 0; the formula would climb again for large negative values.
    if (highest < 0) return 0;
    const int m = std::min(highest, 30);
    // Single precision as the game computes it: (m + 1)^2 * 0.02 lands on exact halves for 4, 14, 24.
    const float scaled = static_cast<float>((m + 1) * (m + 1)) * 0.02f;
    // Highest 10 gives 121 * 0.02 = 2.42, so level 2; highest 4 gives 0.5, which rounds to the
    // even 0. From 30 up the last term stays 19, so highest 40 gives 40 - 30 + 19 = 29.
    return highest - m + engine::RoundToInt(scaled);
}

} // namespace pitlane::garage
