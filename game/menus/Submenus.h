#pragma once
// The submenu system's entry points that the garage board uses: the VIP tile opens the VIP menu. The
// menus are built later and register their navigator here; until then the tile opens nothing.

#include "game/core/CoreHooks.h"

namespace pitlane::menus {

class Submenus {
  public:
    class Navigator {
      public:
        virtual ~Navigator() = default;
        virtual void OpenVipMenu() = 0;
    };

    static void OpenVipMenu();

    static void Register(engine::Component* owner, Navigator* navigator);
    static Navigator* Current();

  private:
    static game::HookSlot<Navigator> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::menus
