/*
 * Keeps one time stamp in the preferences store and measures the time passed since it. SaveTime
 * writes the stamp, GetLastTime reads it back, and the offset methods build on that. Without a
 * runtime or store, saving does nothing.
 */
#include "game/core/OfflineTime.h"

#include "engine/core/Runtime.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"

namespace pitlane::game {

namespace {
engine::PrefsStore* Store() {
    return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetService<engine::PrefsStore>() : nullptr;
}
} // namespace

void OfflineTime::SaveTime() {
    if (auto* store = Store()) store->SetString(std::string(OFFLINE_TIME), GameClock::UnbiasedNow().ToGeneralText());
}

engine::DateTime OfflineTime::GetLastTime() const {
    const engine::DateTime now = GameClock::UnbiasedNow();
    auto* store = Store();
    if (!store || !store->HasKey(std::string(OFFLINE_TIME))) return now;
    engine::DateTime stamp = now;
    if (!engine::DateTime::TryParseStored(store->GetString(std::string(OFFLINE_TIME), ""), stamp)) return now;
    return stamp;
}

// A missing or unreadable stamp gives about zero, as GetLastTime then returns now. A stamp 5400
// seconds old gives 90 minutes or 1.5 hours below.
double OfflineTime::GetSecondsOffset() const {
    return (GameClock::UnbiasedNow() - GetLastTime()).TotalSeconds();
}

double OfflineTime::GetMinutesOffset() const {
    return GetSecondsOffset() / 60.0;
}

double OfflineTime::GetHoursOffset() const {
    return GetSecondsOffset() / 3600.0;
}

void OfflineTime::CheckOffline() const {
    (void)GetSecondsOffset();
}

} // namespace pitlane::game
