/*
 * Runs delayed actions as routines on the component that woke last, which Instance hands out until
 * it is destroyed or the process resets.
 */
#include "game/core/DelayTimer.h"

#include "engine/core/Runtime.h"

namespace pitlane::game {

namespace {
engine::Ref<DelayTimer> g_instance;
const bool g_resetRegistered = engine::RegisterProcessReset([] { g_instance.Reset(); });
} // namespace

DelayTimer* DelayTimer::Instance() {
    return g_instance.Get();
}

void DelayTimer::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    g_instance = engine::Ref<DelayTimer>(this);
}

void DelayTimer::DelayAction(float seconds, std::function<void()> action) {
    if (!action) return;
    StartRoutine(RunAfter(seconds, std::move(action)));
}

// The action is taken by value so that the routine's own frame keeps it alive through the wait.
engine::Routine DelayTimer::RunAfter(float seconds, std::function<void()> action) {
    co_await engine::Wait::Seconds(seconds);
    action();
}

} // namespace pitlane::game
