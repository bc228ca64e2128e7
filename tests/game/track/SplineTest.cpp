// Spline and track look-ups on a straight loop: a loop of length 2000 laid out along x, so the point at
// arc length s is (s, 0, 0) and every expectation can be checked by eye. The entries are unevenly spaced
// so that the segment search has work to do.

#include "game/track/Spline.h"

#include "engine/platform/Log.h"
#include "game/garage/MergeableObject.h"
#include "game/menus/CurrencyUI.h"
#include "game/track/RaceTrack.h"
#include "game/track/SplineControlPoint.h"
#include "tests/game/GameFixture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace pitlane::garage {
namespace {

using engine::Vector3;

constexpr float LOOP = 2000;
const std::vector<float> ARCS = {0, 100, 250, 700, 1200, 1900, 2000};

SplineTables StraightTables(const std::vector<float>& arcs) {
    SplineTables t;
    for (size_t i = 0; i < arcs.size(); ++i) {
        t.points.emplace_back(arcs[i], 0, 0);
        t.arcLengths.push_back(arcs[i]);
        t.angleDiffs.push_back(static_cast<float>(i)); // 0, 1, 2, ... so blends are easy to read
    }
    return t;
}

// The same road driven backwards: reverse arc r is forward arc L - r, turns change sign.
SplineTables ReverseOf(const SplineTables& f) {
    SplineTables r;
    const float total = f.arcLengths.back();
    for (size_t k = f.size(); k-- > 0;) {
        r.points.push_back(f.points[k]);
        r.arcLengths.push_back(total - f.arcLengths[k]);
        r.angleDiffs.push_back(-f.angleDiffs[k]);
    }
    return r;
}

class SplineTest : public game::test::GameFixture {
  protected:
    RaceTrack* MakeTrack(const std::vector<float>& arcs = ARCS, bool withControlPoint = true) {
        return Spawn<RaceTrack>("Track", [&](RaceTrack& track) {
            const SplineTables forward = StraightTables(arcs);
            track.SetTables(forward, ReverseOf(forward));
            if (withControlPoint) {
                engine::GameObject* point = engine::GameObject::Create("ControlPoint0", track.transform());
                point->AddComponent<SplineControlPoint>();
                track.controlPoints.emplace_back(point->transform());
            }
        });
    }

    // Creates objects the way a scene build does.
    void Build(const std::function<void()>& build) {
        runtime().BeginBuild();
        build();
        runtime().EndBuild();
    }

    static float XAt(const Spline& spline, float t, bool loop, bool* wrapped = nullptr) {
        Vector3 p;
        const bool w = spline.GetPositionByArcLength(t, p, loop);
        if (wrapped) *wrapped = w;
        EXPECT_FLOAT_EQ(p.y, 0);
        EXPECT_FLOAT_EQ(p.z, 0);
        return p.x;
    }
};

TEST_F(SplineTest, PositionLookUpsOnTheStraightLoop) {
    RaceTrack* track = MakeTrack();
    ASSERT_FLOAT_EQ(track->TotalArcLength(), LOOP);

    // Every entry's arc length gives that entry's point.
    for (float s : ARCS)
        EXPECT_FLOAT_EQ(XAt(*track, s, false), s) << "entry at " << s;

    struct Case {
        float t;
        bool loop;
        float x;
        bool wrapped;
    };
    const Case cases[] = {
        {175, false, 175, false},  // inside a segment: blended
        {LOOP + 5, true, 5, true}, // wraps into the loop
        {2 * LOOP + 10, true, 10, true},
        {LOOP, true, LOOP, false},  // the end itself is not past it
        {1950, false, 1950, false}, // the final segment is used, not frozen at its start
        {1999, true, 1999, false},
        {LOOP + 5, false, LOOP, false}, // without wrapping: the last point, not the one before it
        {-50, false, 0, false},         // below the first entry: the first point
        {-50, true, 0, false},
    };
    for (const Case& c : cases) {
        bool wrapped = !c.wrapped;
        EXPECT_NEAR(XAt(*track, c.t, c.loop, &wrapped), c.x, 1e-3f) << "t = " << c.t << " loop " << c.loop;
        EXPECT_EQ(wrapped, c.wrapped) << "t = " << c.t << " loop " << c.loop;
    }
}

TEST_F(SplineTest, DrivingToTheEndOfTheTableNeverFreezesOrJumps) {
    RaceTrack* track = MakeTrack();
    float previous = XAt(*track, 1800, false);
    for (float t = 1801; t <= LOOP; t += 1) {
        const float x = XAt(*track, t, false);
        ASSERT_NEAR(x - previous, 1.0f, 1e-3f) << "at t = " << t;
        previous = x;
    }
    EXPECT_FLOAT_EQ(previous, LOOP);
}

TEST_F(SplineTest, SegmentSearchCoversEverySegmentAndClamps) {
    RaceTrack* track = MakeTrack();
    const std::pair<float, int> cases[] = {
        {-1, 0},   {0, 0},    {99.9f, 0}, {100, 1},  {249, 1},  {250, 2}, {1200, 4},
        {1899, 4}, {1900, 5}, {1950, 5},  {LOOP, 5}, {5000, 5}, {NAN, 0},
    };
    for (const auto& [t, index] : cases)
        EXPECT_EQ(track->GetArcLengthTableIndexBinarySearch(t), index) << t;

    // The reverse tables are searched on their own: reverse arc 150 lies in the segment 100..800.
    EXPECT_EQ(track->GetArcLengthTableIndexBinarySearch_reverse(150), 1);

    // Three entries: no bisection needed, segment 0 or 1 by the middle entry.
    RaceTrack* small = MakeTrack({0, 10, 30});
    EXPECT_EQ(small->GetArcLengthTableIndexBinarySearch(9.9f), 0);
    EXPECT_EQ(small->GetArcLengthTableIndexBinarySearch(10), 1);
    EXPECT_EQ(small->GetArcLengthTableIndexBinarySearch(29), 1);
}

TEST_F(SplineTest, TinyAndMissingTablesGiveSafeAnswers) {
    engine::LogCapture log;
    // One entry: its point for any t, never a read past the table.
    RaceTrack* single = MakeTrack({7});
    EXPECT_FLOAT_EQ(XAt(*single, 0, true), 7);
    EXPECT_FLOAT_EQ(XAt(*single, 500, true), 7);
    EXPECT_EQ(single->GetArcLengthTableIndexBinarySearch(500), 0);

    // No tables: the object's own position, no wrap, and one error line however often it is asked.
    RaceTrack* empty = Spawn<RaceTrack>("Empty", [](RaceTrack& track) {
        track.transform()->SetPosition({3, 4, 5});
    });
    Vector3 p;
    EXPECT_FALSE(empty->GetPositionByArcLength(LOOP + 5, p, true));
    EXPECT_EQ(p, Vector3(3, 4, 5));
    EXPECT_FALSE(empty->GetPositionByArcLength(10, p, true));
    EXPECT_FALSE(empty->GetPositionByArcLength_reverse(10, p, true));
    EXPECT_EQ(log.Count("Missing arc tables for GetPositionByArcLength(float t)!"), 1u);
    EXPECT_FLOAT_EQ(empty->GetAngleDiffByArcLength(0), 0);
    EXPECT_TRUE(log.Contains("Missing tables for GetAngleDiffByArcLength(float t)!"));
    Step(); // Start runs
    EXPECT_TRUE(log.Contains("Missing spline tables for execution!"));
}

TEST_F(SplineTest, PositionsAreInWorldSpace) {
    RaceTrack* track = nullptr;
    Build([&] {
        engine::Transform* parent = engine::GameObject::Create("Parent")->transform();
        parent->SetPosition({0, 10, 0});
        track = engine::GameObject::Create("Track", parent)->AddComponent<RaceTrack>();
        const SplineTables forward = StraightTables(ARCS);
        track->SetTables(forward, ReverseOf(forward));
        track->transform()->SetLocalPosition({10, 0, 5});
        // A quarter turn about y takes +x to -z; scale 2 doubles distances.
        track->transform()->SetLocalRotation(engine::AngleAxis(90, {0, 1, 0}));
        track->transform()->SetLocalScale({2, 2, 2});
    });
    Vector3 p;
    track->GetPositionByArcLength(100, p, true);
    EXPECT_NEAR(p.x, 10, 1e-3f);
    EXPECT_NEAR(p.y, 10, 1e-3f);
    EXPECT_NEAR(p.z, 5 - 200, 1e-3f);
    track->GetPositionByArcLength(LOOP + 50, p, true); // wrapped to 50
    EXPECT_NEAR(p.z, 5 - 100, 1e-3f);

    // The road runs along the object's +x, which the quarter turn points to world -z.
    const Vector3 facing = track->GetRotationByArcLength(500) * Vector3(0, 0, 1);
    EXPECT_NEAR(facing.x, 0, 1e-4f);
    EXPECT_NEAR(facing.z, -1, 1e-4f);
}

TEST_F(SplineTest, CrossingsCountOncePerLapAroundTheLoopStart) {
    RaceTrack* track = MakeTrack();
    struct Case {
        float prev, next, mark;
        bool crossed;
    };
    const Case cases[] = {
        {100, 110, 105, true},    {100, 110, 110, true}, {100, 110, 100, false}, // prev < mark <= next
        {1995, 2004, 1998, true},                                                // before the end
        {1995, 2004, 3, true},    {1995, 2004, 0, true},                         // just after the start, at 0
        {1995, 2000, 0, true},                                                   // landing on the end
        {2000, 2005, 0, false},                                                  // ... is not counted again
        {1995, 2004, 10, false},  {5, 15, 1998, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(track->Crossed(c.prev, c.next, c.mark), c.crossed)
            << c.prev << " -> " << c.next << " over " << c.mark;

    // A car lapping the loop as the earning track moves it (step, test, wrap) meets each mark once a lap:
    // over a distance D, mark 0 is passed at L, 2L, ... and a mark m > 0 at m, m + L, ...
    constexpr int FRAMES = 1000;
    for (const float step : {7.3f, 5.0f, 40.0f}) {
        for (const float mark : {0.0f, 3.0f, 1000.0f, 1999.0f}) {
            float position = 0;
            int crossings = 0;
            for (int frame = 0; frame < FRAMES; ++frame) {
                const float next = position + step;
                if (track->Crossed(position, next, mark)) ++crossings;
                Vector3 ignored;
                position = track->GetPositionByArcLength(next, ignored, true) ? std::fmod(next, LOOP) : next;
            }
            const double travelled = FRAMES * static_cast<double>(step);
            const int expected = mark == 0 ? static_cast<int>(std::floor(travelled / LOOP))
                                           : static_cast<int>(std::floor((travelled - mark) / LOOP)) + 1;
            EXPECT_EQ(crossings, expected) << "step " << step << " mark " << mark;
        }
    }
}

TEST_F(SplineTest, ReverseMirrorsTheDioramaAndKeepsTheLapLine) {
    RaceTrack* track = MakeTrack();
    track->lapLineArcLength = 300;
    track->dioramaEnterArcLength = 400;
    track->dioramaExitArcLength = 900;
    engine::GameObject* start = nullptr;
    engine::GameObject* finish = nullptr;
    Build([&] {
        start = engine::GameObject::Create("Start");
        finish = engine::GameObject::Create("Finish");
    });
    start->transform()->SetPosition({1, 0, 0});
    finish->transform()->SetPosition({2, 0, 0});
    finish->transform()->SetRotation(engine::AngleAxis(30, {0, 1, 0}));
    track->startLineObj = start;
    track->finishLineObj = finish;

    track->Reverse();
    EXPECT_TRUE(track->IsReversed());
    EXPECT_FLOAT_EQ(track->dioramaEnterArcLength, 1100);
    EXPECT_FLOAT_EQ(track->dioramaExitArcLength, 1600);
    EXPECT_FLOAT_EQ(track->lapLineArcLength, 300);
    EXPECT_FLOAT_EQ(XAt(*track, 100, false), LOOP - 100);      // the reverse tables are in use
    EXPECT_FLOAT_EQ(track->GetAngleDiffByArcLength(1300), -3); // forward arc 700, turning the other way
    EXPECT_EQ(start->transform()->position(), Vector3(2, 0, 0));
    EXPECT_EQ(finish->transform()->position(), Vector3(1, 0, 0));
    EXPECT_NEAR(engine::Angle(start->transform()->rotation(), engine::AngleAxis(30, {0, 1, 0})), 0, 1e-3f);

    // A second reverse changes nothing: neither the tables nor the marks flip back.
    track->Reverse();
    EXPECT_FLOAT_EQ(track->dioramaEnterArcLength, 1100);
    EXPECT_FLOAT_EQ(track->dioramaExitArcLength, 1600);
    EXPECT_FLOAT_EQ(XAt(*track, 100, false), LOOP - 100);
    EXPECT_EQ(start->transform()->position(), Vector3(2, 0, 0));
}

TEST_F(SplineTest, ReverseWithoutReverseTablesIsRefused) {
    engine::LogCapture log;
    RaceTrack* track = Spawn<RaceTrack>("Track", [](RaceTrack& t) { t.SetTables(StraightTables(ARCS), {}); });
    track->dioramaEnterArcLength = 400;
    track->dioramaExitArcLength = 900;
    track->Reverse();
    EXPECT_FALSE(track->IsReversed());
    EXPECT_FLOAT_EQ(track->dioramaEnterArcLength, 400);
    EXPECT_FLOAT_EQ(XAt(*track, 100, false), 100);
    EXPECT_TRUE(log.Contains("Missing reverse tables"));
}

TEST_F(SplineTest, AngleDifferencesSteerOnlyInsideTheDiorama) {
    RaceTrack* track = MakeTrack();
    track->dioramaEnterArcLength = 150;
    track->dioramaExitArcLength = 1200;
    const std::pair<float, float> cases[] = {
        {100, 0},               // before the entrance
        {150, 1.0f / 3.0f + 1}, // the entrance itself counts: 150 lies a third of the way from 100 to 250
        {175, 1.5f},
        {250, 2},
        {1200, 4}, // inside, blended like positions
        {1201, 0}, // past the exit
    };
    for (const auto& [t, expected] : cases)
        EXPECT_NEAR(track->GetAngleDiffByArcLength(t), expected, 1e-4f) << t;

    // The plain spline has no diorama; without control points it reads 0 everywhere.
    RaceTrack* bare = MakeTrack(ARCS, false);
    EXPECT_FLOAT_EQ(bare->Spline::GetAngleDiffByArcLength(175), 0);
    EXPECT_FLOAT_EQ(track->Spline::GetAngleDiffByArcLength(1950), 5.5f);
}

TEST_F(SplineTest, NormalisedPositionsRunOverThePoints) {
    RaceTrack* track = MakeTrack({0, 10, 20, 30, 1000});
    Vector3 p;
    EXPECT_FALSE(track->GetPosition(0, p));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FALSE(track->GetPosition(0.5f, p)); // the middle point
    EXPECT_FLOAT_EQ(p.x, 20);
    EXPECT_FALSE(track->GetPosition(0.625f, p)); // halfway between points 2 and 3, whatever their spacing
    EXPECT_FLOAT_EQ(p.x, 25);
    EXPECT_TRUE(track->GetPosition(1, p));
    EXPECT_FLOAT_EQ(p.x, 1000);
    EXPECT_TRUE(track->GetPosition(7, p)); // clamped to the last
}

// Stands in for the diorama: only its finish line matters here.
class FakeDiorama : public engine::Component, public IDiorama {
  public:
    void GoToDefaultCameraAngle() override { ++defaults; }
    void CycleCameraAngle() override { ++cycles; }
    engine::Transform* FinishLine() const override { return line; }
    engine::Transform* line = nullptr;
    int defaults = 0;
    int cycles = 0;
};

TEST_F(SplineTest, StartAndFinishComeFromTheLapLineOrTheDiorama) {
    RaceTrack* track = MakeTrack();
    track->lapLineArcLength = 250;
    EXPECT_EQ(track->GetStartingPosition(), Vector3(250, 0, 0));
    EXPECT_NEAR((track->GetStartingRotation() * Vector3(0, 0, 1)).x, 1, 1e-5f);
    EXPECT_EQ(track->GetFinishLineWorldPosition(), Vector3(250, 0, 0)); // no diorama yet
    track->CycleCameraAngle();                                          // and nothing to ask

    FakeDiorama* diorama = nullptr;
    Build([&] {
        engine::GameObject* go = engine::GameObject::Create("Diorama", track->transform());
        diorama = go->AddComponent<FakeDiorama>();
        diorama->line = engine::GameObject::Create("FinishLine", go->transform())->transform();
        diorama->line->SetPosition({40, 1, 2});
        go->SetActive(false); // found even while inactive
    });
    EXPECT_EQ(track->Diorama(), diorama);
    EXPECT_EQ(track->GetFinishLineWorldPosition(), Vector3(40, 1, 2));
    track->GoToDefaultCameraAngle();
    track->CycleCameraAngle();
    EXPECT_EQ(diorama->defaults, 1);
    EXPECT_EQ(diorama->cycles, 1);
}

// Records the fly-in the lap asks for.
class RecordingDisplay : public engine::Component {
  public:
    void GiveRewardedCoins(double amount, const menus::FlyInStyle& style) {
        amounts.push_back(amount);
        origin = style.originIndx;
        icons = style.maxCurrencyShown;
        particles = style.earnedParticles;
        skippable = style.allowNoEffects;
    }
    std::vector<double> amounts;
    int origin = -1;
    int icons = 0;
    bool particles = true;
    bool skippable = false;
};

TEST_F(SplineTest, LapsAndOfflineTimePayTheCarsEarningsTimesTheTrackMultiplier) {
    RecordingDisplay* display = Spawn<RecordingDisplay>("Display");
    menus::CurrencyUI::coinDisplay.Set(display, [display](double amount, const menus::FlyInStyle& style) {
        display->GiveRewardedCoins(amount, style);
    });
    RaceTrack* track = MakeTrack();
    track->earningsMultiplier = 1.25;
    MergeableObject* car = Spawn<MergeableObject>("Car"); // level 0: 4 coins a second
    car->ResetLastEarningsTime();

    RunSeconds(10); // 40 coins x 1.25
    track->ProcessLap(*car);
    RunSeconds(0.5); // 2 coins x 1.25 = 2.5, paid as it stands (the earnings are rounded before)
    track->ProcessLap(*car);
    ASSERT_EQ(display->amounts.size(), 2u);
    EXPECT_DOUBLE_EQ(display->amounts[0], 50);
    EXPECT_DOUBLE_EQ(display->amounts[1], 2.5);
    EXPECT_EQ(display->origin, 0); // the finish line
    EXPECT_EQ(display->icons, RaceTrack::LAP_COIN_ICONS);
    EXPECT_FALSE(display->particles);
    EXPECT_TRUE(display->skippable);

    // Offline: half rate, no boosts: 4 x 100 s x 1.25 x 0.5.
    EXPECT_DOUBLE_EQ(track->GetOfflineEarnings(*car, 100, true), 250);
}

} // namespace
} // namespace pitlane::garage
