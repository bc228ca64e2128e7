#pragma once
// Rich-text markup in UI texts: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=red> (and the other
// common colour names), <b>, <i> and <size=N>, each closed by its </tag>. A tag that is unknown,
// malformed, unclosed or closed out of order stays in the text as it is, as the player would see it.

#include "engine/math/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

struct RichTextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    // 0: the text's own font size.
    int size = 0;

    friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

// Splits a text into runs of one style each, in order; runs with no text are left out.
std::vector<RichTextRun> ParseRichText(std::string_view text, const Color& baseColor = Color::White());
// The text with its markup removed.
std::string StripRichText(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" (any case) or a colour name such as "red", "orange", "grey".
std::optional<Color> ParseHtmlColor(std::string_view value);
// "#RRGGBBAA", each channel rounded to 0..255.
std::string ColorToHex(const Color& color);

} // namespace pitlane::engine
