#pragma once
// The garage's car shop tray (the carousel of cards, the buy button, the arrows, the close button),
// the shop button that opens it, and the car-upgrade offer's popup, built on the garage's canvas.

#include "engine/core/GameObject.h"

namespace pitlane::game {

void BuildCarShop(engine::Transform* canvasRoot);

} // namespace pitlane::game
