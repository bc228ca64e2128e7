#pragma once
// The builder of the garage's guidance layer (GuidanceWidgets.cpp).

#include "engine/core/GameObject.h"

namespace pitlane::game {

// The focus circle, the mascot and boss panels, the free-standing bubble and the pointing hand, on a
// canvas of their own under root.
void BuildGuidanceOverlay(engine::Transform* root);

} // namespace pitlane::game
