// What the menus cost per use: a reward fly-in of 75 icons (the offline-earnings burst), from the
// grant to the last icon's landing, through the real runtime with the bar as the game builds it.

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/menus/CurrencyBar.h"
#include "game/menus/CurrencyUI.h"

#include <benchmark/benchmark.h>

namespace {

using pitlane::engine::LogSink;
using pitlane::engine::Runtime;
using pitlane::menus::CurrencyUI;

constexpr int ICONS = 75;

// Grants and runs frames until every icon has landed; returns the frames it took.
int RunFlyIn(Runtime& runtime, CurrencyUI* bar) {
    CurrencyUI::GiveRewardedCoins(1000000, 2, 0, ICONS, 2, 0, 360, 1.3f, true, false);
    int frames = 0;
    while (bar->FlyInsInProgress() > 0 && frames < 600) {
        runtime.Step();
        ++frames;
    }
    return frames;
}

// Counters: frames from the grant to the last landing, and the time of one such frame.
void BM_FlyIn75Icons(benchmark::State& state) {
    LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    pitlane::engine::MemoryPrefsStore store;
    pitlane::engine::RandomStreams random(1);
    {
        Runtime runtime;
        runtime.SetService<pitlane::engine::PrefsStore>(&store);
        runtime.SetService<pitlane::engine::RandomStreams>(&random);
        CurrencyUI* bar = pitlane::menus::BuildCurrencyBar(nullptr);
        runtime.Step();
        RunFlyIn(runtime, bar); // the icons' pool is warm from here on
        int frames = 0;
        for (auto _ : state)
            frames += RunFlyIn(runtime, bar);
        state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
        state.counters["per_frame"] =
            benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_FlyIn75Icons)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- the garage with the race menu open ----

#include "engine/platform/Clock.h"
#include "engine/platform/PlatformMode.h"
#include "game/garage/MergeArea.h"
#include "game/menus/Submenus.h"
#include "game/scenes/GameScenes.h"

#include <memory>

namespace {

// One garage frame with the race menu open over the board (its slots ticking once a second), and
// the opening itself (every slot made anew and drawn).
void BM_GarageFrameRaceMenuOpen(benchmark::State& state) {
    LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    pitlane::engine::MemoryPrefsStore store;
    pitlane::engine::RandomStreams random(1);
    pitlane::engine::FakeClock clock{pitlane::engine::DateTime::FromYMDHMS(2026, 1, 1, 12, 0, 0)};
    pitlane::engine::PlatformMode platform = pitlane::engine::PlatformMode::OTHER;
    store.SetInt("highestMergeUnlock", 30);
    {
        Runtime runtime;
        runtime.SetService<pitlane::engine::PrefsStore>(&store);
        runtime.SetService<pitlane::engine::RandomStreams>(&random);
        runtime.SetService<pitlane::engine::Clock>(&clock);
        runtime.SetService<pitlane::engine::PlatformMode>(&platform);
        pitlane::game::RegisterGameScenes();
        pitlane::menus::BuildCurrencyBar(nullptr);
        runtime.LoadFirstScene(pitlane::game::SCENE_GARAGE);
        runtime.RunFrames(1 + pitlane::garage::MergeArea::RESTORE_DELAY_FRAMES);
        pitlane::menus::Submenus* submenus = pitlane::menus::Submenus::Instance();
        submenus->OpenRaceMenu();
        const bool reopen = state.range(0) == 1;
        for (auto _ : state) {
            if (reopen) submenus->OpenRaceMenu();
            runtime.Step();
        }
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_GarageFrameRaceMenuOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
