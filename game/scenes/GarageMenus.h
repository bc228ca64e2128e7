#pragma once
// The garage's menus: the navigator with its container, close button and menu panels (the race menu
// with its slots, and the shells of the menus filled in later), the race-rewards popup, the
// advert-race and boss-race popups and the toast, on a canvas of their own; and the race button.
//
// Widget paths: Garage/Menus/Submenu (the container: Backdrop, XButton, RaceMenu, Boosts, ...),
// Garage/Menus/Submenu/RaceMenu/Slot0 (boss) .. Slot3 with RaceButton, Car, Reward1, Reward2, Timer,
// Garage/Menus/RaceRewards/AcceptWindow/AcceptButton, Garage/Menus/AdRacePopup/StartButton and
// NormalButton, Garage/Menus/BossRacePopup/StartButton, Garage/Menus/Toast,
// Garage/Menus/Submenu/Exit/QuitButton, Garage/Canvas/RaceButton.

#include "engine/core/GameObject.h"

namespace pitlane::game {

// root: the garage's root object; hud: the garage canvas (for the race button); challenge: the
// earning track's boss button (opens the boss-race popup), or null.
void BuildGarageMenus(engine::Transform* root, engine::Transform* hud, engine::GameObject* challenge);

} // namespace pitlane::game
