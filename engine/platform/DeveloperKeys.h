#pragma once
// Whether the developer keys are on: shortcuts that hand out currency or jump the game, meant for
// development builds and test runs only. The host sets the switch as a runtime service (off unless a
// front end's option turns it on); without the service the keys are off.

#include "engine/core/Runtime.h"

namespace pitlane::engine {

struct DeveloperKeys {
    bool enabled = false;

    static bool On() {
        if (!Runtime::HasCurrent()) return false;
        const DeveloperKeys* keys = Runtime::Current().GetService<DeveloperKeys>();
        return keys && keys->enabled;
    }
};

} // namespace pitlane::engine
