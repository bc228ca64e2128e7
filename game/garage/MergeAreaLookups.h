#pragma once
// Small look-ups the garage board's files share: the catalogue's top level, a car from the catalogue,
// and the drop targets among components.

#include "engine/core/GameObject.h"
#include "game/garage/IHighlightableUI.h"
#include "game/garage/MergeableObjectFactory.h"

namespace pitlane::garage::board {

inline IHighlightableUI* AsHighlightable(engine::Component* c) {
    return c ? dynamic_cast<IHighlightableUI*>(c) : nullptr;
}

// The first live component on the object or its parents that is a drop target.
inline engine::Component* HighlightableInParents(engine::GameObject* go) {
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components())
            if (c->IsAlive() && c->isActiveAndEnabled() && AsHighlightable(c.get())) return c.get();
    }
    return nullptr;
}

// The catalogue's top level; -1 without a catalogue.
inline int MaxCarLevel() {
    const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? factory->MaxLevel() : -1;
}

// A car of an unlocked level from the catalogue; null for a locked level or without a catalogue.
inline MergeableObject* MakeCar(int level) {
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? factory->Create(level, false, false, false) : nullptr;
}

} // namespace pitlane::garage::board
