#pragma once
// The missions' entry point for events counted elsewhere (merges, cars obtained, watched videos): an
// explicit call, in the order the counting places make it. The mission rows, their stored counts and
// prizes answer when they exist; until then a counted event goes nowhere.

#include "engine/core/Seams.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

// The stored keys use the names ("missionMERGE0").
enum class MissionType { WATCH_ADS = 0, MERGE = 1, RACE = 2 };

// "WATCH_ADS", "MERGE", "RACE".
constexpr const char* MissionTypeName(MissionType type) {
    switch (type) {
    case MissionType::WATCH_ADS:
        return "WATCH_ADS";
    case MissionType::MERGE:
        return "MERGE";
    case MissionType::RACE:
        return "RACE";
    }
    return "?";
}

class MissionsManager : public SubmenuShell {
  public:
    const char* TypeName() const override { return "MissionsManager"; }

    static inline engine::Hook<void(MissionType missionType, int level)> incrementMission{
        [](MissionType, int) {}};

    // Counts one event of this type and level (RACE levels are counted from 1, the others take 0) on
    // every row of that kind.
    static void IncrementMission(MissionType missionType, int level) { incrementMission(missionType, level); }
};

} // namespace pitlane::menus
