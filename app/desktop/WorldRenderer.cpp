/*
 * Paints the 3D scene with flat 2D shapes, back to front. WorldRenderer::Draw settles one light
 * direction, then DrawCamera clears the canvas as the camera asks, has Collect turn the renderers
 * it sees into queued draw closures, sorts the queue and runs it. Culling and face selection
 * happen while collecting, but much of the projection waits until a closure runs. Those closures
 * hold the CameraView by reference, so the queue must be emptied while that view still exists. Box
 * shading reads the light member, so it has to be set before collecting starts.
 */
#include "app/desktop/WorldRenderer.h"

#include "app/desktop/SpriteCache.h"
#include "app/desktop/TextRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pitlane::desktop {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float W = Letterbox::REFERENCE_WIDTH;
constexpr float H = Letterbox::REFERENCE_HEIGHT;
constexpr float MARGIN = 64; // reference pixels beyond the canvas still worth drawing

Color Shaded(const Color& c, float brightness) {
    return Color{c.r * brightness, c.g * brightness, c.b * brightness, c.a};
}
// Moves each channel the given part of the way to 1 and keeps alpha: 0.2 with amount 0.25 becomes
// 0.4. Unlike multiplying, this also brightens black.
Color Lighter(const Color& c, float amount) {
    return Color{c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
Color Times(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Tests the bounding box, not the exact shape, so a slanted polygon that only passes near a corner
// may still be painted.
bool OnCanvas(const std::vector<Vector2>& points) {
    if (points.empty()) return false;
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) {
        // One infinite or NaN coordinate rejects the whole shape, since min and max would give no
        // usable box.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi.x >= -MARGIN && lo.x <= W + MARGIN && hi.y >= -MARGIN && lo.y <= H + MARGIN;
}

// Near-plane clipping can leave nothing, so short point lists are expected here and are dropped
// silently.
void FillPolygon(Painter& painter, const std::vector<Vector2>& points, const Color& color) {
    if (points.size() >= 3 && OnCanvas(points)) painter.Polygon(points, color);
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

constexpr float TAU = 6.28318530718f;

// A centre line with its arc lengths and, at each point, the unit vector across it.
struct RoadStrip {
    // The three arrays run in parallel, one entry per centre point. Arc lengths start at 0 and do
    // not decrease, which the binary search in At relies on.
    std::vector<Vector3> centre;
    std::vector<Vector3> side;
    std::vector<float> along;

    static RoadStrip Along(const std::vector<Vector3>& world, const Vector3& up, const Vector3& fallback) {
        RoadStrip s;
        s.centre = world;
        float length = 0;
        for (size_t i = 0; i < world.size(); ++i) {
            if (i > 0) length += glm::length(world[i] - world[i - 1]);
            // The tangent runs from the previous point to the next, so the road turns smoothly
            // through a bend. At the two ends the missing neighbour is replaced by the point
            // itself.
            Vector3 tangent = world[std::min(i + 1, world.size() - 1)] - world[i > 0 ? i - 1 : 0];
            Vector3 across = glm::cross(up, tangent);
            // The cross product vanishes when points coincide or the road runs along the up axis.
            // Normalizing it would give NaN, so the fallback direction is used.
            s.side.push_back(glm::length(across) > 1e-6f ? glm::normalize(across) : fallback);
            s.along.push_back(length);
        }
        return s;
    }
    float length() const { return along.empty() ? 0 : along.back(); }
    // The point at an arc length, offset across the road.
    Vector3 At(float arc, float offset) const {
        // Finds the segment holding the arc length. With lengths 0, 10, 25 and arc 16 the index is
        // 2 and t is 6 / 15 = 0.4; arc 25 is clamped back to index 2 with t = 1. At least two
        // points are needed, as the clamp range is invalid otherwise.
        size_t i = static_cast<size_t>(std::upper_bound(along.begin(), along.end(), arc) - along.begin());
        i = std::clamp<size_t>(i, 1, along.size() - 1);
        float span = along[i] - along[i - 1];
        float t = span > 1e-6f ? engine::Clamp01((arc - along[i - 1]) / span) : 0;
        Vector3 c = centre[i - 1] + (centre[i] - centre[i - 1]) * t;
        // The side vector is blended without normalizing again. That puts the result on the
        // straight line between the neighbouring offset points, so paint follows the same edges as
        // the ribbon's own quads.
        Vector3 s = side[i - 1] + (side[i] - side[i - 1]) * t;
        return c + s * offset;
    }
};

// A band across the road from offset a to b, over arc lengths from..to (to < 0: the whole road).
void DrawBand(Painter& painter, const CameraView& view, const RoadStrip& strip, float a, float b, float from,
              float to, const Color& color) {
    // This also protects At, which cannot work on fewer than two points.
    if (strip.centre.size() < 2) return;
    // In this mode the start value is ignored and the stored points are used directly.
    if (to < 0) {
        for (size_t i = 0; i + 1 < strip.centre.size(); ++i)
            FillPolygon(painter,
                        view.ProjectPolygon({strip.centre[i] + strip.side[i] * a,
                                             strip.centre[i + 1] + strip.side[i + 1] * a,
                                             strip.centre[i + 1] + strip.side[i + 1] * b,
                                             strip.centre[i] + strip.side[i] * b}),
                        color);
        return;
    }
    // Between from and to: the points inside plus the two ends.
    std::vector<float> arcs{from};
    // Centre points inside the range are kept so the band bends with the road: from 8 to 12 with a
    // point at 10 gives two quads, 8 to 10 and 10 to 12. The strict comparisons avoid empty quads
    // at the ends.
    for (float arc : strip.along)
        if (arc > from && arc < to) arcs.push_back(arc);
    arcs.push_back(to);
    for (size_t i = 0; i + 1 < arcs.size(); ++i)
        FillPolygon(painter,
                    view.ProjectPolygon({strip.At(arcs[i], a), strip.At(arcs[i + 1], a),
                                         strip.At(arcs[i + 1], b), strip.At(arcs[i], b)}),
                    color);
}

// Dashes of a line at an offset: dash, gap, dash, ... from arc length 0.
void DrawDashes(Painter& painter, const CameraView& view, const RoadStrip& strip, float offset, float width,
                float dash, float gap, const Color& color) {
    const float period = dash + gap;
    // A period of zero or less would keep the loop below from advancing.
    if (dash <= 0 || period <= 0) return;
    // With dash 3, gap 6 and a road of length 20, dashes start at 0, 9 and 18, and the last is cut
    // off at 20. The end passed on is above 0, so it is not mistaken for the whole-road value.
    for (float at = 0; at < strip.length(); at += period)
        DrawBand(painter, view, strip, offset - width / 2, offset + width / 2, at,
                 std::min(at + dash, strip.length()), color);
}

// The half width arrives already scaled, while lengths in the markings are scaled here. Later
// paint covers earlier paint, so the order is kerbs, edge lines, lane lines, then marks across.
void DrawRoadPaint(Painter& painter, const CameraView& view, const RoadStrip& strip, float half,
                   const engine::RoadMarkings& road, float scale, const Color& asphalt) {
    const float edge = road.edgeWidth * scale;
    // Kerbs outside the edge lines on the marked stretches: red and white blocks.
    const float kerb = road.kerbWidth * scale;
    for (const auto& stretch : road.kerbs) {
        // Blocks are one and a half kerb widths long. The lower bound of 0.1 keeps the loop moving
        // when the kerb width is zero.
        const float block = std::max(kerb * 1.5f, 0.1f);
        int k = 0;
        const float from = stretch.from * scale, to = stretch.to * scale;
        for (float at = from; at < to; at += block, ++k) {
            const Color c = k % 2 == 0 ? road.kerbColor : road.edgeColor;
            const float end = std::min(at + block, to);
            DrawBand(painter, view, strip, half, half + kerb, at, end, c);
            DrawBand(painter, view, strip, -half - kerb, -half, at, end, c);
        }
    }
    // The edge line sits half a line width in from the road's edge: with half 5 and edge 0.2 it
    // covers 4.7 to 4.9. The -1 asks DrawBand for the full length.
    DrawBand(painter, view, strip, half - edge * 1.5f, half - edge * 0.5f, 0, -1, road.edgeColor);
    DrawBand(painter, view, strip, -half + edge * 0.5f, -half + edge * 1.5f, 0, -1, road.edgeColor);
    // Lines between lanes.
    if (road.lanes >= 2) {
        // Without a lane width of its own, the road is divided evenly among its lanes.
        const float lane =
            road.laneWidth > 0 ? road.laneWidth * scale : 2 * half / static_cast<float>(road.lanes);
        // Lanes are centred on the road's middle. Three lanes of 3.5 start at -5.25, which puts
        // the two dividing lines at -1.75 and 1.75; the outer borders get no dashes.
        const float first = -lane * static_cast<float>(road.lanes) / 2;
        for (int i = 1; i < road.lanes; ++i)
            DrawDashes(painter, view, strip, first + lane * static_cast<float>(i), road.lineWidth * scale,
                       road.dashLength * scale, road.gapLength * scale, road.lineColor);
    }
    // Marks across: a checkered band (two rows of squares) or a plain white one.
    for (const auto& mark : road.marks) {
        const float length = mark.length * scale, at = mark.at * scale;
        if (!mark.checkered) {
            DrawBand(painter, view, strip, -half, half, at, at + length, road.edgeColor);
            continue;
        }
        const int across = 8;
        const float cell = 2 * half / across;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < across; ++i) {
                // Adding the row to the column shifts the second row by one square. The dark
                // squares are made opaque so a translucent road does not show through them.
                const Color c = (i + row) % 2 == 0 ? road.edgeColor : Shaded(asphalt, 0.25f).WithAlpha(1);
                DrawBand(painter, view, strip, -half + cell * static_cast<float>(i),
                         -half + cell * static_cast<float>(i + 1), at + length / 2 * static_cast<float>(row),
                         at + length / 2 * static_cast<float>(row + 1), c);
            }
    }
}

// A polyline through world points, broken where it passes behind the camera.
void DrawWorldLine(Painter& painter, const CameraView& view, const std::vector<Vector3>& points,
                   const std::vector<float>& worldWidths, const std::vector<Color>& colors) {
    // The current unbroken stretch. These three arrays must grow and clear together, and the
    // incoming points, widths and colours must match in length.
    std::vector<Vector2> run;
    std::vector<float> widths;
    std::vector<Color> runColors;
    auto flush = [&] {
        if (run.size() >= 2 && OnCanvas(run)) painter.Polyline(run, widths, runColors);
        run.clear();
        widths.clear();
        runColors.clear();
    };
    for (size_t i = 0; i < points.size(); ++i) {
        Vector2 s;
        // A point behind the near plane ends the stretch at the previous visible point; the next
        // visible point begins a new one.
        if (!view.Project(points[i], s)) {
            flush();
            continue;
        }
        run.push_back(s);
        // The minimum of one pixel keeps distant lines from thinning away to nothing.
        widths.push_back(std::max(1.0f, view.PixelsOf(points[i], worldWidths[i])));
        runColors.push_back(colors[i]);
    }
    flush();
}
} // namespace

// ---- CameraView ----

CameraView::CameraView(const engine::Camera& camera) {
    _view = camera.viewMatrix();
    glm::mat4 projection = camera.projectionMatrix();
    // Only the two diagonal scales are kept from the projection, so the view volume is taken to be
    // symmetric around the view axis.
    _scaleX = projection[0][0];
    _scaleY = projection[1][1];
    _orthographic = camera.orthographic;
    // The near distance is kept above zero because perspective projection divides by depth, and
    // the far distance is kept beyond it.
    _near = std::max(camera.nearClipPlane, 1e-4f);
    _far = std::max(camera.farClipPlane, _near * 1.001f);
    const engine::Transform* t = camera.transform();
    _position = t->position();
    _forward = t->forward();
    _up = t->up();
    _right = t->right();
}

Vector3 CameraView::ToCamera(const Vector3& world) const {
    glm::vec4 v = _view * glm::vec4(world, 1.0f);
    return Vector3(v.x, v.y, -v.z); // the view matrix looks down -z; we keep depth positive ahead
}

Vector2 CameraView::ToScreen(const Vector3& c) const {
    float x = c.x * _scaleX, y = c.y * _scaleY;
    // Perspective shrinks with depth while an orthographic view does not. There is no check here,
    // so callers must first reject or clip points closer than the near plane.
    if (!_orthographic) {
        x /= c.z;
        y /= c.z;
    }
    // Maps -1..1 to the canvas: -1 goes to 0, 0 to the middle and 1 to the full size. Larger y
    // means higher in the camera's view.
    return Vector2((x + 1) * 0.5f * W, (y + 1) * 0.5f * H);
}

bool CameraView::Project(const Vector3& world, Vector2& screen, float* depth) const {
    Vector3 c = ToCamera(world);
    // Depth is reported even when the point is rejected; the screen position is then left
    // untouched.
    if (depth) *depth = c.z;
    if (c.z < _near) return false;
    screen = ToScreen(c);
    return true;
}

float CameraView::PixelsOf(const Vector3& world, float length) const {
    Vector3 c = ToCamera(world);
    if (c.z < _near) return 0;
    // The vertical scale is used whatever the direction of the length. With scale 1.5, a length of
    // 2 at depth 10 gives 0.3, which is 0.15 of the canvas height.
    float ndc = length * _scaleY / (_orthographic ? 1.0f : c.z);
    return std::fabs(ndc) * 0.5f * H;
}

std::vector<Vector2> CameraView::ProjectPolygon(const std::vector<Vector3>& world) const {
    std::vector<Vector3> in;
    in.reserve(world.size());
    for (const Vector3& p : world)
        in.push_back(ToCamera(p));
    // Keep the part in front of the near plane.
    std::vector<Vector3> kept;
    // Walks the edges, wrapping from the last point to the first. Clipping comes before
    // projection, because dividing by a zero or negative depth would throw points to infinity or
    // mirror them.
    for (size_t i = 0; i < in.size(); ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % in.size()];
        bool aIn = a.z >= _near, bIn = b.z >= _near;
        if (aIn) kept.push_back(a);
        if (aIn != bIn) {
            // One end is in front and the other is not, so the divisor cannot be zero. With near
            // 0.3, a at depth 1.3 and b at -0.7, t is -1 / -2 = 0.5. A quad with one corner behind
            // comes out with five points.
            float t = (_near - a.z) / (b.z - a.z);
            kept.push_back(a + (b - a) * t);
        }
    }
    std::vector<Vector2> out;
    out.reserve(kept.size());
    for (const Vector3& c : kept)
        out.push_back(ToScreen(c));
    return out;
}

// ---- WorldRenderer ----

void WorldRenderer::Draw(Painter& painter) {
    std::vector<engine::Camera*> cameras = engine::Camera::CamerasInDrawOrder();
    if (cameras.empty()) {
        painter.FillCanvas(Color{0.05f, 0.05f, 0.07f, 1}, Color{0.05f, 0.05f, 0.07f, 1});
        return;
    }
    // The default slants downwards and applies unless an active directional light is found. The
    // first such light wins and the rest are ignored.
    _light = Vector3(0.35f, -1.0f, 0.45f);
    for (engine::Light* light : engine::GameObject::FindObjectsOfType<engine::Light>()) {
        if (light->IsAlive() && light->isActiveAndEnabled() &&
            light->type == engine::Light::Type::DIRECTIONAL) {
            _light = light->transform()->forward();
            break;
        }
    }
    // Face shading takes a dot product with this vector as a cosine, so it must have unit length.
    // A near-zero vector is replaced by straight down.
    _light = glm::length(_light) > 1e-5f ? glm::normalize(_light) : Vector3(0, -1, 0);
    for (size_t i = 0; i < cameras.size(); ++i)
        DrawCamera(painter, *cameras[i], i == 0);
}

void WorldRenderer::DrawCamera(Painter& painter, const engine::Camera& camera, bool first) {
    using Flags = engine::Camera::ClearFlags;
    Color bg = camera.backgroundColor;
    bg.a = 1;
    // A solid or skybox clear covers what earlier cameras drew. With other flags a later camera
    // draws on top of them, and only the first gets a black base.
    if (camera.clearFlags == Flags::SOLID_COLOR)
        painter.FillCanvas(bg, bg);
    else if (camera.clearFlags == Flags::SKYBOX)
        painter.FillCanvas(Lighter(bg, 0.15f), Shaded(bg, 0.75f));
    else if (first)
        painter.FillCanvas(Color::Black(), Color::Black());

    // Queued closures refer to this object, so it must stay alive until the last item has been
    // drawn.
    CameraView view(camera);
    std::vector<Item> items;
    for (engine::Renderer* r : engine::GameObject::FindObjectsOfType<engine::Renderer>()) {
        if (!r->IsAlive() || !r->isVisible() || !camera.Sees(r->gameObject()->layer())) continue;
        Collect(view, r, items);
    }
    // For flat items the depth is minus their height, so lower ones come first: a road at height 0
    // is painted before a line at 0.1, whose value is -0.1. For the rest it is camera depth,
    // farthest first. Equal depths fall back to collection order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.flat != b.flat) return a.flat;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    for (Item& item : items)
        item.draw(painter);
}

void WorldRenderer::Collect(const CameraView& view, engine::Renderer* renderer, std::vector<Item>& items) {
    Collector c{view,         *renderer, renderer->transform()->position(), renderer->color(), 0,
                items.size(), items};
    // Depth is filled in after construction because it is computed from the centre stored there.
    c.depth = view.ToCamera(c.centre).z;
    // Trails, lines and particles are handled before the far-plane test below: their points can
    // lie far from the object's own position, so its depth says little about them. Particles are
    // tested one by one instead.
    if (auto* trail = dynamic_cast<engine::TrailRenderer*>(renderer)) return CollectTrail(c, *trail);
    if (auto* line = dynamic_cast<engine::LineRenderer*>(renderer)) return CollectLine(c, *line);
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(renderer))
        return CollectParticles(c, *particles);
    if (c.depth > view.farPlane()) return;
    if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(renderer)) return CollectSprite(c, *sprite);
    if (auto* mesh = dynamic_cast<engine::MeshRenderer*>(renderer)) CollectMesh(c, *mesh);
}

void WorldRenderer::Collector::Add(bool flat, float sortDepth, std::function<void(Painter&)> draw) const {
    // The method is const yet can append, since the item list is held by reference. Nothing is
    // painted until the sorted queue runs.
    items.push_back(Item{renderer.sortingOrder, flat, sortDepth, order, std::move(draw)});
}

void WorldRenderer::CollectTrail(const Collector& c, const engine::TrailRenderer& trail) {
    const auto& pts = trail.points();
    if (pts.size() < 2) return;
    std::vector<Vector3> world;
    std::vector<float> widths;
    std::vector<Color> colors;
    // At least one, thanks to the size check above, so the division below is valid.
    const float n = static_cast<float>(pts.size() - 1);
    for (size_t i = 0; i < pts.size(); ++i) {
        float along = 1.0f - static_cast<float>(i) / n; // 0 at the head (newest), 1 at the tail
        world.push_back(pts[i].position);
        widths.push_back(trail.WidthAt(along));
        colors.push_back(Times(trail.ColorAt(along), c.color));
    }
    const CameraView& view = c.view;
    // Points, widths and colours are copied into the closure; only the view is shared.
    c.Add(true, -c.centre.y,
          [&view, world, widths, colors](Painter& p) { DrawWorldLine(p, view, world, widths, colors); });
}

void WorldRenderer::CollectLine(const Collector& c, const engine::LineRenderer& line) {
    int count = line.positionCount();
    if (count < 2) return;
    std::vector<Vector3> world;
    for (int i = 0; i < count; ++i)
        world.push_back(line.WorldPosition(i));
    if (line.loop) world.push_back(world.front());
    std::vector<float> widths;
    std::vector<Color> colors;
    // Counted after the closing point is added, so a loop of four points has five entries at 0,
    // 0.25, 0.5, 0.75 and 1, and the closing segment takes part in the width and colour change.
    const float n = static_cast<float>(world.size() - 1);
    for (size_t i = 0; i < world.size(); ++i) {
        float along = static_cast<float>(i) / n;
        widths.push_back(engine::LerpUnclamped(line.startWidth, line.endWidth, along));
        colors.push_back(Times(line.colorGradient.Evaluate(along), c.color));
    }
    const CameraView& view = c.view;
    c.Add(true, -c.centre.y,
          [&view, world, widths, colors](Painter& p) { DrawWorldLine(p, view, world, widths, colors); });
}

void WorldRenderer::CollectParticles(const Collector& c, const engine::ParticleSystem& particles) {
    if (particles.particleCount() == 0) return;
    struct Dot {
        Vector2 at;
        float radius;
        float depth;
        Color color;
    };
    std::vector<Dot> dots;
    for (const auto& p : particles.particles()) {
        Vector2 s;
        float d = 0;
        // Particles are projected now rather than when drawn, because sorting them needs their
        // depths.
        if (!c.view.Project(p.position, s, &d) || d > c.view.farPlane()) continue;
        // The particle size is a diameter, hence the half. Tiny or distant ones keep a radius of
        // 0.75 pixels so they remain visible.
        dots.push_back({s, std::max(0.75f, c.view.PixelsOf(p.position, p.size * 0.5f)), d, p.color});
    }
    std::stable_sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.depth > b.depth; });
    // The system takes one place in the queue, at the depth of its centre. Its dots are ordered
    // only among themselves and cannot interleave with other objects.
    c.Add(false, c.depth, [dots](Painter& p) {
        for (const Dot& d : dots)
            p.Dot(d.at, d.radius, d.color);
    });
}

void WorldRenderer::CollectSprite(const Collector& c, const engine::SpriteRenderer& sprite) {
    const Vector3 scale = c.renderer.transform()->lossyScale();
    // Built from the camera's right and up vectors, so the sprite faces the camera and the
    // object's rotation plays no part. A flip negates the half axis, which swaps the corners and
    // mirrors the picture.
    Vector3 halfX = c.view.right() * (sprite.size.x * scale.x * 0.5f * (sprite.flipX ? -1.0f : 1.0f));
    Vector3 halfY = c.view.up() * (sprite.size.y * scale.y * 0.5f * (sprite.flipY ? -1.0f : 1.0f));
    std::vector<Vector3> quad{c.centre - halfX - halfY, c.centre - halfX + halfY, c.centre + halfX + halfY,
                              c.centre + halfX - halfY};
    std::vector<Vector2> s = c.view.ProjectPolygon(quad);
    // Clipping with one or three corners behind the near plane gives five or three points. Such a
    // shape cannot fill the four corners needed below, so the sprite is skipped.
    if (s.size() != 4 || !OnCanvas(s)) return;
    Corners corners{s[0], s[1], s[2], s[3]};
    const Color color = c.color;
    SpriteCache* sprites = _sprites;
    const std::string id = sprite.sprite;
    // A fifth of the shorter side: a 100 by 40 sprite gets a radius of 8.
    float radius = std::min(glm::length(s[3] - s[0]), glm::length(s[1] - s[0])) * 0.2f;
    c.Add(false, c.depth, [corners, radius, color, sprites, id](Painter& p) {
        const Vector2 pixels = p.OutputSize(corners);
        // The picture is looked up at draw time for the size it covers in the output. With no
        // cache, no id or no picture, the rounded rectangle takes its place.
        if (SDL_Texture* picture = sprites && !id.empty() ? sprites->Get(id, pixels.x, pixels.y) : nullptr)
            p.Picture(picture, corners, FillShape{}, color);
        else
            p.Rect(corners, radius, FillShape{}, color);
    });
}

void WorldRenderer::CollectMesh(const Collector& c, const engine::MeshRenderer& mesh) {
    // Shape names match in any letter case. Names not handled here go on to CollectSolid, which
    // also has the fallback for unknown ones.
    const std::string shape = Lower(mesh.shape);
    if (shape == "ribbon" || shape == "line") return CollectRibbon(c, mesh, shape == "line");
    if (shape == "plane" || shape == "quad") return CollectPlane(c, mesh, shape == "plane");
    CollectSolid(c, mesh, shape);
}

void WorldRenderer::CollectRibbon(const Collector& c, const engine::MeshRenderer& mesh, bool line) {
    if (mesh.points.size() < 2) return;
    const engine::Transform* t = mesh.transform();
    std::vector<Vector3> world;
    world.reserve(mesh.points.size());
    for (const Vector3& p : mesh.points)
        world.push_back(t->TransformPoint(p));
    // The x scale alone sets the width and the lengths of the road paint, while the centre points
    // take the full transform. The two agree along the road only when the object is scaled evenly.
    const float scale = std::fabs(t->lossyScale().x);
    const float width = mesh.size.x * scale;
    const CameraView& view = c.view;
    const Color color = c.color;
    if (line) {
        std::vector<float> widths(world.size(), width);
        std::vector<Color> colors(world.size(), color);
        c.Add(true, -c.centre.y,
              [&view, world, widths, colors](Painter& p) { DrawWorldLine(p, view, world, widths, colors); });
        return;
    }
    // The ribbon lies across the object's up axis: one quad per stretch between centre points.
    auto strip = std::make_shared<RoadStrip>(RoadStrip::Along(world, t->up(), t->right()));
    const float half = width * 0.5f;
    std::optional<engine::RoadMarkings> road = mesh.road;
    // Surface and paint share one queue item, so no other object can be drawn between them. The
    // strip is held by shared pointer because std::function may copy its closure, and this avoids
    // copying the arrays.
    c.Add(true, -c.centre.y, [&view, strip, half, color, road, scale](Painter& p) {
        DrawBand(p, view, *strip, -half, half, 0, -1, color);
        if (road) DrawRoadPaint(p, view, *strip, half, *road, scale, color);
    });
}

void WorldRenderer::CollectPlane(const Collector& c, const engine::MeshRenderer& mesh, bool plane) {
    const Vector3 half = mesh.size * 0.5f;
    std::vector<Vector3> quad;
    // A plane lies in the object's local xz, a quad stands in its local xy. Neither is culled by
    // facing, so both sides show.
    if (plane)
        quad = {{-half.x, 0, -half.z}, {-half.x, 0, half.z}, {half.x, 0, half.z}, {half.x, 0, -half.z}};
    else
        quad = {{-half.x, -half.y, 0}, {-half.x, half.y, 0}, {half.x, half.y, 0}, {half.x, -half.y, 0}};
    for (Vector3& p : quad)
        p = mesh.transform()->TransformPoint(p);
    const CameraView& view = c.view;
    const Color color = c.color;
    // The plane joins the flat items and sorts by height; the upright quad sorts by camera depth
    // among the solids.
    c.Add(plane, plane ? -c.centre.y : c.depth,
          [&view, quad, color](Painter& p) { FillPolygon(p, view.ProjectPolygon(quad), color); });
}

void WorldRenderer::CollectSolid(const Collector& c, const engine::MeshRenderer& mesh,
                                 const std::string& shape) {
    const CameraView& view = c.view;
    const Vector3 centre = c.centre;
    const Color color = c.color;
    Vector2 screen;
    // The centre decides for the whole solid: once it is behind the near plane nothing is drawn,
    // even if a part still reaches in front.
    if (!view.Project(centre, screen)) return;
    const engine::Transform* t = mesh.transform();
    const Vector3 scale = glm::abs(t->lossyScale());
    const float extent = std::max({mesh.size.x * scale.x, mesh.size.y * scale.y, mesh.size.z * scale.z});
    const std::string label = mesh.label;
    TextRenderer* labels = _labels;
    // Each branch below calls this at the end of its own closure. The label thus lies over its
    // object but can be covered by nearer ones drawn later.
    auto drawLabel = [labels, label, &view, centre, extent](Painter& p) {
        Vector2 at;
        if (!labels || label.empty() || !view.Project(centre, at)) return;
        // Text is 45 percent of the object's projected size, within 14 to 72: an object spanning
        // 100 pixels gets size 45.
        int size = static_cast<int>(engine::Clamp(view.PixelsOf(centre, extent) * 0.45f, 14.0f, 72.0f));
        labels->DrawLabel(p, label, at, size, Color::White());
    };

    if (shape == "sphere" || shape == "ball") {
        float radius = view.PixelsOf(centre, extent * 0.5f);
        if (radius <= 0) return;
        c.Add(false, c.depth, [screen, radius, color, drawLabel](Painter& p) {
            p.Dot(screen, radius, Shaded(color, 0.8f));
            // The highlight sits up and to the left whatever the light direction. Its centre is
            // about 0.35 radii out and its own radius is 0.55, so it reaches 0.9 and stays inside
            // the ball.
            p.Dot(screen + Vector2(-0.25f, 0.25f) * radius, radius * 0.55f, Lighter(color, 0.25f));
            drawLabel(p);
        });
        return;
    }
    const bool box = shape == "box" || shape == "cube" || shape == "car" || shape == "capsule";
    if (box || shape == "cylinder") {
        // Cylinders use the same box faces and differ only by the hub. The visible faces of a box
        // do not overlap on screen, so they need no sorting among themselves.
        std::vector<Face> faces = VisibleFaces(view, mesh, color);
        // A wheel: its tyre faces, and on the side facing out a lighter hub.
        std::vector<Vector3> hub;
        if (shape == "cylinder") hub = WheelHub(view, mesh);
        c.Add(false, c.depth, [&view, faces, hub, color, drawLabel](Painter& p) {
            for (const Face& f : faces)
                FillPolygon(p, view.ProjectPolygon(f.points), f.color);
            if (!hub.empty()) FillPolygon(p, view.ProjectPolygon(hub), Lighter(color, 0.55f));
            drawLabel(p);
        });
        return;
    }
    // A shape we do not know: a small square where it is, so it is not lost.
    float side = engine::Clamp(view.PixelsOf(centre, extent), 6.0f, 60.0f) * 0.5f;
    c.Add(false, c.depth, [screen, side, color, drawLabel](Painter& p) {
        p.Quad(screen + Vector2(-side, -side), screen + Vector2(-side, side), screen + Vector2(side, side),
               screen + Vector2(side, -side), color);
        drawLabel(p);
    });
}

std::vector<WorldRenderer::Face> WorldRenderer::VisibleFaces(const CameraView& view,
                                                             const engine::MeshRenderer& mesh,
                                                             const Color& color) const {
    const engine::Transform* t = mesh.transform();
    const Vector3 centre = t->position();
    const Vector3 half = mesh.size * 0.5f;
    Vector3 corners[8];
    // The index bits choose the signs: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 is
    // therefore +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners[i] = t->TransformPoint(
            Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
    // Faces in the order -x, +x, -y, +y, -z, +z. Corners must go around the face, as a crossed
    // order would fill a bow tie; the winding differs between faces and is settled by the normal
    // test below.
    static constexpr int FACES[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    std::vector<Face> faces;
    for (const auto& f : FACES) {
        std::vector<Vector3> pts{corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
        Vector3 faceCentre = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
        Vector3 normal = glm::cross(pts[1] - pts[0], pts[3] - pts[0]);
        // A box with no extent along an axis has collapsed faces, whose zero normal cannot be
        // normalized.
        if (glm::length(normal) < 1e-9f) continue;
        normal = glm::normalize(normal);
        // Turns the normal away from the box's centre, which makes it point outwards whatever the
        // winding or a mirroring scale.
        if (glm::dot(normal, faceCentre - centre) < 0) normal = -normal;
        // In perspective the direction depends on the face's position; in an orthographic view it
        // is the same everywhere.
        Vector3 toCamera = view.orthographic() ? -view.forward() : view.position() - faceCentre;
        if (glm::dot(normal, toCamera) <= 0) continue; // faces away
        float light = std::max(0.0f, glm::dot(normal, -_light));
        // Brightness runs from 0.55 for faces turned from the light to 1 for those facing it. At
        // 60 degrees the cosine is 0.5, giving 0.775.
        faces.push_back({pts, Shaded(color, 0.55f + 0.45f * light)});
    }
    return faces;
}

std::vector<Vector3> WorldRenderer::WheelHub(const CameraView& view, const engine::MeshRenderer& mesh) {
    // The cylinder's axis is its local x (a tyre's width); the hub sits on the end facing the camera.
    const engine::Transform* t = mesh.transform();
    const Vector3 half = mesh.size * 0.5f;
    const Vector3 axis = t->TransformPoint(Vector3(half.x, 0, 0)) - t->position();
    const Vector3 toCamera = view.orthographic() ? -view.forward() : view.position() - t->position();
    // Picks the end whose outward axis leans towards the camera; when seen exactly from the side,
    // the +x end is taken.
    const float side = glm::dot(axis, toCamera) >= 0 ? 1.0f : -1.0f;
    std::vector<Vector3> hub;
    // Eight points 45 degrees apart form an octagon at 55 percent of the half height and depth, so
    // a non-round mesh size gives a stretched hub. The factor 1.01 places it just outside the end
    // face.
    for (int i = 0; i < 8; ++i) {
        float a = TAU * static_cast<float>(i) / 8.0f;
        hub.push_back(t->TransformPoint(
            Vector3(side * half.x * 1.01f, std::cos(a) * half.y * 0.55f, std::sin(a) * half.z * 0.55f)));
    }
    return hub;
}

} // namespace pitlane::desktop
