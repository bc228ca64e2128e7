/*
 * Turns a JSON track description into the tables, marks and poses that a game track is made of.
 * The source is read strictly; baking then checks it, measures a smooth curve through its control
 * points, samples that curve at equal spacing and derives arc lengths, turns and the reverse
 * direction from the samples. Marks are placed on the finished tables, and the finish line and
 * cameras only after validation, since they are read off the tables and marks. Faults are added as
 * text to the caller's list. A separate comparison lists where a fresh bake departs from stored
 * data.
 */
#include "game/track/TrackBaker.h"

#include "engine/data/JsonReader.h"
#include "game/track/Spline.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/glm.hpp>
#include <type_traits>
#include <utility>

namespace pitlane::garage {

namespace {

using DVec3 = glm::dvec3;

const engine::Vector3 WORLD_UP{0, 1, 0};
// How far along the road, in arc length, the finish line looks ahead to find its facing.
constexpr float FACING_LOOK_AHEAD = 10;

// A loop has one segment more, from the last control point back to the first: 5 points give 5
// segments when looped and 4 when open.
int SegmentCount(const TrackSource& source) {
    const int n = static_cast<int>(source.controlPoints.size());
    return source.looped ? n : n - 1;
}

// Accepts indices beyond both ends, because each curve segment also needs the point before it and
// the point after it.
DVec3 ControlPoint(const TrackSource& source, int i) {
    const int n = static_cast<int>(source.controlPoints.size());
    // The second modulo handles negative indices: with n = 5, i = -1 gives (-1 + 5) % 5 = 4, where
    // a single % would leave -1.
    if (source.looped) return DVec3(source.controlPoints[static_cast<size_t>(((i % n) + n) % n)]);
    // An open path gets mirrored phantom points beyond its ends.
    if (i < 0) return 2.0 * DVec3(source.controlPoints[0]) - DVec3(source.controlPoints[1]);
    // The phantom continues the last step: final points at x = 30 and x = 40 give one at 2 * 40 -
    // 30 = 50.
    if (i >= n)
        return 2.0 * DVec3(source.controlPoints[static_cast<size_t>(n - 1)]) -
               DVec3(source.controlPoints[static_cast<size_t>(n - 2)]);
    return DVec3(source.controlPoints[static_cast<size_t>(i)]);
}

// Centripetal Catmull-Rom (knot spacing by the square root of the chord): no cusps or loops inside a
// segment, whatever the spacing of the points.
DVec3 CatmullRom(const DVec3& p0, const DVec3& p1, const DVec3& p2, const DVec3& p3, double f) {
    // A chord of 9 gives a knot spacing of 3. The floor of 1e-6 keeps the knots rising even if two
    // points coincide, so none of the divisions below is by zero.
    auto knot = [](const DVec3& a, const DVec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-6); };
    const double t0 = 0;
    const double t1 = t0 + knot(p0, p1);
    const double t2 = t1 + knot(p1, p2);
    const double t3 = t2 + knot(p2, p3);
    // f covers only the middle span: 0 gives p1 and 1 gives p2, so neighbouring segments meet
    // exactly at their shared control point.
    const double t = t1 + (t2 - t1) * f;
    // Repeated linear blending: three blends of neighbouring points, two blends of those, then
    // one. Each weighs its inputs by where t falls between their knots.
    const DVec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const DVec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const DVec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const DVec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const DVec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// u counts control points, not distance: 2.25 is a quarter of the parameter range from point 2 to
// point 3.
DVec3 CurvePointD(const TrackSource& source, double u) {
    const int segments = SegmentCount(source);
    if (source.looped) {
        u = std::fmod(u, static_cast<double>(segments));
        // fmod keeps the sign, so on a loop of 5 segments u = -0.5 stays -0.5 and becomes 4.5
        // here.
        if (u < 0) u += segments;
    } else {
        u = std::clamp(u, 0.0, static_cast<double>(segments));
    }
    int k = static_cast<int>(std::floor(u));
    // The end of an open path belongs to the last segment: with 4 segments, u = 4 becomes k = 3
    // and f = 1. A tiny negative u on a loop can also round up to the segment count and land here.
    if (k >= segments) k = segments - 1;
    const double f = u - k;
    return CatmullRom(ControlPoint(source, k - 1), ControlPoint(source, k), ControlPoint(source, k + 1),
                      ControlPoint(source, k + 2), f);
}

// The curve measured densely: parameter and curve length at each sample.
struct CurveMeasure {
    // The two lists run in step and both start at 0. The parameters rise strictly, while a length
    // may repeat.
    std::vector<double> u;
    std::vector<double> length;

    // Relies on at least one sample, which Measure() adds before its loop.
    double Total() const { return length.back(); }

    // Curve length at a parameter (linear between samples).
    double LengthAt(double param) const {
        // Finds the first sample above param, so the one before it is at or below, and the
        // division is by a real gap. A param at or past the last sample gives the total.
        const auto it = std::upper_bound(u.begin(), u.end(), param);
        if (it == u.begin()) return length.front();
        if (it == u.end()) return length.back();
        const size_t i = static_cast<size_t>(it - u.begin()) - 1;
        return length[i] + (length[i + 1] - length[i]) * (param - u[i]) / (u[i + 1] - u[i]);
    }
    // Parameter at a curve length (linear between samples).
    double ParamAt(double s) const {
        // The inverse of LengthAt, searching the lengths instead. An s that rounding has pushed
        // just past the total still gives the last parameter.
        const auto it = std::upper_bound(length.begin(), length.end(), s);
        if (it == length.begin()) return u.front();
        if (it == length.end()) return u.back();
        const size_t i = static_cast<size_t>(it - length.begin()) - 1;
        const double span = length[i + 1] - length[i];
        return span > 0 ? u[i] + (u[i + 1] - u[i]) * (s - length[i]) / span : u[i];
    }
};

// Adds up straight chords between close samples, so the result approaches the true curve length
// from below as the samples get denser.
CurveMeasure Measure(const TrackSource& source) {
    CurveMeasure m;
    const int segments = SegmentCount(source);
    const int samples = segments * TrackBaker::SAMPLES_PER_SEGMENT;
    DVec3 previous = CurvePointD(source, 0);
    m.u.push_back(0);
    m.length.push_back(0);
    for (int i = 1; i <= samples; ++i) {
        // Computed from i and not summed, so rounding does not build up and the last u is exactly
        // the segment count. On a loop that wraps to the first point, which adds the closing
        // stretch to the length.
        const double u = static_cast<double>(i) / TrackBaker::SAMPLES_PER_SEGMENT;
        const DVec3 p = CurvePointD(source, u);
        m.u.push_back(u);
        m.length.push_back(m.length.back() + glm::length(p - previous));
        previous = p;
    }
    return m;
}

// Signed turn from a to b seen from above, degrees; positive turns right (from +z towards +x).
double SignedTurn(const DVec3& a, const DVec3& b) {
    // Height is left out, so a slope does not count as turning. From (0, 0, 1) to (1, 0, 0) cross
    // is 1 and dot is 0, which gives +90 degrees.
    const double cross = a.z * b.x - a.x * b.z;
    const double dot = a.x * b.x + a.z * b.z;
    // A zero or purely vertical step has no heading to turn from or to.
    if (cross == 0 && dot == 0) return 0;
    return std::atan2(cross, dot) * 180.0 / 3.14159265358979323846;
}

// Goes through the same look-up that places cars, so baked poses lie on the road as the game finds
// it, chords included.
engine::Vector3 TablePointAt(const SplineTables& tables, float t, bool loop) {
    bool wrapped = false;
    return Spline::TablePoint(tables.points, tables.arcLengths, t, loop, wrapped);
}

// The camera on a line from the target, tilted down so the target sits in the middle of the view's
// band above the board, and set back until every point lies inside that band (shrunk by the margin).
TrackPose PlaceCamera(const TrackCameraAim& aim, const engine::Vector3& target,
                      const std::vector<engine::Vector3>& shown) {
    engine::Vector3 direction = aim.direction;
    // The direction points from the target to the camera. One too short to normalise is replaced
    // by a view from above at 45 degrees, looking towards +z.
    if (glm::length(direction) < 1e-6f) direction = engine::Vector3(0, 1, -1);
    direction = glm::normalize(direction);
    // Half the vertical field of view as a slope: at depth z the view reaches z * tanV up and
    // down, and z * tanH to each side.
    const float tanV = std::tan(TrackBaker::CAMERA_FIELD_OF_VIEW * 0.5f * engine::DEG2RAD);
    const float tanH = tanV * TrackBaker::CAMERA_ASPECT;

    // Band in normalised device coordinates (-1..1), around its middle.
    const float bandMid = TrackBaker::VIEW_BOTTOM + TrackBaker::VIEW_TOP - 1;
    // A fit above 1 shrinks the band and so pushes the camera back; a value below 1 counts as 1.
    const float fit = std::max(aim.fit, 1.0f);
    const float halfH = (1 - 2 * TrackBaker::VIEW_SIDE) / fit;
    // The band's edges are fractions of a view that is 2 units high, so half its height is their
    // plain difference. Edges at 0.2 and 1 would span -0.6 to 1, which is 0.8 either side of a
    // middle at 0.2.
    const float halfV = (TrackBaker::VIEW_TOP - TrackBaker::VIEW_BOTTOM) / fit;

    const engine::Quaternion look = engine::LookRotation(-direction, WORLD_UP);
    // Along the untilted view the target sits at height 0. Turning by this angle about the
    // camera's x axis moves it to bandMid.
    const float tilt = std::atan(bandMid * tanV) * engine::RAD2DEG;
    const engine::Quaternion rotation = look * engine::AngleAxis(tilt, engine::Vector3(1, 0, 0));
    const engine::Quaternion toCamera = glm::inverse(rotation);

    // Tests a distance by projecting each shown point from there. The rotation stays the same for
    // every distance, so it is worked out once, outside.
    auto fits = [&](float distance) {
        const engine::Vector3 eye = target + direction * distance;
        for (const engine::Vector3& p : shown) {
            const engine::Vector3 v = toCamera * (p - eye); // x right, y up, z forward
            // A point behind the eye would change sign in the divisions below, and one almost at
            // it would blow up, so both count as not fitting.
            if (v.z <= 0.5f) return false;
            if (std::abs(v.x / (v.z * tanH)) > halfH) return false;
            // The height is measured from bandMid, as the band need not be centred in the view.
            if (std::abs(v.y / (v.z * tanV) - bandMid) > halfV) return false;
        }
        return true;
    };
    // The search starts here, so a fitted camera comes no closer. Growth by a ratio keeps far
    // searches short: from 10 to 100 takes about 460 steps. At 100000 the search ends even if the
    // points still do not fit.
    float distance = 10;
    // A given distance is used without testing the points, raised to 1 if smaller.
    if (aim.distance) {
        distance = std::max(*aim.distance, 1.0f);
    } else {
        // Steps of 0.5 %: the shortest distance that shows everything, within a few metres.
        while (distance < 100000 && !fits(distance))
            distance *= 1.005f;
    }
    return TrackPose{target + direction * distance, rotation};
}

// Three finite numbers, or a line on the entry.
std::optional<engine::Vector3> ReadVector(const engine::JsonEntry& e, std::string_view what) {
    const engine::Json& j = e.value();
    // The size is checked first so that the loop can index three elements; the loop then stops at
    // the first bad one.
    bool ok = j.is_array() && j.size() == 3;
    for (size_t c = 0; ok && c < 3; ++c)
        ok = j[c].is_number() && std::isfinite(j[c].get<double>());
    if (!ok) {
        e.Error(fmt::format("{} is not three numbers", what));
        return std::nullopt;
    }
    const engine::Vector3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    // A number such as 1e300 is finite as a double but becomes infinite as a float, so the range
    // is tested again after narrowing.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        e.Error(fmt::format("{} is beyond the range of a float", what));
        return std::nullopt;
    }
    return v;
}

void ReadSourceTuning(const engine::JsonEntry& j, TrackTuning& t) {
    // Works for whatever number type the field has, by casting to the type of out. A value that
    // cannot be read leaves the field as it was.
    auto required = [&](const char* key, auto& out) {
        if (auto v = j.Number(key)) out = static_cast<std::remove_reference_t<decltype(out)>>(*v);
    };
    // Passes the field's present value as the fallback, so the defaults stay in one place, the
    // TrackTuning struct.
    auto optional = [&](const char* key, float& out) {
        if (auto v = j.Number(key, out, {})) out = static_cast<float>(*v);
    };
    required("earningsMultiplier", t.earningsMultiplier);
    required("speedMultiplier", t.speedMultiplier);
    required("carScaleFactor", t.carScaleFactor);
    optional("arcLengthCorrectiveMultiplier", t.arcLengthCorrectiveMultiplier);
    optional("draftBoostDecayCorrection", t.draftBoostDecayCorrection);
    optional("carSchedulingCorrection", t.carSchedulingCorrection);
    optional("draftLengthMultiplier", t.draftLengthMultiplier);
    required("roadWidth", t.roadWidth);
}

std::optional<TrackCameraAim> ReadAim(const engine::JsonEntry& c, size_t i) {
    if (!c.ExpectObject()) return std::nullopt;
    c.OnlyKeys({"name", "direction", "fit", "distance", "target"});
    TrackCameraAim aim;
    // An angle without a name is called after its position in the list: Angle0, Angle1 and so on.
    aim.name = c.Text("name", fmt::format("Angle{}", i)).value_or(fmt::format("Angle{}", i));
    if (c.Has("direction")) {
        const auto v =
            ReadVector(engine::JsonEntry(c.value()["direction"], c.where(), c.report()), "'direction'");
        if (!v) return std::nullopt;
        aim.direction = *v;
    }
    if (c.Has("fit"))
        if (auto v = c.Number("fit")) aim.fit = static_cast<float>(*v);
    // Distance and target stay empty when left out. PlaceCamera then searches for a distance, and
    // PlaceDiorama aims at the middle of the stretch.
    if (c.Has("distance"))
        if (auto v = c.Number("distance")) aim.distance = static_cast<float>(*v);
    if (c.Has("target"))
        if (auto v = c.Number("target")) aim.target = static_cast<float>(*v);
    return aim;
}

std::optional<TrackSource> ReadSource(const engine::JsonEntry& j) {
    if (!j.IsObject()) {
        j.Error("is not a JSON object");
        return std::nullopt;
    }
    // Must name every key read below. A field added to the reader but not to this list counts as
    // unknown, and Finish() then turns the source down.
    j.OnlyKeys({"index", "name", "looped", "tableSize", "referenceArcLength", "controlPoints", "lapLine",
                "dioramaEnter", "dioramaExit", "earningsMultiplier", "speedMultiplier", "carScaleFactor",
                "arcLengthCorrectiveMultiplier", "draftBoostDecayCorrection", "carSchedulingCorrection",
                "draftLengthMultiplier", "roadWidth", "cameraAngles"});
    TrackSource source;
    // Read before the name, because an unnamed track is called after its index, such as Track7.
    if (auto index = j.Integer("index", engine::Range::Between(0, 1e6)))
        source.index = static_cast<int>(*index);
    source.name = j.Text("name", std::string()).value_or("");
    if (source.name.empty()) source.name = fmt::format("Track{}", source.index);
    if (auto looped = j.Bool("looped", true)) source.looped = *looped;
    if (auto size = j.Integer("tableSize", source.tableSize, engine::Range::Between(0, 1e6)))
        source.tableSize = static_cast<int>(*size);
    if (auto length = j.Number("referenceArcLength", source.referenceArcLength, {}))
        source.referenceArcLength = static_cast<float>(*length);
    // The marks are curve parameters counted in control points, not lengths; PlaceMarks() converts
    // them once the tables exist.
    for (auto [key, mark] :
         {std::pair{"lapLine", &source.lapLine}, std::pair{"dioramaEnter", &source.dioramaEnter},
          std::pair{"dioramaExit", &source.dioramaExit}})
        if (auto v = j.Number(key)) *mark = static_cast<float>(*v);
    ReadSourceTuning(j, source);

    // A bad point is reported and left out while reading goes on, so one run can list several
    // faults.
    if (const auto points = j.List("controlPoints"))
        for (const engine::JsonEntry& point : points->Items("control point", true))
            if (const auto v = ReadVector(point, "it")) source.controlPoints.push_back(*v);
    if (const auto angles = j.OptionalList("cameraAngles")) {
        size_t i = 0;
        // The index moves on for a rejected angle too, so default names keep matching positions in
        // the list.
        for (const engine::JsonEntry& angle : angles->Items("camera angle", true))
            if (auto aim = ReadAim(angle, i++)) source.cameraAngles.push_back(std::move(*aim));
    }
    return source;
}

// ---- the bake, step by step ----

// Why a source cannot be baked; nullopt when it can.
std::optional<std::string> Unbakeable(const TrackSource& source) {
    const size_t count = source.controlPoints.size();
    // An open path needs two points to build its mirrored ends, and a loop of two would only run
    // there and back.
    const size_t needed = source.looped ? 3 : 2;
    if (count < needed)
        return fmt::format("{}: a {} path needs at least {} control points, it has {}", source.name,
                           source.looped ? "looped" : "open", needed, count);
    // A loop also compares its last point with its first, through the modulo; an open path has one
    // pair fewer.
    for (size_t i = 0; i < (source.looped ? count : count - 1); ++i) {
        const size_t next = (i + 1) % count;
        if (glm::length(source.controlPoints[next] - source.controlPoints[i]) < 1e-3f)
            return fmt::format("{}: control points {} and {} coincide", source.name, i, next);
    }
    // SamplePoints() and Turns() divide by tableSize - 1, so MIN_TABLE_ENTRIES has to stay at 2 or
    // more.
    if (source.tableSize < TrackData::MIN_TABLE_ENTRIES)
        return fmt::format("{}: tableSize {} is below {}", source.name, source.tableSize,
                           TrackData::MIN_TABLE_ENTRIES);
    // Written as a negation so that NaN is refused along with zero and negative lengths.
    if (!(source.referenceArcLength > 0))
        return fmt::format("{}: referenceArcLength must be above 0", source.name);
    return std::nullopt;
}

// Points at equal spacing along the curve; a loop's last entry closes it on the first point.
std::vector<DVec3> SamplePoints(const TrackSource& source, const CurveMeasure& measure, size_t entries) {
    std::vector<DVec3> points(entries);
    for (size_t i = 0; i < entries; ++i) {
        // There is one gap fewer than entries: a curve of length 100 with 5 entries is sampled at
        // 0, 25, 50, 75 and 100.
        const double s = measure.Total() * static_cast<double>(i) / static_cast<double>(entries - 1);
        points[i] = CurvePointD(source, measure.ParamAt(s));
    }
    // Copied, so rounding in the search for the last parameter cannot leave a gap at the seam.
    if (source.looped) points[entries - 1] = points[0];
    return points;
}

// Adds the chords between table points, the lines that cars actually follow. The total therefore
// comes out a little below the measured curve length, which PlaceMarks() makes up for.
std::vector<double> ArcLengths(const std::vector<DVec3>& points) {
    std::vector<double> arcs(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        arcs[i] = arcs[i - 1] + glm::length(points[i] - points[i - 1]);
    return arcs;
}

// Turn at each point between the segment arriving and the one leaving, scaled to a reference step.
std::vector<double> Turns(const TrackSource& source, const std::vector<DVec3>& points) {
    const size_t entries = points.size();
    // The step the table would have if the road were referenceArcLength long. Turns are scaled to
    // it, so equal bends give equal values on roads of different lengths.
    const double referenceStep = source.referenceArcLength / static_cast<double>(entries - 1);
    std::vector<double> turns(entries, 0.0);
    for (size_t i = 0; i < entries; ++i) {
        size_t prev = i;
        size_t next = i;
        // A loop's first and last entries are the same point, so the neighbours skip the
        // duplicate. With 5 entries, entry 0 looks back to 3 and entry 4 looks on to 1, and both
        // get the same turn.
        if (source.looped && entries > 2) {
            prev = i == 0 ? entries - 2 : i - 1;
            next = i == entries - 1 ? 1 : i + 1;
        } else if (i > 0 && i + 1 < entries) {
            prev = i - 1;
            next = i + 1;
        }
        // The ends of an open path lack a segment on one side and keep a turn of 0.
        if (prev == i || next == i) continue;
        const DVec3 in = points[i] - points[prev];
        const DVec3 out = points[next] - points[i];
        const double meanStep = (glm::length(in) + glm::length(out)) / 2;
        // Turn per unit of road times the reference step: 2 degrees over steps of 0.5, with a
        // reference step of 1, is stored as 4.
        if (meanStep > 0) turns[i] = SignedTurn(in, out) * referenceStep / meanStep;
    }
    return turns;
}

// Both directions: the reverse runs the same points backwards with every turn's sign changed.
void FillTables(TrackData& track, const std::vector<DVec3>& points, const std::vector<double>& arcs,
                const std::vector<double>& turns) {
    const size_t entries = points.size();
    const double total = arcs.back();
    for (size_t i = 0; i < entries; ++i) {
        track.forward.points.emplace_back(points[i]);
        track.forward.arcLengths.push_back(static_cast<float>(arcs[i]));
        track.forward.angleDiffs.push_back(static_cast<float>(turns[i]));
    }
    for (size_t i = 0; i < entries; ++i) {
        const size_t j = entries - 1 - i;
        track.reverse.points.emplace_back(points[j]);
        // Distances are counted from the other end: arcs 0, 3, 10 become 0, 7, 10, so the reverse
        // table also starts at 0 and rises.
        track.reverse.arcLengths.push_back(static_cast<float>(total - arcs[j]));
        track.reverse.angleDiffs.push_back(static_cast<float>(-turns[j]));
    }
}

// Marks: curve parameter -> curve length -> table arc length.
void PlaceMarks(TrackData& track, const TrackSource& source, const CurveMeasure& measure) {
    const double curveLength = measure.Total();
    // Scales lengths on the curve to the shorter table: with a curve of 101 and a table of 100, a
    // mark at 50.5 moves to 50.
    const double toTable = curveLength > 0 ? track.TotalArcLength() / curveLength : 0;
    auto markAt = [&](float u) {
        double param = u;
        const double segments = SegmentCount(source);
        if (source.looped) {
            // Wraps as CurvePointD does. A mark equal to the segment count of a loop therefore
            // lands at 0 and not at the total length.
            param = std::fmod(param, segments);
            if (param < 0) param += segments;
        } else {
            param = std::clamp(param, 0.0, segments);
        }
        return static_cast<float>(measure.LengthAt(param) * toTable);
    };
    track.lapLineArcLength = markAt(source.lapLine);
    track.dioramaEnterArcLength = markAt(source.dioramaEnter);
    track.dioramaExitArcLength = markAt(source.dioramaExit);
}

// The finish line on the lap line, facing along the road; the cameras aimed at the diorama stretch.
void PlaceDiorama(TrackData& track, const TrackSource& source) {
    const engine::Vector3 lap = TablePointAt(track.forward, track.lapLineArcLength, false);
    // Only the point ahead wraps, so a lap line near the seam of a loop still faces along the
    // road. On an open path the look-ahead stops at the last point.
    const engine::Vector3 ahead =
        TablePointAt(track.forward, track.lapLineArcLength + FACING_LOOK_AHEAD, track.looped);
    track.finishLine = TrackPose{lap, engine::LookRotation(ahead - lap, WORLD_UP)};

    // What the cameras must show: the stretch and, on a loop, its start; the target is their centre.
    std::vector<engine::Vector3> stretch;
    if (track.looped) stretch.push_back(track.forward.points.front());
    // Both ends of the stretch are added as blended points, since a mark can fall between two
    // entries. The strict comparisons in the loop keep an entry lying exactly on a mark from being
    // added twice.
    stretch.push_back(TablePointAt(track.forward, track.dioramaEnterArcLength, false));
    for (size_t i = 0; i < track.forward.size(); ++i) {
        const float s = track.forward.arcLengths[i];
        if (s > track.dioramaEnterArcLength && s < track.dioramaExitArcLength)
            stretch.push_back(track.forward.points[i]);
    }
    stretch.push_back(TablePointAt(track.forward, track.dioramaExitArcLength, false));
    engine::Vector3 lo = stretch.front();
    engine::Vector3 hi = stretch.front();
    for (const engine::Vector3& p : stretch) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The middle of the box around the stretch, so a bend with many points does not pull the
    // target towards itself.
    const engine::Vector3 centre = (lo + hi) * 0.5f;
    for (const TrackCameraAim& aim : source.cameraAngles) {
        // A given target is a curve parameter, like the marks in the source. Unless a distance is
        // given too, the camera must still fit the whole stretch.
        const engine::Vector3 target =
            aim.target ? engine::Vector3(CurvePointD(source, *aim.target)) : centre;
        track.cameraAngles.push_back({aim.name, PlaceCamera(aim, target, stretch)});
    }
}

} // namespace

// Narrows to float only for the caller; the bake itself works in double.
engine::Vector3 TrackBaker::CurvePoint(const TrackSource& source, float u) {
    return engine::Vector3(CurvePointD(source, u));
}

std::optional<TrackSource> TrackBaker::ParseSource(std::string_view jsonText, std::string_view sourceName,
                                                   std::vector<std::string>& errors) {
    engine::LoadReport report{std::string(sourceName)};
    const auto json = engine::ParseJsonText(jsonText, report);
    // Runs Finish() even when parsing failed, so that the lines in the report reach the caller.
    return Finish(json ? ReadSource(engine::RootEntry(*json, report)) : std::nullopt, report, errors);
}

std::optional<TrackSource> TrackBaker::LoadSource(const std::filesystem::path& file,
                                                  std::vector<std::string>& errors) {
    engine::LoadReport report{file.string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    return Finish(json ? ReadSource(engine::RootEntry(*json, report)) : std::nullopt, report, errors);
}

std::optional<TrackSource> TrackBaker::Finish(std::optional<TrackSource> source,
                                              const engine::LoadReport& report,
                                              std::vector<std::string>& errors) {
    // The baker is strict: an unknown field is as much a fault as a bad one.
    errors.insert(errors.end(), report.errors.begin(), report.errors.end());
    // Both kinds are copied before the verdict, so the caller sees them all whatever the outcome.
    errors.insert(errors.end(), report.warnings.begin(), report.warnings.end());
    if (!report.ok() || !report.warnings.empty()) return std::nullopt;
    return source;
}

std::optional<TrackData> TrackBaker::Bake(const TrackSource& source, std::vector<std::string>& errors) {
    // Comes first because the steps after it index control points and divide by the table size
    // without checking again.
    if (auto fault = Unbakeable(source)) {
        errors.push_back(std::move(*fault));
        return std::nullopt;
    }
    const CurveMeasure measure = Measure(source);
    const std::vector<DVec3> points = SamplePoints(source, measure, static_cast<size_t>(source.tableSize));
    const std::vector<double> arcs = ArcLengths(points);

    TrackData track;
    // Copies just the tuning numbers that source and track share through their common base; the
    // other fields follow one by one.
    static_cast<TrackTuning&>(track) = source;
    track.index = source.index;
    track.name = source.name;
    track.looped = source.looped;
    track.controlPoints = source.controlPoints;
    FillTables(track, points, arcs, Turns(source, points));
    PlaceMarks(track, source, measure);
    // Needs the tables and marks filled in, and comes before PlaceDiorama(), which reads both.
    if (!TrackLibrary::Validate(track, errors)) {
        errors.push_back(fmt::format("{}: the baked track does not validate", source.name));
        return std::nullopt;
    }
    PlaceDiorama(track, source);
    // Reported, but the track is still returned, so a line in errors does not by itself mean that
    // there is no result.
    if (track.cameraAngles.empty()) errors.push_back(fmt::format("{}: has no camera angles", source.name));
    return track;
}

std::vector<std::string> TrackBaker::Differences(const TrackData& baked, const TrackData& committed,
                                                 float tolerance) {
    std::vector<std::string> out;
    auto number = [&](const char* what, double a, double b) {
        // Negated so that a NaN on either side counts as a difference instead of slipping through.
        if (!(std::abs(a - b) <= tolerance))
            out.push_back(fmt::format("{}: baked {} but the file has {}", what, a, b));
    };
    auto vector = [&](const std::string& what, const engine::Vector3& a, const engine::Vector3& b) {
        if (!(glm::length(a - b) <= tolerance))
            out.push_back(fmt::format("{}: baked ({}, {}, {}) but the file has ({}, {}, {})", what, a.x, a.y,
                                      a.z, b.x, b.y, b.z));
    };
    auto rotation = [&](const std::string& what, const engine::Quaternion& a, const engine::Quaternion& b) {
        // Rotations are kept as Euler degrees: compare the turn between them.
        if (!(engine::Angle(a, b) <= 100 * tolerance))
            out.push_back(fmt::format("{}: the rotations differ by {} degrees", what, engine::Angle(a, b)));
    };
    auto tables = [&](const char* what, const SplineTables& a, const SplineTables& b) {
        // All three lists must match in size, because the loop below indexes both sides by the
        // number of points.
        if (a.size() != b.size() || a.arcLengths.size() != b.arcLengths.size() ||
            a.angleDiffs.size() != b.angleDiffs.size()) {
            out.push_back(
                fmt::format("{} table: baked {} entries but the file has {}", what, a.size(), b.size()));
            return;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            const size_t before = out.size();
            vector(fmt::format("{} point {}", what, i), a.points[i], b.points[i]);
            number("arc length", a.arcLengths[i], b.arcLengths[i]);
            number("angle difference", a.angleDiffs[i], b.angleDiffs[i]);
            // Stops at the first entry that differs, as one changed control point can shift the
            // whole rest of the table and flood the list.
            if (out.size() != before) {
                out.push_back(fmt::format("{} table differs from entry {} on", what, i));
                return;
            }
        }
    };
    if (baked.index != committed.index)
        out.push_back(fmt::format("index {} vs {}", baked.index, committed.index));
    if (baked.name != committed.name) out.push_back(fmt::format("name {} vs {}", baked.name, committed.name));
    if (baked.looped != committed.looped) out.push_back("looped differs");
    number("earningsMultiplier", baked.earningsMultiplier, committed.earningsMultiplier);
    number("speedMultiplier", baked.speedMultiplier, committed.speedMultiplier);
    number("carScaleFactor", baked.carScaleFactor, committed.carScaleFactor);
    number("arcLengthCorrectiveMultiplier", baked.arcLengthCorrectiveMultiplier,
           committed.arcLengthCorrectiveMultiplier);
    number("draftBoostDecayCorrection", baked.draftBoostDecayCorrection, committed.draftBoostDecayCorrection);
    number("carSchedulingCorrection", baked.carSchedulingCorrection, committed.carSchedulingCorrection);
    number("draftLengthMultiplier", baked.draftLengthMultiplier, committed.draftLengthMultiplier);
    number("roadWidth", baked.roadWidth, committed.roadWidth);
    number("lapLineArcLength", baked.lapLineArcLength, committed.lapLineArcLength);
    number("dioramaEnterArcLength", baked.dioramaEnterArcLength, committed.dioramaEnterArcLength);
    number("dioramaExitArcLength", baked.dioramaExitArcLength, committed.dioramaExitArcLength);
    vector("finish line", baked.finishLine.position, committed.finishLine.position);
    rotation("finish line", baked.finishLine.rotation, committed.finishLine.rotation);
    // Points are paired by index, so they are compared only when the counts match.
    if (baked.controlPoints.size() != committed.controlPoints.size()) {
        out.push_back(fmt::format("baked {} control points but the file has {}", baked.controlPoints.size(),
                                  committed.controlPoints.size()));
    } else {
        for (size_t i = 0; i < baked.controlPoints.size(); ++i)
            vector(fmt::format("control point {}", i), baked.controlPoints[i], committed.controlPoints[i]);
    }
    if (baked.cameraAngles.size() != committed.cameraAngles.size()) {
        out.push_back(fmt::format("baked {} camera angles but the file has {}", baked.cameraAngles.size(),
                                  committed.cameraAngles.size()));
    } else {
        for (size_t i = 0; i < baked.cameraAngles.size(); ++i) {
            const std::string what = fmt::format("camera angle {}", baked.cameraAngles[i].name);
            // Angles are paired by position and not by name, so swapping two of them shows up as
            // differing names and poses.
            if (baked.cameraAngles[i].name != committed.cameraAngles[i].name)
                out.push_back(what + ": names differ");
            vector(what, baked.cameraAngles[i].pose.position, committed.cameraAngles[i].pose.position);
            rotation(what, baked.cameraAngles[i].pose.rotation, committed.cameraAngles[i].pose.rotation);
        }
    }
    tables("forward", baked.forward, committed.forward);
    tables("reverse", baked.reverse, committed.reverse);
    // An empty list means that the two agree within the tolerance.
    return out;
}

} // namespace pitlane::garage
