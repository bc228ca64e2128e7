/*
 * Pins down DateTime, a date held as a count of ticks since 01/01/0001, with its conversions to
 * and from components, stored text and Unix seconds. Known calendar rows and a day-by-day walk
 * check the conversions against independent values, and the later tests cover arithmetic, parsing
 * and the limits. Bad input is handled by rule: the Try functions report failure, the direct
 * factory falls back to MinValue, and arithmetic stops at the ends of the range. Texts carry whole
 * seconds, so tests that care about fractions compare ticks, seconds or DateTime values instead.
 */
#include "engine/platform/DateTime.h"

#include "engine/platform/Log.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// A tick is 100 nanoseconds, so a day has 864,000,000,000. The last day of year 1 is 364 days
// after the start, giving 314,496,000,000,000 ticks, while dayOfYear counts from 1 and gives 365.
struct CalendarCase {
    int year, month, day, hour, minute, second, millisecond;
    std::int64_t ticks; // from an independent proleptic Gregorian calendar
    int dayOfYear;
    const char* text;
};

const std::vector<CalendarCase> CALENDAR_CASES = {
    {1, 1, 1, 0, 0, 0, 0, 0, 1, "01/01/0001 00:00:00"},
    {1, 12, 31, 0, 0, 0, 0, 314496000000000, 365, "12/31/0001 00:00:00"},
    {1970, 1, 1, 0, 0, 0, 0, 621355968000000000, 1, "01/01/1970 00:00:00"},
    {1900, 3, 1, 0, 0, 0, 0, 599317056000000000, 60, "03/01/1900 00:00:00"},       // 1900 is not leap
    {2000, 2, 29, 23, 59, 59, 999, 630874655999990000, 60, "02/29/2000 23:59:59"}, // 2000 is
    {2019, 5, 1, 13, 7, 0, 0, 636923128200000000, 121, "05/01/2019 13:07:00"},
    {2023, 12, 31, 23, 59, 59, 0, 638396639990000000, 365, "12/31/2023 23:59:59"},
    {2024, 2, 29, 6, 30, 15, 250, 638447850152500000, 60, "02/29/2024 06:30:15"},
    {2400, 12, 31, 12, 0, 0, 0, 757366416000000000, 366, "12/31/2400 12:00:00"},
    {9999, 12, 31, 23, 59, 59, 0, 3155378975990000000, 365, "12/31/9999 23:59:59"},
};

TEST(DateTimeTest, ComponentsTicksAndTextAgree) {
    for (const auto& c : CALENDAR_CASES) {
        SCOPED_TRACE(c.text);
        const DateTime d =
            DateTime::FromYMDHMS(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        // The way to ticks and the way back are each checked against the table. A plain round trip
        // would pass if both had the same mistake.
        EXPECT_EQ(d.Ticks(), c.ticks);
        const DateTime fromTicks = DateTime::FromTicks(c.ticks);
        EXPECT_EQ(fromTicks.Year(), c.year);
        EXPECT_EQ(fromTicks.Month(), c.month);
        EXPECT_EQ(fromTicks.Day(), c.day);
        EXPECT_EQ(fromTicks.Hour(), c.hour);
        EXPECT_EQ(fromTicks.Minute(), c.minute);
        EXPECT_EQ(fromTicks.Second(), c.second);
        EXPECT_EQ(fromTicks.Millisecond(), c.millisecond);
        EXPECT_EQ(fromTicks.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(d.ToStoredText(), c.text);
        EXPECT_EQ(d.ToGeneralText(), c.text);

        DateTime parsed;
        ASSERT_TRUE(DateTime::TryParseStored(c.text, parsed));
        // The text has no milliseconds, so the parsed value equals the date cut to whole seconds.
        // This matters for the rows with 999 and 250 milliseconds.
        EXPECT_EQ(parsed, d.TruncatedToSeconds());
    }
}

TEST(DateTimeTest, MinValueIsTheDefaultAndTicksZero) {
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    EXPECT_EQ(DateTime(), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().ToStoredText(), "01/01/0001 00:00:00");
}

TEST(DateTimeTest, EveryDayOfFourHundredYearsRoundTrips) {
    // One full Gregorian cycle, day by day: catches off-by-one errors at every month and leap boundary.
    DateTime day = DateTime::FromYMDHMS(1999, 1, 1, 0, 0, 0);
    int year = 1999, month = 1, dom = 1;
    // 146097 days are 400 * 365 plus 97 leap days. The walk thus ends on the same day and month
    // 400 years later.
    for (int i = 0; i < 146097; ++i) {
        // ASSERT stops at the first wrong day; after one slip the two calendars would disagree on
        // the days that follow as well.
        ASSERT_EQ(day.Year(), year) << day;
        ASSERT_EQ(day.Month(), month) << day;
        ASSERT_EQ(day.Day(), dom) << day;
        ASSERT_EQ(DateTime::FromYMDHMS(year, month, dom, 0, 0, 0), day);
        day = day.AddDays(1);
        // The expected date is carried forward by hand, separately from the ticks, but it relies
        // on DaysInMonth, which has its own test below.
        if (++dom > DateTime::DaysInMonth(year, month)) {
            dom = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    EXPECT_EQ(day, DateTime::FromYMDHMS(2399, 1, 1, 0, 0, 0));
}

TEST(DateTimeTest, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        bool leap;
    };
    // The years 100, 1900 and 2100 divide by 100 but not by 400 and are common years; 400 and 2000
    // divide by 400 and are leap years.
    for (const auto& c : std::vector<Case>{{1, false},
                                           {4, true},
                                           {100, false},
                                           {400, true},
                                           {1900, false},
                                           {2000, true},
                                           {2019, false},
                                           {2024, true},
                                           {2100, false}}) {
        EXPECT_EQ(DateTime::IsLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(DateTime::DaysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    }
    EXPECT_EQ(DateTime::DaysInMonth(2019, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2019, 12), 31);
    // A month outside 1 to 12 has 0 days, so the result doubles as a validity test: no day number
    // from 1 up fits in it.
    EXPECT_EQ(DateTime::DaysInMonth(2019, 0), 0);
    EXPECT_EQ(DateTime::DaysInMonth(2019, 13), 0);
}

TEST(DateTimeTest, ImpossibleComponentsGiveNothingOrMinValueWithALogLine) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // Each row has a single fault, with the other components in range, so no row can be rejected
    // for the wrong reason. The rows for 02/29/2019 and 04/31 need the length of the actual month,
    // not just a limit of 31.
    const std::vector<Case> cases = {
        {0, 1, 1, 0, 0, 0, 0},       {10000, 1, 1, 0, 0, 0, 0}, {2019, 0, 1, 0, 0, 0, 0},
        {2019, 13, 1, 0, 0, 0, 0},   {2019, 2, 29, 0, 0, 0, 0}, {2020, 2, 30, 0, 0, 0, 0},
        {2019, 4, 31, 0, 0, 0, 0},   {2019, 1, 0, 0, 0, 0, 0},  {2019, 1, 1, 24, 0, 0, 0},
        {2019, 1, 1, -1, 0, 0, 0},   {2019, 1, 1, 0, 60, 0, 0}, {2019, 1, 1, 0, 0, 60, 0},
        {2019, 1, 1, 0, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi
                                        << ":" << c.s << "." << c.ms);
        EXPECT_FALSE(DateTime::TryFromYMDHMS(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms).has_value());
        // A new capture for each row keeps a line logged for an earlier row from satisfying this
        // one.
        LogCapture log;
        // MinValue is also a real date, 01/01/0001, so a caller that has to tell the two apart
        // needs the Try form, which returns an empty optional.
        EXPECT_EQ(DateTime::FromYMDHMS(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), DateTime::MinValue());
        EXPECT_TRUE(log.Contains("impossible date"));
    }
}

TEST(DateTimeTest, ParseRejectsMalformedText) {
    // The stored form is exactly 19 characters with two-digit fields and a four-digit year. Some
    // rows have the wrong length; others have 19 characters but a wrong separator, a sign or
    // letter in place of a digit, or a field out of range. The last row gives its length
    // explicitly, because a plain C string would end at the embedded zero and come out as 18
    // characters.
    const std::vector<std::string> bad = {
        "",
        "05/01/2019",
        "05/01/2019 13:07",
        "05/01/2019 13:07:00 ",
        " 05/01/2019 13:07:00",
        "5/1/2019 13:07:00",
        "05/01/19 13:07:00",
        "05-01-2019 13:07:00",
        "05/01/2019T13:07:00",
        "05/01/2019 13.07.00",
        "2019/05/01 13:07:00",
        "05/01/2019 1:07:00 ",
        "0a/01/2019 13:07:00",
        "+5/01/2019 13:07:00",
        "05/01/-019 13:07:00",
        "05/01/2019 13:07:0x",
        "13/01/2019 13:07:00", // month 13
        "00/01/2019 13:07:00",
        "02/29/2019 13:07:00", // not a leap year
        "02/30/2020 13:07:00",
        "04/31/2019 13:07:00",
        "05/00/2019 13:07:00",
        "05/32/2019 13:07:00",
        "05/01/0000 13:07:00",
        "05/01/2019 24:00:00",
        "05/01/2019 13:60:00",
        "05/01/2019 13:07:60",
        "05/01/2019 01:07:00 PM",
        std::string("05/01/2019 13:07:0\0", 19),
    };
    // A valid date other than MinValue, so a parser that clears its output before failing is
    // caught too.
    const DateTime sentinel = DateTime::FromYMDHMS(2001, 2, 3, 4, 5, 6);
    for (const auto& text : bad) {
        DateTime result = sentinel;
        EXPECT_FALSE(DateTime::TryParseStored(text, result)) << '"' << text << '"';
        EXPECT_EQ(result, sentinel) << "failed parse must leave the result alone: \"" << text << '"';
    }
}

TEST(DateTimeTest, ParseAcceptsBoundaryValues) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
    };
    // The first and last representable seconds, a real leap day, and a year below 1000, which must
    // be padded to four digits.
    for (const auto& c : std::vector<Case>{{"02/29/2024 00:00:00", 2024, 2, 29, 0, 0, 0},
                                           {"12/31/9999 23:59:59", 9999, 12, 31, 23, 59, 59},
                                           {"01/01/0001 00:00:00", 1, 1, 1, 0, 0, 0},
                                           {"09/09/0999 09:09:09", 999, 9, 9, 9, 9, 9}}) {
        DateTime result;
        ASSERT_TRUE(DateTime::TryParseStored(c.text, result)) << c.text;
        EXPECT_EQ(result, DateTime::FromYMDHMS(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.text;
    }
}

TEST(DateTimeTest, TextDropsTheFractionOfASecond) {
    const DateTime d = DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0, 999);
    // The fraction is cut, not rounded: 999 milliseconds still show as second 00.
    EXPECT_EQ(d.ToStoredText(), "05/01/2019 13:07:00");
    EXPECT_EQ(d.TruncatedToSeconds(), DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0));
    // A millisecond has 10,000 ticks, so 999 milliseconds plus 9,999 ticks are one tick short of a
    // full second and must still be cut to 13:07:00.
    EXPECT_EQ(d.AddTicks(9999).TruncatedToSeconds(), DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0));
}

TEST(DateTimeTest, AddSecondsCrossesDayMonthAndYearBoundaries) {
    struct Case {
        DateTime start;
        double seconds;
        const char* expected;
    };
    // Half a second before 03/01/2019 is 23:59:59.5 on the day before, shown as 23:59:59. The last
    // row adds 731 days, 365 for 2019 and 366 for the leap year 2020, and so lands exactly on
    // 01/01/2021.
    const std::vector<Case> cases = {
        {DateTime::FromYMDHMS(2019, 5, 1, 23, 59, 30), 45, "05/02/2019 00:00:15"},
        {DateTime::FromYMDHMS(2019, 4, 30, 23, 0, 0), 3600, "05/01/2019 00:00:00"},
        {DateTime::FromYMDHMS(2019, 2, 28, 12, 0, 0), 86400, "03/01/2019 12:00:00"},
        {DateTime::FromYMDHMS(2020, 2, 28, 12, 0, 0), 86400, "02/29/2020 12:00:00"},
        {DateTime::FromYMDHMS(2019, 12, 31, 23, 59, 59), 1, "01/01/2020 00:00:00"},
        {DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0), -1, "12/31/2019 23:59:59"},
        {DateTime::FromYMDHMS(2019, 3, 1, 0, 0, 0), -0.5, "02/28/2019 23:59:59"},
        {DateTime::FromYMDHMS(2019, 1, 1, 0, 0, 0), 365.0 * 86400 * 2 + 86400, "01/01/2021 00:00:00"},
    };
    for (const auto& c : cases) {
        const DateTime end = c.start.AddSeconds(c.seconds);
        EXPECT_EQ(end.ToStoredText(), c.expected) << c.start;
        // Measures the gap from the values and not from the text, so the half second that the text
        // drops is still there.
        EXPECT_DOUBLE_EQ(end.SecondsSince(c.start), c.seconds) << c.start;
        EXPECT_DOUBLE_EQ((end - c.start).TotalSeconds(), c.seconds) << c.start;
    }
}

TEST(DateTimeTest, AddDaysAndSpans) {
    const DateTime start = DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0);
    EXPECT_EQ(start.AddDays(1).ToStoredText(), "05/02/2019 13:07:00");
    // April has 30 days, so 31 days before May 1 is March 31.
    EXPECT_EQ(start.AddDays(-31).ToStoredText(), "03/31/2019 13:07:00");
    EXPECT_EQ(start.AddDays(0.5).ToStoredText(), "05/02/2019 01:07:00");
    // Eleven hours lead to 00:07 on the next day, and 53 minutes more to 01:00.
    EXPECT_EQ(start.AddHours(11).AddMinutes(53).ToStoredText(), "05/02/2019 01:00:00");
    EXPECT_DOUBLE_EQ((start.AddDays(3) - start).TotalDays(), 3.0);
    // A span is signed: taking the later date from the earlier one gives -72 hours.
    EXPECT_DOUBLE_EQ((start - start.AddDays(3)).TotalHours(), -72.0);
    EXPECT_EQ(start + TimeSpan::FromSeconds(60), start.AddSeconds(60));
    EXPECT_EQ(start - TimeSpan::FromSeconds(60), start.AddSeconds(-60));
    EXPECT_EQ(start.Date(), DateTime::FromYMDHMS(2019, 5, 1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(start.TimeOfDay().TotalMinutes(), 13 * 60 + 7);
}

TEST(DateTimeTest, AdditionsSaturateAtTheEndsAndIgnoreNaN) {
    const DateTime start = DateTime::FromYMDHMS(2019, 5, 1, 0, 0, 0);
    // 1e300 seconds have no 64-bit tick count, and converting such a double to an integer is
    // undefined in C++. The clamp therefore has to come before the conversion.
    EXPECT_EQ(start.AddSeconds(1e300), DateTime::MaxValue());
    EXPECT_EQ(start.AddSeconds(-1e300), DateTime::MinValue());
    // The whole range from year 1 to 9999 has about 3.65 million days, so 4 million overshoot it
    // from any start. Unlike 1e300 seconds, this amount still fits in 64-bit ticks, so the check
    // must compare with MaxValue and not just guard the conversion.
    EXPECT_EQ(start.AddDays(4e6), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().AddTicks(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddTicks(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    // NaN has no direction to saturate in, so the date stays as it was. Infinity has one and ends
    // at MaxValue.
    EXPECT_EQ(start.AddSeconds(std::numeric_limits<double>::quiet_NaN()), start);
    EXPECT_EQ(start.AddDays(std::numeric_limits<double>::infinity()), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromTicks(-5), DateTime::MinValue());
    EXPECT_EQ(DateTime::MaxValue().ToStoredText(), "12/31/9999 23:59:59");
}

TEST(DateTimeTest, UnixSecondsConvertBothWays) {
    struct Case {
        double unixSeconds;
        const char* text;
    };
    // 1556716020 is 18017 * 86400 + 47220: 18017 days after the epoch is 05/01/2019, and 47220
    // seconds are 13 hours and 7 minutes. The negative row checks dates before 1970.
    const std::vector<Case> cases = {
        {0, "01/01/1970 00:00:00"},
        {1556716020, "05/01/2019 13:07:00"},
        {1704067199, "12/31/2023 23:59:59"},
        {-86400, "12/31/1969 00:00:00"},
    };
    for (const auto& c : cases) {
        const DateTime d = DateTime::FromUnixSeconds(c.unixSeconds);
        EXPECT_EQ(d.ToStoredText(), c.text);
        EXPECT_DOUBLE_EQ(d.ToUnixSeconds(), c.unixSeconds);
    }
    // A quarter second is exact in binary, so this double holds it without error and the result
    // can be compared as exactly 250.
    EXPECT_EQ(DateTime::FromUnixSeconds(1556716020.25).Millisecond(), 250);
    // With no starting date to keep, NaN becomes MinValue here, while AddSeconds leaves its date
    // unchanged. Values too large either way stop at the ends.
    EXPECT_EQ(DateTime::FromUnixSeconds(std::numeric_limits<double>::quiet_NaN()), DateTime::MinValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(-1e20), DateTime::MinValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(1e20), DateTime::MaxValue());
}

TEST(DateTimeTest, ComparisonsFollowTicks) {
    const DateTime a = DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0);
    // One tick is the smallest possible gap. Both dates have the same text, so these comparisons
    // hold only if they look at the ticks.
    const DateTime b = a.AddTicks(1);
    EXPECT_LT(a, b);
    EXPECT_LE(a, a);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, DateTime::FromTicks(a.Ticks()));
    EXPECT_LT(TimeSpan::FromSeconds(1), TimeSpan::FromSeconds(2));
}

} // namespace
