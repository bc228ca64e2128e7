#pragma once
// The drop target that takes cars from the garage board and lends them out: a list of lent cars and a
// number of slots. The earning track is its only kind and overrides the operations marked virtual (it
// drives the cars round, pays laps and lights its slot icons); this base only keeps the list, so a
// scene without the track still lends and takes back cars.

#include "engine/core/GameObject.h"
#include "game/garage/IHighlightableUI.h"

#include <vector>

namespace pitlane::garage {

class MergeableObject;

class ActionArea : public engine::Component, public IHighlightableUI {
  public:
    const char* TypeName() const override { return "ActionArea"; }
    // "capacity" and "cars" (the lent cars' levels, in lending order).
    void Describe(nlohmann::ordered_json& out) const override;

    // The cars lent to this area, in order of lending.
    std::vector<engine::Ref<MergeableObject>> currentMergeableObjects;
    // Scene data: the number of slots.
    int capacity = 0;
    // The offline amount that waits for acceptance.
    static double cachedOfflineEarnings;

    // The scene's area: found by a search on first use and kept while it lives.
    static ActionArea* Instance();

    virtual void ProcessOfflineEarnings(double /*duration*/) {}
    virtual void AcceptOfflineEarnings(double /*multiplier*/) {}
    // Appends the car and starts it (Init) when there is room; nothing otherwise.
    virtual void AddMergeableObject(MergeableObject* obj, bool batch);
    // Takes the car off the list; a car that is not lent changes nothing.
    virtual void RemoveMergeableObject(MergeableObject* obj, bool batch, bool noRefresh);
    virtual void Init(MergeableObject* /*obj*/) {}
    virtual void Progress() {}
    void Highlight() override {}
    void Unhighlight() override {}

    void Update() override { Progress(); }

    // Fewer cars are lent than there are slots.
    bool HasSpace() const;
    // Some lent car has this level.
    bool ContainsMergeableObject(int level) const;
    // The lent cars that still exist.
    std::vector<MergeableObject*> LentCars() const;

  private:
    static engine::Ref<ActionArea> _instance;
    static const bool _resetRegistered;
};

} // namespace pitlane::garage
