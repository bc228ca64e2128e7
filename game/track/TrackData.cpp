/*
 * Reads baked track files into TrackData, checks and mends them, writes the same format back and
 * keeps the loaded tracks for the process. Parse and Load differ in where the JSON comes from;
 * both go through Read to ReadTrack, which fills the fields and then has Validate judge the whole.
 * A fault that can be mended leaves a line and the track stays usable; the others refuse it.
 * Tracks() loads on its first call and puts a loop baked in code wherever a file is refused, so
 * its list has an entry for each track number.
 */
#include "game/track/TrackData.h"

#include "engine/core/Runtime.h"
#include "engine/data/JsonReader.h"
#include "engine/platform/Log.h"
#include "game/core/GamePaths.h"
#include "game/track/TrackBaker.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

namespace {

// Empty means not loaded yet. The error lines are filled in the same pass, so the two are valid
// only together and are cleared together on a process reset.
std::optional<std::vector<TrackData>> g_tracks;
std::vector<std::string> g_trackErrors;

constexpr int FORMAT = 1;
// Columns of one table entry in the file.
constexpr size_t ENTRY_COLUMNS = 5;

bool IsFinite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Three finite numbers; nullopt (no line: the caller says what it stands for) otherwise.
std::optional<engine::Vector3> ReadVector(const engine::Json& j) {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    for (const auto& c : j)
        if (!c.is_number()) return std::nullopt;
    const engine::Vector3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    // Tested after the conversion to float, because a JSON number such as 1e39 is finite as a
    // double but lies beyond a float's range.
    if (!IsFinite(v)) return std::nullopt;
    return v;
}

// Needs both parts, so half a pose counts as none. The file keeps the rotation as Euler degrees,
// which become a quaternion here; PoseText goes the other way.
std::optional<TrackPose> ReadPose(const engine::Json& j) {
    if (!j.is_object() || !j.contains("position") || !j.contains("rotation")) return std::nullopt;
    const auto position = ReadVector(j["position"]);
    const auto euler = ReadVector(j["rotation"]);
    if (!position || !euler) return std::nullopt;
    return TrackPose{*position, engine::Euler(*euler)};
}

// The gameplay numbers: each one above 0, or its plain value with a line.
void ReadTuning(const engine::JsonEntry& j, TrackTuning& t) {
    const engine::Range above0 = engine::Range::Above0();
    t.earningsMultiplier = j.NumberOr("earningsMultiplier", t.earningsMultiplier, above0);
    // The field's present value goes in as the fallback, so the defaults live in TrackTuning and
    // are not repeated here.
    auto number = [&](const char* key, float& out) {
        out = static_cast<float>(j.NumberOr(key, out, above0));
    };
    number("speedMultiplier", t.speedMultiplier);
    number("carScaleFactor", t.carScaleFactor);
    number("arcLengthCorrectiveMultiplier", t.arcLengthCorrectiveMultiplier);
    number("draftBoostDecayCorrection", t.draftBoostDecayCorrection);
    number("carSchedulingCorrection", t.carSchedulingCorrection);
    number("draftLengthMultiplier", t.draftLengthMultiplier);
    number("roadWidth", t.roadWidth);
}

// A direction's rows, [x, y, z, arcLength, angleDiff] each; false (reported) when a row is malformed.
bool ReadTables(const engine::JsonEntry& j, const char* key, SplineTables& tables) {
    const engine::Json& root = j.value();
    if (!root.contains(key) || !root[key].is_array()) {
        j.Error(fmt::format("has no \"{}\" table", key));
        return false;
    }
    const auto& rows = root[key];
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // The size is settled before a column is touched, and the loop stops at the first column
        // that is not a number. A row of four numbers fails on its size, so row[4] is not read.
        bool ok = row.is_array() && row.size() == ENTRY_COLUMNS;
        for (size_t c = 0; ok && c < ENTRY_COLUMNS; ++c)
            ok = row[c].is_number();
        if (!ok) {
            j.Error(fmt::format("\"{}\" entry {} is not five numbers", key, i));
            return false;
        }
        // The three lists grow together, one entry per row, so index i means the same spot on the
        // road in each. Rows added before a malformed one stay in the tables, but ReadTrack drops
        // the whole track then.
        tables.points.emplace_back(row[0].get<float>(), row[1].get<float>(), row[2].get<float>());
        tables.arcLengths.push_back(row[3].get<float>());
        tables.angleDiffs.push_back(row[4].get<float>());
    }
    return true;
}

// The diorama: finish line and camera placements (faults are kept with a line, not refused).
void ReadDiorama(const engine::JsonEntry& j, TrackData& track) {
    const engine::Json& root = j.value();
    // A missing finish line keeps the default pose without a line; only one that is present but
    // malformed is reported.
    if (root.contains("finishLine")) {
        if (const auto pose = ReadPose(root["finishLine"]))
            track.finishLine = *pose;
        else
            j.Warning("\"finishLine\" is not a position and a rotation; it stands at the origin");
    }
    if (const auto angles = j.OptionalList("cameraAngles")) {
        for (const engine::JsonEntry& angle : angles->Items("camera angle", true)) {
            const auto pose = ReadPose(angle.value());
            if (!pose) {
                angle.Warning("is not a position and a rotation; skipped");
                continue;
            }
            // Counts the angles kept so far, not the entries in the file: when the second entry is
            // skipped, an unnamed third one becomes "Angle1".
            const std::string fallback = fmt::format("Angle{}", track.cameraAngles.size());
            std::string name = angle.value().contains("name") && angle.value()["name"].is_string()
                                   ? angle.value()["name"].get<std::string>()
                                   : fallback;
            track.cameraAngles.push_back({std::move(name), *pose});
        }
    }
    if (track.cameraAngles.empty()) j.Warning("has no camera angles");
}

// Refusal reasons of one direction's tables; also mends non-finite or missing angle differences.
bool ValidateTables(SplineTables& tables, const char* direction, std::vector<std::string>& errors) {
    // The size checks come first because the loops below index the lists by n and back() needs an
    // entry. The return value tells refused from mended: the lines for mended angle differences go
    // into the same list, so a list with lines in it does not mean failure.
    const size_t n = tables.points.size();
    if (n < TrackData::MIN_TABLE_ENTRIES || tables.arcLengths.size() < TrackData::MIN_TABLE_ENTRIES) {
        errors.push_back(fmt::format("the {} table has fewer than {} entries; refused", direction,
                                     TrackData::MIN_TABLE_ENTRIES));
        return false;
    }
    if (tables.arcLengths.size() != n) {
        errors.push_back(fmt::format("the {} table has {} points but {} arc lengths; refused", direction, n,
                                     tables.arcLengths.size()));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!IsFinite(tables.points[i])) {
            errors.push_back(fmt::format("the {} table's point {} is not finite; refused", direction, i));
            return false;
        }
        const float s = tables.arcLengths[i];
        // Arc lengths may repeat but not fall: 0, 5, 5, 9 passes, while 0, 5, 4 is refused at
        // entry 2. The first entry may be above 0.
        if (!std::isfinite(s) || s < 0 || (i > 0 && s < tables.arcLengths[i - 1])) {
            errors.push_back(fmt::format("the {} table's arc length {} ({}) is not finite, negative or "
                                         "smaller than the one before; refused",
                                         direction, i, s));
            return false;
        }
    }
    // The order has been checked, so the last entry is the largest; if it is 0, all of them are.
    if (!(tables.arcLengths.back() > 0)) {
        errors.push_back(fmt::format("the {} table has no length; refused", direction));
        return false;
    }
    // Points and arc lengths place a car on the road and have no sensible substitute, but a
    // missing turn can read as straight road. The list is replaced as a whole, since with a
    // different count its entries cannot be matched to points.
    if (tables.angleDiffs.size() != n) {
        errors.push_back(fmt::format("the {} table has {} angle differences for {} points; steering reads 0",
                                     direction, tables.angleDiffs.size(), n));
        tables.angleDiffs.assign(n, 0.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(tables.angleDiffs[i])) {
            errors.push_back(
                fmt::format("the {} table's angle difference {} is not finite; reads 0", direction, i));
            tables.angleDiffs[i] = 0;
        }
    }
    return true;
}

// Keeps a mark inside the loop and away from its start; one line when it had to move.
void ClampMark(float& mark, const char* what, float total, float minDistance,
               std::vector<std::string>& errors) {
    // Needs total to be at least twice minDistance, or lo would exceed hi; Validate checks that
    // before calling. With a total of 2000 and a distance of 50 the range is 50..1950, so a mark
    // at 1990 moves to 1950. A mark that is not finite has no nearest end and goes to 50.
    const float lo = minDistance;
    const float hi = total - minDistance;
    if (std::isfinite(mark) && mark >= lo && mark <= hi) return;
    const float moved = std::isfinite(mark) ? engine::Clamp(mark, lo, hi) : lo;
    errors.push_back(fmt::format("the {} at {} is outside the loop (0..{}) or nearer than {} to its start; "
                                 "clamped to {}",
                                 what, mark, total, minDistance, moved));
    mark = moved;
}

// Numbers as the file keeps them: four decimals, no negative zero.
nlohmann::json Num(double value) {
    // Rounding happens in double, so a float 0.1, which widens to 0.10000000149, is written as
    // 0.1.
    double r = std::round(value * 1e4) / 1e4;
    // Looks idle but is not: -0.00001 rounds to -0.0, which compares equal to 0 and is replaced by
    // plain 0.
    if (r == 0) r = 0;
    return r;
}

std::string VectorText(const engine::Vector3& v) {
    return fmt::format("[{}, {}, {}]", Num(v.x).dump(), Num(v.y).dump(), Num(v.z).dump());
}

// The doubled braces are fmt's escape for single ones. ToJsonText inserts the angle's name right
// after the first character, so the text has to begin with the brace.
std::string PoseText(const TrackPose& pose) {
    return fmt::format("{{\"position\": {}, \"rotation\": {}}}", VectorText(pose.position),
                       VectorText(engine::EulerAngles(pose.rotation)));
}

// JSON allows no comma after the last member, so the caller says whether this table closes the
// object; the rows settle their own commas the same way.
void AppendTable(std::string& out, const char* key, const SplineTables& tables, bool last) {
    out += fmt::format("  \"{}\": [\n", key);
    for (size_t i = 0; i < tables.size(); ++i) {
        const engine::Vector3& p = tables.points[i];
        out += fmt::format("    [{}, {}, {}, {}, {}]{}\n", Num(p.x).dump(), Num(p.y).dump(), Num(p.z).dump(),
                           Num(tables.arcLengths[i]).dump(), Num(tables.angleDiffs[i]).dump(),
                           i + 1 < tables.size() ? "," : "");
    }
    out += last ? "  ]\n" : "  ],\n";
}

} // namespace

// The distance covered in one frame at the boosted top speed. A negative speed multiplier counts
// as 0, so the step does not turn negative.
float TrackData::MaxFrameStep() const {
    return std::max(speedMultiplier, 0.0f) * TOP_CAR_SPEED_FACTOR * SPEED_BOOST_FACTOR * FRAME_SECONDS;
}

std::string TrackLibrary::FileName(int index) {
    return fmt::format("track{}.json", index);
}

std::filesystem::path TrackLibrary::TracksDir() {
    return game::GamePaths::AssetsDir() / FOLDER;
}

// Changes the track as well as judging it: angle differences are mended and marks are clamped in
// place. True may come with lines in errors. The tables go first, as the lengths and marks below
// are measured against them.
bool TrackLibrary::Validate(TrackData& track, std::vector<std::string>& errors) {
    if (!ValidateTables(track.forward, "forward", errors)) return false;
    if (!ValidateTables(track.reverse, "reverse", errors)) return false;

    const float total = track.TotalArcLength();
    const float reverseTotal = track.reverse.arcLengths.back();
    // Allows a tenth of a percent, 2 on a loop of 2000. A larger gap is reported but does not
    // refuse the track.
    if (std::abs(reverseTotal - total) > 0.001f * total)
        errors.push_back(
            fmt::format("the reverse table is {} long, the forward one {}", reverseTotal, total));

    const float minDistance = track.MinMarkDistance();
    // Both ends of the loop keep marks away, so a distance of 50 needs more than 100 of road.
    // Without this check ClampMark could get a range whose low end lies above its high end.
    if (total <= 2 * minDistance) {
        errors.push_back(fmt::format(
            "the loop ({}) is too short to hold marks {} away from its start; refused", total, minDistance));
        return false;
    }
    ClampMark(track.lapLineArcLength, "lap line", total, minDistance, errors);
    ClampMark(track.dioramaEnterArcLength, "diorama entrance", total, minDistance, errors);
    ClampMark(track.dioramaExitArcLength, "diorama exit", total, minDistance, errors);
    // Compared after clamping, because clamping can bring the two together: with a distance of 50,
    // an entrance at 10 and an exit at 30 both move to 50, which leaves no stretch between them.
    if (!(track.dioramaEnterArcLength < track.dioramaExitArcLength)) {
        errors.push_back(fmt::format("the diorama entrance ({}) is not before its exit ({}); refused",
                                     track.dioramaEnterArcLength, track.dioramaExitArcLength));
        return false;
    }
    return true;
}

TrackLoadResult TrackLibrary::Parse(std::string_view jsonText, std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    const std::optional<engine::Json> json = engine::ParseJsonText(jsonText, report);
    return Read(json, report);
}

TrackLoadResult TrackLibrary::Load(const std::filesystem::path& file) {
    engine::LoadReport report{file.string()};
    const std::optional<engine::Json> json = engine::ReadJsonFile(file.string(), report);
    return Read(json, report);
}

// The shared end of Parse and Load. Json may be empty when the text could not be read, and the
// report then carries the reason.
TrackLoadResult TrackLibrary::Read(const std::optional<engine::Json>& json, engine::LoadReport& report) {
    TrackLoadResult result;
    std::optional<TrackData> track = json ? ReadTrack(engine::RootEntry(*json, report)) : std::nullopt;
    report.Log();
    result.errors = report.errors;
    // Warnings follow the errors in the one list, so a usable track can come with lines. Callers
    // tell success by whether track is set, not by an empty list.
    result.errors.insert(result.errors.end(), report.warnings.begin(), report.warnings.end());
    // A track is handed over only when the report holds no error, even if ReadTrack returned one.
    if (track && report.ok()) result.track = std::move(track);
    return result;
}

std::optional<TrackData> TrackLibrary::ReadTrack(const engine::JsonEntry& j) {
    if (!j.IsObject()) {
        j.Error("is not a JSON object");
        return std::nullopt;
    }
    TrackData track;
    const engine::Json& root = j.value();
    if (root.contains("index") && root["index"].is_number_integer()) track.index = root["index"].get<int>();
    if (root.contains("name") && root["name"].is_string()) track.name = root["name"].get<std::string>();
    // Comes after the index has been read, since the fallback name is built from it.
    if (track.name.empty()) track.name = fmt::format("Track{}", track.index);
    if (root.contains("looped") && root["looped"].is_boolean()) track.looped = root["looped"].get<bool>();
    ReadTuning(j, track);

    const auto lap = j.Number("lapLineArcLength");
    const auto enter = j.Number("dioramaEnterArcLength");
    const auto exit = j.Number("dioramaExitArcLength");
    // A missing mark does not end the reading here; going on lets one load report the faults of
    // the later parts too.
    if (lap && enter && exit) {
        track.lapLineArcLength = static_cast<float>(*lap);
        track.dioramaEnterArcLength = static_cast<float>(*enter);
        track.dioramaExitArcLength = static_cast<float>(*exit);
    }
    ReadDiorama(j, track);

    if (const auto points = j.OptionalList("controlPoints"))
        for (const engine::Json& point : points->value())
            if (const auto v = ReadVector(point)) track.controlPoints.push_back(*v);
    if (track.controlPoints.empty()) j.Warning("has no control points; races will not steer");

    const bool forward = ReadTables(j, "forward", track.forward);
    const bool reverse = ReadTables(j, "reverse", track.reverse);
    // Both tables are read before this test, so a file with faults in both directions gets a line
    // for each. The last condition also refuses the track for errors reported by earlier reads,
    // before Validate works on half-filled data.
    if (!forward || !reverse || !j.report().ok()) return std::nullopt;

    std::vector<std::string> lines;
    // Validate gives plain lines without a severity, so they are collected until its verdict is
    // known. A clamped mark is thus a warning on a usable track, but an error when something else
    // refuses it.
    const bool usable = Validate(track, lines);
    for (const std::string& line : lines) {
        if (usable)
            j.Warning(line);
        else
            j.Error(line);
    }
    if (!usable) return std::nullopt;
    return track;
}

// Puts the text together by hand to keep the keys in this order and each table entry on one line;
// a plain nlohmann object would sort its keys. Reading the result back gives the numbers rounded
// to four decimals, so it matches the track within that rounding, not bit for bit.
std::string TrackLibrary::ToJsonText(const TrackData& track) {
    std::string out = "{\n";
    out += "  \"_note\": \"Baked by the track baker from source/" + FileName(track.index) +
           "; edit the source and bake again. Lengths in metres along the road (track-local), rotations as "
           "Euler degrees. Each table entry is [x, y, z, arcLength, angleDiff]: angleDiff is the road's "
           "signed turn at that point in degrees per reference step of road (the source's referenceArcLength "
           "over tableSize - 1), positive turning right seen from above. "
           "The reverse table runs the same road backwards: reverse arc r is forward arc L - r.\",\n";
    out += fmt::format("  \"format\": {},\n", FORMAT);
    out += fmt::format("  \"index\": {},\n", track.index);
    // Going through dump() adds the quotes and escapes, so a name that holds a quote or a
    // backslash still gives valid JSON.
    out += fmt::format("  \"name\": {},\n", nlohmann::json(track.name).dump());
    out += fmt::format("  \"looped\": {},\n", track.looped ? "true" : "false");
    out += fmt::format("  \"earningsMultiplier\": {},\n", Num(track.earningsMultiplier).dump());
    out += fmt::format("  \"speedMultiplier\": {},\n", Num(track.speedMultiplier).dump());
    out += fmt::format("  \"carScaleFactor\": {},\n", Num(track.carScaleFactor).dump());
    out += fmt::format("  \"arcLengthCorrectiveMultiplier\": {},\n",
                       Num(track.arcLengthCorrectiveMultiplier).dump());
    out += fmt::format("  \"draftBoostDecayCorrection\": {},\n", Num(track.draftBoostDecayCorrection).dump());
    out += fmt::format("  \"carSchedulingCorrection\": {},\n", Num(track.carSchedulingCorrection).dump());
    out += fmt::format("  \"draftLengthMultiplier\": {},\n", Num(track.draftLengthMultiplier).dump());
    out += fmt::format("  \"roadWidth\": {},\n", Num(track.roadWidth).dump());
    // Written for whoever reads the file: ReadTrack does not take this key, and changing it alone
    // has no effect on the loaded track.
    out += fmt::format("  \"totalArcLength\": {},\n", Num(track.TotalArcLength()).dump());
    out += fmt::format("  \"lapLineArcLength\": {},\n", Num(track.lapLineArcLength).dump());
    out += fmt::format("  \"dioramaEnterArcLength\": {},\n", Num(track.dioramaEnterArcLength).dump());
    out += fmt::format("  \"dioramaExitArcLength\": {},\n", Num(track.dioramaExitArcLength).dump());
    out += fmt::format("  \"finishLine\": {},\n", PoseText(track.finishLine));
    out += "  \"cameraAngles\": [\n";
    for (size_t i = 0; i < track.cameraAngles.size(); ++i) {
        const TrackCameraAngle& angle = track.cameraAngles[i];
        std::string pose = PoseText(angle.pose);
        // Position 1 is just inside the opening brace, so the name becomes the first member of the
        // pose object.
        pose.insert(1, fmt::format("\"name\": {}, ", nlohmann::json(angle.name).dump()));
        out += fmt::format("    {}{}\n", pose, i + 1 < track.cameraAngles.size() ? "," : "");
    }
    out += "  ],\n";
    out += "  \"controlPoints\": [\n";
    for (size_t i = 0; i < track.controlPoints.size(); ++i)
        out += fmt::format("    {}{}\n", VectorText(track.controlPoints[i]),
                           i + 1 < track.controlPoints.size() ? "," : "");
    out += "  ],\n";
    AppendTable(out, "forward", track.forward, false);
    AppendTable(out, "reverse", track.reverse, true);
    out += "}\n";
    return out;
}

// Needs no file: the source is built in code and goes through the same baker as the real tracks,
// so the result has both tables and marks in arc length.
TrackData TrackLibrary::StandIn(int index) {
    // An oval of about 2000 m through eight points, the diorama on its first bend.
    TrackSource source;
    source.index = index;
    source.name = fmt::format("Track{}", index);
    source.carScaleFactor = 5;
    source.roadWidth = 20;
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees around an ellipse: point 0 is (0, 0, 220), point 2 is (420, 0, 0)
        // and point 4 is (0, 0, -220), give or take float rounding. The ends are not repeated, as
        // a looped source closes itself.
        const float a = static_cast<float>(i) * engine::PI / 4;
        source.controlPoints.emplace_back(420 * std::sin(a), 0, 220 * std::cos(a));
    }
    // In control-point units, so the stretch starts a quarter of the way from point 0 to 1, has
    // the lap line on point 1 and ends on point 2. The entrance has to stay below the exit.
    source.dioramaEnter = 0.25f;
    source.lapLine = 1.0f;
    source.dioramaExit = 2.0f;
    source.cameraAngles.push_back({"high", {0, 1, -0.6f}, 1.15f, std::nullopt, std::nullopt});
    std::vector<std::string> ignored;
    std::optional<TrackData> baked = TrackBaker::Bake(source, ignored);
    TrackData track = baked ? std::move(*baked) : TrackData{};
    // Set again for the case where the bake gave nothing and the track is a default TrackData.
    track.index = index;
    track.standIn = true;
    return track;
}

const std::vector<TrackData>& TrackLibrary::Tracks() {
    // Files are read once; later calls return the same list, and references into it hold until the
    // process reset.
    if (g_tracks) return *g_tracks;
    g_tracks.emplace();
    g_trackErrors.clear();
    for (int i = 0; i < TrackData::TRACK_COUNT; ++i) {
        TrackLoadResult loaded = Load(TracksDir() / FileName(i));
        // Taken over for usable tracks as well, since their warnings are in this list.
        g_trackErrors.insert(g_trackErrors.end(), loaded.errors.begin(), loaded.errors.end());
        if (!loaded.track) {
            g_trackErrors.push_back(fmt::format("{}: a plain stand-in loop takes track {}", FileName(i), i));
            engine::LogSink::Error(g_trackErrors.back());
            // The position in the list is the track number, so a refused file must still add an
            // entry; without one, each later track would move down a place.
            g_tracks->push_back(StandIn(i));
            continue;
        }
        // The file name decides the number. A file for track 2 that says 5 is kept, with its index
        // set to 2, so index and list position agree.
        if (loaded.track->index != i) {
            g_trackErrors.push_back(fmt::format("{}: says it is track {}; taken as track {}", FileName(i),
                                                loaded.track->index, i));
            engine::LogSink::Error(g_trackErrors.back());
            loaded.track->index = i;
        }
        g_tracks->push_back(std::move(*loaded.track));
    }
    return *g_tracks;
}

const std::vector<std::string>& TrackLibrary::TrackErrors() {
    // Called for its effect: the lines exist only after the tracks have been loaded.
    Tracks();
    return g_trackErrors;
}

// Emptying the optional, not just the list inside it, is what makes the next Tracks() call read
// the files again.
const bool TrackLibrary::_resetRegistered = engine::RegisterProcessReset([] {
    g_tracks.reset();
    g_trackErrors.clear();
});

} // namespace pitlane::garage
