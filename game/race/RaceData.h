#pragma once
// The race's editor data: the racer template's numbers, the camera rig and the heads-up display's
// layout (assets/race.json), and the race roads (assets/tracks/race/trackN.json, N = 0 for scene 2 and
// the track levels 1..6 for scenes 4..9), baked from their open-road sources by the track baker. A
// road the race cannot finish on is refused, with one clear line per fault.

#include "engine/data/JsonReader.h"
#include "engine/platform/Random.h"
#include "game/track/TrackData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::race {

struct RaceSettings {
    // The racer template: the car model is scaled to fit a lane; the collider gives the car's length.
    float modelScale = 0.12f;
    float colliderLength = 0.5f;
    float colliderRadius = 0.1f;
    // The chase camera's mount on the racer (racer units) and its downward tilt in degrees.
    float cameraHeight = 0.5f;
    float cameraPitch = 12;
    float lowFovCameraOffset = -1.6f;
    float highFovCameraOffset = -1.0f;
    float cameraSwingPerDegree = 0.0075f;
    float shakeScale = 4;
    // The marker above the opponent: height (world units) and its scale over distance (racer units).
    float markerOffset = 22;
    float markerNearScale = 0.3f, markerFarScale = 1, markerNearDist = 1, markerFarDist = 8;
};

// The race's named random stream ("race.grid", "race.lanes", "race.cosmetic") of the runtime, so a race
// replays from its seed; a fixed stand-in when there is no runtime.
engine::RandomStream& RaceStream(const char* purpose);

class RaceData {
  public:
    static constexpr const char* FILE_NAME = "race.json";
    static constexpr const char* ROAD_FOLDER = "race";
    static constexpr int ROAD_COUNT = 7;

    static RaceSettings ParseSettings(const engine::Json& root, engine::LoadReport& report);
    // The file's settings; a missing or faulty file keeps the built-in values, with a log line.
    static const RaceSettings& Settings();

    // The collision length of a racer on this road.
    static float CollisionLength(const garage::TrackData& road, const RaceSettings& settings);
    // The longest step a racer takes in one frame here: the top speed, fully boosted.
    static float MaxFrameStep(const garage::TrackData& road);
    // What a race needs of its road, both directions: a start line that stays on the road when the grid
    // moves back nine car lengths, and a finish line more than one frame's travel short of the end.
    static bool CheckRoad(const garage::TrackData& road, float collisionLength,
                          std::vector<std::string>& errors);

    static std::filesystem::path RoadFile(int index);
    // A road from its baked file, refused (no track) when it cannot carry a race.
    static garage::TrackLoadResult LoadRoad(const std::filesystem::path& file, const RaceSettings& settings);
    // The road of a race scene's index, loaded once; a refused one falls back to road 0, then to a
    // plain straight stand-in.
    static const garage::TrackData& Road(int index);
    // A straight open road of about 5000 units.
    static garage::TrackData StandIn(int index);
};

} // namespace pitlane::race
