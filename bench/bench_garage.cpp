// What the merge garage costs per use: the earnings curve as the track and the hints read it (uncached,
// every level), and a car taken from its pool and returned, as every merge, crate and lap does.

#include "bench/BenchFixture.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/store/MemoryPrefsStore.h"
#include "game/core/ObjectPoolManager.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"

#include <benchmark/benchmark.h>

namespace {

using pitlane::engine::LogSink;
using pitlane::engine::Runtime;
using pitlane::game::ObjectPoolManager;
using pitlane::garage::CarTemplates;
using pitlane::garage::MergeableObject;
using pitlane::garage::MergeableObjectFactory;

// The curve of every level from 0 to 49, computed from scratch each time.
void BM_EarningsCurveAllLevels(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (int level = 0; level <= MergeableObject::EventualMaxLevel; ++level)
            sum += MergeableObject::EarningsPerSecondOfLevel(level);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (MergeableObject::EventualMaxLevel + 1));
}
BENCHMARK(BM_EarningsCurveAllLevels);

// A catalogue car out of the pool and back: the steady state of the garage (the pool is warm).
void BM_CreatePooledDestroyPooledCar(benchmark::State& state) {
    LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    pitlane::engine::MemoryPrefsStore store;
    pitlane::engine::RandomStreams random(1);
    {
        Runtime runtime;
        runtime.SetService<pitlane::engine::PrefsStore>(&store);
        runtime.SetService<pitlane::engine::RandomStreams>(&random);
        runtime.BeginBuild();
        auto* factory =
            pitlane::engine::GameObject::Create("Factory")->AddComponent<MergeableObjectFactory>();
        factory->mergeablePrefabs = CarTemplates::Prefabs();
        runtime.EndBuild();
        const auto prefab = factory->mergeablePrefabs.at(static_cast<size_t>(state.range(0))).prefab;
        ObjectPoolManager::DestroyPooled(
            ObjectPoolManager::CreatePooled(prefab, {0, 0, 0}, pitlane::engine::IdentityQuaternion()));
        for (auto _ : state) {
            pitlane::engine::GameObject* car =
                ObjectPoolManager::CreatePooled(prefab, {1, 0, 2}, pitlane::engine::IdentityQuaternion());
            benchmark::DoNotOptimize(car);
            ObjectPoolManager::DestroyPooled(car);
        }
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_CreatePooledDestroyPooledCar)->Arg(0)->Arg(49);

// The factory's whole path for a merge result: template walk, pool, layer of every part.
void BM_FactoryCreateAndReturn(benchmark::State& state) {
    LogSink::SetQuiet(true);
    pitlane::engine::ResetProcessState();
    pitlane::engine::MemoryPrefsStore store;
    store.SetInt("highestMergeUnlock", 49);
    pitlane::engine::RandomStreams random(1);
    {
        Runtime runtime;
        runtime.SetService<pitlane::engine::PrefsStore>(&store);
        runtime.SetService<pitlane::engine::RandomStreams>(&random);
        runtime.BeginBuild();
        auto* factory =
            pitlane::engine::GameObject::Create("Factory")->AddComponent<MergeableObjectFactory>();
        factory->mergeablePrefabs = CarTemplates::Prefabs();
        runtime.EndBuild();
        for (auto _ : state) {
            MergeableObject* car = factory->Create(30, false, false, false);
            benchmark::DoNotOptimize(car);
            ObjectPoolManager::DestroyPooled(car);
        }
    }
    pitlane::engine::ResetProcessState();
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_FactoryCreateAndReturn);

} // namespace

// ---- the board ----

#include "engine/core/Input.h"
#include "engine/platform/Clock.h"
#include "engine/platform/PlatformMode.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/MergeArea.h"
#include "game/garage/SnappingScrollView.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialFocus.h"
#include "game/menus/CurrencyBar.h"
#include "game/scenes/GameScenes.h"

#include <fmt/format.h>
#include <memory>

namespace {

using pitlane::garage::MergeArea;

// The garage scene with a full 15-space board restored (levels 30 to 44, every kind of space the board
// can hold but a lent car), ready to run frames.
class FullGarage {
  public:
    FullGarage() {
        game.store.SetInt("highestMergeUnlock", 49);
        game.store.SetInt("numSpaces", 15);
        std::string states;
        for (int i = 0; i < 15; ++i)
            states += fmt::format(R"({}{{"lvl":{},"recall":false,"crateState":0}})", i ? "," : "", 30 + i);
        game.store.SetString("mergeAreaState", R"({"spaceStates":[)" + states + "]}");
        runtime = &game.LoadGarage();
        runtime->RunFrames(1 + MergeArea::RESTORE_DELAY_FRAMES);
        board = MergeArea::Instance();
    }
    pitlane::engine::Vector2 CentreOf(size_t space) const {
        return static_cast<pitlane::engine::RectTransform*>(board->Spaces().at(space)->transform())
            ->ScreenCenter();
    }

    pitlane::bench::GameRuntime game;
    Runtime* runtime = nullptr;
    MergeArea* board = nullptr;
};

// One garage frame with the full board: idle (range 0) or with a car dragged across the board, which
// raycasts and re-lights the targets every frame (range 1).
void BM_GarageFrameFullBoard(benchmark::State& state) {
    FullGarage garage;
    using Kind = pitlane::engine::InputEvent::Kind;
    const bool dragging = state.range(0) == 1;
    if (dragging) {
        garage.runtime->input().Queue({Kind::POINTER_MOVE, garage.CentreOf(0)});
        garage.runtime->input().Queue({Kind::POINTER_DOWN, garage.CentreOf(0)});
        garage.runtime->Step();
    }
    size_t next = 1;
    for (auto _ : state) {
        if (dragging) {
            garage.runtime->input().Queue({Kind::POINTER_MOVE, garage.CentreOf(next)});
            next = next % 14 + 1;
        }
        garage.runtime->Step();
    }
    state.counters["spaces"] = static_cast<double>(garage.board->NumMergeableObjects(-1));
}
BENCHMARK(BM_GarageFrameFullBoard)->Arg(0)->Arg(1);

// One garage frame with the full board and the guidance shown: the mascot speaking, the hand swiping
// between two cars and the focus circle gliding between two spaces (its material is sent every frame).
void BM_GarageFrameWithGuidance(benchmark::State& state) {
    using pitlane::guidance::CharacterOverlayController;
    using pitlane::guidance::TutorialFocus;
    FullGarage garage;
    CharacterOverlayController* overlay = CharacterOverlayController::Instance();
    TutorialFocus* focus = TutorialFocus::Instance();
    overlay->PopInCharacter(pitlane::guidance::E_CHARACTER::MASCOT, "Merge them!", true, false);
    const auto* a = garage.board->Spaces().at(0);
    const auto* b = garage.board->Spaces().at(1);
    overlay->PointBetweenWorldPoints(a->transform()->position(), b->transform()->position(), false, false);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) garage.board->FocusSpaces(30 + (frame / 30) % 2, false);
        garage.runtime->Step();
    }
    state.counters["pointing"] = overlay->IsPointing() ? 1 : 0;
    state.counters["focus"] = focus->IsActive() ? 1 : 0;
}
BENCHMARK(BM_GarageFrameWithGuidance);

// The car shop over that garage: one frame while the carousel glides (range 0, the cards re-scale and
// the centred card changes), and one redraw of all fifty cards with their price rules (range 1).
void BM_GarageFrameShop(benchmark::State& state) {
    FullGarage garage;
    pitlane::garage::CarScrollStore* shop = pitlane::garage::CarScrollStore::Instance();
    const bool redraw = state.range(0) == 1;
    float target = 0;
    for (auto _ : state) {
        if (redraw) {
            shop->Redraw();
            continue;
        }
        if (!shop->snapper->snapping) {
            target = target > 0.5f ? 0.1f : 0.9f;
            shop->scrollRect->SetHorizontalNormalizedPosition(target);
            shop->scrollRect->SetVelocity(pitlane::engine::Vector2(20, 0));
        }
        garage.runtime->Step();
    }
    state.counters["cards"] = static_cast<double>(shop->scrollEntries.size());
}
BENCHMARK(BM_GarageFrameShop)->Arg(0)->Arg(1);

// A save of the full board: its JSON text, the store's set and the onboarding report.
void BM_SaveFullBoard(benchmark::State& state) {
    FullGarage garage;
    for (auto _ : state)
        garage.board->SaveState();
    state.counters["bytes"] = static_cast<double>(garage.game.store.GetString("mergeAreaState").size());
}
BENCHMARK(BM_SaveFullBoard);

// A first launch from the start-up scene to the garage: the scene loads, the splash and the loading
// screen, the garage's build and its first frames. Counter: frames until the garage is the active scene.
void BM_StartUpToGarage(benchmark::State& state) {
    constexpr int MAX_FRAMES = 60 * 60;
    int frames = 0;
    for (auto _ : state) {
        pitlane::bench::GameRuntime game;
        Runtime& runtime = game.Start();
        runtime.LoadFirstScene(pitlane::game::SCENE_STARTUP);
        int n = 0;
        while (runtime.activeScene().buildIndex != pitlane::game::SCENE_GARAGE && n < MAX_FRAMES) {
            runtime.Step();
            ++n;
        }
        if (n == MAX_FRAMES) {
            state.SkipWithError("the garage never opened");
            return;
        }
        frames += n;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpToGarage)->Unit(benchmark::kMillisecond);

} // namespace
