// What the roads cost: position look-ups by arc length (several per car per frame, on the earning track
// and in races), the angle differences a race steers by, loading and baking the tracks at start, and the
// heaviest idle frame: the garage with a full board and a full earning track.

#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/garage/ActionArea.h"
#include "game/menus/CurrencyBar.h"
#include "game/track/RaceTrack.h"
#include "game/track/TrackBaker.h"
#include "game/track/TrackData.h"
#include "game/scenes/GameScenes.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using pitlane::engine::LogSink;
using pitlane::engine::Runtime;
using pitlane::engine::Vector3;
using pitlane::garage::RaceTrack;
using pitlane::garage::TrackBaker;
using pitlane::garage::TrackData;
using pitlane::garage::TrackLibrary;

constexpr int LOOK_UPS = 10000;

// The longest shipped track as a scene object, under a parent so that every look-up pays for the
// world transform as it does in the garage.
template <class Body> void WithTrack(benchmark::State& state, Body body) {
    LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    {
        Runtime runtime;
        runtime.BeginBuild();
        pitlane::engine::GameObject* parent = pitlane::engine::GameObject::Create("TrackParent");
        parent->transform()->SetPosition({0, -2, 30});
        RaceTrack* track = RaceTrack::Create(TrackLibrary::Tracks().back(), parent->transform());
        runtime.EndBuild();
        body(state, *track);
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}

// 10,000 wrapped position look-ups spread over the loop and past its end.
void BM_SplineLookups10k(benchmark::State& state) {
    WithTrack(state, [](benchmark::State& s, RaceTrack& track) {
        const float step = track.TotalArcLength() * 1.5f / LOOK_UPS;
        for (auto _ : s) {
            Vector3 sum{0, 0, 0};
            float t = 0;
            for (int i = 0; i < LOOK_UPS; ++i, t += step) {
                Vector3 p;
                track.GetPositionByArcLength(t, p, true);
                sum += p;
            }
            benchmark::DoNotOptimize(sum);
        }
        s.SetItemsProcessed(s.iterations() * LOOK_UPS);
    });
}
BENCHMARK(BM_SplineLookups10k);

// 10,000 angle-difference look-ups, as the racers' bend steering asks them.
void BM_AngleDiffLookups10k(benchmark::State& state) {
    WithTrack(state, [](benchmark::State& s, RaceTrack& track) {
        const float step = track.TotalArcLength() / LOOK_UPS;
        for (auto _ : s) {
            float sum = 0;
            float t = 0;
            for (int i = 0; i < LOOK_UPS; ++i, t += step)
                sum += track.GetAngleDiffByArcLength(t);
            benchmark::DoNotOptimize(sum);
        }
        s.SetItemsProcessed(s.iterations() * LOOK_UPS);
    });
}
BENCHMARK(BM_AngleDiffLookups10k);

// Reading and checking the seven baked files, as the garage does once per process.
void BM_LoadSevenTracks(benchmark::State& state) {
    LogSink::SetQuiet(true);
    for (auto _ : state) {
        pitlane::engine::ResetProcessState();
        benchmark::DoNotOptimize(TrackLibrary::Tracks().size());
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_LoadSevenTracks)->Unit(benchmark::kMillisecond);

// Baking the longest track from its source (the offline tool, and the stand-in for a refused track).
void BM_BakeLongestTrack(benchmark::State& state) {
    std::vector<std::string> errors;
    const auto source = TrackBaker::LoadSource(
        TrackLibrary::TracksDir() / "source" / TrackLibrary::FileName(TrackData::TRACK_COUNT - 1), errors);
    if (!source) {
        state.SkipWithError("no source for the longest track");
        return;
    }
    for (auto _ : state) {
        errors.clear();
        benchmark::DoNotOptimize(TrackBaker::Bake(*source, errors));
    }
}
BENCHMARK(BM_BakeLongestTrack)->Unit(benchmark::kMillisecond);

// ---- the earning track in the garage ----

// The heaviest idle frame: the garage scene with a full 15-space board, ten of its cars lent to the
// track and driving (curve look-ups, queue, braking, laps), one whole runtime frame per iteration.
void BM_GarageFrameFullBoardFullTrack(benchmark::State& state) {
    pitlane::engine::LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    pitlane::engine::MemoryPrefsStore store;
    pitlane::engine::FakeClock deviceClock{pitlane::engine::DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0)};
    pitlane::engine::CheatResistantClock cheatResistantClock{deviceClock};
    pitlane::engine::RandomStreams random(1);
    pitlane::engine::PlatformMode platform = pitlane::engine::PlatformMode::OTHER;
    constexpr int SPACES = 15;
    constexpr int LENT = 10;
    store.SetInt("numSpaces", SPACES);
    store.SetInt("highestMergeUnlock", 49);
    store.SetInt("trackCapacity", LENT);
    std::string board = R"({"spaceStates":[)";
    for (int i = 0; i < SPACES; ++i) {
        if (i > 0) board += ",";
        board += fmt::format(R"({{"lvl":{},"recall":{},"crateState":0}})", 3 * i % 40,
                             i < LENT ? "true" : "false");
    }
    board += "]}";
    store.SetString("mergeAreaState", board);
    {
        pitlane::engine::Runtime runtime;
        runtime.SetService<pitlane::engine::PrefsStore>(&store);
        runtime.SetService<pitlane::engine::Clock>(&deviceClock);
        runtime.SetService<pitlane::engine::CheatResistantClock>(&cheatResistantClock);
        runtime.SetService<pitlane::engine::RandomStreams>(&random);
        runtime.SetService<pitlane::engine::PlatformMode>(&platform);
        pitlane::game::RegisterGameScenes();
        pitlane::menus::BuildCurrencyBar(nullptr); // as the start-up scene leaves it
        runtime.LoadFirstScene(pitlane::game::SCENE_GARAGE);
        // The restore, then long enough for the cars to spread round the loop.
        runtime.RunSeconds(30);
        const auto* track = pitlane::garage::ActionArea::Instance();
        if (!track || static_cast<int>(track->LentCars().size()) != LENT) {
            state.SkipWithError("the garage did not lend the cars");
            return;
        }
        for (auto _ : state)
            runtime.RunFrames(1);
    }
    pitlane::engine::ResetProcessState();
    pitlane::engine::LogSink::SetQuiet(false);
}
BENCHMARK(BM_GarageFrameFullBoardFullTrack)->Unit(benchmark::kMicrosecond);

} // namespace
