#pragma once
// Small UTF-8 helpers for texts typed by the player: counting, trimming and repairing code points.

#include <cstddef>
#include <string>
#include <string_view>

namespace pitlane::engine {

// Invalid byte sequences become U+FFFD, so the text can always be shown and written to a dump.
std::string SanitizeUtf8(std::string_view text);
// Number of code points (of a valid text).
size_t Utf8Length(std::string_view text);
// Removes the last code point, if any.
void Utf8PopBack(std::string& text);
// The first maxCodePoints code points.
std::string Utf8Prefix(std::string_view text, size_t maxCodePoints);

} // namespace pitlane::engine
