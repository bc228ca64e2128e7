// What the game core costs per use: the money text built on every counter redraw, and a save (the
// verification value plus a fully synced commit of the SQLite store) as on pause or before a race.

#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/store/SqlitePrefsStore.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using pitlane::engine::CheatResistantClock;
using pitlane::engine::Clock;
using pitlane::engine::FakeClock;
using pitlane::engine::LogSink;
using pitlane::engine::PrefsStore;
using pitlane::engine::Runtime;
using pitlane::game::Util;
using pitlane::game::ZeltPlayerPrefs;

// A garage save of a full board, about the size the game writes under "mergeAreaState".
std::string FullBoardJson() {
    std::string json = "{\"spaces\":[";
    for (int i = 0; i < 40; ++i) {
        if (i) json += ",";
        json += "{\"level\":" + std::to_string(i % 30) +
                ",\"crate\":0,\"lent\":" + (i % 3 ? "false" : "true") + "}";
    }
    return json + "],\"numSpaces\":40}";
}

void FillCoveredKeys(PrefsStore& store) {
    store.SetString("cachedOfflineEarnings", "123456789.00");
    store.SetString("lastEarnTime", "05/01/2019 13:07:00");
    store.SetString("mergeAreaState", FullBoardJson());
    store.SetString("numCoins", "98765432109.00");
}

// Money texts from single digits up to the two-letter suffixes.
void BM_FormattedCurrency(benchmark::State& state) {
    LogSink::SetQuiet(true);
    const double amount = std::pow(10.0, static_cast<double>(state.range(0))) * 1.2345;
    Util::FormattedCurrency(1e30, true); // the suffix table is built once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(Util::FormattedCurrency(amount, true));
}
BENCHMARK(BM_FormattedCurrency)->DenseRange(0, 36, 6);

void BM_VerificationValue(benchmark::State& state) {
    LogSink::SetQuiet(true);
    Runtime runtime;
    pitlane::engine::MemoryPrefsStore store;
    runtime.SetService<PrefsStore>(&store);
    FillCoveredKeys(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZeltPlayerPrefs::GetVerificationHash());
}
BENCHMARK(BM_VerificationValue);

// Save as the game does it: queued doubles, "lastEarnTime", "ver", then a synced SQLite commit.
void BM_SaveWithSqliteCommit(benchmark::State& state) {
    LogSink::SetQuiet(true);
    const auto dir =
        std::filesystem::temp_directory_path() / ("pitlane-bench-core-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        Runtime runtime;
        auto store = pitlane::engine::SqlitePrefsStore::Open(dir);
        FakeClock device;
        CheatResistantClock unbiased(device);
        runtime.SetService<PrefsStore>(store.get());
        runtime.SetService<Clock>(&device);
        runtime.SetService<CheatResistantClock>(&unbiased);
        FillCoveredKeys(*store);
        double coins = 1000;
        for (auto _ : state) {
            ZeltPlayerPrefs::SetDouble("numCoins", coins += 17);
            ZeltPlayerPrefs::SetDouble("totalCoinEarnings", coins * 3);
            device.Advance(1.0);
            ZeltPlayerPrefs::Save();
        }
    }
    pitlane::engine::ResetProcessState();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveWithSqliteCommit)->Unit(benchmark::kMicrosecond);

} // namespace
