/*
 * Turns marked-up text into styled runs, and colours to and from text. Tokenize first cuts the
 * source into plain stretches and well-formed tags, then marks the tags that pair up.
 * ParseRichText replays those tokens in order, keeping the open colours, sizes and bold/italic
 * counts, and writes unpaired tags out as ordinary text. Tokens are views into the caller's text,
 * which must outlive them; the finished runs own their strings.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::engine {

namespace {

enum class TagKind { COLOR, BOLD, ITALIC, SIZE };

struct Token {
    bool isTag = false;
    bool closing = false;
    TagKind kind = TagKind::BOLD;
    Color color;
    int size = 0;
    std::string_view raw; // the source text of this token
    // Set only by the pairing pass in Tokenize. A tag left false is written out through raw,
    // exactly as typed.
    bool matched = false;
};

struct NamedColor {
    const char* name;
    unsigned rgb;
};
// The array size must equal the number of rows: a spare entry would hold a null name, which
// ParseHtmlColor would turn into a string_view.
constexpr std::array<NamedColor, 23> NAMED_COLORS{{
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xffa500 becomes 1.0, 165/255 (about 0.647) and
// 0.
Color FromRgb(unsigned rgb, unsigned alpha = 255) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, static_cast<float>(alpha) / 255.0f};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first, as std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which the bytes of non-ASCII UTF-8 are
               // where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips one pair of equal quotes. The size test keeps a lone quote, which is both front and back,
// from counting as a pair.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Parses the tag that starts at text[0] == '<'; nullopt when it is not a tag we know.
std::optional<Token> ParseTag(std::string_view text) {
    // The first '>' ends the candidate. In "<a <b>" the body is "a <b", which is refused; Tokenize
    // then tries the next '<' and finds "<b>".
    size_t end = text.find('>');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(1, end - 1);
    Token t;
    t.isTag = true;
    t.raw = text.substr(0, end + 1);
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        body.remove_prefix(1);
        if (EqualsIgnoreCase(body, "color"))
            t.kind = TagKind::COLOR;
        else if (EqualsIgnoreCase(body, "b"))
            t.kind = TagKind::BOLD;
        else if (EqualsIgnoreCase(body, "i"))
            t.kind = TagKind::ITALIC;
        else if (EqualsIgnoreCase(body, "size"))
            t.kind = TagKind::SIZE;
        else
            return std::nullopt;
        return t;
    }
    if (EqualsIgnoreCase(body, "b")) {
        t.kind = TagKind::BOLD;
        return t;
    }
    if (EqualsIgnoreCase(body, "i")) {
        t.kind = TagKind::ITALIC;
        return t;
    }
    size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = body.substr(0, eq);
    std::string_view value = Unquote(body.substr(eq + 1));
    if (EqualsIgnoreCase(name, "color")) {
        auto c = ParseHtmlColor(value);
        if (!c) return std::nullopt;
        t.kind = TagKind::COLOR;
        t.color = *c;
        return t;
    }
    if (EqualsIgnoreCase(name, "size")) {
        int size = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The whole value must be a positive number that fits an int: "12px" stops at 'p' and is
        // refused, as are "0" and an overflowing value.
        if (ec != std::errc() || ptr != value.data() + value.size() || size <= 0) return std::nullopt;
        t.kind = TagKind::SIZE;
        t.size = size;
        return t;
    }
    return std::nullopt;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t textStart = 0;
    // Emits the plain text gathered since the last tag. Adjacent tags leave an empty stretch,
    // which gives no token.
    auto flushText = [&](size_t upTo) {
        if (upTo > textStart)
            tokens.push_back(
                Token{false, false, TagKind::BOLD, {}, 0, text.substr(textStart, upTo - textStart), false});
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        auto tag = ParseTag(text.substr(i));
        // textStart stays put, so a '<' that opens no known tag remains part of the surrounding
        // text.
        if (!tag) continue;
        flushText(i);
        tokens.push_back(*tag);
        // The loop adds the last step itself: "<b>" at index 4 sets i to 6 and textStart to 7.
        i += tag->raw.size() - 1;
        textStart = i + 1;
    }
    flushText(text.size());
    // Pair each closing tag with the innermost open tag; anything left unpaired is plain text.
    std::vector<size_t> open;
    // A closing tag that doesn't fit the innermost open one is skipped without popping. In
    // "<b><i>x</b></i>" the "</b>" meets the open i and stays text, "</i>" then pairs, and "<b>"
    // is left over, giving "<b>" followed by "x</b>" in italics.
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.isTag) continue;
        if (!t.closing) {
            open.push_back(i);
        } else if (!open.empty() && tokens[open.back()].kind == t.kind) {
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
        }
    }
    return tokens;
}

} // namespace

std::optional<Color> ParseHtmlColor(std::string_view value) {
    if (!value.empty() && value[0] == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts opaque and is overwritten only by the eight-digit form.
        unsigned channels[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i] = static_cast<unsigned>(hi * 16 + lo);
        }
        return FromRgb((channels[0] << 16) | (channels[1] << 8) | channels[2], channels[3]);
    }
    for (const auto& named : NAMED_COLORS)
        if (EqualsIgnoreCase(value, named.name)) return FromRgb(named.rgb);
    return std::nullopt;
}

std::string ColorToHex(const Color& color) {
    auto byte = [](float v) {
        // Rounding a NaN to an integer has no defined result, so such a channel is written as 0.
        // Otherwise 0.5 gives 127.5, rounded to 128 and printed as 80.
        if (std::isnan(v)) return 0;
        return static_cast<int>(std::lround(Clamp01(v) * 255.0f));
    };
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(color.r), byte(color.g), byte(color.b),
                       byte(color.a));
}

std::vector<RichTextRun> ParseRichText(std::string_view text, const Color& baseColor) {
    std::vector<Token> tokens = Tokenize(text);
    std::vector<RichTextRun> runs;
    // Style stacks: the innermost open tag of each kind wins.
    std::vector<Color> colors;
    std::vector<int> sizes;
    int bold = 0, italic = 0;
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        RichTextRun style{{},
                          colors.empty() ? baseColor : colors.back(),
                          bold > 0,
                          italic > 0,
                          sizes.empty() ? 0 : sizes.back()};
        // Text in the same style as the last run joins it, so "a<b></b>b" gives the single run
        // "ab" although it arrives in two tokens.
        if (!runs.empty()) {
            RichTextRun& last = runs.back();
            if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
                last.size == style.size) {
                last.text.append(s);
                return;
            }
        }
        style.text = std::string(s);
        runs.push_back(std::move(style));
    };
    for (const Token& t : tokens) {
        // Plain text and unpaired tags take the style in force at this point.
        if (!t.isTag || !t.matched) {
            append(t.raw);
            continue;
        }
        // The pops need no empty check: a matched closing tag comes after its own matched opening
        // tag, and Tokenize pairs them strictly nested.
        switch (t.kind) {
        case TagKind::COLOR:
            if (t.closing)
                colors.pop_back();
            else
                colors.push_back(t.color);
            break;
        case TagKind::SIZE:
            if (t.closing)
                sizes.pop_back();
            else
                sizes.push_back(t.size);
            break;
        case TagKind::BOLD:
            bold += t.closing ? -1 : 1;
            break;
        case TagKind::ITALIC:
            italic += t.closing ? -1 : 1;
            break;
        }
    }
    return runs;
}

// Only the text of the runs is used, so the default base colour has no effect, and unpaired tags
// stay in the result.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (const auto& run : ParseRichText(text))
        out += run.text;
    return out;
}

} // namespace pitlane::engine
