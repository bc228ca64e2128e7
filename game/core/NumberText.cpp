/*
 * Turns doubles into fixed-point text and parses number text back, without using the locale's
 * separators for the result. Formatting works on a string of decimal digits plus the position of
 * the decimal point, so rounding is done on decimal digits and not on binary fractions. Parsing
 * checks the text itself and copies it into a plain form, which from_chars then converts.
 */
#include "game/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pitlane::game {

namespace {
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::string FixedDecimalText(double value, int decimals, HalfRounding halves) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // The 15 significant digits and the decimal exponent, correctly rounded by the C library.
    std::string digits;
    int pointPos = 1; // number of digits before the decimal point
    if (value == 0) {
        digits = "0";
    } else {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
        // buf: d.dddddddddddddde[+-]XX
        digits.push_back(buf[0]);
        // Skips the first digit and the decimal point. The loop ends on the 'e', so atoi below
        // starts at the exponent's sign.
        const char* p = buf + 2;
        while (IsDigit(*p))
            digits.push_back(*p++);
        int exponent = std::atoi(p + 1);
        pointPos = exponent + 1;
    }
    // Pads small values so that one digit stands before the point: 0.005 has exponent -3 and
    // pointPos -2, so three zeros go in front and "0005..." reads as 0.005.
    if (pointPos < 1) {
        digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
        pointPos = 1;
    }
    // The padding guarantees that digits[keep], the first digit dropped, exists.
    const size_t keep = static_cast<size_t>(pointPos + decimals);
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');

    std::string kept = digits.substr(0, keep);
    // Past the 15 significant digits everything is 0, so a 5 followed by zeros is an exact half.
    const bool half = digits[keep] == '5' && digits.find_first_not_of('0', keep + 1) == std::string::npos;
    const bool lastKeptOdd = (kept.back() - '0') % 2 == 1;
    // 0.125 to two decimals has "012" kept and an exact half dropped: TO_EVEN leaves 0.12 because
    // the 2 is even, AWAY_FROM_ZERO gives 0.13.
    const bool roundUp =
        digits[keep] > '5' ||
        (digits[keep] == '5' && (!half || halves == HalfRounding::AWAY_FROM_ZERO || lastKeptOdd));
    if (roundUp) {
        // Round the kept digits up by one unit in the last place.
        size_t i = kept.size();
        // Carries through nines. For 9.99 to one decimal, "99" becomes "00", then a 1 goes in
        // front and the point moves right: "100" with pointPos 2 is 10.0.
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                ++pointPos;
                break;
            }
        }
    }

    std::string whole = kept.substr(0, static_cast<size_t>(pointPos));
    size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap for "." + a temporary.
    std::string out = std::move(whole);
    if (decimals > 0) {
        out.push_back('.');
        out.append(kept, static_cast<size_t>(pointPos), std::string::npos);
    }

    // Tested on the finished text because rounding can remove the last non-zero digit: -0.004 to
    // two decimals is "0.00", without a sign.
    const bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !allZero) out.insert(out.begin(), '-');
    return out;
}

bool TryParseGeneralNumber(std::string_view text, double& result) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    std::string_view t = text.substr(begin, end - begin);

    bool negative = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (t.substr(i) == "Infinity") {
        result =
            negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }

    // Build a plain number for from_chars: digits, '.', 'e', exponent sign; group commas dropped.
    std::string clean;
    // Only a minus is copied, since from_chars accepts no leading plus.
    if (negative) clean.push_back('-');
    size_t mantissaDigits = 0;
    // Commas count only after a digit, and their spacing is not checked: "1,2,3" reads as 123,
    // while ",5" fails.
    while (i < t.size() && (IsDigit(t[i]) || (t[i] == ',' && mantissaDigits > 0))) {
        if (t[i] != ',') {
            clean.push_back(t[i]);
            ++mantissaDigits;
        }
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        clean.push_back('.');
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            clean.push_back(t[i++]);
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point are enough, so ".5" and "5." pass but "." does not.
    if (mantissaDigits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean.push_back(t[i++]);
        size_t exponentDigits = 0;
        while (i < t.size() && IsDigit(t[i])) {
            clean.push_back(t[i++]);
            ++exponentDigits;
        }
        if (exponentDigits == 0) return false;
    }
    if (i != t.size()) return false;

    double value = 0;
    auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // A well-formed text can still fail here, as 1e999 does; result is written only after this
    // check.
    if (ec != std::errc() || ptr != clean.data() + clean.size()) return false;
    result = value;
    return true;
}

} // namespace pitlane::game
