#pragma once
// The garage's economy widgets, as an editor's scene would hold them: the HUD's offline-earnings popup
// and speed-boost badge (MainMenu), the exchange panel of the ultra-currency menu, and (in the menus'
// container) the speed-boost and time-warp menus.

#include "engine/core/GameObject.h"

namespace pitlane::garage {
class MainMenu;
}
namespace pitlane::menus {
class SpeedBoostMenu;
class BoostsMenu;
class UltraCurrencyMenu;
} // namespace pitlane::menus

namespace pitlane::game {

// The HUD menu on its own canvas above the garage: the offline popup (hidden) and the boost badge.
garage::MainMenu* BuildMainMenu(engine::Transform* root);
// The exchange panel (hidden) on the HUD canvas of the main menu, and the button that opens it.
menus::UltraCurrencyMenu* BuildExchangePanel(garage::MainMenu* hud);

} // namespace pitlane::game
