#pragma once
// The race controller's class-wide flags that other subsystems read. Only the flags live here for
// now; the race itself builds on this class.

namespace pitlane::race {

class RaceController {
  public:
    // A race scene is running: saves leave "lastEarnTime" alone.
    static bool InRaceMode;
    // One-shot: the next offline-earnings check is skipped.
    static bool SkipOfflineEarnings;

  private:
    static const bool _resetRegistered;
};

} // namespace pitlane::race
