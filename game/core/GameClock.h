#pragma once
// The game's two calendar clocks, read from the runtime's services: the cheat-resistant clock that
// every stored time stamp uses, and the device clock of the prize wheel, check-in and free gems.

#include "engine/platform/DateTime.h"

namespace pitlane::game {

class GameClock {
  public:
    // Now on the cheat-resistant clock (device time minus the stored offset).
    static engine::DateTime UnbiasedNow();
    // Now on the device clock.
    static engine::DateTime DeviceNow();
};

} // namespace pitlane::game
