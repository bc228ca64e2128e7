// The preferences store opened on any bytes as its file: it opens (recovering or starting empty), keeps
// what it was given in memory, commits, and opens again, never throwing or crashing.

#include "engine/store/SqlitePrefsStore.h"
#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using pitlane::engine::SqlitePrefsStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the system offers it: every open and commit syncs files, which a disk makes slow.
    static const fs::path dir =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("pitlane-fuzz-store-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / SqlitePrefsStore::FILE_NAME, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = SqlitePrefsStore::Open(dir);
        store->SetString("fuzz", "value");
        store->SetInt("count", 7);
        if (store->IsPersistent() && !store->Commit())
            pitlane::fuzz::Fail("a store that opened does not commit");
        if (store->GetString("fuzz") != "value") pitlane::fuzz::Fail("a set value is lost in memory");
    }
    auto reopened = SqlitePrefsStore::Open(dir);
    if (reopened->IsPersistent() && reopened->GetInt("count") != 7)
        pitlane::fuzz::Fail("a committed value is lost at the next open");
    fs::remove_all(dir, ec);
    return 0;
}
