#include "engine/platform/Clock.h"

#include <chrono>

namespace pitlane::engine {

DateTime DeviceClock::Now() const {
    // The system clock counts from the Unix epoch; one DateTime tick is 100 ns.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto sinceEpoch =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime::FromTicks(DateTime::UNIX_EPOCH_TICKS + sinceEpoch.count());
}

FakeClock::FakeClock() : _now(DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0)) {}

} // namespace pitlane::engine
