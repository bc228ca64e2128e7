#pragma once
// The baked tracks of the editor data (assets/tracks/trackN.json, N = track index 0..6, the stored
// "highestTrack"): the road's tables in both directions with the gameplay numbers, marks, finish line
// and camera placements of each track, loaded and checked at start. A file whose tables cannot carry a
// car is refused and a plain stand-in loop takes its index; marks too near the loop's start or outside
// it are clamped. Every fault is one clear log line.

#include "engine/data/JsonReader.h"
#include "engine/math/Math.h"
#include "game/track/Spline.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::garage {

struct TrackPose {
    engine::Vector3 position{0, 0, 0};       // track-local
    engine::Quaternion rotation{1, 0, 0, 0}; // track-local
};

// One placement of the garage camera for the track's diorama.
struct TrackCameraAngle {
    std::string name;
    TrackPose pose;
};

// A track's gameplay numbers, one set shared by its source, its baked file and its scene object.
struct TrackTuning {
    double earningsMultiplier = 1;           // lap coins, offline coins and the earnings read-out
    float speedMultiplier = 25;              // every car's speed on this track
    float carScaleFactor = 1;                // uniform scale of cars on this track
    float arcLengthCorrectiveMultiplier = 1; // a car's measured distance to its front axle, in arc length
    // Race tuning.
    float draftBoostDecayCorrection = 1;
    float carSchedulingCorrection = 1;
    float draftLengthMultiplier = 1;
    float roadWidth = 1; // metres, for drawing the road
};

struct TrackData : TrackTuning {
    // Seven tracks, index 0..6.
    static constexpr int TRACK_COUNT = 7;
    static constexpr int MIN_TABLE_ENTRIES = 2;
    // The fastest a car gets: the top level's speed factor times the speed boost's 1.5.
    static constexpr float TOP_CAR_SPEED_FACTOR = 8.0f;
    static constexpr float SPEED_BOOST_FACTOR = 1.5f;
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    int index = 0;
    std::string name;
    bool looped = true;
    std::vector<engine::Vector3> controlPoints; // track-local
    SplineTables forward;
    SplineTables reverse;

    // Marks, as forward arc lengths.
    float lapLineArcLength = 0;
    float dioramaEnterArcLength = 0;
    float dioramaExitArcLength = 0;

    // The diorama: the finish line at the lap line (lap coins rise from it) and the camera placements in
    // cycling order.
    TrackPose finishLine;
    std::vector<TrackCameraAngle> cameraAngles;

    // True when the file was refused (or missing) and this is the stand-in loop.
    bool standIn = false;

    float TotalArcLength() const { return forward.arcLengths.empty() ? 0.0f : forward.arcLengths.back(); }
    // The longest step any car takes on this track in one frame.
    float MaxFrameStep() const;
    // How far every mark must stay from the loop's start (either side): two frames of the fastest car.
    float MinMarkDistance() const { return 2 * MaxFrameStep(); }
};

struct TrackLoadResult {
    std::optional<TrackData> track;  // none when refused
    std::vector<std::string> errors; // one line per fault, also logged
};

class TrackLibrary {
  public:
    static constexpr const char* FOLDER = "tracks";

    // "track3.json".
    static std::string FileName(int index);
    // The assets' tracks folder.
    static std::filesystem::path TracksDir();

    // A baked track from JSON text, checked with Validate. Faults are logged with the source's name.
    static TrackLoadResult Parse(std::string_view jsonText, std::string_view sourceName);
    static TrackLoadResult Load(const std::filesystem::path& file);

    // Checks what driving on the track assumes; appends a line per fault. Returns false when the track
    // must be refused: a direction with fewer than two entries, tables of unequal length, arc lengths
    // that are not finite or decrease, no length at all (or too little to keep marks off the start), or a
    // diorama entrance not before its exit. Marks
    // outside the loop or nearer its start than MinMarkDistance() are clamped into range (still usable);
    // a missing angle-difference table is filled with zeros.
    static bool Validate(TrackData& track, std::vector<std::string>& errors);

    // The baked file's JSON text, one table entry per line.
    static std::string ToJsonText(const TrackData& track);

    // A plain oval of about 2000 m that stands in for a refused track.
    static TrackData StandIn(int index);

    // The seven tracks from the assets folder, loaded and checked once per process; a refused or
    // missing file leaves its stand-in, so indices stay the track levels.
    static const std::vector<TrackData>& Tracks();
    // The load faults of Tracks(), empty when all loaded cleanly.
    static const std::vector<std::string>& TrackErrors();

  private:
    static TrackLoadResult Read(const std::optional<engine::Json>& json, engine::LoadReport& report);
    static std::optional<TrackData> ReadTrack(const engine::JsonEntry& root);

    static const bool _resetRegistered;
};

} // namespace pitlane::garage
