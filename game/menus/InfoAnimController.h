#pragma once
// The short informational toasts, as the garage board asks for them ("the track is full"). The toast
// player answers when it exists; until then a toast request shows nothing.

#include "engine/core/Seams.h"

#include <string>

namespace pitlane::menus {

class InfoAnimController {
  public:
    static inline engine::Hook<void(const std::string& text)> showInfo{[](const std::string&) {}};

    static void ShowInfo(const std::string& text) { showInfo(text); }
};

} // namespace pitlane::menus
