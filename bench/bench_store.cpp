// What a save costs on the desktop: committing a batch of changed keys to the SQLite store (with its full
// sync), and opening a store of a grown save at start-up.

#include "engine/platform/Log.h"
#include "engine/store/SqlitePrefsStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using pitlane::engine::LogSink;
using pitlane::engine::SqlitePrefsStore;

// Owns one benchmark's scratch directory. The process id in the name keeps runs at the same time
// apart, and copying is deleted because two owners would both remove the directory.
class BenchDir {
  public:
    explicit BenchDir(const char* name)
        : _path(std::filesystem::temp_directory_path() /
                ("pitlane-bench-" + std::string(name) + "-" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left, so the store opened here
        // starts empty.
        std::filesystem::remove_all(_path);
    }
    ~BenchDir() {
        // The error code takes a failed removal; an exception leaving a destructor would end the
        // process.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }

  private:
    std::filesystem::path _path;
};

// A mix like the game's: mostly ints, some floats, some texts.
void SetKeys(SqlitePrefsStore& store, int count, int round) {
    for (int i = 0; i < count; ++i) {
        std::string key = "key" + std::to_string(i);
        // In round 2, keys 4 and 5 get the ints 2004 and 2005, key 6 the float 3.5 and key 7 the
        // text "value 2/7".
        switch (i % 4) {
        case 0:
        case 1:
            store.SetInt(key, round * 1000 + i);
            break;
        case 2:
            store.SetFloat(key, static_cast<float>(round) + 0.25f * static_cast<float>(i));
            break;
        default:
            store.SetString(key, "value " + std::to_string(round) + "/" + std::to_string(i));
            break;
        }
    }
}

void BM_Commit100ChangedKeys(benchmark::State& state) {
    LogSink::SetQuiet(true);
    BenchDir dir("commit");
    auto store = SqlitePrefsStore::Open(dir.Path());
    int round = 0;
    for (auto _ : state) {
        // The new round number changes every value, so no commit finds a key as the last one left
        // it.
        SetKeys(*store, 100, ++round);
        if (!store->Commit()) state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_Commit100ChangedKeys)->Unit(benchmark::kMillisecond);

void BM_OpenStoreOf1000Keys(benchmark::State& state) {
    LogSink::SetQuiet(true);
    BenchDir dir("open");
    {
        // The inner scope closes the filling store before the timed loop opens the same directory.
        auto store = SqlitePrefsStore::Open(dir.Path());
        SetKeys(*store, 1000, 1);
        store->Commit();
    }
    for (auto _ : state) {
        // The store dies at the end of each pass, so the time includes closing it.
        auto store = SqlitePrefsStore::Open(dir.Path());
        benchmark::DoNotOptimize(store->Entries().size());
    }
}
BENCHMARK(BM_OpenStoreOf1000Keys)->Unit(benchmark::kMillisecond);

} // namespace
