#pragma once
// The profile menu's class-wide switches that other parts read: the idle hints and the lap-coin
// effects. The menu itself is built later; until then the currency bar reads the stored switches when
// it is created, so a stored "lapCoinsOn" of 0 already turns the lap-coin icons off.

namespace pitlane::menus {

class ProfileMenu {
  public:
    static constexpr const char* HINTS_ON_KEY = "hintsOn";
    static constexpr const char* LAP_COINS_ON_KEY = "lapCoinsOn";

    // Idle hints shown (read by the hints).
    static bool hintsOn;
    // Lap coins fly in as icons with sound; off, they are credited at once without effects.
    static bool lapCoinsOn;

    // Reads both switches from the stored settings; a missing key gives true.
    static void ReadStoredSwitches();

  private:
    static const bool _resetRegistered;
};

} // namespace pitlane::menus
