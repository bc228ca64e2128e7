#pragma once
// A trail behind a moving object: while emitting, the object's world position is recorded once a
// frame (after the frame's movement, when it has moved at least minVertexDistance), and each point is
// dropped once it is older than `time` seconds of game time. Frames that are not drawn (the headless
// runner) record no points, and the dump then leaves the count out.

#include "engine/render/Renderer.h"

#include <vector>

namespace pitlane::engine {

class TrailRenderer : public Renderer {
  public:
    struct Point {
        Vector3 position;
        double time; // game time (seconds) when it was recorded
    };

    const char* TypeName() const override { return "TrailRenderer"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;
    void LateUpdate() override;

    float time = 5;                 // seconds a point lives
    float minVertexDistance = 0.1f; // world units moved before another point is recorded
    bool emitting = true;
    float startWidth = 1;   // at the newest point (the head)
    float endWidth = 0;     // at the oldest point
    Gradient colorGradient; // 0 at the head, 1 at the tail

    // Recorded points, oldest first.
    int positionCount() const { return static_cast<int>(_points.size()); }
    Vector3 GetPosition(int index) const;
    const std::vector<Point>& points() const { return _points; }
    // Adds a point now, emitting or not.
    void AddPosition(const Vector3& position);
    void Clear() { _points.clear(); }

    // Width and colour along the trail, 0 at the head and 1 at the tail.
    float WidthAt(float t) const { return LerpUnclamped(startWidth, endWidth, Clamp01(t)); }
    Color ColorAt(float t) const { return colorGradient.Evaluate(t); }

  private:
    void DropExpired(double now);
    std::vector<Point> _points;
};

} // namespace pitlane::engine
