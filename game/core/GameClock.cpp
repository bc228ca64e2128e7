#include "game/core/GameClock.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"

namespace pitlane::game {

namespace {
bool g_warned = false;
const bool g_resetRegistered = engine::RegisterProcessReset([] { g_warned = false; });

// A host that forgot a clock still gets a sensible time, with one clear line in the log.
engine::DateTime FallbackNow(const char* which) {
    if (!g_warned) {
        g_warned = true;
        engine::LogSink::Error(std::string("no ") + which + " clock service; using the system clock");
    }
    return engine::DeviceClock().Now();
}
} // namespace

engine::DateTime GameClock::UnbiasedNow() {
    if (engine::Runtime::HasCurrent())
        if (auto* clock = engine::Runtime::Current().GetService<engine::CheatResistantClock>())
            return clock->Now();
    return FallbackNow("cheat-resistant");
}

engine::DateTime GameClock::DeviceNow() {
    if (engine::Runtime::HasCurrent())
        if (auto* clock = engine::Runtime::Current().GetService<engine::Clock>()) return clock->Now();
    return FallbackNow("device");
}

} // namespace pitlane::game
