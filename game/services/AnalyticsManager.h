#pragma once
// The analytics reports the garage board sends. The analytics facade (its events, parameters and the
// platform's analytics sink) is built later and registers its reporter here; until then a report goes
// nowhere.

#include "game/core/CoreHooks.h"

namespace pitlane::services {

class AnalyticsManager {
  public:
    class Reporter {
      public:
        virtual ~Reporter() = default;
        virtual void AchievedLevel(int level) = 0;
    };

    // A merge made a new highest car level.
    static void AchievedLevel(int level);

    static void Register(engine::Component* owner, Reporter* reporter);
    static Reporter* Current();

  private:
    static game::HookSlot<Reporter> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::services
