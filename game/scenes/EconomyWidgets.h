#pragma once
// The garage's economy widgets, as an editor's scene would hold them: the HUD's offline-earnings popup
// and speed-boost badge (MainMenu), the exchange panel of the ultra-currency menu, and (in the menus'
// container) the speed-boost and time-warp menus.

#include "engine/core/GameObject.h"

namespace pitlane::garage {
class MainMenu;
}
namespace pitlane::menus {
class Submenus;
class SpeedBoostMenu;
class BoostsMenu;
class UltraCurrencyMenu;
} // namespace pitlane::menus

namespace pitlane::game {

// All of them: the speed-boost and time-warp menus in the navigator's container (given to the navigator),
// the HUD menu on its own canvas over the menus with the speed-boost button, and the time-warp button on
// the garage's own screen (hud).
void BuildEconomyMenus(engine::Transform* root, engine::Transform* container, engine::Transform* hud,
                       menus::Submenus* submenus);

// The HUD menu on its own canvas: the offline popup (hidden) and the speed-boost button with its glow.
garage::MainMenu* BuildMainMenu(engine::Transform* root);
// The exchange panel (hidden) on the HUD canvas of the main menu, and the button that opens it.
menus::UltraCurrencyMenu* BuildExchangePanel(garage::MainMenu* hud);
// The panels go into the container; the menus themselves onto the holder, which stays active.
menus::SpeedBoostMenu* BuildSpeedBoostMenu(engine::Transform* container, engine::GameObject* holder);
menus::BoostsMenu* BuildTimeWarpMenu(engine::Transform* container, engine::GameObject* holder);

} // namespace pitlane::game
