// What the headless runner and start-up cost, through the same host the runner uses (settings in
// memory): start-up to the first garage frame, an hour of play as simulated seconds per wall second
// (an idle new garage, and a full board with ten cars on the track), and one garage frame of that full
// board with the heap allocations it makes.
//
// This program counts every heap allocation (operator new is replaced below, in this program only),
// so a steady frame that starts allocating shows in the "allocs_per_frame" counter.

#include "app/common/Host.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "game/garage/ActionArea.h"
#include "game/scenes/GameScenes.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
// Out of line, so the compiler does not pair the replaced operators with malloc and free itself.
[[gnu::noinline]] void* Acquire(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = Acquire(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Acquire(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

using pitlane::app::Host;
using pitlane::app::HostOptions;
using pitlane::engine::LogSink;

constexpr int FRAMES_PER_MINUTE = 60 * 60;

// The game as the runner hosts it, settings in memory.
std::unique_ptr<Host> NewHost() {
    HostOptions options;
    options.memoryStore = true;
    options.fakeClock = true;
    auto host = std::make_unique<Host>(options);
    host->runtime().SetDrawsFrames(false);
    return host;
}

// A save with a full 15-space board, ten of its cars lent to the earning track.
void StoreFullBoardTenCars(pitlane::engine::PrefsStore& store) {
    constexpr int SPACES = 15;
    constexpr int LENT = 10;
    store.SetInt("numSpaces", SPACES);
    store.SetInt("highestMergeUnlock", 49);
    store.SetInt("trackCapacity", LENT);
    std::string board = R"({"spaceStates":[)";
    for (int i = 0; i < SPACES; ++i)
        board += fmt::format(R"({}{{"lvl":{},"recall":{},"crateState":0}})", i ? "," : "", 3 * i % 40,
                             i < LENT ? "true" : "false");
    board += "]}";
    store.SetString("mergeAreaState", board);
}

bool InGarage(Host& host) {
    return host.runtime().activeScene().buildIndex == pitlane::game::SCENE_GARAGE;
}

// Boots and runs frames until the garage has run its first frame; returns the frames it took.
int BootToGarage(Host& host) {
    host.Boot();
    int frames = 0;
    while (!InGarage(host) && frames < 60 * 60) {
        host.Frame();
        ++frames;
    }
    host.Frame();
    return frames + 1;
}

// Kept out of line so that an instruction profiler can count exactly the measured frames.
[[gnu::noinline]] void RunHostFrames(Host& host, int frames) {
    for (int i = 0; i < frames; ++i)
        host.Frame();
}

// Start-up in process: the host, the start-up scene and its load of the garage, up to and including the
// garage's first frame.
void BM_StartupToFirstGarageFrame(benchmark::State& state) {
    LogSink::SetQuiet(true);
    int frames = 0;
    for (auto _ : state) {
        auto host = NewHost();
        frames = BootToGarage(*host);
        if (!InGarage(*host)) {
            state.SkipWithError("the garage never opened");
            break;
        }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_StartupToFirstGarageFrame)->Unit(benchmark::kMillisecond);

// One hour of play, a simulated minute per iteration: "sim_x" is simulated seconds per wall second.
void RunHour(benchmark::State& state, bool fullBoard) {
    LogSink::SetQuiet(true);
    {
        auto host = NewHost();
        if (fullBoard) StoreFullBoardTenCars(host->store());
        BootToGarage(*host);
        // The restore, then long enough for the lent cars to spread round the loop.
        RunHostFrames(*host, 30 * 60);
        if (fullBoard) {
            const auto* track = pitlane::garage::ActionArea::Instance();
            if (!track || track->LentCars().size() != 10) {
                state.SkipWithError("the garage did not lend the cars");
                LogSink::SetQuiet(false);
                return;
            }
        }
        for (auto _ : state)
            RunHostFrames(*host, FRAMES_PER_MINUTE);
        state.counters["sim_x"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 60, benchmark::Counter::kIsRate);
    }
    LogSink::SetQuiet(false);
}

void BM_HeadlessHourIdleNewGarage(benchmark::State& state) {
    RunHour(state, false);
}
BENCHMARK(BM_HeadlessHourIdleNewGarage)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_HeadlessHourFullBoardTenCars(benchmark::State& state) {
    RunHour(state, true);
}
BENCHMARK(BM_HeadlessHourFullBoardTenCars)->Iterations(60)->Unit(benchmark::kMillisecond);

// One garage frame of the full board with ten cars driving, and the heap allocations per frame.
void BM_GarageFrameFullBoardTenCars(benchmark::State& state) {
    LogSink::SetQuiet(true);
    {
        auto host = NewHost();
        StoreFullBoardTenCars(host->store());
        BootToGarage(*host);
        RunHostFrames(*host, 30 * 60);
        const long long before = g_allocations.load();
        for (auto _ : state)
            RunHostFrames(*host, 1);
        state.counters["allocs_per_frame"] =
            static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    }
    LogSink::SetQuiet(false);
}
BENCHMARK(BM_GarageFrameFullBoardTenCars)->Unit(benchmark::kMicrosecond);

} // namespace
