#pragma once
// The experience level's widgets: the garage's level badge with its progress bar (which carries the
// XPManager), the level-up menu and the profile menu. Each builder makes its panel hidden.
//
// Widget paths: Garage/Canvas/TrackArea/Level (the badge, a button that opens the profile menu) with
// Hop/Badge/Number and Hop/Bar/Fill; in the menus' container LevelUp (Prize/Gems/Amount, Prize/Coins,
// NewParkingSpot, NewRacingSpot, Buttons/AcceptButton, Buttons/VideoButton) and Profile (Level/Number,
// XP/Amount, XP/Bar/Fill, Name, EarningsPerSecond/Amount, TotalEarnings/Amount, Sound, Music, Hints).

#include "engine/core/GameObject.h"

namespace pitlane::menus {
class XPManager;
class LevelUpMenu;
class ProfileMenu;
} // namespace pitlane::menus

namespace pitlane::game {

// The level badge at the top left of the track's drop area.
menus::XPManager* BuildXPBadge(engine::Transform* trackArea);
// The level-up menu's panel in the menus' container; it reloads the scene's earning track.
menus::LevelUpMenu* BuildLevelUpMenu(engine::Transform* container);
menus::ProfileMenu* BuildProfileMenu(engine::Transform* container);

} // namespace pitlane::game
