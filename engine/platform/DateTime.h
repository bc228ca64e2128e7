#pragma once
// Calendar time as the game keeps it: 100 ns ticks counted from 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar, with no time zone attached. TimeSpan is the difference of two of them.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pitlane::engine {

class TimeSpan {
  public:
    static constexpr std::int64_t TICKS_PER_MILLISECOND = 10'000;
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
    static constexpr std::int64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
    static constexpr std::int64_t TICKS_PER_DAY = 24 * TICKS_PER_HOUR;

    constexpr TimeSpan() = default;
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    // Rounds to the nearest tick; NaN gives zero and values beyond the tick range saturate.
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromDays(double days);

    constexpr std::int64_t Ticks() const { return _ticks; }
    constexpr double TotalSeconds() const { return static_cast<double>(_ticks) / TICKS_PER_SECOND; }
    constexpr double TotalMinutes() const { return static_cast<double>(_ticks) / TICKS_PER_MINUTE; }
    constexpr double TotalHours() const { return static_cast<double>(_ticks) / TICKS_PER_HOUR; }
    constexpr double TotalDays() const { return static_cast<double>(_ticks) / TICKS_PER_DAY; }

    constexpr auto operator<=>(const TimeSpan&) const = default;
    constexpr TimeSpan operator-() const { return TimeSpan(-_ticks); }

  private:
    constexpr explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}
    std::int64_t _ticks = 0;
};

class DateTime {
  public:
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000; // 1970-01-01 00:00:00

    // The default value is MinValue(), as an unset stored date is.
    constexpr DateTime() = default;
    static constexpr DateTime MinValue() { return DateTime(0); }
    static constexpr DateTime MaxValue() { return DateTime(MAX_TICKS); }
    // Ticks outside 0..MAX_TICKS are clamped into it.
    static constexpr DateTime FromTicks(std::int64_t ticks) {
        return DateTime(ticks < 0 ? 0 : ticks > MAX_TICKS ? MAX_TICKS : ticks);
    }

    // Years 1..9999; an impossible date or time (month 13, 30 February, hour 24...) gives nothing.
    static std::optional<DateTime> TryFromYMDHMS(int year, int month, int day, int hour, int minute,
                                                 int second, int millisecond = 0);
    // As TryFromYMDHMS, but an impossible value is logged and gives MinValue().
    static DateTime FromYMDHMS(int year, int month, int day, int hour, int minute, int second,
                               int millisecond = 0);
    // Seconds since 1970-01-01 00:00:00, rounded to the nearest tick and clamped to the valid range
    // (NaN gives MinValue()).
    static DateTime FromUnixSeconds(double seconds);
    double ToUnixSeconds() const;

    static bool IsLeapYear(int year);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const { return _ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const; // 1..366
    int Hour() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_HOUR % 24); }
    int Minute() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_MINUTE % 60); }
    int Second() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_SECOND % 60); }
    int Millisecond() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_MILLISECOND % 1000); }
    // Midnight of the same day.
    DateTime Date() const { return DateTime(_ticks - _ticks % TimeSpan::TICKS_PER_DAY); }
    TimeSpan TimeOfDay() const { return TimeSpan::FromTicks(_ticks % TimeSpan::TICKS_PER_DAY); }
    // Drops the fraction of a second, which the stored text form cannot hold.
    DateTime TruncatedToSeconds() const { return DateTime(_ticks - _ticks % TimeSpan::TICKS_PER_SECOND); }

    // Additions round to the nearest tick and saturate at MinValue()/MaxValue(); NaN adds nothing.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(double days) const;

    // Positive when this is later than other.
    double SecondsSince(DateTime other) const { return (*this - other).TotalSeconds(); }

    // The stored form: "MM/dd/yyyy HH:mm:ss", 24-hour clock, whole seconds (the fraction is dropped).
    std::string ToStoredText() const;
    // The form shown to the player and written to logs; the same text as the stored form.
    std::string ToGeneralText() const { return ToStoredText(); }
    // Accepts exactly the stored form; anything else (other separators, missing zero padding, blanks,
    // fields out of range, an impossible date) returns false and leaves result untouched.
    static bool TryParseStored(std::string_view text, DateTime& result);

    constexpr auto operator<=>(const DateTime&) const = default;
    friend constexpr TimeSpan operator-(DateTime a, DateTime b) {
        return TimeSpan::FromTicks(a._ticks - b._ticks);
    }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Add(-b); }
    friend std::ostream& operator<<(std::ostream& out, const DateTime& value);

  private:
    constexpr explicit DateTime(std::int64_t ticks) : _ticks(ticks) {}
    std::int64_t _ticks = 0;
};

} // namespace pitlane::engine
