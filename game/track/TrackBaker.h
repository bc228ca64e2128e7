#pragma once
// Turns a track's source (control points, marks in control-point units, gameplay numbers and camera
// wishes; assets/tracks/source/trackN.json) into its baked tables. The path runs through the control
// points as a centripetal Catmull-Rom curve, closed when looped, and is sampled into tableSize points at
// equal spacing along the curve. Arc lengths are the cumulative lengths of the sampled polyline, so
// motion by arc length is uniform along what is drawn. The reverse tables run the same points
// backwards: reverse arc r is forward arc L - r, and every turn changes sign.

#include "engine/math/Math.h"
#include "game/track/TrackData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::garage {

// Where the bake places one camera: looking at a target from a direction, far enough back for the
// whole diorama stretch (and the loop's start, where lent cars appear) to fit in the band of the
// portrait view above the garage board (or at a set distance).
struct TrackCameraAim {
    std::string name;
    engine::Vector3 direction{0, 1, -1}; // from the target towards the camera, track axes
    float fit = 1.15f;                   // margin around the stretch; 1 = touching the view's edges
    std::optional<float> distance;       // fixed distance from the target instead of fitting
    std::optional<float> target;         // control-point units; none = the stretch's centre
};

struct TrackSource : TrackTuning {
    int index = 0;
    std::string name;
    bool looped = true;
    int tableSize = 300;
    // Angle differences are the turn per referenceArcLength / (tableSize - 1) of road, so the same
    // bend reads the same on a short and on a long track.
    float referenceArcLength = 2000;
    std::vector<engine::Vector3> controlPoints; // track-local, metres; the first one is arc length 0

    // Marks in control-point units: 2.5 lies halfway (by curve parameter) from control point 2 to 3.
    float lapLine = 0;
    float dioramaEnter = 0;
    float dioramaExit = 0;

    std::vector<TrackCameraAim> cameraAngles;
};

class TrackBaker {
  public:
    // The garage camera the fit is made for: vertical field of view and portrait aspect.
    static constexpr float CAMERA_FIELD_OF_VIEW = 60.0f;
    static constexpr float CAMERA_ASPECT = 1080.0f / 1920.0f;
    // The band of the view (viewport fractions, 0 at the bottom) that shows the track above the board;
    // the camera tilts down so the target sits in the band's middle.
    static constexpr float VIEW_BOTTOM = 0.6f;
    static constexpr float VIEW_TOP = 0.95f;
    static constexpr float VIEW_SIDE = 0.03f;
    // Curve samples per control-point segment used to measure the curve.
    static constexpr int SAMPLES_PER_SEGMENT = 256;

    // A source from JSON text; none (with a line per fault in errors) when it cannot be baked.
    static std::optional<TrackSource> ParseSource(std::string_view jsonText, std::string_view sourceName,
                                                  std::vector<std::string>& errors);
    static std::optional<TrackSource> LoadSource(const std::filesystem::path& file,
                                                 std::vector<std::string>& errors);

    // The baked track; none when the source has too few distinct control points or table entries.
    static std::optional<TrackData> Bake(const TrackSource& source, std::vector<std::string>& errors);

    // What differs between a fresh bake and a baked file, one line per difference (empty: they match).
    // Numbers and positions may differ by tolerance, as the file keeps four decimals.
    static std::vector<std::string> Differences(const TrackData& baked, const TrackData& committed,
                                                float tolerance);

    // The point of the curve at a parameter in control-point units (wrapped on a loop, clamped on an
    // open path).
    static engine::Vector3 CurvePoint(const TrackSource& source, float u);

  private:
    static std::optional<TrackSource> Finish(std::optional<TrackSource> source,
                                             const engine::LoadReport& report,
                                             std::vector<std::string>& errors);
};

} // namespace pitlane::garage
