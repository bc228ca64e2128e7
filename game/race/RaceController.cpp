#include "game/race/RaceController.h"

#include "engine/core/Runtime.h"

namespace pitlane::race {

bool RaceController::InRaceMode = false;
bool RaceController::SkipOfflineEarnings = false;

const bool RaceController::_resetRegistered = engine::RegisterProcessReset([] {
    InRaceMode = false;
    SkipOfflineEarnings = false;
});

} // namespace pitlane::race
