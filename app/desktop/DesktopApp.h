#pragma once
// The window's main loop: the same Host as the runner, fed with real time in whole 1/60 s frames
// (at most FrameClock::MAX_FRAMES per drawn frame), mouse and keys as the game's input, window events
// as application events, and a drawn frame after each batch of game frames.

#include "app/common/Host.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/FontLocator.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pitlane::desktop {

struct DesktopOptions {
    app::HostOptions host;
    std::string scriptText; // a timed input script, already read
    bool hasScript = false;
    std::optional<double> seconds; // game seconds to run, then quit; none: until the window closes
    std::string dump;              // state dump written at the end
    // Screenshots after this many game seconds, in any order.
    std::vector<std::pair<double, std::string>> screenshots;
    WindowOptions window;
    std::optional<FontFace> font; // none: found through fontconfig
    bool audio = true;
    bool testScene = false; // the built-in drawing check instead of the game's start-up
};

// Runs until the window closes, the game quits or the run length is over. The exit code: 0, 1 when
// the window could not be opened or the dump not written, 2 for a bad script.
int RunDesktop(const DesktopOptions& options);

} // namespace pitlane::desktop
