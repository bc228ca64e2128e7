/*
 * Keeps one currency display and one leaderboard poster for the whole process, each tied to an
 * owning component: Current gives null once that owner is gone, and a process reset empties both
 * slots.
 */
#include "game/core/CoreHooks.h"

#include "engine/core/Runtime.h"

namespace pitlane::game {

namespace {
HookSlot<CurrencyDisplayHook> g_currencyDisplay;
HookSlot<LeaderboardPostHook> g_leaderboardPoster;

const bool g_resetRegistered = engine::RegisterProcessReset([] {
    g_currencyDisplay.Clear();
    g_leaderboardPoster.Clear();
});
} // namespace

void CurrencyDisplayHook::Register(engine::Component* owner, CurrencyDisplayHook* display) {
    // A null owner empties the slot, whatever display is passed.
    g_currencyDisplay.Set(owner, display);
}

CurrencyDisplayHook* CurrencyDisplayHook::Current() {
    return g_currencyDisplay.Get();
}

void LeaderboardPostHook::Register(engine::Component* owner, LeaderboardPostHook* poster) {
    g_leaderboardPoster.Set(owner, poster);
}

LeaderboardPostHook* LeaderboardPostHook::Current() {
    return g_leaderboardPoster.Get();
}

} // namespace pitlane::game
