#pragma once
// The game's culture-independent number texts: fixed-point output held to 15 significant digits (the
// stored doubles, the money texts) and the lenient general-number parse that reads them back.

#include <string>
#include <string_view>

namespace pitlane::game {

// How an exact half of the last kept digit is rounded.
enum class HalfRounding {
    AWAY_FROM_ZERO, // the stored doubles: 0.005 -> 0.01
    TO_EVEN,        // money: 42.5 -> 42, 43.5 -> 44
};

// value in fixed-point with exactly `decimals` decimals (0 to 15): a full stop as decimal point, a leading
// minus for negatives, no group separators. The value is first cut to 15 significant digits (further
// digits written as 0), then rounded to the decimals, halves as asked. A result that shows only zeros
// carries no minus sign. Infinities give "Infinity" / "-Infinity", NaN gives "NaN".
std::string FixedDecimalText(double value, int decimals, HalfRounding halves = HalfRounding::AWAY_FROM_ZERO);

// Parses a general number: surrounding white space, a leading sign, comma group separators in the whole
// part, a decimal point and an exponent are accepted; "Infinity" and "-Infinity" too. Anything else
// (including NaN and values beyond the double range) returns false and leaves result untouched.
bool TryParseGeneralNumber(std::string_view text, double& result);

} // namespace pitlane::game
