#pragma once
// The car-upgrade offer's class-wide "open" flag, read by the board's random crates (none drops while
// the offer is open). The offer is built later and sets the flag; until then it is never open.

namespace pitlane::garage {

class CarUpgradePopup {
  public:
    static bool IsOpen;

  private:
    static const bool _resetRegistered;
};

} // namespace pitlane::garage
