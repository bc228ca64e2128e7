#pragma once
// Turns real time into whole fixed frames of game time: real seconds accumulate and each 1/60 s owed
// is one frame, at most MAX_FRAMES per rendered frame. A longer stall (a dragged window, a slow
// machine) is dropped rather than replayed in a burst, so game time then runs behind real time.

#include "engine/core/Time.h"

#include <algorithm>

namespace pitlane::desktop {

class FrameClock {
  public:
    static constexpr int MAX_FRAMES = 4;

    // Adds real seconds (negative or NaN counts as none) and returns the frames to run now.
    int Advance(double realSeconds) {
        if (realSeconds > 0) _owed += realSeconds;
        int frames = 0;
        while (_owed >= engine::Time::FRAME_SECONDS && frames < MAX_FRAMES) {
            _owed -= engine::Time::FRAME_SECONDS;
            ++frames;
        }
        _owed = std::min(_owed, engine::Time::FRAME_SECONDS);
        return frames;
    }
    // Real seconds until the next frame is owed.
    double UntilNextFrame() const { return std::max(0.0, engine::Time::FRAME_SECONDS - _owed); }
    // Forgets owed time (after a minimised spell).
    void Reset() { _owed = 0; }

  private:
    double _owed = 0;
};

} // namespace pitlane::desktop
