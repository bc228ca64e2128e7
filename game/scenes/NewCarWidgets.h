#pragma once
// The new-car reveal's widgets and stage (NewCarWidgets.cpp).

#include "engine/core/GameObject.h"

namespace pitlane::menus {
class NewCarMenu;
class Submenus;
} // namespace pitlane::menus

namespace pitlane::game {

// The reveal's stage under root and its panel in the navigator's container; returns the panel's menu.
menus::NewCarMenu* BuildNewCarReveal(engine::Transform* root, engine::Transform* container,
                                     menus::Submenus* submenus);

} // namespace pitlane::game
