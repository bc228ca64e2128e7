// When the garage board checks the offline earnings: after the restore, and after a resume or a regained
// focus. The guards between checks count real time, which runs on while the game is away (game time does
// not), so that they merge checks that come together and never swallow an absence.

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/guidance/TutorialManager.h"

#include <algorithm>
#include <fmt/format.h>

namespace pitlane::garage {

using game::ZeltPlayerPrefs;

void MergeArea::HandleOfflineEarnings() {
    const engine::DateTime now = game::GameClock::UnbiasedNow();
    if (_lastOfflineHandleClock && now.SecondsSince(*_lastOfflineHandleClock) < OFFLINE_CHECK_MIN_SECONDS &&
        now >= *_lastOfflineHandleClock)
        return;
    if (!guidance::TutorialManager::ShouldShowOfflineEarnings()) return;
    if (ZeltPlayerPrefs::HasKey(game::keys::LAST_EARN_TIME)) {
        const std::string text = ZeltPlayerPrefs::GetString(game::keys::LAST_EARN_TIME.name);
        engine::DateTime last;
        if (!engine::DateTime::TryParseStored(text, last)) {
            engine::LogSink::Warning(fmt::format("stored \"{}\" is not a time ('{}'); no offline earnings",
                                                 game::keys::LAST_EARN_TIME.name, text));
        } else {
            const double elapsed = std::min(now.SecondsSince(last), threeHours);
            game::Util::LogFormat("<color=red>Time since last earnings {0}</color>", elapsed);
            if (elapsed > 0)
                if (ActionArea* area = ActionArea::Instance()) area->ProcessOfflineEarnings(elapsed);
        }
    }
    lastOfflineEarningsHandle = engine::Time::time();
    _lastOfflineHandleClock = now;
}

engine::Routine MergeArea::HandleOfflineEarnings_Delayed() {
    co_await engine::Wait::Seconds(OFFLINE_CHECK_DELAY);
    _offlineCheckPending = false;
    // Before the restore the board's own check has not run; it will.
    if (_stateLoaded) HandleOfflineEarnings();
}

void MergeArea::OnApplicationPause(bool paused) {
    if (paused || _offlineCheckPending || isDuplicate()) return;
    _offlineCheckPending = true;
    StartRoutine(HandleOfflineEarnings_Delayed());
}

void MergeArea::OnApplicationFocus(bool focused) {
    OnApplicationPause(!focused);
}

} // namespace pitlane::garage
