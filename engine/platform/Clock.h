#pragma once
// The calendar clocks the game reads, all injected so tests and the runner can move time at will:
// the device clock, a settable fake one, and the cheat-resistant clock (device time minus an offset).

#include "engine/platform/DateTime.h"

namespace pitlane::engine {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

// The device's system clock, read as UTC: the game has no time zones, and UTC never jumps on a
// daylight-saving change.
class DeviceClock final : public Clock {
  public:
    DateTime Now() const override;
};

// A clock that stands still until told otherwise; tests and the runner use it to jump (offline time).
class FakeClock final : public Clock {
  public:
    // 2020-01-01 00:00:00 unless given.
    FakeClock();
    explicit FakeClock(DateTime start) : _now(start) {}

    DateTime Now() const override { return _now; }
    void Set(DateTime now) { _now = now; }
    // Negative seconds jump back; the result saturates at MinValue()/MaxValue().
    void Advance(double seconds) { _now = _now.AddSeconds(seconds); }
    void Advance(TimeSpan span) { _now = _now.Add(span); }

  private:
    DateTime _now;
};

// Device time minus an offset in seconds. The game works the offset out and stores it itself; this
// clock only applies it. The device clock must outlive this one.
class CheatResistantClock final : public Clock {
  public:
    explicit CheatResistantClock(const Clock& device) : _device(device) {}

    DateTime Now() const override { return _device.Now().AddSeconds(-_offsetSeconds); }
    void SetOffsetSeconds(double seconds) { _offsetSeconds = seconds; }
    double OffsetSeconds() const { return _offsetSeconds; }

  private:
    const Clock& _device;
    double _offsetSeconds = 0;
};

} // namespace pitlane::engine
