/*
 * Each Commit replaces the whole snapshot, so deleted keys leave it too.
 */
#include "engine/store/MemoryPrefsStore.h"

namespace pitlane::engine {

bool MemoryPrefsStore::Commit() {
    _committed = _values.Entries();
    ++_commitCount;
    return true;
}

} // namespace pitlane::engine
