/*
 * Converts between tick counts and calendar fields, and builds the saturating arithmetic and the
 * stored text form on that. Going in, TryFromYMDHMS checks the fields, DaysFromDate counts whole
 * days and the time of day is added as ticks. Going out, the ticks are divided by a day and
 * DateFromDays splits the quotient, anew on each Year(), Month() or Day() call. Additions in
 * seconds or days become rounded ticks through TimeSpan and end in AddTicks, which keeps the
 * result within 0..MAX_TICKS. The calendar code depends on that range, since its divisions assume
 * a day count that is not negative.
 */
#include "engine/platform/DateTime.h"

#include "engine/platform/Log.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <ostream>

namespace pitlane::engine {

namespace {

// Each length includes its leap days: 400 * 365 + 97, 100 * 365 + 24 and 4 * 365 + 1.
constexpr std::int64_t DAYS_PER_400_YEARS = 146'097;
constexpr std::int64_t DAYS_PER_100_YEARS = 36'524;
constexpr std::int64_t DAYS_PER_4_YEARS = 1'461;
constexpr std::int64_t DAYS_PER_YEAR = 365;

// Days before the first of each month, in a common year and in a leap year.
constexpr int DAYS_BEFORE_MONTH[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Days from 0001-01-01 to the given (valid) date.
std::int64_t DaysFromDate(int year, int month, int day) {
    const std::int64_t y = year - 1;
    const int leap = DateTime::IsLeapYear(year) ? 1 : 0;
    // The three divisions count the leap days in the y full years before this one. For 1970-01-01,
    // y is 1969: 718685 + 492 - 19 + 4 = 719162 days, which times TICKS_PER_DAY is
    // UNIX_EPOCH_TICKS.
    return y * DAYS_PER_YEAR + y / 4 - y / 100 + y / 400 + DAYS_BEFORE_MONTH[leap][month - 1] + day - 1;
}

struct CivilDate {
    int year;
    int month;
    int day;
    int dayOfYear; // 0-based
};

// The inverse of DaysFromDate, for days >= 0: peels off whole 400-, 100-, 4- and 1-year blocks.
// Day 719162 gives 4, 3, 17 and 1 with 0 days left, so the year is 1600 + 300 + 68 + 1 + 1 = 1970.
CivilDate DateFromDays(std::int64_t days) {
    const std::int64_t n400 = days / DAYS_PER_400_YEARS;
    days %= DAYS_PER_400_YEARS;
    std::int64_t n100 = days / DAYS_PER_100_YEARS;
    // The last century of a cycle is a day longer, so day 146096 divides to 4; uncapped, it would
    // land in the following year.
    if (n100 == 4) n100 = 3; // 31 December of a year divisible by 400
    days -= n100 * DAYS_PER_100_YEARS;
    const std::int64_t n4 = days / DAYS_PER_4_YEARS;
    days %= DAYS_PER_4_YEARS;
    std::int64_t n1 = days / DAYS_PER_YEAR;
    if (n1 == 4) n1 = 3; // 31 December of a leap year
    days -= n1 * DAYS_PER_YEAR;

    CivilDate date{};
    date.year = static_cast<int>(400 * n400 + 100 * n100 + 4 * n4 + n1 + 1);
    date.dayOfYear = static_cast<int>(days);
    const auto& before = DAYS_BEFORE_MONTH[DateTime::IsLeapYear(date.year) ? 1 : 0];
    int month = 1;
    // before[month] is where the next month starts. Day 59 of a common year passes 31 and 59 but
    // not 90, giving month 3, day 1.
    while (month < 12 && before[month] <= date.dayOfYear)
        ++month;
    date.month = month;
    date.day = date.dayOfYear - before[month - 1] + 1;
    return date;
}

// Rounds a tick count held as a double, saturating at +-INT64_MAX (NaN is the caller's business).
std::int64_t SaturatedTicks(double ticks) {
    constexpr double LIMIT = 9.2e18; // just below 2^63, so the conversion below is defined
    if (ticks >= LIMIT) return std::numeric_limits<std::int64_t>::max();
    // Not INT64_MIN, because negating that in TimeSpan's unary minus would overflow.
    if (ticks <= -LIMIT) return -std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::llround(ticks));
}

// Parses exactly `count` decimal digits.
bool ParseDigits(std::string_view text, size_t at, size_t count, int& value) {
    // The index is not checked here: the caller must know that at + count lies within the text, as
    // TryParseStored does by its length test. Signs and blanks are refused.
    int result = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

} // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    // NaN would fail both limit tests in SaturatedTicks and reach llround, which has no defined
    // result for it.
    if (std::isnan(seconds)) return TimeSpan();
    return TimeSpan(SaturatedTicks(seconds * TICKS_PER_SECOND));
}

TimeSpan TimeSpan::FromDays(double days) {
    if (std::isnan(days)) return TimeSpan();
    return TimeSpan(SaturatedTicks(days * TICKS_PER_DAY));
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    // The 13th table entry, the length of the year, lets December use the same subtraction: 365 -
    // 334 = 31.
    const auto& before = DAYS_BEFORE_MONTH[IsLeapYear(year) ? 1 : 0];
    return before[month] - before[month - 1];
}

std::optional<DateTime> DateTime::TryFromYMDHMS(int year, int month, int day, int hour, int minute,
                                                int second, int millisecond) {
    // The ranges are checked first because DaysFromDate uses the month as a table index.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    const std::int64_t ticks = DaysFromDate(year, month, day) * TimeSpan::TICKS_PER_DAY +
                               hour * TimeSpan::TICKS_PER_HOUR + minute * TimeSpan::TICKS_PER_MINUTE +
                               second * TimeSpan::TICKS_PER_SECOND +
                               millisecond * TimeSpan::TICKS_PER_MILLISECOND;
    return DateTime(ticks);
}

DateTime DateTime::FromYMDHMS(int year, int month, int day, int hour, int minute, int second,
                              int millisecond) {
    if (auto value = TryFromYMDHMS(year, month, day, hour, minute, second, millisecond)) return *value;
    LogSink::Error(
        fmt::format("DateTime: impossible date {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}, using {}", year,
                    month, day, hour, minute, second, millisecond, MinValue().ToStoredText()));
    return MinValue();
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    // Checked here because AddSeconds ignores NaN, which would give 1970 instead of MinValue().
    if (std::isnan(seconds)) return MinValue();
    return DateTime(UNIX_EPOCH_TICKS).AddSeconds(seconds);
}

double DateTime::ToUnixSeconds() const {
    return SecondsSince(DateTime(UNIX_EPOCH_TICKS));
}

int DateTime::Year() const {
    return DateFromDays(_ticks / TimeSpan::TICKS_PER_DAY).year;
}
int DateTime::Month() const {
    return DateFromDays(_ticks / TimeSpan::TICKS_PER_DAY).month;
}
int DateTime::Day() const {
    return DateFromDays(_ticks / TimeSpan::TICKS_PER_DAY).day;
}
int DateTime::DayOfYear() const {
    return DateFromDays(_ticks / TimeSpan::TICKS_PER_DAY).dayOfYear + 1;
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Both sides stay well inside int64, so compare before adding rather than overflow.
    if (ticks > MAX_TICKS - _ticks) return MaxValue();
    // _ticks is never negative, so negating it cannot overflow.
    if (ticks < -_ticks) return MinValue();
    return DateTime(_ticks + ticks);
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    // An infinite or huge value arrives as +-INT64_MAX ticks, which AddTicks turns into MaxValue()
    // or MinValue().
    return AddTicks(TimeSpan::FromSeconds(seconds).Ticks());
}

DateTime DateTime::AddDays(double days) const {
    if (std::isnan(days)) return *this;
    return AddTicks(TimeSpan::FromDays(days).Ticks());
}

std::string DateTime::ToStoredText() const {
    const CivilDate date = DateFromDays(_ticks / TimeSpan::TICKS_PER_DAY);
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", date.month, date.day, date.year, Hour(),
                       Minute(), Second());
}

bool DateTime::TryParseStored(std::string_view text, DateTime& result) {
    // MM/dd/yyyy HH:mm:ss
    // 0123456789012345678
    if (text.size() != 19) return false;
    if (text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    // Parsed into locals, so a failure at any later step leaves result as it was.
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!ParseDigits(text, 0, 2, month) || !ParseDigits(text, 3, 2, day) || !ParseDigits(text, 6, 4, year) ||
        !ParseDigits(text, 11, 2, hour) || !ParseDigits(text, 14, 2, minute) ||
        !ParseDigits(text, 17, 2, second))
        return false;
    const auto value = TryFromYMDHMS(year, month, day, hour, minute, second);
    if (!value) return false;
    result = *value;
    return true;
}

std::ostream& operator<<(std::ostream& out, const DateTime& value) {
    // The stored text drops the fraction, so the leftover ticks are printed too; otherwise two
    // unequal values could look the same.
    return out << value.ToStoredText() << " (+" << value.Ticks() % TimeSpan::TICKS_PER_SECOND << " ticks)";
}

} // namespace pitlane::engine
