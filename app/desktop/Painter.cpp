/*
 * Turns shapes given in reference pixels into SDL draws, either as coloured triangles collected in
 * a batch or as pixel-aligned rectangles and textures drawn at once. Fan, Ring and the polylines
 * append to the shared vertex and index lists, which Flush sends out. FillRows, Picture and
 * SetClip empty that batch before they act, so earlier shapes stay underneath and keep their own
 * clip. Rectangles are addressed by fractions u and v of their sides, which lets the same code
 * serve turned ones. CornerCache holds white corner masks that are tinted for upright rounded
 * rectangles.
 */
#include "app/desktop/Painter.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace pitlane::desktop {

using engine::Color;
using engine::Vector2;

namespace {
// A shape that would push the batch past this flushes first and only then reads its base index, so
// its triangles never refer to vertices already sent.
constexpr size_t BATCH_VERTICES = 16384;
constexpr float TAU = 6.28318530718f;

// Corners run bottom-left, top-left, top-right, bottom-right; u goes along the bottom and v up the
// left side. The top-right corner is not read, so the shape is taken as a parallelogram.
Vector2 Along(const Corners& c, float u, float v) {
    return c[0] + (c[3] - c[0]) * u + (c[1] - c[0]) * v;
}

// Where a ray from p (inside or on the unit square) along d leaves the square.
Vector2 ToSquareEdge(const Vector2& p, const Vector2& d) {
    // Each side the ray heads for gives a distance, and the nearest one is the exit. From (0.5,
    // 0.5) along (1, 0) that is t = 0.5, so the point (1, 0.5). Components near zero are left out
    // because they would divide by almost nothing.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -p.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -p.y / d.y);
    return p + d * std::max(t, 0.0f);
}

// Builds a sector as the pivot followed by points on the square's edge in sweep order, ready to be
// drawn as a fan from its first point. Angles are radians counter-clockwise from the u axis, and a
// negative sweep runs clockwise.
std::vector<Vector2> RadialPolygon(const Vector2& pivot, float start, float sweep) {
    std::vector<Vector2> out{pivot};
    auto dir = [](float a) { return Vector2(std::cos(a), std::sin(a)); };
    out.push_back(ToSquareEdge(pivot, dir(start)));
    // Between corners the square's edge is straight, so start, the corners passed and the end suffice.
    std::vector<float> passed;
    for (Vector2 corner : {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}) {
        Vector2 to = corner - pivot;
        // A pivot that sits on this corner has no direction towards it.
        if (glm::length(to) < 1e-5f) continue;
        // The corner's angle measured from start in the direction of the sweep, then wrapped into
        // one turn. With a central pivot, start TAU/4 and sweep -TAU/4, corner (1, 1) lies TAU/8
        // along and is kept, while (0, 1) wraps to 7/8 TAU and is not.
        float along = (std::atan2(to.y, to.x) - start) * (sweep < 0 ? -1.0f : 1.0f);
        along = std::fmod(along, TAU);
        if (along < 0) along += TAU;
        // The margins drop corners that coincide with the start or end point, which are added
        // anyway.
        if (along > 1e-5f && along < std::fabs(sweep) - 1e-5f) passed.push_back(along);
    }
    // Corners were visited in a fixed order, but the fan needs them in the order the sweep meets
    // them.
    std::sort(passed.begin(), passed.end());
    for (float along : passed)
        out.push_back(ToSquareEdge(pivot, dir(start + along * (sweep < 0 ? -1.0f : 1.0f))));
    out.push_back(ToSquareEdge(pivot, dir(start + sweep)));
    return out;
}
} // namespace

// ---- CornerCache ----

CornerCache::~CornerCache() {
    // The renderer must outlive this cache: destroying an SDL renderer frees its textures and
    // would leave these pointers stale.
    for (SDL_Texture* t : _corners)
        if (t) SDL_DestroyTexture(t);
}

// Returns the mask for one corner, made on first use: 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right. A null result means out of range or a failed creation; a failure leaves the slot
// empty, so the next call tries again.
SDL_Texture* CornerCache::Corner(int radius, int which) {
    if (radius <= 0 || radius > 512 || which < 0 || which > 3) return nullptr;
    // Four slots per radius: radius 10 with corner 2 is slot 42, and the list grows to 44 to hold
    // all four.
    const size_t slotIndex = static_cast<size_t>(radius) * 4 + static_cast<size_t>(which);
    if (_corners.size() <= slotIndex) _corners.resize(static_cast<size_t>(radius + 1) * 4, nullptr);
    SDL_Texture*& slot = _corners[slotIndex];
    if (slot) return slot;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, radius, radius, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const float r = static_cast<float>(radius);
    // Each corner drawn the right way round (a flipped copy would take the renderer's slow path).
    const bool right = which == 1 || which == 3, bottom = which >= 2;
    for (int y = 0; y < radius; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < radius; ++x) {
            // Coverage of the pixel by the disc centred on the corner's inner point.
            float px = static_cast<float>(right ? radius - 1 - x : x) + 0.5f;
            float py = static_cast<float>(bottom ? radius - 1 - y : y) + 0.5f;
            float dx = r - px, dy = r - py;
            // Half a pixel of shift centres the soft edge on the circle: a pixel whose centre lies
            // exactly at distance r gets 0.5, stored as alpha 128, and one half a pixel further
            // out gets 0.
            float cover = engine::Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);
            // The mask is white with only alpha varying, so one texture can be tinted to any
            // colour.
            row[x] =
                SDL_MapRGBA(surface->format, 255, 255, 255, static_cast<Uint8>(std::lround(cover * 255)));
        }
    }
    slot = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (slot) SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
    return slot;
}

// Channels are clamped to 0..1 and NaN becomes 0, since neither could be converted to a byte
// sensibly. 0.5 rounds to 128.
SDL_Color ToSdl(const Color& color) {
    auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(engine::Clamp01(std::isnan(v) ? 0 : v) * 255));
    };
    return SDL_Color{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Gives the filled part of the unit square as points to be fanned from the first one. The list is
// empty when nothing is filled, including for a NaN amount, so callers check for fewer than three
// points.
std::vector<Vector2> FillPolygon(const FillShape& fill) {
    using Kind = FillShape::Kind;
    float amount = std::isnan(fill.amount) ? 0 : engine::Clamp01(fill.amount);
    if (amount <= 0) return {};
    auto box = [](float u0, float v0, float u1, float v1) {
        // The same order as Corners, which Rect relies on when it turns a bar's box into a smaller
        // rectangle.
        return std::vector<Vector2>{{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    };
    const float turn = fill.clockwise ? -1.0f : 1.0f; // y points up, so clockwise turns negative
    // Brings any integer into 0..3, negative ones too: -1 becomes 3.
    const int origin = ((fill.origin % 4) + 4) % 4;
    switch (fill.kind) {
    case Kind::HORIZONTAL:
        // Even origins fill from the left and odd ones from the right: an amount of 0.25 from the
        // right covers u 0.75 to 1.
        return (origin % 2 == 0) ? box(0, 0, amount, 1) : box(1 - amount, 0, 1, 1);
    case Kind::VERTICAL:
        return (origin % 2 == 0) ? box(0, 0, 1, amount) : box(0, 1 - amount, 1, 1);
    case Kind::RADIAL_90: {
        static const Vector2 PIVOTS[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float DIAGONALS[] = {0.25f * TAU / 2, -0.25f * TAU / 2, -0.75f * TAU / 2,
                                          0.75f * TAU / 2};
        // The diagonal points from the pivot corner into the square, and starting an eighth of a
        // turn before it makes the quarter sweep span exactly the two sides. Origin 0 clockwise
        // starts straight up at TAU/4, and half the amount ends on the diagonal.
        float start = DIAGONALS[origin] - turn * TAU / 8;
        return RadialPolygon(PIVOTS[origin], start, turn * amount * TAU / 4);
    }
    case Kind::RADIAL_180: {
        // Pivot in the middle of the origin edge; the sweep covers the half facing inwards.
        static const Vector2 PIVOTS[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float INWARD[] = {TAU / 4, 0, -TAU / 4, TAU / 2};
        // Starts along the origin edge, a quarter turn before the inward direction. Origin 0
        // clockwise starts pointing left at TAU/2, and half the amount ends pointing straight up.
        float start = INWARD[origin] - turn * TAU / 4;
        return RadialPolygon(PIVOTS[origin], start, turn * amount * TAU / 2);
    }
    case Kind::RADIAL_360: {
        static const float TOWARDS[] = {-TAU / 4, TAU / 2, TAU / 4, 0};
        // A full turn would start and end on the same point, so it is returned as the plain
        // square. A quarter clockwise from origin 2 goes from straight up to the right and covers
        // the top right quarter.
        if (amount >= 1) return box(0, 0, 1, 1);
        return RadialPolygon({0.5f, 0.5f}, TOWARDS[origin], turn * amount * TAU);
    }
    case Kind::FULL:
        break;
    }
    return box(0, 0, 1, 1);
}

SDL_Vertex Painter::Vertex(const Vector2& p, const SDL_Color& c) const {
    // Batched shapes stay in reference pixels up to here, where y is flipped and the letterbox
    // applied. The texture coordinate is a placeholder that Picture overwrites.
    Vector2 out = _box.ToOutput(p);
    return SDL_Vertex{SDL_FPoint{out.x, out.y}, c, SDL_FPoint{0, 0}};
}

void Painter::Flush() {
    if (_indices.empty()) return;
    SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()),
                       _indices.data(), static_cast<int>(_indices.size()));
    // Indices count from the start of the vertex list, so both lists have to be emptied together.
    _vertices.clear();
    _indices.clear();
}

void Painter::SetClip(const std::optional<engine::Rect>& clip) {
    // Triangles already queued belong to the old clip and must be drawn before it changes.
    Flush();
    float x0 = _box.offsetX, y0 = _box.offsetY;
    float x1 = x0 + _box.canvasWidth(), y1 = y0 + _box.canvasHeight();
    if (clip) {
        // The y axis flips on the way to output, so the clip's yMax gives the top edge. The result
        // is intersected with the canvas, so no clip can reach onto the bars.
        Vector2 lo = _box.ToOutput({clip->xMin(), clip->yMax()});
        Vector2 hi = _box.ToOutput({clip->xMax(), clip->yMin()});
        x0 = std::max(x0, lo.x), y0 = std::max(y0, lo.y);
        x1 = std::min(x1, hi.x), y1 = std::min(y1, hi.y);
    }
    // Rounds outwards so partly covered pixels stay visible: 10.4 to 20.2 becomes x 10 with width
    // 11.
    SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
    r.w = std::max(0, static_cast<int>(std::ceil(x1)) - r.x);
    r.h = std::max(0, static_cast<int>(std::ceil(y1)) - r.y);
    if (r.w == 0 || r.h == 0) r = SDL_Rect{-1, -1, 1, 1}; // clipped away entirely (an empty rect means none)
    SDL_RenderSetClipRect(_renderer, &r);
}

// Joins the centre to each pair of neighbouring ring points, so n points make n - 1 triangles. The
// ring is not closed here; a full circle has to repeat its first point, as Dot does.
void Painter::Fan(const Vector2& center, const std::vector<Vector2>& ring, const SDL_Color& c) {
    if (ring.size() < 2 || c.a == 0) return;
    if (_vertices.size() + ring.size() + 1 > BATCH_VERTICES) Flush();
    int base = static_cast<int>(_vertices.size());
    _vertices.push_back(Vertex(center, c));
    for (const Vector2& p : ring)
        _vertices.push_back(Vertex(p, c));
    for (int i = 0; i + 1 < static_cast<int>(ring.size()); ++i) {
        _indices.push_back(base);
        _indices.push_back(base + 1 + i);
        _indices.push_back(base + 2 + i);
    }
}

void Painter::Ring(const Vector2& center, float inner, float outer, const Color& innerColor,
                   const Color& outerColor) {
    inner = std::max(0.0f, inner);
    if (outer <= inner) return;
    const SDL_Color ci = ToSdl(innerColor);
    const SDL_Color co = ToSdl(outerColor);
    if (ci.a == 0 && co.a == 0) return;
    // Enough segments that the edge looks round at the outer radius in output pixels.
    const float scale = _box.scale > 0 ? _box.scale : 1.0f;
    // An outer radius of 400 at scale 0.5 gives 50 segments; the limits keep small rings round and
    // large ones affordable.
    const int segments = std::clamp(static_cast<int>(outer * scale * 0.25f), 48, 256);
    if (_vertices.size() + static_cast<size_t>(segments) * 2 + 2 > BATCH_VERTICES) Flush();
    const int base = static_cast<int>(_vertices.size());
    // The last step repeats the first angle, which closes the ring without wrapping indices.
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const Vector2 dir(std::cos(a), std::sin(a));
        _vertices.push_back(Vertex(center + dir * inner, ci));
        _vertices.push_back(Vertex(center + dir * outer, co));
    }
    for (int i = 0; i < segments; ++i) {
        // Inner vertices sit at even offsets and outer ones at odd, so each segment is a quad
        // between v and v + 3, split into two triangles.
        const int v = base + 2 * i;
        _indices.insert(_indices.end(), {v, v + 1, v + 3, v, v + 3, v + 2});
    }
}

void Painter::DimOutsideCircle(const Corners& corners, const Vector2& center, float radius, float softness,
                               const Color& color) {
    // The distance to the farthest corner is how far the solid ring has to go to cover the layer.
    // It also covers ground outside the layer, which only the current clip cuts off.
    float reach = 0;
    for (const Vector2& c : corners)
        reach = std::max(reach, glm::length(c - center));
    softness = std::max(0.0f, softness);
    radius = std::max(0.0f, radius);
    if (radius >= reach) return; // the circle clears the whole layer
    Color clear = color;
    clear.a = 0;
    // The clear colour keeps its red, green and blue, so only alpha changes across the soft edge.
    // Ring drops either band when it has no width: this one without softness, the next one when
    // the soft edge already passes the reach.
    Ring(center, radius, radius + softness, clear, color);
    Ring(center, radius + softness, reach + 1, color, color);
}

// The points must form a convex outline in order, because the fan starts from the first one.
void Painter::Polygon(const std::vector<Vector2>& convex, const Color& color) {
    if (convex.size() < 3) return;
    std::vector<Vector2> ring(convex.begin() + 1, convex.end());
    Fan(convex[0], ring, ToSdl(color));
}

void Painter::Quad(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d,
                   const Color& color) {
    Fan(a, {b, c, d}, ToSdl(color));
}

// Partial fills go through FillPolygon, with radial ones drawn as sharp-edged fans that ignore the
// radius. Full rectangles are drawn plain when the radius is too small to see, on whole pixels
// when upright, and as parts plus corner fans when turned.
void Painter::Rect(const Corners& corners, float radius, const FillShape& fill, const Color& color) {
    SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    if (fill.kind != FillShape::Kind::FULL) {
        std::vector<Vector2> uv = FillPolygon(fill);
        if (uv.size() < 3) return;
        std::vector<Vector2> ring;
        for (size_t i = 1; i < uv.size(); ++i)
            ring.push_back(Along(corners, uv[i].x, uv[i].y));
        // Bars keep their rounded look: a horizontal or vertical part is a smaller rounded rectangle.
        if (fill.kind == FillShape::Kind::HORIZONTAL || fill.kind == FillShape::Kind::VERTICAL) {
            Corners part{Along(corners, uv[0].x, uv[0].y), Along(corners, uv[1].x, uv[1].y),
                         Along(corners, uv[2].x, uv[2].y), Along(corners, uv[3].x, uv[3].y)};
            // The default FillShape has to be a full one for this to end after a single extra
            // call.
            Rect(part, radius, FillShape{}, color);
            return;
        }
        Fan(Along(corners, uv[0].x, uv[0].y), ring, c);
        return;
    }
    float width = glm::length(corners[3] - corners[0]);
    float height = glm::length(corners[1] - corners[0]);
    if (width <= 0 || height <= 0) return;
    // A radius beyond half the shorter side would make opposite corners overlap: a 100 by 40
    // rectangle with radius 30 gets 20.
    radius = std::min({radius, width / 2, height / 2});
    const float pixels = radius * _box.scale;
    if (pixels < 0.75f) {
        Part(corners, 0, 0, 1, 1, c);
        return;
    }
    const float ru = radius / width, rv = radius / height;
    if (Upright(corners)) {
        // In whole output pixels: the rectangle as rows, inset along the corner circles.
        Vector2 a = _box.ToOutput(corners[1]), b = _box.ToOutput(corners[3]);
        int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))),
            x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
        int y0 = static_cast<int>(std::lround(std::min(a.y, b.y))),
            y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
        // Limited again in whole pixels, because rounding the edges can shrink a side and the top
        // and bottom rows must not meet twice.
        int r = std::min({static_cast<int>(std::lround(pixels)), (x1 - x0) / 2, (y1 - y0) / 2});
        if (CachedRoundedRect(x0, y0, x1, y1, r, c)) return;
        // Rows of pixels, inset along the corner circles: each pixel is covered exactly once, which
        // matters for translucent colours.
        std::vector<SDL_Rect> rows;
        rows.reserve(static_cast<size_t>(2 * r + 1));
        for (int i = 0; i < r; ++i) {
            // Distance from the row's middle to the circle's centre. With r = 4 the outermost row
            // has dy 3.5, a half chord of 1.94 and so an inset of 2; the row next to the body has
            // dy 0.5 and an inset of 0.
            float dy = static_cast<float>(r) - (static_cast<float>(i) + 0.5f);
            int inset = static_cast<int>(
                std::lround(r - std::sqrt(std::max(0.0f, static_cast<float>(r * r) - dy * dy))));
            rows.push_back(SDL_Rect{x0 + inset, y0 + i, x1 - x0 - 2 * inset, 1});
            rows.push_back(SDL_Rect{x0 + inset, y1 - 1 - i, x1 - x0 - 2 * inset, 1});
        }
        rows.push_back(SDL_Rect{x0, y0 + r, x1 - x0, y1 - y0 - 2 * r});
        FillRows(rows, c);
        return;
    }
    // Turned rectangles: a cross of three parts and a small fan in each corner. (The software
    // renderer walks each triangle's bounding box, so long thin wedges across the whole
    // rectangle would cost far more.)
    Part(corners, ru, 0, 1 - ru, 1, c);
    Part(corners, 0, rv, ru, 1 - rv, c);
    Part(corners, 1 - ru, rv, 1, 1 - rv, c);
    const int arc = pixels < 3 ? 2 : pixels < 8 ? 3 : 5;
    const Vector2 centres[] = {{ru, rv}, {1 - ru, rv}, {1 - ru, 1 - rv}, {ru, 1 - rv}};
    // Start angles follow the order of the centres, from bottom-left counter-clockwise, and each
    // arc spans a quarter turn. Scaling by ru and rv separately keeps the arcs circular: 200 by
    // 100 with radius 20 uses 0.1 and 0.2.
    const float starts[] = {TAU / 2, TAU * 3 / 4, 0, TAU / 4};
    for (int k = 0; k < 4; ++k) {
        std::vector<Vector2> ring;
        for (int i = 0; i <= arc; ++i) {
            float angle = starts[k] + TAU / 4 * static_cast<float>(i) / static_cast<float>(arc);
            ring.push_back(
                Along(corners, centres[k].x + ru * std::cos(angle), centres[k].y + rv * std::sin(angle)));
        }
        Fan(Along(corners, centres[k].x, centres[k].y), ring, c);
    }
}

// True when the sides follow the pixel axes to within a hundredth of an output pixel. Mirrored or
// zero-sized rectangles fail the last two tests and take the triangle paths.
bool Painter::Upright(const Corners& corners) const {
    Vector2 bl = _box.ToOutput(corners[0]), tl = _box.ToOutput(corners[1]), br = _box.ToOutput(corners[3]);
    return std::fabs(tl.x - bl.x) < 0.01f && std::fabs(br.y - bl.y) < 0.01f && br.x > bl.x && tl.y < bl.y;
}

// The right and bottom edges are exclusive, so rectangles that share an edge value neither overlap
// nor leave a gap.
void Painter::FillPixels(int x0, int y0, int x1, int y1, const SDL_Color& c) {
    if (x1 <= x0 || y1 <= y0) return;
    FillRows({SDL_Rect{x0, y0, x1 - x0, y1 - y0}}, c);
}

void Painter::FillRows(const std::vector<SDL_Rect>& rects, const SDL_Color& c) {
    if (rects.empty() || c.a == 0) return;
    Flush();
    // An opaque fill gives the same pixels without blending. Blending is switched back on below,
    // as the other draws count on the mode FrameRenderer sets. Rectangles passed together must not
    // overlap if the colour is translucent.
    SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(_renderer, rects.data(), static_cast<int>(rects.size()));
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// False means nothing has been drawn yet, so Rect can fall back to rows; this is why all four
// textures are fetched before the first draw.
bool Painter::CachedRoundedRect(int x0, int y0, int x1, int y1, int r, const SDL_Color& c) {
    if (!_corners || r <= 0) return false;
    SDL_Texture* corners[4];
    for (int k = 0; k < 4; ++k)
        if (!(corners[k] = _corners->Corner(r, k))) return false;
    // A cross of three rectangles and the four corners: every pixel covered once (translucent
    // colours stay even).
    std::vector<SDL_Rect> rects;
    // A 100 by 40 rectangle with r = 10 gets two 80 by 10 strips here and a 100 by 20 body below.
    // When the corners meet, the strips have no width and are left out.
    if (x1 - x0 - 2 * r > 0) {
        rects.push_back(SDL_Rect{x0 + r, y0, x1 - x0 - 2 * r, r});
        rects.push_back(SDL_Rect{x0 + r, y1 - r, x1 - x0 - 2 * r, r});
    }
    if (y1 - y0 - 2 * r > 0) rects.push_back(SDL_Rect{x0, y0 + r, x1 - x0, y1 - y0 - 2 * r});
    FillRows(rects, c);
    const SDL_Rect places[] = {
        {x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
    for (int k = 0; k < 4; ++k) {
        // The masks are shared by all rectangles of this radius, so the tint is set before each
        // copy.
        SDL_SetTextureColorMod(corners[k], c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(corners[k], c.a);
        SDL_RenderCopy(_renderer, corners[k], nullptr, &places[k]);
    }
    return true;
}

Vector2 Painter::OutputSize(const Corners& corners) const {
    return Vector2(glm::length(_box.ToOutput(corners[3]) - _box.ToOutput(corners[0])),
                   glm::length(_box.ToOutput(corners[1]) - _box.ToOutput(corners[0])));
}

void Painter::Picture(SDL_Texture* texture, const Corners& box, const FillShape& fill, const Color& tint) {
    SDL_Color c = ToSdl(tint);
    if (!texture || c.a == 0) return;
    // The picture keeps its proportions: as large as fits, centred in the rectangle.
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const Vector2 size = OutputSize(box);
    Corners corners = box;
    if (tw > 0 && th > 0 && size.x > 0 && size.y > 0) {
        // A 200 by 100 texture in a 100 by 100 box scales by 0.5, giving u = 1 and v = 0.5, so it
        // fills the middle half of the height from v 0.25 to 0.75.
        const float scale = std::min(size.x / static_cast<float>(tw), size.y / static_cast<float>(th));
        const float u = static_cast<float>(tw) * scale / size.x, v = static_cast<float>(th) * scale / size.y;
        const float u0 = (1 - u) / 2, v0 = (1 - v) / 2;
        corners = Corners{Along(box, u0, v0), Along(box, u0, 1 - v0), Along(box, 1 - u0, 1 - v0),
                          Along(box, 1 - u0, v0)};
    }
    Flush();
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    if (fill.kind == FillShape::Kind::FULL && Upright(corners)) {
        // Whole pixels: a texture of the drawn size is then copied unscaled.
        Vector2 a = _box.ToOutput(corners[1]), b = _box.ToOutput(corners[3]);
        SDL_Rect dst{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), 0, 0};
        dst.w = static_cast<int>(std::lround(b.x - a.x));
        dst.h = static_cast<int>(std::lround(b.y - a.y));
        // Position and size are rounded separately from the texture's own size and can differ by a
        // pixel; taking the texture's size then avoids a blurring rescale.
        if (std::abs(dst.w - tw) <= 1 && std::abs(dst.h - th) <= 1) dst.w = tw, dst.h = th;
        SDL_RenderCopy(_renderer, texture, nullptr, &dst);
        return;
    }
    // Turned or in part: the fill's polygon as a textured fan (texture v runs down, ours up).
    std::vector<Vector2> uv = FillPolygon(fill);
    if (uv.size() < 3) return;
    // These stay out of the shared batch, which is drawn without a texture.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The tint goes on the vertices here.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    for (const Vector2& p : uv) {
        SDL_Vertex v = Vertex(Along(corners, p.x, p.y), c);
        v.tex_coord = SDL_FPoint{p.x, 1 - p.y};
        vertices.push_back(v);
    }
    // Fans from the first point, which for radial fills is the pivot; other starting points could
    // cover the wrong area once the sweep passes half a turn.
    for (int i = 1; i + 1 < static_cast<int>(uv.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void Painter::Part(const Corners& corners, float u0, float v0, float u1, float v1, const SDL_Color& c) {
    // Rect can ask for strips of no width when the radius reaches half a side.
    if (u1 <= u0 || v1 <= v0) return;
    const Corners part{Along(corners, u0, v0), Along(corners, u0, v1), Along(corners, u1, v1),
                       Along(corners, u1, v0)};
    // Upright rectangles (nearly every widget) go out as plain filled rectangles.
    if (Upright(part)) {
        Vector2 a = _box.ToOutput(part[1]), b = _box.ToOutput(part[3]);
        FillPixels(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                   static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)), c);
        return;
    }
    Fan(part[0], {part[1], part[2], part[3]}, c);
}

void Painter::Polyline(const std::vector<Vector2>& points, float width, const Color& color, bool closed) {
    if (points.size() < 2) return;
    std::vector<Vector2> pts = points;
    if (closed) pts.push_back(points.front());
    std::vector<float> widths(pts.size(), width);
    std::vector<Color> colors(pts.size(), color);
    Polyline(pts, widths, colors);
}

void Painter::Polyline(const std::vector<Vector2>& points, const std::vector<float>& widths,
                       const std::vector<Color>& colors) {
    // Works on the shortest of the three lists; extra entries are ignored.
    const size_t n = std::min({points.size(), widths.size(), colors.size()});
    if (n < 2) return;
    if (_vertices.size() + n * 2 > BATCH_VERTICES) Flush();
    // One strip: at each point an offset along the mean of the neighbouring segment normals.
    int base = static_cast<int>(_vertices.size());
    for (size_t i = 0; i < n; ++i) {
        // The first and last points have only one neighbour, so they use that single segment for
        // both directions.
        Vector2 dirIn = i > 0 ? points[i] - points[i - 1] : points[i + 1] - points[i];
        Vector2 dirOut = i + 1 < n ? points[i + 1] - points[i] : dirIn;
        auto unit = [](Vector2 v) {
            float l = glm::length(v);
            // Repeated points have no direction, and a full reversal makes the two units cancel;
            // both fall back to the x axis instead of dividing by zero.
            return l > 1e-6f ? v / l : Vector2(1, 0);
        };
        Vector2 tangent = unit(unit(dirIn) + unit(dirOut));
        Vector2 normal(-tangent.y, tangent.x);
        // Keep the strip's width through a bend (limited so a hairpin does not spike).
        float cosHalf = glm::dot(normal, Vector2(-unit(dirOut).y, unit(dirOut).x));
        // At a right-angled bend the cosine is 0.71, so the offset grows by 1.41. The floor of
        // 0.35 caps the growth at about 2.86.
        float stretch = 1.0f / std::max(0.35f, std::fabs(cosHalf));
        Vector2 offset = normal * (std::max(widths[i], 0.0f) * 0.5f * stretch);
        SDL_Color c = ToSdl(colors[i]);
        _vertices.push_back(Vertex(points[i] + offset, c));
        _vertices.push_back(Vertex(points[i] - offset, c));
    }
    for (int i = 0; i + 1 < static_cast<int>(n); ++i) {
        int a = base + 2 * i;
        // Each point owns two vertices, left of the path and then right, so a quad joins a and a +
        // 1 to the next pair.
        _indices.insert(_indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
}

void Painter::Dot(const Vector2& center, float radius, const Color& color) {
    if (radius <= 0) return;
    float pixels = radius * _box.scale;
    // Measured in output pixels, so tiny dots cost only four triangles.
    int segments = pixels < 2 ? 4 : pixels < 6 ? 8 : 16;
    std::vector<Vector2> ring;
    for (int i = 0; i <= segments; ++i) {
        float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
        ring.push_back(center + Vector2(std::cos(a), std::sin(a)) * radius);
    }
    Fan(center, ring, ToSdl(color));
}

void Painter::FillCanvas(const Color& bottom, const Color& top) {
    const float w = Letterbox::REFERENCE_WIDTH, h = Letterbox::REFERENCE_HEIGHT;
    const Corners canvas{Vector2(0, 0), Vector2(0, h), Vector2(w, h), Vector2(w, 0)};
    // Bands of plain colour: cheap in software, and at these steps the eye still reads a gradient.
    const int bands = bottom == top ? 1 : 48;
    for (int i = 0; i < bands; ++i) {
        float v0 = static_cast<float>(i) / static_cast<float>(bands);
        float v1 = static_cast<float>(i + 1) / static_cast<float>(bands);
        // Each band takes the colour at its middle. With 48 bands each is 40 reference pixels
        // high, and neighbours compute their shared edge from the same fraction, so they round to
        // the same pixel row.
        Part(canvas, 0, v0, 1, v1, ToSdl(Color::Lerp(bottom, top, (v0 + v1) / 2)));
    }
}

} // namespace pitlane::desktop
