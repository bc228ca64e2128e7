// The stored owed-car queue "queuedObjects", read through the game's own load on the real runtime: any
// text gives a queue of valid records, which stores and reads back the same.

#include "engine/core/Runtime.h"
#include "engine/store/MemoryPrefsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/garage/MergeArea.h"

using pitlane::garage::E_MERGESPACECRATESTATE;
using pitlane::garage::MergeArea;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pitlane::engine::MemoryPrefsStore store;
    static auto* runtime = [] {
        auto* r = new pitlane::engine::Runtime();
        r->SetService<pitlane::engine::PrefsStore>(&store);
        return r;
    }();
    (void)runtime;
    store.SetString("queuedObjects", pitlane::fuzz::Text(data, size));
    MergeArea::MergeableObjectQueue queue;
    queue.Load();
    for (const auto& owed : queue.queuedObjectsList) {
        if (owed.level < 0) pitlane::fuzz::Fail("an owed car of a negative level");
        const int state = static_cast<int>(owed.state);
        if (state < 0 || state > static_cast<int>(E_MERGESPACECRATESTATE::BOX_PRIZE))
            pitlane::fuzz::Fail("an owed car in no crate state");
    }
    const auto loaded = queue.queuedObjectsList;
    queue.Save();
    MergeArea::MergeableObjectQueue again;
    again.Load();
    if (!loaded.empty() && again.queuedObjectsList != loaded)
        pitlane::fuzz::Fail("an owed-car queue does not read back after storing");
    return 0;
}
