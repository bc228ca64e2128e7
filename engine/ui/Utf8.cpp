/*
 * Repairs, counts and trims UTF-8 text. SanitizeUtf8 checks each sequence in full through
 * SequenceLength, while the other functions only tell continuation bytes from the rest. Their code
 * point borders are therefore right only for valid text, so unchecked input has to go through
 * SanitizeUtf8 first.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace pitlane::engine {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence at text[i], or 0 when it is not valid.
size_t SequenceLength(std::string_view text, size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms; leaving them out here spares two-byte sequences
    // the check below.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(cc)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 2, 130, 8364, which is U+20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = SequenceLength(text, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping a single byte keeps a valid character that follows a broken lead; a cut-off
            // E2 82 gives two replacements.
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

void Utf8PopBack(std::string& text) {
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if (!IsContinuation(c)) return;
    }
}

std::string Utf8Prefix(std::string_view text, size_t maxCodePoints) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            // This byte starts the code point after the last wanted one, so none is split: "a€b"
            // with a limit of 2 is cut at byte 4.
            if (n == maxCodePoints) return std::string(text.substr(0, i));
            ++n;
        }
    }
    return std::string(text);
}

} // namespace pitlane::engine
