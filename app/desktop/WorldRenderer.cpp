#include "app/desktop/WorldRenderer.h"

#include "app/desktop/TextRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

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
Color Lighter(const Color& c, float amount) {
    return Color{c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
Color Times(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

bool OnCanvas(const std::vector<Vector2>& points) {
    if (points.empty()) return false;
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi.x >= -MARGIN && lo.x <= W + MARGIN && hi.y >= -MARGIN && lo.y <= H + MARGIN;
}

void FillPolygon(Painter& painter, const std::vector<Vector2>& points, const Color& color) {
    if (points.size() >= 3 && OnCanvas(points)) painter.Polygon(points, color);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A polyline through world points, broken where it passes behind the camera.
void DrawWorldLine(Painter& painter, const CameraView& view, const std::vector<Vector3>& points,
                   const std::vector<float>& worldWidths, const std::vector<Color>& colors) {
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
        if (!view.Project(points[i], s)) {
            flush();
            continue;
        }
        run.push_back(s);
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
    _scaleX = projection[0][0];
    _scaleY = projection[1][1];
    _orthographic = camera.orthographic;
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
    if (!_orthographic) {
        x /= c.z;
        y /= c.z;
    }
    return Vector2((x + 1) * 0.5f * W, (y + 1) * 0.5f * H);
}

bool CameraView::Project(const Vector3& world, Vector2& screen, float* depth) const {
    Vector3 c = ToCamera(world);
    if (depth) *depth = c.z;
    if (c.z < _near) return false;
    screen = ToScreen(c);
    return true;
}

float CameraView::PixelsOf(const Vector3& world, float length) const {
    Vector3 c = ToCamera(world);
    if (c.z < _near) return 0;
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
    for (size_t i = 0; i < in.size(); ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % in.size()];
        bool aIn = a.z >= _near, bIn = b.z >= _near;
        if (aIn) kept.push_back(a);
        if (aIn != bIn) {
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
    _light = Vector3(0.35f, -1.0f, 0.45f);
    for (engine::Light* light : engine::GameObject::FindObjectsOfType<engine::Light>()) {
        if (light->IsAlive() && light->isActiveAndEnabled() &&
            light->type == engine::Light::Type::DIRECTIONAL) {
            _light = light->transform()->forward();
            break;
        }
    }
    _light = glm::length(_light) > 1e-5f ? glm::normalize(_light) : Vector3(0, -1, 0);
    for (size_t i = 0; i < cameras.size(); ++i)
        DrawCamera(painter, *cameras[i], i == 0);
}

void WorldRenderer::DrawCamera(Painter& painter, const engine::Camera& camera, bool first) {
    using Flags = engine::Camera::ClearFlags;
    Color bg = camera.backgroundColor;
    bg.a = 1;
    if (camera.clearFlags == Flags::SOLID_COLOR)
        painter.FillCanvas(bg, bg);
    else if (camera.clearFlags == Flags::SKYBOX)
        painter.FillCanvas(Lighter(bg, 0.15f), Shaded(bg, 0.75f));
    else if (first)
        painter.FillCanvas(Color::Black(), Color::Black());

    CameraView view(camera);
    std::vector<Item> items;
    for (engine::Renderer* r : engine::GameObject::FindObjectsOfType<engine::Renderer>()) {
        if (!r->IsAlive() || !r->isVisible() || !camera.Sees(r->gameObject()->layer())) continue;
        Collect(view, r, items);
    }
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
    const engine::Transform* t = renderer->transform();
    const Vector3 centre = t->position();
    const Color color = renderer->color();
    float depth = view.ToCamera(centre).z;
    const size_t order = items.size();
    auto add = [&](bool flat, float sortDepth, std::function<void(Painter&)> draw) {
        items.push_back(Item{renderer->sortingOrder, flat, sortDepth, order, std::move(draw)});
    };

    if (auto* trail = dynamic_cast<engine::TrailRenderer*>(renderer)) {
        const auto& pts = trail->points();
        if (pts.size() < 2) return;
        std::vector<Vector3> world;
        std::vector<float> widths;
        std::vector<Color> colors;
        const float n = static_cast<float>(pts.size() - 1);
        for (size_t i = 0; i < pts.size(); ++i) {
            float along = 1.0f - static_cast<float>(i) / n; // 0 at the head (newest), 1 at the tail
            world.push_back(pts[i].position);
            widths.push_back(trail->WidthAt(along));
            colors.push_back(Times(trail->ColorAt(along), color));
        }
        add(true, -centre.y,
            [&view, world, widths, colors](Painter& p) { DrawWorldLine(p, view, world, widths, colors); });
        return;
    }
    if (auto* line = dynamic_cast<engine::LineRenderer*>(renderer)) {
        int count = line->positionCount();
        if (count < 2) return;
        std::vector<Vector3> world;
        for (int i = 0; i < count; ++i)
            world.push_back(line->WorldPosition(i));
        if (line->loop) world.push_back(world.front());
        std::vector<float> widths;
        std::vector<Color> colors;
        const float n = static_cast<float>(world.size() - 1);
        for (size_t i = 0; i < world.size(); ++i) {
            float along = static_cast<float>(i) / n;
            widths.push_back(engine::LerpUnclamped(line->startWidth, line->endWidth, along));
            colors.push_back(Times(line->colorGradient.Evaluate(along), color));
        }
        add(true, -centre.y,
            [&view, world, widths, colors](Painter& p) { DrawWorldLine(p, view, world, widths, colors); });
        return;
    }
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(renderer)) {
        if (particles->particleCount() == 0) return;
        struct Dot {
            Vector2 at;
            float radius;
            float depth;
            Color color;
        };
        std::vector<Dot> dots;
        for (const auto& p : particles->particles()) {
            Vector2 s;
            float d = 0;
            if (!view.Project(p.position, s, &d) || d > view.farPlane()) continue;
            dots.push_back({s, std::max(0.75f, view.PixelsOf(p.position, p.size * 0.5f)), d, p.color});
        }
        std::stable_sort(dots.begin(), dots.end(),
                         [](const Dot& a, const Dot& b) { return a.depth > b.depth; });
        add(false, depth, [dots](Painter& p) {
            for (const Dot& d : dots)
                p.Dot(d.at, d.radius, d.color);
        });
        return;
    }
    if (depth > view.farPlane()) return;
    if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(renderer)) {
        Vector3 scale = t->lossyScale();
        Vector3 halfX = view.right() * (sprite->size.x * scale.x * 0.5f);
        Vector3 halfY = view.up() * (sprite->size.y * scale.y * 0.5f);
        std::vector<Vector3> quad{centre - halfX - halfY, centre - halfX + halfY, centre + halfX + halfY,
                                  centre + halfX - halfY};
        std::vector<Vector2> s = view.ProjectPolygon(quad);
        if (s.size() != 4 || !OnCanvas(s)) return;
        Corners corners{s[0], s[1], s[2], s[3]};
        float radius = std::min(glm::length(s[3] - s[0]), glm::length(s[1] - s[0])) * 0.2f;
        add(false, depth,
            [corners, radius, color](Painter& p) { p.Rect(corners, radius, FillShape{}, color); });
        return;
    }
    auto* mesh = dynamic_cast<engine::MeshRenderer*>(renderer);
    if (!mesh) return;
    const std::string shape = Lower(mesh->shape);
    const Vector3 half = mesh->size * 0.5f;

    if (shape == "ribbon" || shape == "line") {
        if (mesh->points.size() < 2) return;
        std::vector<Vector3> world;
        for (const Vector3& p : mesh->points)
            world.push_back(t->TransformPoint(p));
        const float width = mesh->size.x * std::fabs(t->lossyScale().x);
        if (shape == "line") {
            std::vector<float> widths(world.size(), width);
            std::vector<Color> colors(world.size(), color);
            add(true, -centre.y, [&view, world, widths, colors](Painter& p) {
                DrawWorldLine(p, view, world, widths, colors);
            });
            return;
        }
        // The ribbon lies across the object's up axis: one quad per stretch between centre points.
        const Vector3 up = t->up();
        std::vector<Vector3> left, right;
        for (size_t i = 0; i < world.size(); ++i) {
            Vector3 tangent = world[std::min(i + 1, world.size() - 1)] - world[i > 0 ? i - 1 : 0];
            Vector3 side = glm::cross(up, tangent);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : t->right();
            left.push_back(world[i] - side * (width * 0.5f));
            right.push_back(world[i] + side * (width * 0.5f));
        }
        add(true, -centre.y, [&view, left, right, color](Painter& p) {
            for (size_t i = 0; i + 1 < left.size(); ++i)
                FillPolygon(p, view.ProjectPolygon({left[i], left[i + 1], right[i + 1], right[i]}), color);
        });
        return;
    }
    if (shape == "plane" || shape == "quad") {
        std::vector<Vector3> quad;
        if (shape == "plane")
            quad = {{-half.x, 0, -half.z}, {-half.x, 0, half.z}, {half.x, 0, half.z}, {half.x, 0, -half.z}};
        else
            quad = {{-half.x, -half.y, 0}, {-half.x, half.y, 0}, {half.x, half.y, 0}, {half.x, -half.y, 0}};
        for (Vector3& p : quad)
            p = t->TransformPoint(p);
        add(shape == "plane", shape == "plane" ? -centre.y : depth,
            [&view, quad, color](Painter& p) { FillPolygon(p, view.ProjectPolygon(quad), color); });
        return;
    }
    Vector2 screen;
    if (!view.Project(centre, screen)) return;
    const Vector3 scale = glm::abs(t->lossyScale());
    const float extent = std::max({mesh->size.x * scale.x, mesh->size.y * scale.y, mesh->size.z * scale.z});
    const std::string label = mesh->label;
    TextRenderer* labels = _labels;
    auto drawLabel = [labels, label, &view, centre, extent](Painter& p) {
        Vector2 at;
        if (!labels || label.empty() || !view.Project(centre, at)) return;
        int size = static_cast<int>(engine::Clamp(view.PixelsOf(centre, extent) * 0.45f, 14.0f, 72.0f));
        labels->DrawLabel(p, label, at, size, Color::White());
    };

    if (shape == "sphere" || shape == "ball") {
        float radius = view.PixelsOf(centre, extent * 0.5f);
        if (radius <= 0) return;
        add(false, depth, [screen, radius, color, drawLabel](Painter& p) {
            p.Dot(screen, radius, Shaded(color, 0.8f));
            p.Dot(screen + Vector2(-0.25f, 0.25f) * radius, radius * 0.55f, Lighter(color, 0.25f));
            drawLabel(p);
        });
        return;
    }
    if (shape == "box" || shape == "cube" || shape == "car" || shape == "cylinder" || shape == "capsule") {
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = t->TransformPoint(
                Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
        static constexpr int FACES[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        struct Face {
            std::vector<Vector3> points;
            Color color;
        };
        std::vector<Face> faces;
        for (const auto& f : FACES) {
            std::vector<Vector3> pts{corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
            Vector3 faceCentre = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
            Vector3 normal = glm::cross(pts[1] - pts[0], pts[3] - pts[0]);
            if (glm::length(normal) < 1e-9f) continue;
            normal = glm::normalize(normal);
            if (glm::dot(normal, faceCentre - centre) < 0) normal = -normal;
            Vector3 toCamera = view.orthographic() ? -view.forward() : view.position() - faceCentre;
            if (glm::dot(normal, toCamera) <= 0) continue; // faces away
            float light = std::max(0.0f, glm::dot(normal, -_light));
            faces.push_back({pts, Shaded(color, 0.55f + 0.45f * light)});
        }
        add(false, depth, [&view, faces, drawLabel](Painter& p) {
            for (const Face& f : faces)
                FillPolygon(p, view.ProjectPolygon(f.points), f.color);
            drawLabel(p);
        });
        return;
    }
    // A shape we do not know: a small square where it is, so it is not lost.
    float side = engine::Clamp(view.PixelsOf(centre, extent), 6.0f, 60.0f) * 0.5f;
    add(false, depth, [screen, side, color, drawLabel](Painter& p) {
        p.Quad(screen + Vector2(-side, -side), screen + Vector2(-side, side), screen + Vector2(side, side),
               screen + Vector2(side, -side), color);
        drawLabel(p);
    });
}

} // namespace pitlane::desktop
