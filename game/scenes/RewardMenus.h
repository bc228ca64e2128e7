#pragma once
// The garage's reward menus as the editor's scene would hold them: the missions menu, the prize wheel,
// the daily check-in, the free-gems panel and the leaderboard menu in the navigator's container, and
// their buttons on the garage screen.

namespace pitlane::engine {
class Transform;
}
namespace pitlane::menus {
class Submenus;
}

namespace pitlane::game {

void BuildRewardMenus(engine::Transform* container, engine::Transform* hud, menus::Submenus* submenus);

} // namespace pitlane::game
