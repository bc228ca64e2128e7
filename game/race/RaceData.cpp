/*
 * Supplies a race with its tuning numbers and its road, both read from disk at the first request
 * and then kept in process-wide caches. A road loaded from a file has to pass a geometry check for
 * both driving directions, and that check needs the car length from the settings, so the first
 * request for a road also loads the settings. Settings() and Road() do not report failure to their
 * callers: the settings fall back to built-in values, and a road to a simpler road, with the
 * fallback cached like a good result.
 */
#include "game/race/RaceData.h"

#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/platform/Log.h"
#include "game/core/GamePaths.h"
#include "game/race/Racer.h"
#include "game/track/TrackBaker.h"

#include <fmt/format.h>
#include <map>
#include <optional>

namespace pitlane::race {

namespace {
// Empty until the first Settings() call. A failed read fills it too, so the file is tried once.
engine::ProcessStatic<std::optional<RaceSettings>> g_settings{};
// Road() hands out references into this map. std::map leaves its elements in place on insertion,
// so earlier references stay valid while more roads load.
engine::ProcessStatic<std::map<int, garage::TrackData>> g_roads{};

// value is both the fallback given to the reader and the target. If no number comes back it keeps
// what it held.
void ReadNumber(const engine::JsonEntry& entry, const char* field, float& value, engine::Range range) {
    if (auto v = entry.Number(field, value, range)) value = static_cast<float>(*v);
}
} // namespace

// The fallback is a function-local static, so its sequence runs on from call to call. Without a
// runtime or its streams service, every purpose draws from that one sequence.
engine::RandomStream& RaceStream(const char* purpose) {
    static engine::RandomStream fallback(23);
    if (engine::Runtime::HasCurrent())
        if (auto* streams = engine::Runtime::Current().GetService<engine::RandomStreams>())
            return streams->Stream(purpose);
    return fallback;
}

// Starts from the built-in values and overwrites only what the JSON supplies, so an absent section
// leaves its defaults in place. Faults gather in report, and the caller decides whether to keep
// the result.
RaceSettings RaceData::ParseSettings(const engine::Json& root, engine::LoadReport& report) {
    RaceSettings s;
    engine::JsonEntry entry = engine::RootEntry(root, report);
    if (!entry.ExpectObject()) return s;
    if (auto racer = entry.OptionalObject("racer")) {
        ReadNumber(*racer, "modelScale", s.modelScale, engine::Range::Between(0.001, 10));
        ReadNumber(*racer, "colliderLength", s.colliderLength, engine::Range::Between(0.01, 10));
        ReadNumber(*racer, "colliderRadius", s.colliderRadius, engine::Range::Between(0.001, 5));
    }
    if (auto camera = entry.OptionalObject("camera")) {
        ReadNumber(*camera, "height", s.cameraHeight, engine::Range::Between(0, 10));
        ReadNumber(*camera, "pitch", s.cameraPitch, engine::Range::Between(-89, 89));
        ReadNumber(*camera, "lowFovOffset", s.lowFovCameraOffset, engine::Range::Between(-20, 0));
        ReadNumber(*camera, "highFovOffset", s.highFovCameraOffset, engine::Range::Between(-20, 0));
        ReadNumber(*camera, "swingPerDegree", s.cameraSwingPerDegree, engine::Range::Between(0, 1));
        ReadNumber(*camera, "shakeScale", s.shakeScale, engine::Range::Between(0, 100));
    }
    if (auto marker = entry.OptionalObject("opponentMarker")) {
        ReadNumber(*marker, "verticalOffset", s.markerOffset, engine::Range::Between(0, 1000));
        ReadNumber(*marker, "nearScale", s.markerNearScale, engine::Range::Between(0, 100));
        ReadNumber(*marker, "farScale", s.markerFarScale, engine::Range::Between(0, 100));
        ReadNumber(*marker, "nearDist", s.markerNearDist, engine::Range::Between(0, 1000));
        ReadNumber(*marker, "farDist", s.markerFarDist, engine::Range::Between(0, 1000));
    }
    return s;
}

const RaceSettings& RaceData::Settings() {
    if (!*g_settings) {
        engine::LoadReport report;
        const auto file = game::GamePaths::AssetsDir() / FILE_NAME;
        report.source = file.string();
        RaceSettings settings;
        if (auto root = engine::ReadJsonFile(file.string(), report)) {
            engine::LoadReport parsed;
            parsed.source = report.source;
            settings = ParseSettings(*root, parsed);
            // A report that is not ok discards the whole parse, including fields that were read
            // well.
            if (!parsed.ok()) settings = RaceSettings{};
            parsed.Log();
        } else {
            report.Log();
        }
        *g_settings = settings;
    }
    return **g_settings;
}

// With colliderLength 0.5 and carScaleFactor 40 this gives 20, before the road's corrective
// multiplier.
float RaceData::CollisionLength(const garage::TrackData& road, const RaceSettings& settings) {
    return settings.colliderLength * road.carScaleFactor * road.arcLengthCorrectiveMultiplier;
}

float RaceData::MaxFrameStep(const garage::TrackData& road) {
    return Racer::maxRacerSpeed * Racer::draftBoostMultiplier * road.speedMultiplier *
           garage::TrackData::FRAME_SECONDS;
}

// Returns true only if this call added no message, so errors may already hold entries. For a road
// of 5000 with marks at 250 and 4500, the reversed start is 5000 - 4500 = 500 and the reversed
// finish 5000 - 250 = 4750. With a car length of 20 the grid needs 180, so both starts pass.
bool RaceData::CheckRoad(const garage::TrackData& road, float collisionLength,
                         std::vector<std::string>& errors) {
    const size_t before = errors.size();
    const float total = road.TotalArcLength();
    const float step = MaxFrameStep(road);
    // Reversed, the marks mirror: the start stands at total - exit, the finish at total - enter.
    const struct {
        const char* name;
        float enter;
        float exit;
    } directions[] = {{"forward", road.dioramaEnterArcLength, road.dioramaExitArcLength},
                      {"reversed", total - road.dioramaExitArcLength, total - road.dioramaEnterArcLength}};
    for (const auto& d : directions) {
        if (d.enter - 9 * collisionLength < 0)
            errors.push_back(
                fmt::format("{}: the start line at {:.1f} lies within nine car lengths ({:.1f}) of the "
                            "road's start; refused",
                            d.name, d.enter, 9 * collisionLength));
        // Equality is refused as well: with a finish at 4750 on a road of 5000, a step of 249
        // passes and one of 250 does not.
        if (d.exit + step >= total)
            errors.push_back(
                fmt::format("{}: the finish line at {:.1f} lies within one frame's travel ({:.1f}) of the "
                            "road's end at {:.1f}, so no car could finish; refused",
                            d.name, d.exit, step, total));
    }
    if (road.looped) errors.push_back("a race road must be open, not a loop; refused");
    return errors.size() == before;
}

std::filesystem::path RaceData::RoadFile(int index) {
    return garage::TrackLibrary::TracksDir() / ROAD_FOLDER / garage::TrackLibrary::FileName(index);
}

garage::TrackLoadResult RaceData::LoadRoad(const std::filesystem::path& file, const RaceSettings& settings) {
    garage::TrackLoadResult result = garage::TrackLibrary::Load(file);
    if (!result.track) return result;
    std::vector<std::string> faults;
    if (!CheckRoad(*result.track, CollisionLength(*result.track, settings), faults)) {
        for (const std::string& fault : faults) {
            result.errors.push_back(fmt::format("{}: {}", file.string(), fault));
            engine::LogSink::Error(result.errors.back());
        }
        // Emptying the track is what marks the refusal; Road() tests only for a track and does not
        // look at the errors.
        result.track.reset();
    }
    return result;
}

const garage::TrackData& RaceData::Road(int index) {
    auto& roads = *g_roads;
    if (auto it = roads.find(index); it != roads.end()) return it->second;
    garage::TrackLoadResult loaded = LoadRoad(RoadFile(index), Settings());
    if (loaded.track) return roads[index] = std::move(*loaded.track);
    if (index != 0) return roads[index] = Road(0);
    return roads[index] = StandIn(index);
}

garage::TrackData RaceData::StandIn(int index) {
    garage::TrackSource source;
    source.index = index;
    source.name = fmt::format("RaceTrack{}", index);
    source.looped = false;
    source.tableSize = 251;
    source.referenceArcLength = 5000;
    source.carScaleFactor = 40;
    source.roadWidth = 52;
    // 21 points, 250 apart, run straight from 0 to 5000, which matches referenceArcLength.
    for (int i = 0; i <= 20; ++i)
        source.controlPoints.emplace_back(0, 0, 250.0f * static_cast<float>(i));
    source.lapLine = 1;
    source.dioramaEnter = 1;
    source.dioramaExit = 18;
    std::vector<std::string> ignored;
    // Bake messages are dropped. If baking fails, a default TrackData is used, so index and
    // standIn are set afterwards to hold in both cases.
    std::optional<garage::TrackData> baked = garage::TrackBaker::Bake(source, ignored);
    garage::TrackData road = baked ? std::move(*baked) : garage::TrackData{};
    road.index = index;
    road.standIn = true;
    return road;
}

} // namespace pitlane::race
