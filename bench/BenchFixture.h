#pragma once
// What every benchmark program shares: a quiet log and a process reset around each run, and the
// game's services (in-memory store, fake clocks, seeded random streams, platform "other") set on a
// runtime, optionally with the game's scenes registered and the garage loaded.

#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformMode.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/menus/CurrencyBar.h"
#include "game/scenes/GameScenes.h"

#include <memory>

namespace pitlane::bench {

// Resets class-wide state and silences the info lines for its life, then resets again.
class QuietProcess {
  public:
    QuietProcess() {
        engine::LogSink::SetQuiet(true);
        engine::ResetProcessState();
    }
    ~QuietProcess() {
        engine::ResetProcessState();
        engine::LogSink::SetQuiet(false);
    }
    QuietProcess(const QuietProcess&) = delete;
    QuietProcess& operator=(const QuietProcess&) = delete;
};

// A runtime with the game's services. Fill `store` before calling Start or LoadGarage.
class GameRuntime {
  public:
    GameRuntime() = default;
    ~GameRuntime() { runtime.reset(); }
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    engine::Runtime& Start() {
        runtime = std::make_unique<engine::Runtime>();
        runtime->SetService<engine::PrefsStore>(&store);
        runtime->SetService<engine::Clock>(&deviceClock);
        runtime->SetService<engine::CheatResistantClock>(&cheatResistantClock);
        runtime->SetService<engine::RandomStreams>(&random);
        runtime->SetService<engine::PlatformMode>(&platform);
        game::RegisterGameScenes();
        return *runtime;
    }
    // Start, then the garage scene opened directly (as a test of the garage would).
    // The currency bar is built first, as the start-up scene leaves it.
    engine::Runtime& LoadGarage() {
        Start();
        menus::BuildCurrencyBar(nullptr);
        runtime->LoadFirstScene(game::SCENE_GARAGE);
        return *runtime;
    }

    QuietProcess quiet; // first member: reset before anything else is built
    engine::MemoryPrefsStore store;
    engine::FakeClock deviceClock{engine::DateTime::FromYMDHMS(2026, 1, 1, 12, 0, 0)};
    engine::CheatResistantClock cheatResistantClock{deviceClock};
    engine::RandomStreams random{1};
    engine::PlatformMode platform = engine::PlatformMode::OTHER;
    std::unique_ptr<engine::Runtime> runtime;
};

} // namespace pitlane::bench
