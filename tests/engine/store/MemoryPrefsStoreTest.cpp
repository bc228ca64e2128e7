// The in-memory store remembers what a commit would have put on disk, so game tests can check saves.

#include "engine/store/MemoryPrefsStore.h"

#include <gtest/gtest.h>

namespace pitlane::engine {
namespace {

TEST(MemoryPrefsStoreTest, CommittedEntriesHoldOnlyWhatTheLastCommitSaw) {
    MemoryPrefsStore store;
    store.SetInt("coins", 10);
    EXPECT_EQ(0, store.CommitCount());
    EXPECT_TRUE(store.CommittedEntries().empty());

    EXPECT_TRUE(store.Commit());
    store.SetInt("coins", 20);
    store.SetString("name", "racer");
    EXPECT_EQ(1, store.CommitCount());
    EXPECT_EQ((std::vector<PrefsEntry>{{"coins", PrefsType::INT, 10}}), store.CommittedEntries());

    store.DeleteKey("coins");
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(2, store.CommitCount());
    EXPECT_EQ((std::vector<PrefsEntry>{{"name", PrefsType::STRING, "racer"}}), store.CommittedEntries());
}

} // namespace
} // namespace pitlane::engine
