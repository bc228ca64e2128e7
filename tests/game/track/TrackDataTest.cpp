// The track data: the seven shipped tracks load and hold what driving on them assumes, re-baking their
// sources gives the committed tables, the baker's geometry on shapes whose answers are known, and the
// loader's refusals and clamps for broken data.

#include "game/track/TrackData.h"

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "game/core/GamePaths.h"
#include "game/track/RaceTrack.h"
#include "game/track/SplineControlPoint.h"
#include "game/track/TrackBaker.h"
#include "tests/game/GameFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::garage {
namespace {

using engine::Vector3;
namespace fs = std::filesystem;

// Checks track data along its whole path: a source with control points is baked into tables,
// written as JSON text, parsed and validated, and finally carried by a track object in the scene.
// A circle serves as the known shape, since its length, turn per step and marks can be worked out
// by hand. The failure tests spoil one thing at a time in otherwise good input, then look for the
// reported line and the value put in its place. Tests that need scene objects create them through
// Build.
class TrackDataTest : public game::test::GameFixture {
  protected:
    // Creates objects between BeginBuild and EndBuild, so that they are made as one build.
    // Callbacks hand their results out through captured references, which are used after the call.
    void Build(const std::function<void()>& build) {
        runtime().BeginBuild();
        build();
        runtime().EndBuild();
    }
};

// Matches a part of a line, so tests pin down the telling words and not the whole message. An
// empty list gives false, which makes a missing report fail the check.
bool HasLine(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& line : lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Looks a position up by arc length in metres, not by control-point number. The wrap result is
// required by the call and dropped here.
Vector3 PointAt(const SplineTables& tables, float t) {
    bool wrapped = false;
    return Spline::TablePoint(tables.points, tables.arcLengths, t, false, wrapped);
}

// A circle through `points` control points (enough of them and the curve hugs the circle), clockwise seen
// from above (right turns) unless mirrored.
TrackSource Circle(float circumference, int points, bool clockwise = true) {
    TrackSource source;
    source.name = "Circle";
    source.earningsMultiplier = 2;
    source.carScaleFactor = 5;
    source.roadWidth = 20;
    const float radius = circumference / (2 * engine::PI);
    for (int i = 0; i < points; ++i) {
        // Angle 0 is due north (positive z) and clockwise grows towards positive x. With 48 points
        // and a length of 2000 the radius is about 318.3, so point 12 lies at (318.3, 0, 0). The
        // loop stops before a full turn, so the first point is not repeated.
        const float a = 2 * engine::PI * static_cast<float>(i) / static_cast<float>(points);
        source.controlPoints.emplace_back((clockwise ? 1 : -1) * radius * std::sin(a), 0,
                                          radius * std::cos(a));
    }
    // A sixteenth, a quarter and six sixteenths of the way round.
    const float n = static_cast<float>(points);
    // Marks are in control-point units: 3, 12 and 18 for 48 points, or 1, 4 and 6 for 16 points.
    source.dioramaEnter = n / 16;
    source.lapLine = n / 4;
    source.dioramaExit = n * 6 / 16;
    source.cameraAngles.push_back({"front", {0, 0.7f, -1}, 1.05f, std::nullopt, std::nullopt});
    return source;
}

TrackData BakedCircle() {
    std::vector<std::string> errors;
    auto baked = TrackBaker::Bake(Circle(2000, 48), errors);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed bake is
    // recorded here and an empty TrackData is returned instead of reading an empty optional.
    EXPECT_TRUE(baked && errors.empty());
    return baked ? *baked : TrackData{};
}

TEST_F(TrackDataTest, TheSevenShippedTracksLoadAndHoldWhatDrivingAssumes) {
    const std::vector<TrackData>& tracks = TrackLibrary::Tracks();
    // The streamed operand is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(TrackLibrary::TrackErrors().empty()) << TrackLibrary::TrackErrors().front();
    ASSERT_EQ(tracks.size(), static_cast<size_t>(TrackData::TRACK_COUNT));

    for (int i = 0; i < TrackData::TRACK_COUNT; ++i) {
        SCOPED_TRACE("track " + std::to_string(i));
        const TrackData& t = tracks[static_cast<size_t>(i)];
        EXPECT_EQ(t.index, i);
        EXPECT_FALSE(t.standIn);
        EXPECT_TRUE(t.looped);
        // Both sizes are asserted before the loop below, which indexes up to 299 in each table.
        ASSERT_EQ(t.forward.size(), 300u);
        ASSERT_EQ(t.reverse.size(), 300u);
        const float total = t.TotalArcLength();

        // A closed loop, and the reverse tables are the same road backwards.
        EXPECT_EQ(t.forward.points.front(), t.forward.points.back());
        for (size_t k = 0; k < 300; ++k) {
            // Entry k of the reverse table is forward entry 299 - k. Its distance is counted from
            // the other end, so entry 0 gives total - total = 0, and its turn changes sign because
            // a right bend driven backwards is a left bend.
            EXPECT_LT(glm::length(t.reverse.points[k] - t.forward.points[299 - k]), 1e-3f);
            EXPECT_NEAR(t.reverse.arcLengths[k], total - t.forward.arcLengths[299 - k], 2e-3f);
            EXPECT_NEAR(t.reverse.angleDiffs[k], -t.forward.angleDiffs[299 - k], 1e-3f);
        }

        // Marks well inside the loop and away from its start; the lap line on the shown stretch.
        EXPECT_GE(t.dioramaEnterArcLength, t.MinMarkDistance());
        EXPECT_LT(t.dioramaEnterArcLength, t.lapLineArcLength);
        EXPECT_LT(t.lapLineArcLength, t.dioramaExitArcLength);
        EXPECT_LE(t.dioramaExitArcLength, total - t.MinMarkDistance());
        // The finish line stands on the lap line.
        EXPECT_LT(glm::length(t.finishLine.position - PointAt(t.forward, t.lapLineArcLength)), 0.01f);
        EXPECT_GE(t.cameraAngles.size(), 2u);

        // The stretch has bends to steer through.
        float sharpest = 0;
        for (size_t k = 0; k < 300; ++k)
            if (t.forward.arcLengths[k] >= t.dioramaEnterArcLength &&
                t.forward.arcLengths[k] <= t.dioramaExitArcLength)
                sharpest = std::max(sharpest, std::abs(t.forward.angleDiffs[k]));
        EXPECT_GT(sharpest, 1.0f);

        // Gameplay numbers: the reference speed, cars of a sane size.
        EXPECT_NEAR(t.speedMultiplier, RaceTrack::referenceSpeed, 5);
        EXPECT_GT(t.carScaleFactor, 0);
        EXPECT_GT(t.roadWidth, 0);
        // Each track is compared with the one before it, so the first has nothing to exceed. Both
        // comparisons are strict: two equal lengths or multipliers fail.
        if (i > 0) {
            const TrackData& before = tracks[static_cast<size_t>(i - 1)];
            EXPECT_GT(total, before.TotalArcLength()) << "tracks grow";
            EXPECT_GT(t.earningsMultiplier, before.earningsMultiplier) << "and pay more";
        }
    }
}

TEST_F(TrackDataTest, RebakingEachSourceGivesTheCommittedTable) {
    for (int i = 0; i < TrackData::TRACK_COUNT; ++i) {
        SCOPED_TRACE("track " + std::to_string(i));
        // The same list goes through loading and baking, so the single emptiness check after the
        // bake covers both.
        std::vector<std::string> errors;
        const auto source =
            TrackBaker::LoadSource(TrackLibrary::TracksDir() / "source" / TrackLibrary::FileName(i), errors);
        ASSERT_TRUE(source) << (errors.empty() ? "" : errors.front());
        const auto baked = TrackBaker::Bake(*source, errors);
        ASSERT_TRUE(baked);
        EXPECT_TRUE(errors.empty()) << errors.front();

        const TrackLoadResult committed =
            TrackLibrary::Load(TrackLibrary::TracksDir() / TrackLibrary::FileName(i));
        ASSERT_TRUE(committed.track);
        // The sizes and total lengths are compared on their own first, which names a gross
        // mismatch before the detailed list of differences is looked at.
        EXPECT_EQ(committed.track->forward.size(), baked->forward.size());
        EXPECT_NEAR(committed.track->TotalArcLength(), baked->TotalArcLength(), 1e-3f);
        const auto differences = TrackBaker::Differences(*baked, *committed.track, 1e-3f);
        EXPECT_TRUE(differences.empty()) << differences.front();

        // What the baker writes reads back as what it baked.
        const TrackLoadResult reread = TrackLibrary::Parse(TrackLibrary::ToJsonText(*baked), "reread");
        ASSERT_TRUE(reread.track);
        EXPECT_TRUE(TrackBaker::Differences(*baked, *reread.track, 1e-3f).empty());
    }
}

TEST_F(TrackDataTest, ACircleBakesIntoEvenStepsAndEqualRightTurns) {
    const TrackData circle = BakedCircle();
    ASSERT_EQ(circle.forward.size(), 300u);
    const float total = circle.TotalArcLength();
    EXPECT_NEAR(total, 2000, 2); // the sampled polygon is a hair shorter than the circle

    // 300 entries enclose 299 steps, because the last entry is the starting point again. That
    // gives about 6.69 m per step.
    const float step = total / 299;
    // The turn per reference step of 2000 / 299 m: a full turn spread over the loop.
    const float turn = 360.0f * (2000.0f / 299.0f) / total;
    for (size_t k = 0; k < 300; ++k) {
        // Entry 0 has no predecessor to measure a step from, but its turn is still checked below.
        if (k > 0) {
            EXPECT_NEAR(circle.forward.arcLengths[k] - circle.forward.arcLengths[k - 1], step, step * 0.01f);
        }
        EXPECT_NEAR(circle.forward.angleDiffs[k], turn, turn * 0.02f) << k; // right turns are positive
    }

    // Marks in control-point units: 48 points, so point 12 is a quarter of the way round.
    EXPECT_NEAR(circle.lapLineArcLength, total / 4, 1);
    EXPECT_NEAR(circle.dioramaEnterArcLength, total / 16, 1);
    EXPECT_NEAR(circle.dioramaExitArcLength, total * 6 / 16, 1);
    // A quarter round clockwise from due north the road heads due south.
    const Vector3 facing = circle.finishLine.rotation * Vector3(0, 0, 1);
    EXPECT_NEAR(facing.z, -1, 1e-3f);

    // The mirrored circle turns left all the way.
    std::vector<std::string> errors;
    // Mirroring negates x only, so the length and the size of each turn stay the same and just the
    // sign flips.
    const auto left = TrackBaker::Bake(Circle(2000, 48, false), errors);
    ASSERT_TRUE(left);
    for (float a : left->forward.angleDiffs)
        EXPECT_NEAR(a, -turn, turn * 0.02f);
}

TEST_F(TrackDataTest, CamerasShowTheWholeStretchInTheBandAboveTheBoard) {
    const TrackData circle = BakedCircle();
    ASSERT_EQ(circle.cameraAngles.size(), 1u);
    engine::Camera* camera = nullptr;
    Build([&] { camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>(); });
    // The baked pose suits the baker's field of view and aspect only. With other values the same
    // pose would frame the road differently, so the aspect is asserted before the bounds are
    // tested.
    camera->fieldOfView = TrackBaker::CAMERA_FIELD_OF_VIEW;
    ASSERT_NEAR(camera->aspect(), TrackBaker::CAMERA_ASPECT, 1e-4f);
    camera->transform()->SetPosition(circle.cameraAngles[0].pose.position);
    camera->transform()->SetRotation(circle.cameraAngles[0].pose.rotation);

    // Walks the stretch from about 125 m to 750 m in steps of 5 m, some 126 samples, so a bend
    // that leaves the frame between the two ends is caught too.
    for (float s = circle.dioramaEnterArcLength; s <= circle.dioramaExitArcLength; s += 5) {
        const Vector3 v = camera->WorldToViewportPoint(PointAt(circle.forward, s));
        // A positive depth means the point is in front of the camera. The x and y bounds alone
        // could also be met by a point behind it.
        EXPECT_GT(v.z, 0);
        EXPECT_GE(v.x, TrackBaker::VIEW_SIDE - 1e-3f) << s;
        EXPECT_LE(v.x, 1 - TrackBaker::VIEW_SIDE + 1e-3f) << s;
        EXPECT_GE(v.y, TrackBaker::VIEW_BOTTOM - 1e-3f) << s;
        EXPECT_LE(v.y, TrackBaker::VIEW_TOP + 1e-3f) << s;
    }
}

TEST_F(TrackDataTest, AnOpenRoadBakesFromEndToEnd) {
    TrackSource road;
    road.name = "Road";
    road.looped = false;
    // Eleven entries make ten steps of about 30 m, over control points that are unevenly spaced at
    // 100 m and 200 m.
    road.tableSize = 11;
    road.controlPoints = {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}};
    // The entrance and the lap line share one mark, which the baker accepts; the exit lies beyond
    // both.
    road.dioramaEnter = 0.5f;
    road.lapLine = 0.5f;
    road.dioramaExit = 1.5f;
    std::vector<std::string> errors;
    const auto baked = TrackBaker::Bake(road, errors);
    ASSERT_TRUE(baked);
    EXPECT_NEAR(baked->TotalArcLength(), 300, 0.1f);
    EXPECT_EQ(baked->forward.points.front(), Vector3(0, 0, 0));
    EXPECT_LT(glm::length(baked->forward.points.back() - Vector3(300, 0, 0)), 1e-3f);
    for (float a : baked->forward.angleDiffs)
        EXPECT_NEAR(a, 0, 1e-4f);
    // The reverse table starts at the far end, so driving it leads back to the origin.
    EXPECT_LT(glm::length(baked->reverse.points.front() - Vector3(300, 0, 0)), 1e-3f);
}

TEST_F(TrackDataTest, TheBakerRefusesPathsItCannotDrive) {
    struct Case {
        const char* name;
        // Changes one thing in a fresh source, so the refusal can be traced to that change.
        std::function<void(TrackSource&)> spoil;
        const char* fragment;
    };
    const Case cases[] = {
        {"two points for a loop", [](TrackSource& s) { s.controlPoints.resize(2); }, "at least 3"},
        {"points on top of each other", [](TrackSource& s) { s.controlPoints[3] = s.controlPoints[2]; },
         "coincide"},
        {"a table of one entry", [](TrackSource& s) { s.tableSize = 1; }, "below 2"},
        {"an entrance after the exit", [](TrackSource& s) { s.dioramaEnter = 7; }, "not before its exit"},
    };
    for (const Case& c : cases) {
        // With 16 points the exit is at 6, which is why an entrance at 7 comes after it. Each case
        // gets its own source, so one change cannot leak into the next.
        TrackSource source = Circle(2000, 16);
        c.spoil(source);
        std::vector<std::string> errors;
        EXPECT_FALSE(TrackBaker::Bake(source, errors)) << c.name;
        EXPECT_TRUE(HasLine(errors, c.fragment)) << c.name;
    }
}

TEST_F(TrackDataTest, ValidationRefusesUndrivableTablesAndClampsMarks) {
    // Speed 25: a car moves at most 5 m a frame, so marks keep 10 m from the loop's start.
    const TrackData good = BakedCircle();
    const float total = good.TotalArcLength();
    // The expected clamps below rest on this distance, so the test stops here if it differs.
    ASSERT_FLOAT_EQ(good.MinMarkDistance(), 10);

    struct Case {
        const char* name;
        std::function<void(TrackData&)> spoil;
        // What Validate must return: false for a table that cannot be driven, true for one that
        // was repaired. A repair has to report a line as well.
        bool usable;
        const char* fragment;
        // Looks at the track after validation to see the repaired value. It is null for the
        // refused cases, where nothing is read afterwards.
        std::function<void(const TrackData&)> check;
    };
    const Case cases[] = {
        {"one forward entry",
         [](TrackData& t) {
             // All three arrays shrink together, so the entry count is what gets refused and not a
             // mismatch between their lengths.
             t.forward.points.resize(1);
             t.forward.arcLengths.resize(1);
             t.forward.angleDiffs.resize(1);
         },
         false, "fewer than 2 entries", nullptr},
        {"no reverse table", [](TrackData& t) { t.reverse = {}; }, false, "reverse table has fewer", nullptr},
        {"arc lengths going back",
         [](TrackData& t) { t.forward.arcLengths[10] = t.forward.arcLengths[9] - 1; }, false,
         "smaller than the one before", nullptr},
        {"a missing arc length", [](TrackData& t) { t.forward.arcLengths.pop_back(); }, false, "arc lengths",
         nullptr},
        {"an exit before the entrance",
         [](TrackData& t) {
             // Both values lie well inside the loop of about 2000 m, so the wrong order is the
             // only thing the marks have against them.
             t.dioramaEnterArcLength = 500;
             t.dioramaExitArcLength = 400;
         },
         false, "not before its exit", nullptr},
        {"a lap line at the loop's start", [](TrackData& t) { t.lapLineArcLength = 0; }, true,
         "clamped to 10", [](const TrackData& t) { EXPECT_FLOAT_EQ(t.lapLineArcLength, 10); }},
        {"an entrance one step after the start", [](TrackData& t) { t.dioramaEnterArcLength = 3; }, true,
         "diorama entrance", [](const TrackData& t) { EXPECT_FLOAT_EQ(t.dioramaEnterArcLength, 10); }},
        {"a lap line past the end", [&](TrackData& t) { t.lapLineArcLength = total + 50; }, true,
         "outside the loop", [&](const TrackData& t) { EXPECT_FLOAT_EQ(t.lapLineArcLength, total - 10); }},
        {"a faster track keeps marks further out",
         [](TrackData& t) {
             // Twice the speed doubles the distance from 10 m to 20 m. An entrance at 15 m would
             // have been left alone at speed 25 and is now moved to 20 m.
             t.speedMultiplier = 50;
             t.dioramaEnterArcLength = 15;
         },
         true, "clamped to 20", [](const TrackData& t) { EXPECT_FLOAT_EQ(t.dioramaEnterArcLength, 20); }},
        {"no angle differences", [](TrackData& t) { t.forward.angleDiffs.clear(); }, true, "steering reads 0",
         [](const TrackData& t) {
             // The missing array is refilled with zeros to the table's length. The size is
             // asserted first because the next line reads entry 5.
             ASSERT_EQ(t.forward.angleDiffs.size(), t.forward.size());
             EXPECT_FLOAT_EQ(t.forward.angleDiffs[5], 0);
         }},
    };
    for (const Case& c : cases) {
        // Validate changes the track it is given, so each case works on its own copy and the good
        // one stays as it was baked.
        TrackData track = good;
        c.spoil(track);
        std::vector<std::string> errors;
        EXPECT_EQ(TrackLibrary::Validate(track, errors), c.usable) << c.name;
        EXPECT_TRUE(HasLine(errors, c.fragment))
            << c.name << ": " << (errors.empty() ? "no line" : errors.front());
        if (c.check) c.check(track);
    }

    // The unspoiled circle passes without a line, which shows that the lines found above come from
    // the spoiling.
    std::vector<std::string> none;
    TrackData copy = good;
    EXPECT_TRUE(TrackLibrary::Validate(copy, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(TrackDataTest, MalformedSourcesAreRefusedWithALineNotACrash) {
    const fs::path file = TrackLibrary::TracksDir() / "source" / TrackLibrary::FileName(0);
    std::ifstream in(file);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Edits the parsed document and writes it out again, so the text stays valid JSON and differs
    // only in the edited field.
    auto edited = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json j = nlohmann::json::parse(good);
        edit(j);
        return j.dump();
    };
    std::string overflow = good;
    const size_t at = overflow.find("\"speedMultiplier\":");
    ASSERT_NE(at, std::string::npos);
    // Inserts text after the colon, giving "speedMultiplier": 1e400 followed by "_was" with the
    // old number. The rest stays well formed, so only the number can be at fault. It is done in
    // the text because a parsed document could not hold 1e400 as a double.
    overflow.insert(overflow.find(':', at) + 1, " 1e400, \"_was\":");
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;
    };
    // The two range cases differ: 1e400 exceeds a double, so parsing already fails, while 1e300 is
    // a valid double but far above the largest float, about 3.4e38, and is refused per control
    // point. Indexes in the messages count from 0.
    const Case cases[] = {
        {"not JSON", "{ \"controlPoints\": [", "source.json: is not valid JSON"},
        {"a number beyond a double", overflow, "source.json: is not valid JSON"},
        {"a list", "[1]", "source.json: is not a JSON object"},
        {"no lap line", edited([](nlohmann::json& j) { j.erase("lapLine"); }), "'lapLine' is missing"},
        {"a bad control point", edited([](nlohmann::json& j) {
             j["controlPoints"][2] = {1, "x", 3};
         }),
         "control point 2: it is not three numbers"},
        {"a control point beyond a float",
         edited([](nlohmann::json& j) { j["controlPoints"][1][0] = 1e300; }),
         "control point 1: it is beyond the range of a float"},
        {"a bad camera direction", edited([](nlohmann::json& j) { j["cameraAngles"][0]["direction"] = 3; }),
         "camera angle 0: 'direction' is not three numbers"},
        {"a misspelt field", edited([](nlohmann::json& j) { j["roadWdith"] = 3; }),
         "unknown field 'roadWdith'"},
    };
    std::vector<std::string> none;
    // The unedited source has to parse without a line first, otherwise the refusals below would
    // prove nothing about the edits.
    ASSERT_TRUE(TrackBaker::ParseSource(good, "source.json", none));
    EXPECT_TRUE(none.empty()) << none.front();
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // Declared outside the macro so that the result can still be checked after the no-throw
        // statement.
        std::optional<TrackSource> source;
        EXPECT_NO_THROW(source = TrackBaker::ParseSource(c.text, "source.json", errors)) << c.name;
        EXPECT_FALSE(source) << c.name;
        EXPECT_TRUE(HasLine(errors, c.fragment))
            << c.name << ": " << (errors.empty() ? "no line" : errors[0]);
    }
}

TEST_F(TrackDataTest, MalformedFilesAreRefusedWithALineNotACrash) {
    // Starts from the writer's own output for the baked circle, whose earnings multiplier of 2 and
    // car scale of 5 are known to the cases below.
    const std::string good = TrackLibrary::ToJsonText(BakedCircle());
    auto without = [&](const std::string& key) {
        nlohmann::json j = nlohmann::json::parse(good);
        j.erase(key);
        return j.dump();
    };
    auto edited = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json j = nlohmann::json::parse(good);
        edit(j);
        return j.dump();
    };
    // The file as the baker writes it, with one number no double holds.
    std::string overflow = good;
    // The search includes the space after the colon, so it depends on how the writer lays out its
    // text. The assertion stops the test if that layout changes.
    const size_t at = overflow.find("\"speedMultiplier\": ");
    ASSERT_NE(at, std::string::npos);
    // Replaces everything from the key up to the next comma, so the key has to be followed by
    // another field.
    overflow.replace(at, overflow.find(',', at) - at, "\"speedMultiplier\": 1e400");
    struct Case {
        const char* name;
        std::string text;
        // Whether a track comes back at all. A fault in the tables or marks refuses the file,
        // while a bad multiplier or scale is replaced by a default and still reported.
        bool usable;
        const char* fragment;
        std::function<void(const TrackData&)> check;
    };
    const Case cases[] = {
        {"not JSON", "{ \"forward\": [", false, "not valid JSON", nullptr},
        {"a number beyond a double", overflow, false, "tracks/test.json: is not valid JSON", nullptr},
        {"a list", "[1, 2]", false, "not a JSON object", nullptr},
        {"no lap line", without("lapLineArcLength"), false, "lapLineArcLength", nullptr},
        {"no reverse table", without("reverse"), false, "\"reverse\"", nullptr},
        {"a short row", edited([](nlohmann::json& j) {
             // Four numbers are too few for a row, and the message names the row by its index from
             // 0.
             j["forward"][7] = {1, 2, 3, 4};
         }),
         false, "entry 7", nullptr},
        {"a table of one entry",
         edited([](nlohmann::json& j) { j["forward"] = nlohmann::json::array({j["forward"][0]}); }), false,
         "fewer than 2", nullptr},
        {"no earnings multiplier", without("earningsMultiplier"), true, "earningsMultiplier",
         [](const TrackData& t) {
             // The missing multiplier falls back to 1, while the car scale keeps the circle's 5:
             // only the faulty field is replaced.
             EXPECT_DOUBLE_EQ(t.earningsMultiplier, 1); // the plain rate instead
             EXPECT_FLOAT_EQ(t.carScaleFactor, 5);
         }},
        {"a negative car scale", edited([](nlohmann::json& j) { j["carScaleFactor"] = -2; }), true,
         "carScaleFactor",
         [](const TrackData& t) {
             EXPECT_FLOAT_EQ(t.carScaleFactor, 1); // unscaled cars instead
             EXPECT_DOUBLE_EQ(t.earningsMultiplier, 2);
         }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        engine::LogCapture log;
        const TrackLoadResult result = TrackLibrary::Parse(c.text, "tracks/test.json");
        EXPECT_EQ(result.track.has_value(), c.usable) << c.name;
        EXPECT_TRUE(HasLine(result.errors, c.fragment)) << c.name;
        // The name passed to Parse has to lead the message, so that a reader can tell which file
        // is meant.
        EXPECT_TRUE(HasLine(result.errors, "tracks/test.json: ")) << c.name;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.name << " is logged";
        if (result.track && c.check) c.check(*result.track);
    }
}

TEST_F(TrackDataTest, ARefusedOrMissingTrackLeavesAStandInAtItsIndex) {
    const fs::path dir = fs::path(PITLANE_TEST_TMP) / "tracks_standin";
    // Clears what an interrupted run may have left, so the folder holds exactly the files placed
    // below: a good track 0, a broken track 1 and none for tracks 2 to 6.
    fs::remove_all(dir);
    fs::create_directories(dir / TrackLibrary::FOLDER);
    fs::copy_file(fs::path(PITLANE_ASSETS_DIR) / TrackLibrary::FOLDER / TrackLibrary::FileName(0),
                  dir / TrackLibrary::FOLDER / TrackLibrary::FileName(0));
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before the library reads it.
    std::ofstream(dir / TrackLibrary::FOLDER / TrackLibrary::FileName(1)) << "{ broken";
    // The folder has to be switched before Tracks() is called below, as that call is expected to
    // read the prepared files.
    game::GamePaths::SetAssetsDir(dir);

    engine::LogCapture log;
    const std::vector<TrackData>& tracks = TrackLibrary::Tracks();
    ASSERT_EQ(tracks.size(), static_cast<size_t>(TrackData::TRACK_COUNT));
    EXPECT_FALSE(tracks[0].standIn);
    for (int i = 1; i < TrackData::TRACK_COUNT; ++i) {
        const TrackData& t = tracks[static_cast<size_t>(i)];
        EXPECT_TRUE(t.standIn) << i;
        EXPECT_EQ(t.index, i);
        EXPECT_EQ(t.forward.size(), 300u);
        // The copy is needed because Validate takes a track it may change, and the library's list
        // is const.
        TrackData copy = t;
        std::vector<std::string> errors;
        EXPECT_TRUE(TrackLibrary::Validate(copy, errors)) << i;
    }
    EXPECT_TRUE(HasLine(TrackLibrary::TrackErrors(), "track1.json: is not valid JSON"));
    EXPECT_TRUE(HasLine(TrackLibrary::TrackErrors(), "a plain stand-in loop takes track 6"));
    EXPECT_TRUE(log.Contains("cannot be read"));
    fs::remove_all(dir);
}

TEST_F(TrackDataTest, ATrackObjectCarriesItsDataAndControlPoints) {
    // Any track would do here; index 2 also shows in the object's name, checked below as "Track2".
    const TrackData& data = TrackLibrary::Tracks().at(2);
    RaceTrack* track = nullptr;
    Build([&] {
        engine::GameObject* parent = engine::GameObject::Create("TrackParent");
        track = RaceTrack::Create(data, parent->transform());
    });
    ASSERT_TRUE(track);
    EXPECT_EQ(track->gameObject()->name(), "Track2");
    EXPECT_FLOAT_EQ(track->TotalArcLength(), data.TotalArcLength());
    EXPECT_DOUBLE_EQ(track->earningsMultiplier, data.earningsMultiplier);
    EXPECT_FLOAT_EQ(track->speedMultiplier, data.speedMultiplier);
    EXPECT_FLOAT_EQ(track->carScaleFactor, data.carScaleFactor);
    EXPECT_FLOAT_EQ(track->dioramaExitArcLength, data.dioramaExitArcLength);
    // Equal counts are asserted before the loop uses one index for both lists.
    ASSERT_EQ(track->controlPoints.size(), data.controlPoints.size());
    for (size_t i = 0; i < data.controlPoints.size(); ++i) {
        ASSERT_TRUE(track->controlPoints[i]);
        EXPECT_TRUE(track->controlPoints[i]->GetComponent<SplineControlPoint>());
        // Compared in local space, since the stored control points are relative to the track and
        // not to the world.
        EXPECT_EQ(track->controlPoints[i]->localPosition(), data.controlPoints[i]);
    }
    EXPECT_LT(glm::length(track->GetStartingPosition() - data.finishLine.position), 0.01f);
    // Bends steer inside the stretch only.
    EXPECT_FLOAT_EQ(track->GetAngleDiffByArcLength(data.dioramaExitArcLength + 50), 0);
}

} // namespace
} // namespace pitlane::garage
