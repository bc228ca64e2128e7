#pragma once
// A road baked into tables: points in the object's local space with their cumulative arc lengths and
// per-point angle differences, forward and reverse. Cars move by arc length and are placed by table
// look-up with linear blending, so motion is uniform along the road whatever the curve's shape.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <vector>

namespace pitlane::garage {

// One direction's tables, all the same length, in path order. Arc lengths never decrease; the last one
// is the road's total length.
struct SplineTables {
    std::vector<engine::Vector3> points; // local space
    std::vector<float> arcLengths;
    // Signed turn of the road at each point, in degrees per reference step of road (see TrackBaker):
    // positive turns right seen from above.
    std::vector<float> angleDiffs;

    size_t size() const { return points.size(); }
};

class Spline : public engine::Component {
  public:
    const char* TypeName() const override { return "Spline"; }
    void Describe(nlohmann::ordered_json& out) const override;
    // A spline without tables cannot be driven: says so in the log.
    void Start() override;

    // The baked tables in use. After Reverse() the forward ones hold the reverse direction.
    std::vector<engine::Vector3> arcTable;
    std::vector<float> arcLengthTable;
    std::vector<float> angleDiffTable;
    std::vector<engine::Vector3> arcTable_reverse;
    std::vector<float> arcLengthTable_reverse;
    std::vector<float> angleDiffTable_reverse;
    // The path's control points (objects carrying SplineControlPoint); the tables were baked from them.
    std::vector<engine::Ref<engine::Transform>> controlPoints;

    // Replaces both directions' tables.
    void SetTables(const SplineTables& forward, const SplineTables& reverse);

    // The last arc length; 0 without tables.
    float TotalArcLength() const;

    // The world position at arc length t. With loop, a t beyond the total length is wrapped into the
    // loop and the call returns true. Any t from the start of the final segment on lies on the final
    // segment (so the end of the table is reached, not frozen short of it); a t below the first entry
    // gives the first point. Without tables: the object's own position, false, and an error line.
    bool GetPositionByArcLength(float t, engine::Vector3& position, bool loop) const;
    // The same on the reverse tables (wrapping by TotalArcLength()).
    bool GetPositionByArcLength_reverse(float t, engine::Vector3& position, bool loop) const;

    // The segment i (from entry i to i + 1) that holds t: the last entry at or below t, never past the
    // final segment (n - 2), 0 below the first entry and for tables of fewer than two entries.
    int GetArcLengthTableIndexBinarySearch(float t) const;
    int GetArcLengthTableIndexBinarySearch_reverse(float t) const;

    // Whether a car stepping from prevArcLength to nextArcLength (prev + step, not yet wrapped) passes
    // mark, counted as prev < mark <= next. A step that runs past the loop's end also tests the mark one
    // loop further on, so a mark just after the start, or at 0 itself, is not missed on the wrap frame.
    bool Crossed(float prevArcLength, float nextArcLength, float mark) const;

    // Virtual operations, in this order.
    // Switches to the reverse tables for good; a second call changes nothing.
    virtual void Reverse();
    // The angle difference at t, blended like positions, without wrapping; 0 without control points.
    virtual float GetAngleDiffByArcLength(float t) const;

    // The world position at a fraction 0..1 of the points (not of the length); true only for the
    // last point.
    bool GetPosition(float t, engine::Vector3& position) const;

    bool IsReversed() const { return _reversed; }

    // The look-up itself, in the tables' own space: the point at t with the rules of
    // GetPositionByArcLength (wrapping by the tables' last arc length when loop). Tables must hold at
    // least one entry.
    static engine::Vector3 TablePoint(const std::vector<engine::Vector3>& points,
                                      const std::vector<float>& arcLengths, float t, bool loop,
                                      bool& wrapped);

  private:
    void ReportOnce(unsigned bit, const char* message) const;

    bool _reversed = false;
    mutable unsigned _reported = 0; // configuration errors already written, one bit per message
};

} // namespace pitlane::garage
