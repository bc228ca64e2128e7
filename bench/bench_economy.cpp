// What the garage economy costs: the offline-earnings computation for a full earning track after a
// 12-hour absence (every lent car's offline coins, the popup's amount and the stored cache), as a
// return to the game runs it once.

#include "bench/BenchFixture.h"
#include "engine/core/Runtime.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MainMenu.h"
#include "game/garage/MergeArea.h"
#include "game/garage/RaceArea.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using pitlane::garage::RaceArea;

// Ten cars of levels 30 to 39 lent to a track of ten slots, restored from the saved board.
void BM_OfflineEarningsFullTrack12h(benchmark::State& state) {
    pitlane::bench::GameRuntime game;
    constexpr int CARS = 10;
    game.store.SetInt("highestMergeUnlock", 49);
    game.store.SetInt("numSpaces", 15);
    game.store.SetInt("trackCapacity", CARS);
    std::string states;
    for (int i = 0; i < CARS; ++i)
        states += fmt::format(R"({}{{"lvl":{},"recall":true,"crateState":0}})", i ? "," : "", 30 + i);
    game.store.SetString("mergeAreaState", R"({"spaceStates":[)" + states + "]}");
    pitlane::engine::Runtime& runtime = game.LoadGarage();
    runtime.RunFrames(2 + pitlane::garage::MergeArea::RESTORE_DELAY_FRAMES);
    auto* track = dynamic_cast<RaceArea*>(pitlane::garage::ActionArea::Instance());
    if (!track || track->LentCars().size() != CARS) {
        state.SkipWithError("the full track was not restored");
        return;
    }
    for (auto _ : state) {
        // Nothing waits from the iteration before: each is a fresh return.
        pitlane::game::ZeltPlayerPrefs::SetDouble("cachedOfflineEarnings", 0);
        RaceArea::cachedOfflineEarnings = 0;
        track->ProcessOfflineEarnings(12 * 3600.0);
        benchmark::DoNotOptimize(RaceArea::cachedOfflineEarnings);
    }
    const pitlane::garage::MainMenu* menu = pitlane::garage::MainMenu::Instance();
    state.counters["offered"] = menu ? menu->earningAmount : 0;
}
BENCHMARK(BM_OfflineEarningsFullTrack12h);

} // namespace
