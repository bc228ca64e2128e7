#pragma once
// The short informational toasts, as the garage board asks for them ("the track is full"). The toast
// player is built later and registers itself here; until then a toast request shows nothing.

#include "game/core/CoreHooks.h"

#include <string>

namespace pitlane::menus {

class InfoAnimController {
  public:
    class Toasts {
      public:
        virtual ~Toasts() = default;
        virtual void ShowInfo(const std::string& text) = 0;
    };

    static void ShowInfo(const std::string& text);

    static void Register(engine::Component* owner, Toasts* toasts);
    static Toasts* Current();

  private:
    static game::HookSlot<Toasts> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::menus
