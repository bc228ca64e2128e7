// What a race costs: one race frame with twelve racers, the player drafting behind a car and the
// heads-up display running (the frame's goal is 100,000 instructions under callgrind), and a whole race
// simulated headless from the grid to the end dialog (wall time; the counter is race time over wall time).

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/race/RaceController.h"
#include "game/scenes/GameScenes.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using pitlane::engine::Runtime;
using pitlane::race::RaceController;

struct RaceWorld {
    pitlane::engine::MemoryPrefsStore store;
    pitlane::engine::RandomStreams random{1};
    pitlane::engine::PlatformMode platform = pitlane::engine::PlatformMode::OTHER;
    std::unique_ptr<Runtime> runtime;

    RaceWorld(int playerLevel, int opponentLevel) {
        pitlane::engine::LogSink::SetQuiet(true);
        pitlane::engine::ResetProcessState();
        runtime = std::make_unique<Runtime>();
        runtime->SetService<pitlane::engine::PrefsStore>(&store);
        runtime->SetService<pitlane::engine::RandomStreams>(&random);
        runtime->SetService<pitlane::engine::PlatformMode>(&platform);
        pitlane::game::RegisterGameScenes();
        RaceController::SetParameters(0, playerLevel, opponentLevel, 0.5f, "", 0, "", 0, "", "", false, false,
                                      nullptr, pitlane::race::RaceType::FREE, 0);
        runtime->LoadFirstScene(pitlane::game::SCENE_RACE);
        runtime->Step();
    }
    ~RaceWorld() {
        runtime.reset();
        pitlane::engine::ResetProcessState();
    }
};

// A frame in the thick of the race: the field running, the player drafting in its lane.
void BM_RaceFrameTwelveRacers(benchmark::State& state) {
    RaceWorld world(20, 20);
    RaceController* race = RaceController::Instance();
    world.runtime->RunSeconds(race->raceStartTime + 4);
    for (auto _ : state) {
        state.PauseTiming();
        // Keep the player a draft behind the car ahead in its lane, so every frame drafts.
        auto& racers = race->racers;
        pitlane::race::Racer* player = race->myRacer.Get();
        const auto at = std::find(racers.begin(), racers.end(), player);
        for (auto it = at + 1; it != racers.end(); ++it)
            if ((*it)->lane == player->lane) {
                player->arcLength = (*it)->arcLength - 1.5f * player->collisionLength();
                break;
            }
        state.ResumeTiming();
        world.runtime->Step();
    }
}
BENCHMARK(BM_RaceFrameTwelveRacers);

// A whole race, set-up to end dialog, with no input.
void BM_WholeRaceHeadless(benchmark::State& state) {
    double raceSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        RaceWorld world(12, 12);
        const auto start = std::chrono::steady_clock::now();
        RaceController* race = RaceController::Instance();
        while (!race->DialogOpen() && world.runtime->time().time < 200)
            world.runtime->Step();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        raceSeconds += world.runtime->time().time;
    }
    state.counters["race_s_per_wall_s"] = wallSeconds > 0 ? raceSeconds / wallSeconds : 0;
}
BENCHMARK(BM_WholeRaceHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
