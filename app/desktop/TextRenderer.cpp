/*
 * Lays out rich text and draws it through SDL textures. DrawRuns works out the widget's frame in
 * output pixels, looks up or builds a layout, then asks Rendered for the texture of each segment
 * and copies it into place. Layout measures through Width, and both Width and Rendered take their
 * fonts from Font. Fonts, widths, layouts and textures have separate caches that refer to each
 * other by value and not by pointer, so one can be emptied without breaking the others. Open must
 * succeed before anything is drawn, and EndFrame advances the frame counter that ages the
 * textures.
 */
#include "app/desktop/TextRenderer.h"

#include "engine/platform/Log.h"
#include "engine/ui/Utf8.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::desktop {

using engine::Vector2;

namespace {
constexpr size_t TEXTURE_LIMIT = 768;
// About four seconds at 60 frames a second.
constexpr long long TEXTURE_IDLE_FRAMES = 240;
constexpr size_t FONT_LIMIT = 48;
constexpr size_t WIDTH_LIMIT = 8192;
constexpr size_t LAYOUT_LIMIT = 2048;

// Decodes the code point at text[i] (valid UTF-8) and moves i past it.
char32_t NextCodePoint(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    // The lead byte tells how many continuation bytes follow, and each adds six bits. For 0xC3
    // 0xA9, extra is 1, the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9. The loop also stops at
    // the end of the text.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i)
        cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// Chinese, Japanese and Korean text may break between any two characters.
bool BreaksAnywhere(char32_t cp) {
    // A plain threshold at the start of the CJK radicals, so everything above it counts too, emoji
    // included.
    return cp >= 0x2E80;
}

int StyleOf(const engine::RichTextRun& run) {
    return (run.bold ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
}
} // namespace

// Must run while the SDL renderer still exists, since the textures belong to it. Fonts are closed
// before TTF_Quit shuts their library down.
TextRenderer::~TextRenderer() {
    for (auto& [key, t] : _textures)
        SDL_DestroyTexture(t.texture);
    for (auto& [key, f] : _fonts)
        TTF_CloseFont(f);
    if (isOpen()) TTF_Quit();
}

bool TextRenderer::Open(const FontFace& face, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = TTF_GetError();
        return false;
    }
    // Opening the face once at a small size shows whether the file is usable. The font is kept as
    // the first cache entry, and _face is set only after success, which is what turns isOpen() on.
    TTF_Font* probe = TTF_OpenFontIndex(face.file.c_str(), 16, face.index);
    if (!probe) {
        error = TTF_GetError();
        TTF_Quit();
        return false;
    }
    _face = face;
    _fonts[{16, 0}] = probe;
    return true;
}

// The returned pointer lasts until a later call has to empty the full cache, so callers ask again
// instead of storing it. Asking for the same size and style again right away is a cache hit and
// leaves it valid.
TTF_Font* TextRenderer::Font(int pixels, int style) {
    pixels = std::clamp(pixels, 1, 400);
    auto key = std::make_pair(pixels, style);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    if (_fonts.size() >= FONT_LIMIT) {
        // Textures keep their pixels, so the fonts can all go.
        for (auto& [k, f] : _fonts)
            TTF_CloseFont(f);
        _fonts.clear();
    }
    TTF_Font* font = TTF_OpenFontIndex(_face.file.c_str(), pixels, _face.index);
    if (font) TTF_SetFontStyle(font, style);
    // A failed open is stored as null too, so the file is not tried again on every request.
    _fonts[key] = font;
    return font;
}

// Returns the cached texture of a text or renders it. Colour is not part of the key, because the
// white pixels take their tint when drawn. The pointer stays valid while other entries are added,
// until EndFrame removes the entry. Failures give null and are not cached, so the next draw tries
// again, but the warning is logged once.
TextRenderer::Texture* TextRenderer::Rendered(const std::string& text, int pixels, int style) {
    auto key = std::make_tuple(text, pixels, style);
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TTF_Font* font = Font(pixels, style);
    if (!font) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        if (!_warned) engine::LogSink::Warning(std::string("A text could not be drawn: ") + TTF_GetError());
        _warned = true;
        return nullptr;
    }
    Texture t;
    t.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.lastUsed = _frame;
    SDL_FreeSurface(surface);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return &_textures.emplace(key, t).first->second;
}

int TextRenderer::Width(const std::string& text, int pixels, int style) {
    // Shaping a text to measure it costs more than drawing its cached texture: remember widths.
    auto key = std::make_tuple(text, pixels, style);
    if (auto it = _widths.find(key); it != _widths.end()) return it->second;
    TTF_Font* font = Font(pixels, style);
    int w = -1;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, nullptr) != 0) w = -1;
    // Emptying the whole cache costs no more than measuring again. Failures are remembered as -1
    // like other widths.
    if (_widths.size() >= WIDTH_LIMIT) _widths.clear();
    _widths.emplace(key, w);
    return w;
}

void TextRenderer::EndFrame() {
    ++_frame;
    if (_textures.size() <= TEXTURE_LIMIT) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Up to 768 textures stay however old they are. Above that, those unused for more than 240
        // frames go; while more than 1536 remain, entries go in key order whatever their age. A
        // removed texture is rendered again when next needed.
        if (_frame - it->second.lastUsed > TEXTURE_IDLE_FRAMES || _textures.size() > TEXTURE_LIMIT * 2) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextRenderer::Draw(Painter& painter, const engine::Text& text, const Corners& corners, float localWidth,
                        float alpha) {
    if (!isOpen()) return;
    DrawRuns(painter, text.Runs(), text.fontSize(), text.alignment(), corners, localWidth, alpha);
}

void TextRenderer::DrawLabel(Painter& painter, const std::string& label, const Vector2& centre, int fontSize,
                             const engine::Color& color) {
    if (!isOpen() || label.empty()) return;
    const float half = static_cast<float>(fontSize);
    // A rectangle of no width, twice the font size high, around the point. Zero width turns
    // wrapping off, and centring then puts half of the line on each side of the point.
    Corners corners{centre + Vector2(0, -half), centre + Vector2(0, half), centre + Vector2(0, half),
                    centre + Vector2(0, -half)};
    DrawRuns(painter, {engine::RichTextRun{label, color, true, false, 0}}, fontSize,
             engine::TextAnchor::MIDDLE_CENTER, corners, 0, 1);
}

void TextRenderer::DrawRuns(Painter& painter, const std::vector<engine::RichTextRun>& runs, int fontSize,
                            engine::TextAnchor alignment, const Corners& corners, float localWidth,
                            float alpha) {
    if (!isOpen() || runs.empty()) return;
    const Letterbox& box = painter.letterbox();

    // The widget's frame in output pixels: x along its bottom edge, y down its left edge.
    const Vector2 tl = box.ToOutput(corners[1]);
    const Vector2 xAxis = box.ToOutput(corners[3]) - box.ToOutput(corners[0]);
    const Vector2 yAxis = box.ToOutput(corners[0]) - tl;
    const float width = glm::length(xAxis), height = glm::length(yAxis);
    const Vector2 ux = width > 1e-4f ? xAxis / width : Vector2(1, 0);
    // A frame without height gets the perpendicular of ux, which for upright text is straight
    // down, so the axes remain usable.
    const Vector2 uy = height > 1e-4f ? yAxis / height : Vector2(-ux.y, ux.x);
    const float widthRef = glm::length(corners[3] - corners[0]);
    const float rectScale = localWidth > 1e-4f ? widthRef / localWidth : 1.0f;
    // Fonts are opened at their final pixel size instead of stretching the texture. A widget 200
    // wide in its own units and 300 on screen has a rectScale of 1.5; with a box.scale of 0.5,
    // size 40 becomes 30 pixels.
    const float pixelsPerUnit = box.scale * rectScale;
    if (pixelsPerUnit <= 1e-4f) return;

    // Which font each run uses, and the key of this layout.
    std::vector<std::pair<int, int>> runFont; // pixels, style
    std::string key;
    for (const engine::RichTextRun& run : runs) {
        int size = run.size > 0 ? run.size : fontSize;
        runFont.emplace_back(static_cast<int>(std::lround(size * pixelsPerUnit)), StyleOf(run));
        // The byte length in front of each text keeps run boundaries unambiguous. Colour and
        // position are left out: segments name their run and are relative to the widget's corner,
        // so moving or recolouring a text reuses its layout.
        key += fmt::format("{}:{}:{}\x1f", runFont.back().first, runFont.back().second, run.text.size());
        key += run.text;
        key += '\x1e';
    }
    key += fmt::format("|{}|{}|{}", static_cast<int>(std::lround(width)),
                       static_cast<int>(std::lround(height)), static_cast<int>(alignment));
    auto found = _layouts.find(key);
    if (found == _layouts.end()) {
        if (_layouts.size() >= LAYOUT_LIMIT) _layouts.clear();
        found = _layouts.emplace(key, Layout(runs, runFont, alignment, width, height)).first;
    }
    const std::vector<Segment>& segments = found->second;

    const double angle = std::atan2(ux.y, ux.x) * 180.0 / 3.14159265358979;
    const bool turned = std::fabs(angle) > 0.05;
    // The text is copied straight to the SDL renderer, so shapes the painter still holds have to
    // go out first to stay underneath.
    painter.Flush();
    for (const Segment& segment : segments) {
        // The same limits as in Font, so oversized requests share one texture per text.
        Texture* t = Rendered(segment.text, std::clamp(segment.pixels, 1, 400), segment.style);
        if (!t) continue;
        engine::Color c = runs[static_cast<size_t>(segment.run)].color;
        SDL_Color tint = ToSdl(c.WithAlpha(c.a * alpha));
        if (tint.a == 0) continue;
        // Set before every copy, because texts of different colours can share this texture.
        SDL_SetTextureColorMod(t->texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t->texture, tint.a);
        auto w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        if (turned) {
            // SDL turns the copy about the middle of dst, so the turned centre is found first and
            // the unturned rectangle is put around it. For a 100 by 20 segment at the origin with
            // ux (0, 1) and uy (-1, 0), the centre is tl + (-10, 50).
            Vector2 centrePoint = tl + ux * (segment.x + w / 2) + uy * (segment.y + h / 2);
            SDL_FRect dst{centrePoint.x - w / 2, centrePoint.y - h / 2, w, h};
            SDL_RenderCopyExF(_renderer, t->texture, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
        } else {
            Vector2 at = tl + ux * segment.x + uy * segment.y;
            // Whole pixels keep an upright copy sharp.
            SDL_FRect dst{std::round(at.x), std::round(at.y), w, h};
            SDL_RenderCopyF(_renderer, t->texture, nullptr, &dst);
        }
    }
}

// Works in three passes: split the runs into pieces, place the pieces on lines, then align the
// lines and join neighbours into segments. Coordinates are output pixels from the top left of the
// widget, with y down.
std::vector<TextRenderer::Segment> TextRenderer::Layout(const std::vector<engine::RichTextRun>& runs,
                                                        const std::vector<std::pair<int, int>>& runFont,
                                                        engine::TextAnchor alignment, float width,
                                                        float height) {
    // Break the runs into words, spaces and single CJK characters.
    std::vector<Piece> pieces;
    for (size_t r = 0; r < runs.size(); ++r) {
        std::string s = engine::SanitizeUtf8(runs[r].text);
        std::string word;
        auto flushWord = [&] {
            if (!word.empty()) pieces.push_back({word, static_cast<int>(r), false, false});
            word.clear();
        };
        for (size_t i = 0; i < s.size();) {
            size_t start = i;
            char32_t cp = NextCodePoint(s, i);
            if (cp == '\n') {
                flushWord();
                pieces.push_back({"", static_cast<int>(r), false, true});
            } else if (cp == ' ' || cp == '\t' || cp == '\r') {
                flushWord();
                // A tab counts as one space; a carriage return ends the word but leaves nothing
                // behind.
                if (cp != '\r') pieces.push_back({" ", static_cast<int>(r), true, false});
            } else if (BreaksAnywhere(cp)) {
                flushWord();
                pieces.push_back({s.substr(start, i - start), static_cast<int>(r), false, false});
            } else {
                word += s.substr(start, i - start);
            }
        }
        // A piece belongs to one run, so a word that changes style midway becomes two pieces and a
        // line may break between them.
        flushWord();
    }

    struct Placed {
        size_t piece;
        float x;
        float width;
    };
    struct Line {
        std::vector<Placed> placed;
        float width = 0;
        int ascent = 0;
        int height = 0;
    };
    std::vector<Line> lines(1);
    float x = 0;
    auto measure = [&](const Piece& p, int& w) {
        w = Width(p.text, runFont[static_cast<size_t>(p.run)].first,
                  runFont[static_cast<size_t>(p.run)].second);
        return w >= 0;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        TTF_Font* f = Font(runFont[p.run].first, runFont[p.run].second);
        if (!f) continue;
        Line& line = lines.back();
        // Done before the line break is handled, so a line holding nothing but a break still gets
        // its font's height.
        line.ascent = std::max(line.ascent, TTF_FontAscent(f));
        line.height = std::max(line.height, TTF_FontLineSkip(f));
        if (p.breakAfter) {
            lines.emplace_back();
            x = 0;
            continue;
        }
        int w = 0;
        if (!measure(p, w)) continue;
        // This also holds after an explicit break; the very first line keeps its leading spaces.
        if (p.space && lines.back().placed.empty() && lines.size() > 1)
            continue; // no space opens a wrapped line
        // Spaces may hang over the edge, and a word alone on its line stays there however wide it
        // is. The half pixel absorbs rounding: at width 100 with x at 60, a 40 pixel word fits and
        // a 41 pixel one wraps.
        if (!p.space && !lines.back().placed.empty() && width > 1 &&
            x + static_cast<float>(w) > width + 0.5f) {
            // Growing the vector may move its elements, so the reference line must not be used
            // from here on.
            lines.emplace_back();
            lines.back().ascent = TTF_FontAscent(f);
            lines.back().height = TTF_FontLineSkip(f);
            x = 0;
        }
        lines.back().placed.push_back({i, x, static_cast<float>(w)});
        x += static_cast<float>(w);
        // Trailing spaces are not counted, so they do not shift centred or right-aligned text.
        if (!p.space) lines.back().width = x;
    }

    float total = 0;
    for (const Line& line : lines)
        total += static_cast<float>(line.height);
    using A = engine::TextAnchor;
    const A a = alignment;
    const bool middle = a == A::MIDDLE_LEFT || a == A::MIDDLE_CENTER || a == A::MIDDLE_RIGHT;
    const bool lower = a == A::LOWER_LEFT || a == A::LOWER_CENTER || a == A::LOWER_RIGHT;
    const bool centre = a == A::UPPER_CENTER || a == A::MIDDLE_CENTER || a == A::LOWER_CENTER;
    const bool right = a == A::UPPER_RIGHT || a == A::MIDDLE_RIGHT || a == A::LOWER_RIGHT;
    // Two lines of 30 in a height of 100 start at 20 when centred. Text taller than its rectangle
    // gives a negative top and sticks out evenly on both sides.
    float top = middle ? (height - total) / 2 : lower ? height - total : 0;
    std::vector<Segment> segments;
    for (const Line& line : lines) {
        float left = centre ? (width - line.width) / 2 : right ? width - line.width : 0;
        // Neighbouring pieces of one run go out as one texture.
        for (size_t k = 0; k < line.placed.size();) {
            const Placed& first = line.placed[k];
            int run = pieces[first.piece].run;
            std::string segment;
            size_t end = k;
            while (end < line.placed.size() && pieces[line.placed[end].piece].run == run)
                segment += pieces[line.placed[end++].piece].text;
            k = end;
            while (!segment.empty() && segment.back() == ' ')
                segment.pop_back();
            if (segment.empty()) continue;
            auto [pixels, style] = runFont[static_cast<size_t>(run)];
            TTF_Font* f = Font(pixels, style);
            if (!f) continue;
            // Lowering smaller fonts by the difference in ascent puts the line on one baseline:
            // with ascents of 30 and 18, the smaller text starts 12 pixels further down.
            segments.push_back(Segment{run, segment, pixels, style, left + first.x,
                                       top + static_cast<float>(line.ascent - TTF_FontAscent(f))});
        }
        top += static_cast<float>(line.height);
    }
    return segments;
}

} // namespace pitlane::desktop
