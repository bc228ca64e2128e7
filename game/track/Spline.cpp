/*
 * Answers where a road runs, how it bends and whether a mark was passed, from points stored with
 * their cumulative arc lengths. A query by arc length finds its segment by bisection, blends
 * linearly between the two entries around it and moves the resulting point from the object's space
 * into world space. The tables must be filled first; without them the position and angle queries
 * fall back to the object's own position or 0 and log one line per kind of fault. Reversing copies
 * the reverse tables over the forward ones, so the forward queries work unchanged in either
 * direction.
 */
#include "game/track/Spline.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

namespace {

// One bit per kind of fault for ReportOnce. Both directions of GetPositionByArcLength share
// REPORT_POSITION, so whichever fails first writes the only line.
enum : unsigned {
    REPORT_START = 1u << 0,
    REPORT_POSITION = 1u << 1,
    REPORT_ANGLE = 1u << 2,
    REPORT_GET_POSITION = 1u << 3,
    REPORT_REVERSE = 1u << 4,
};

// The last entry at or below t among entries 0..n-2, so that i + 1 always exists; 0 below the first
// entry (and for NaN). A plain bounded bisection: at most log2(n) rounds, no allocation.
int SegmentIndex(const std::vector<float>& arcs, size_t n, float t) {
    if (n < 2 || !(t >= arcs[0])) return 0;
    size_t lo = 0;
    size_t hi = n - 2;
    // Settles the final segment, and any t past the end, before the loop. With arcs 0, 10, 20, 30,
    // hi is 2, and t = 25 and t = 99 both give 2.
    if (t >= arcs[hi]) return static_cast<int>(hi);
    // arcs[lo] <= t < arcs[hi]
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        // Equality moves lo up, so among entries of equal arc length the last one is found.
        if (arcs[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    return static_cast<int>(lo);
}

// Where t falls on segment i, clamped to 0..1; a segment of no length counts as passed.
float SegmentFraction(const std::vector<float>& arcs, size_t i, float t) {
    const float span = arcs[i + 1] - arcs[i];
    if (!(span > 0)) return 1;
    return engine::Clamp01((t - arcs[i]) / span);
}

engine::Vector3 LocalPointAt(const std::vector<engine::Vector3>& points, const std::vector<float>& arcs,
                             size_t n, float t) {
    if (n == 1) return points[0];
    const auto i = static_cast<size_t>(SegmentIndex(arcs, n, t));
    // An exact hit returns the stored point without rounding, and comes before the rule that a
    // segment of no length counts as passed.
    if (t == arcs[i]) return points[i];
    return engine::LerpUnclamped(points[i], points[i + 1], SegmentFraction(arcs, i, t));
}

} // namespace

void Spline::Describe(nlohmann::ordered_json& out) const {
    out["totalArcLength"] = TotalArcLength();
    out["entries"] = arcLengthTable.size();
    out["reversed"] = _reversed;
}

void Spline::Start() {
    if (arcTable.empty() || arcLengthTable.empty())
        ReportOnce(REPORT_START, "Missing spline tables for execution!");
}

void Spline::SetTables(const SplineTables& forward, const SplineTables& reverse) {
    arcTable = forward.points;
    arcLengthTable = forward.arcLengths;
    angleDiffTable = forward.angleDiffs;
    arcTable_reverse = reverse.points;
    arcLengthTable_reverse = reverse.arcLengths;
    angleDiffTable_reverse = reverse.angleDiffs;
    // Clearing the flag lets a spline that was already reversed be reversed again with its new
    // tables.
    _reversed = false;
}

float Spline::TotalArcLength() const {
    return arcLengthTable.empty() ? 0.0f : arcLengthTable.back();
}

bool Spline::GetPositionByArcLength(float t, engine::Vector3& position, bool loop) const {
    if (arcTable.empty() || arcLengthTable.empty()) {
        ReportOnce(REPORT_POSITION, "Missing arc tables for GetPositionByArcLength(float t)!");
        position = transform()->position();
        return false;
    }
    bool wrapped = false;
    position = transform()->TransformPoint(TablePoint(arcTable, arcLengthTable, t, loop, wrapped));
    return wrapped;
}

bool Spline::GetPositionByArcLength_reverse(float t, engine::Vector3& position, bool loop) const {
    if (arcTable_reverse.empty() || arcLengthTable_reverse.empty()) {
        ReportOnce(REPORT_POSITION, "Missing arc tables for GetPositionByArcLength(float t)!");
        position = transform()->position();
        return false;
    }
    // The reverse direction wraps by the road's length as the tables in use give it.
    bool wrapped = false;
    const float total = TotalArcLength();
    // The wrap happens here and TablePoint is called with loop off, or it would wrap by the
    // reverse table's own last entry.
    if (loop && std::isfinite(t) && t > total && total > 0) {
        t = std::fmod(t, total);
        wrapped = true;
    }
    bool unused = false;
    position =
        transform()->TransformPoint(TablePoint(arcTable_reverse, arcLengthTable_reverse, t, false, unused));
    return wrapped;
}

engine::Vector3 Spline::TablePoint(const std::vector<engine::Vector3>& points,
                                   const std::vector<float>& arcLengths, float t, bool loop, bool& wrapped) {
    wrapped = false;
    // The shorter list bounds the look-up, so lists of unequal length are not read past their end.
    const size_t n = std::min(points.size(), arcLengths.size());
    if (n == 0) return points.empty() ? engine::Vector3(0, 0, 0) : points[0];
    if (!std::isfinite(t)) t = 0;
    const float total = arcLengths[n - 1];
    // Only a t strictly beyond the end wraps: on a total of 100, 230 becomes 30 while 100 stays on
    // the last entry.
    if (loop && t > total && total > 0) {
        t = std::fmod(t, total);
        wrapped = true;
    }
    return LocalPointAt(points, arcLengths, n, t);
}

int Spline::GetArcLengthTableIndexBinarySearch(float t) const {
    return SegmentIndex(arcLengthTable, arcLengthTable.size(), t);
}

int Spline::GetArcLengthTableIndexBinarySearch_reverse(float t) const {
    return SegmentIndex(arcLengthTable_reverse, arcLengthTable_reverse.size(), t);
}

bool Spline::Crossed(float prevArcLength, float nextArcLength, float mark) const {
    if (prevArcLength < mark && mark <= nextArcLength) return true;
    const float total = TotalArcLength();
    // On a loop of 100, a step from 98 to 103 passes a mark at 2 because 98 < 102 <= 103, which
    // the first test misses.
    return total > 0 && prevArcLength < mark + total && mark + total <= nextArcLength;
}

void Spline::Reverse() {
    if (_reversed) return;
    // Checked before anything is copied, so a failed call leaves the tables in use as they were
    // and a later call can still succeed.
    if (std::min(arcTable_reverse.size(), arcLengthTable_reverse.size()) == 0) {
        ReportOnce(REPORT_REVERSE, "Missing reverse tables for Reverse()!");
        return;
    }
    arcTable = arcTable_reverse;
    arcLengthTable = arcLengthTable_reverse;
    angleDiffTable = angleDiffTable_reverse;
    _reversed = true;
}

float Spline::GetAngleDiffByArcLength(float t) const {
    if (arcTable.empty() || angleDiffTable.empty()) {
        ReportOnce(REPORT_ANGLE, "Missing tables for GetAngleDiffByArcLength(float t)!");
        return 0;
    }
    if (controlPoints.empty()) return 0;
    const size_t n = std::min(arcLengthTable.size(), angleDiffTable.size());
    if (n == 0) return 0;
    if (n == 1 || !std::isfinite(t)) return angleDiffTable[0];
    const auto i = static_cast<size_t>(SegmentIndex(arcLengthTable, n, t));
    if (t == arcLengthTable[i]) return angleDiffTable[i];
    return engine::LerpUnclamped(angleDiffTable[i], angleDiffTable[i + 1],
                                 SegmentFraction(arcLengthTable, i, t));
}

bool Spline::GetPosition(float t, engine::Vector3& position) const {
    if (arcTable.empty()) {
        ReportOnce(REPORT_GET_POSITION, "Missing arc table for GetPosition(float t)!");
        position = transform()->position();
        return false;
    }
    if (!std::isfinite(t)) t = 0;
    const size_t last = arcTable.size() - 1;
    // With 5 points, t = 0.5 gives u = 2, the third point itself, and t = 0.6 gives 2.4, 40 % of
    // the way to the fourth.
    const float u = engine::Clamp01(t) * static_cast<float>(last);
    const float whole = std::floor(u);
    // The last point has no entry after it, so it has to be answered here and not by the blend
    // below.
    if (u == whole) {
        const auto i = static_cast<size_t>(whole);
        position = transform()->TransformPoint(arcTable[i]);
        return i == last;
    }
    const auto i = static_cast<size_t>(whole);
    position = transform()->TransformPoint(engine::LerpUnclamped(arcTable[i], arcTable[i + 1], u - whole));
    return false;
}

void Spline::ReportOnce(unsigned bit, const char* message) const {
    // A broken spline is asked every frame; one line per kind of fault is enough to find it.
    if (_reported & bit) return;
    _reported |= bit;
    engine::LogSink::Error(message);
}

} // namespace pitlane::garage
