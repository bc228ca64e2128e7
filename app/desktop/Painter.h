#pragma once
// Filled shapes in reference pixels (origin bottom-left), batched into SDL_RenderGeometry calls:
// convex polygons, quads, rounded and partly filled rectangles given by their four corners, thick
// polylines, dots and pictures (textures over a rectangle, in part for fills). Anything else that
// draws (text) calls Flush() first to keep the order.

#include "app/desktop/Letterbox.h"
#include "engine/math/Math.h"

#include <SDL.h>
#include <array>
#include <optional>
#include <vector>

namespace pitlane::engine {
struct Rect;
}

namespace pitlane::desktop {

// Corners of a rectangle in reference pixels: bottom-left, top-left, top-right, bottom-right.
using Corners = std::array<engine::Vector2, 4>;

// The part of a rectangle a filled image shows. Methods and origins as the engine's Image.
struct FillShape {
    enum class Kind { FULL, HORIZONTAL, VERTICAL, RADIAL_90, RADIAL_180, RADIAL_360 };
    Kind kind = Kind::FULL;
    float amount = 1;
    int origin = 0;
    bool clockwise = true;
};

// Smoothed quarter discs, one texture per radius in output pixels: the corners of upright rounded
// rectangles, which are then three plain rectangles and four small copies.
class CornerCache {
  public:
    explicit CornerCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~CornerCache();
    CornerCache(const CornerCache&) = delete;
    CornerCache& operator=(const CornerCache&) = delete;

    // A corner of a rounded rectangle of this radius (which: 0 top-left, 1 top-right, 2 bottom-left,
    // 3 bottom-right, in output pixels); null when it cannot be made.
    SDL_Texture* Corner(int radius, int which);

  private:
    SDL_Renderer* _renderer;
    std::vector<SDL_Texture*> _corners; // by radius, four each
};

class Painter {
  public:
    Painter(SDL_Renderer* renderer, const Letterbox& box, CornerCache* corners = nullptr)
        : _renderer(renderer), _box(box), _corners(corners) {}
    ~Painter() { Flush(); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    const Letterbox& letterbox() const { return _box; }
    SDL_Renderer* renderer() const { return _renderer; }

    // Limits drawing to a rectangle of the canvas (none: the whole canvas).
    void SetClip(const std::optional<engine::Rect>& clip);
    void Flush();

    void Polygon(const std::vector<engine::Vector2>& convex, const engine::Color& color);
    void Quad(const engine::Vector2& a, const engine::Vector2& b, const engine::Vector2& c,
              const engine::Vector2& d, const engine::Color& color);
    // A rectangle with rounded corners (radius in reference pixels, limited to the rectangle), or
    // the part of it a fill shows.
    void Rect(const Corners& corners, float radius, const FillShape& fill, const engine::Color& color);
    void Polyline(const std::vector<engine::Vector2>& points, float width, const engine::Color& color,
                  bool closed = false);
    // Widths and colours per point (trails, lines with a ramp).
    void Polyline(const std::vector<engine::Vector2>& points, const std::vector<float>& widths,
                  const std::vector<engine::Color>& colors);
    void Dot(const engine::Vector2& center, float radius, const engine::Color& color);
    // A ring between two radii, its colour shading from the inner edge to the outer one (a soft edge).
    void Ring(const engine::Vector2& center, float inner, float outer, const engine::Color& innerColor,
              const engine::Color& outerColor);
    // The rectangle dimmed in a colour except for a clear circle whose edge fades over softness pixels.
    void DimOutsideCircle(const Corners& corners, const engine::Vector2& center, float radius, float softness,
                          const engine::Color& color);
    // A texture in a rectangle (its top edge along corners[1]..corners[2]), tinted, as large as fits
    // with its proportions kept, or the part of it a fill shows.
    void Picture(SDL_Texture* texture, const Corners& corners, const FillShape& fill,
                 const engine::Color& tint);
    // The size in output pixels of a rectangle given by its corners (width along the bottom edge).
    engine::Vector2 OutputSize(const Corners& corners) const;
    // The whole canvas, shading from one colour at the bottom to another at the top.
    void FillCanvas(const engine::Color& bottom, const engine::Color& top);

  private:
    SDL_Vertex Vertex(const engine::Vector2& p, const SDL_Color& c) const;
    void Fan(const engine::Vector2& center, const std::vector<engine::Vector2>& ring, const SDL_Color& c);
    // The part u0..u1, v0..v1 of a rectangle given by its corners.
    void Part(const Corners& corners, float u0, float v0, float u1, float v1, const SDL_Color& c);
    // Edges parallel to the output's axes, the right way up.
    bool Upright(const Corners& corners) const;
    // A rectangle of output pixels, x0..x1 by y0..y1 (ends excluded).
    void FillPixels(int x0, int y0, int x1, int y1, const SDL_Color& c);
    void FillRows(const std::vector<SDL_Rect>& rects, const SDL_Color& c);
    // An upright rounded rectangle in output pixels with cached corners; false without a cache.
    bool CachedRoundedRect(int x0, int y0, int x1, int y1, int radius, const SDL_Color& c);

    SDL_Renderer* _renderer;
    Letterbox _box;
    CornerCache* _corners;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

SDL_Color ToSdl(const engine::Color& color);

// The boundary of the part of the unit square a fill shows, as a polygon in (u, v), star-shaped from
// its first point (the pivot for radial fills); empty when nothing shows.
std::vector<engine::Vector2> FillPolygon(const FillShape& fill);

} // namespace pitlane::desktop
