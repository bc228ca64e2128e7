#pragma once
// The submenu system's entry points that other parts use: the VIP tile opens the VIP menu, and the
// currency fly-ins ask whether a submenu is up (coins then fly to the submenu's counter). The menus
// answer when they exist; until then the tile opens nothing and no submenu is up. A submenu that comes
// up is announced as game::events::submenuOpened.

#include "engine/core/Seams.h"

namespace pitlane::menus {

class Submenus {
  public:
    static inline engine::Hook<void()> openVipMenu{[] {}};
    static inline engine::Hook<bool()> subMenuOpen{[] { return false; }};

    static void OpenVipMenu() { openVipMenu(); }
    static bool SubMenuOpen() { return subMenuOpen(); }
};

} // namespace pitlane::menus
