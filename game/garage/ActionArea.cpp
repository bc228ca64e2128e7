/*
 * Keeps the lent cars as references that can go empty, so counting, searching and describing go
 * through LentCars, which skips those. Adding a car checks for room, appends it and then calls the
 * virtual Init. The scene's area is cached in a static, which the registered process reset clears
 * together with the offline amount.
 */
#include "game/garage/ActionArea.h"

#include "engine/core/Runtime.h"
#include "game/garage/MergeableObject.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

double ActionArea::cachedOfflineEarnings = 0;
engine::Ref<ActionArea> ActionArea::_instance;
const bool ActionArea::_resetRegistered = engine::RegisterProcessReset([] {
    cachedOfflineEarnings = 0;
    _instance.Reset();
});

ActionArea* ActionArea::Instance() {
    if (ActionArea* held = _instance.Get()) return held;
    // Without a current runtime there is no scene to search. A search that finds nothing leaves
    // the cache empty, so the next call searches again.
    if (!engine::Runtime::HasCurrent()) return nullptr;
    ActionArea* found = engine::GameObject::FindObjectOfType<ActionArea>();
    _instance = engine::Ref<ActionArea>(found);
    return found;
}

void ActionArea::AddMergeableObject(MergeableObject* obj, bool /*batch*/) {
    if (!obj || !HasSpace()) return;
    currentMergeableObjects.emplace_back(obj);
    Init(obj);
}

void ActionArea::RemoveMergeableObject(MergeableObject* obj, bool /*batch*/, bool /*noRefresh*/) {
    // Also drops references whose car is gone, so they do not pile up in the list.
    std::erase_if(currentMergeableObjects,
                  [obj](const engine::Ref<MergeableObject>& lent) { return !lent || lent.Get() == obj; });
}

bool ActionArea::HasSpace() const {
    return static_cast<int>(LentCars().size()) < capacity;
}

bool ActionArea::ContainsMergeableObject(int level) const {
    const auto cars = LentCars();
    return std::any_of(cars.begin(), cars.end(),
                       [level](const MergeableObject* car) { return car->level == level; });
}

std::vector<MergeableObject*> ActionArea::LentCars() const {
    std::vector<MergeableObject*> cars;
    for (const auto& lent : currentMergeableObjects)
        if (MergeableObject* car = lent.Get()) cars.push_back(car);
    return cars;
}

void ActionArea::Describe(nlohmann::ordered_json& out) const {
    out["capacity"] = capacity;
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const MergeableObject* car : LentCars())
        levels.push_back(car->level);
    out["cars"] = std::move(levels);
}

} // namespace pitlane::garage
