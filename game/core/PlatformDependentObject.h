#pragma once
// An object kept only on the platforms it is marked for.

#include "engine/core/GameObject.h"

namespace pitlane::game {

// An object kept only on the platforms it is marked for: without `android` it is gone at creation,
// before any of its other components start.
class PlatformDependentObject : public engine::Component {
  public:
    const char* TypeName() const override { return "PlatformDependentObject"; }

    // Scene data.
    bool android = false;
    bool ios = false; // not consulted

    void Awake() override;
};

} // namespace pitlane::game
