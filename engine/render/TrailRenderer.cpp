/*
 * Records a moving object's path as time-stamped points and ages them out. LateUpdate first drops
 * expired points, then may append the current position. AddPosition appends with the same clock,
 * which keeps the points in the time order that DropExpired relies on.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return _points[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(const Vector3& position) {
    _points.push_back({position, Time::timeAsDouble()});
}

void TrailRenderer::DropExpired(double now) {
    // A negative or NaN time counts as 0. With time 5 and now 12, a point stamped 7 stays and one
    // stamped 6.9 goes.
    const double lifetime = std::isfinite(time) ? std::max(0.0, static_cast<double>(time)) : 0.0;
    // Points are in time order, so the expired ones are a prefix.
    auto firstLive = std::find_if(_points.begin(), _points.end(),
                                  [&](const Point& p) { return now - p.time <= lifetime; });
    _points.erase(_points.begin(), firstLive);
}

namespace {
// Nothing in the game reads a trail's points: undrawn (the headless runner), none are recorded.
bool Drawn() {
    return !Runtime::HasCurrent() || Runtime::Current().drawsFrames();
}
} // namespace

void TrailRenderer::LateUpdate() {
    if (!Drawn()) return;
    const double now = Time::timeAsDouble();
    DropExpired(now);
    // Checked after expiry, so a trail that stops emitting still fades out.
    if (!emitting || !(time > 0)) return;
    const Vector3 here = transform()->position();
    const float minDistance = std::isfinite(minVertexDistance) ? std::max(0.0f, minVertexDistance) : 0.0f;
    // Distance is measured from the last recorded point, not the last frame, so slow movement adds
    // up: at 0.04 a frame and a minimum of 0.1, the third frame records.
    if (!_points.empty() && glm::distance(_points.back().position, here) < minDistance) return;
    _points.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
    if (_points.empty()) return Renderer::bounds();
    // Starting at a real point keeps the world origin out of the box.
    Bounds box{_points.front().position, Vector3(0)};
    for (const Point& p : _points)
        box.Encapsulate(p.position);
    box.Expand(std::max(std::fabs(startWidth), std::fabs(endWidth)));
    return box;
}

void TrailRenderer::Describe(nlohmann::ordered_json& out) const {
    out["emitting"] = emitting;
    out["time"] = json::Rounded(time);
    if (Drawn()) out["positions"] = positionCount();
    Renderer::Describe(out);
}

} // namespace pitlane::engine
