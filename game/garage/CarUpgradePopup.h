#pragma once
// The car-upgrade offer's "open" query, read by the board's random crates (none drops while the offer
// is open). The offer answers when it exists; until then it is never open.

#include "engine/core/Seams.h"

namespace pitlane::garage {

class CarUpgradePopup {
  public:
    static inline engine::Hook<bool()> IsOpen{[] { return false; }};
};

} // namespace pitlane::garage
