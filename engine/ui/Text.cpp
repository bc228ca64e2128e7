/*
 * Hands out a label's content as a sanitised dump, a string without markup or styled runs, leaving
 * the tags to the rich-text parser.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Utf8.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

void Text::Describe(nlohmann::ordered_json& out) const {
    // A dump must never fail on a broken text.
    out["text"] = SanitizeUtf8(_text);
    Graphic::Describe(out);
}

std::string Text::plainText() const {
    return _supportRichText ? StripRichText(_text) : _text;
}

std::vector<RichTextRun> Text::Runs() const {
    if (_supportRichText) return ParseRichText(_text, color());
    // Empty text gives no runs, just as ParseRichText does.
    if (_text.empty()) return {};
    return {RichTextRun{_text, color(), false, false, 0}};
}

} // namespace pitlane::engine
