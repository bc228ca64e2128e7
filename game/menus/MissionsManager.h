#pragma once
// The missions' entry point for events counted elsewhere (merges, cars obtained, watched videos). The
// mission rows, their stored counts and prizes are built later; the missions menu registers itself
// here when it exists, and until then a counted event goes nowhere.

#include "game/core/CoreHooks.h"

namespace pitlane::menus {

// The stored keys use the names ("missionMERGE0").
enum class MissionType { WATCH_ADS = 0, MERGE = 1, RACE = 2 };

class MissionsManager {
  public:
    // What the missions menu does with a counted event.
    class Counter {
      public:
        virtual ~Counter() = default;
        virtual void IncrementMission(MissionType missionType, int level) = 0;
    };

    // Counts one event of this type and level (RACE levels are counted from 1, the others take 0) on
    // every row of that kind; nothing while no missions menu is registered.
    static void IncrementMission(MissionType missionType, int level);

    // The missions menu registers itself (owner: its component); the link reads as empty once the
    // owner is destroyed.
    static void Register(engine::Component* owner, Counter* counter);
    static Counter* Current();

  private:
    static game::HookSlot<Counter> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::menus
