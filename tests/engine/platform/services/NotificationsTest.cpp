/*
 * Drives a list of pending notifications kept in a JSON file, and its in-memory counterpart,
 * through scheduling, cancelling and reloading. A restart is imitated by building another
 * FileNotifications on the same folder, so a check on the new object is a check on what reached
 * the disk. Bad input is planted by writing the file before the object is built. Outcomes are read
 * from the returned bool, the pending list and the captured log.
 */
#include "engine/platform/Notifications.h"

#include "engine/platform/Log.h"
#include "tests/engine/store/StoreTestDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

using namespace pitlane::engine;
using pitlane::engine::test::StoreTestDir;

namespace {

// Binary mode keeps the bytes exactly as given, and the stream's destructor flushes and closes the
// file before the caller goes on to read it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(NotificationsTest, NothingPendingAtFirstLaunch) {
    StoreTestDir dir;
    LogCapture log;
    FileNotifications notifications(dir.Path());
    EXPECT_TRUE(notifications.Pending().empty());
    EXPECT_TRUE(log.Lines().empty()) << "a missing file is a fresh install, not an error";
}

TEST(NotificationsTest, ScheduledNotificationsSurviveARestartInFireOrder) {
    StoreTestDir dir;
    {
        // The inner scope ends this object's life before the folder is opened again, so the next
        // one can know the list only from disk.
        FileNotifications notifications(dir.Path());
        EXPECT_TRUE(notifications.Schedule("race-ready", "比赛就绪", "你的车已经准备好了", 1'800'000'300));
        EXPECT_TRUE(notifications.Schedule("daily", "Daily gift", "Come back \"now\"", 1'800'000'100));
        EXPECT_TRUE(notifications.Schedule("offline", "Garage", "Cash waiting", 1'800'000'100));
        // Scheduling an id again replaces its entry: the list stays at three and race-ready moves
        // from ...300 to ...200.
        EXPECT_TRUE(notifications.Schedule("race-ready", "Race ready", "Replaced", 1'800'000'200));
        notifications.Cancel("no-such-id");
    }
    FileNotifications reopened(dir.Path());
    // Entries come back by fire time. The two at ...100 tie, and both id order and scheduling
    // order would put daily first; the in-memory test below tells those two rules apart.
    const std::vector<LocalNotification> expected = {
        {"daily", "Daily gift", "Come back \"now\"", 1'800'000'100},
        {"offline", "Garage", "Cash waiting", 1'800'000'100},
        {"race-ready", "Race ready", "Replaced", 1'800'000'200},
    };
    EXPECT_EQ(reopened.Pending(), expected);

    reopened.Cancel("offline");
    // A temporary object reads the file while reopened is still alive, so Cancel must save at once
    // and not wait for destruction.
    EXPECT_EQ(FileNotifications(dir.Path()).Pending().size(), 2u);
    reopened.CancelAll();
    EXPECT_TRUE(FileNotifications(dir.Path()).Pending().empty());
}

TEST(NotificationsTest, EmptyIdIsRefused) {
    StoreTestDir dir;
    LogCapture log;
    FileNotifications notifications(dir.Path());
    EXPECT_FALSE(notifications.Schedule("", "t", "b", 1));
    EXPECT_TRUE(notifications.Pending().empty());
    EXPECT_TRUE(log.Contains("no id"));
}

TEST(NotificationsTest, MalformedFileGivesAnEmptyListAndALogLine) {
    // Broken syntax, an empty file, a top-level array, a list of the wrong type and a missing
    // list. An empty file counts as malformed, while an absent one is silent.
    const char* files[] = {
        "{ not json", "", "[1, 2, 3]", "{\"notifications\": 5}", "{\"version\": 1}",
    };
    for (const char* text : files) {
        StoreTestDir dir;
        WriteFile(dir.Path() / FileNotifications::FILE_NAME, text);
        // Created before the list so that a message logged as early as its constructor is caught.
        LogCapture log;
        FileNotifications notifications(dir.Path());
        EXPECT_TRUE(notifications.Pending().empty()) << text;
        EXPECT_TRUE(log.Contains("malformed")) << text;

        // The next change replaces the bad file with a good one.
        EXPECT_TRUE(notifications.Schedule("a", "t", "b", 5));
        EXPECT_EQ(FileNotifications(dir.Path()).Pending().size(), 1u) << text;
    }
}

TEST(NotificationsTest, BadEntriesAreSkippedAndTheRestKept) {
    StoreTestDir dir;
    WriteFile(dir.Path() / FileNotifications::FILE_NAME, R"({"version":1,"notifications":[
        {"id":"good","title":"T","body":"B","fireAt":10},
        {"id":"","title":"T","body":"B","fireAt":10},
        {"id":"no-time","title":"T","body":"B"},
        {"id":"text-time","title":"T","body":"B","fireAt":"soon"},
        {"id":"bad-title","title":7,"body":"B","fireAt":10},
        "just a string",
        {"id":"untitled","fireAt":20}
    ]})");
    LogCapture log;
    FileNotifications notifications(dir.Path());
    // Five of the seven entries are dropped: empty id, missing time, text as time, number as
    // title, and a bare string. A missing title or body is no error and reads as empty text, but
    // one of the wrong type costs the whole entry.
    const std::vector<LocalNotification> expected = {{"good", "T", "B", 10}, {"untitled", "", "", 20}};
    EXPECT_EQ(notifications.Pending(), expected);
    EXPECT_TRUE(log.Contains("skipped 5 malformed entries"));
}

TEST(NotificationsTest, TextsThatAreNotUtf8AreStoredReplacedRatherThanLost) {
    StoreTestDir dir;
    {
        FileNotifications notifications(dir.Path());
        // The byte 0xe9 opens a multi-byte UTF-8 sequence that is never completed. A strict JSON
        // dump throws on it, so the text has to be repaired on the way to disk; it comes back with
        // U+FFFD in its place.
        EXPECT_TRUE(notifications.Schedule("bad", "caf\xe9", "ok", 1));
    }
    auto pending = FileNotifications(dir.Path()).Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].title, "caf\xef\xbf\xbd");
}

TEST(NotificationsTest, UnwritableFolderIsReportedNotHidden) {
    StoreTestDir dir;
    // A file where the data folder should be: nothing can be written below it.
    WriteFile(dir.Path() / "blocked", "x");
    LogCapture log;
    FileNotifications notifications(dir.Path() / "blocked");
    // The id and texts are valid here, so false also covers a change that could not be saved.
    EXPECT_FALSE(notifications.Schedule("a", "t", "b", 1));
    EXPECT_TRUE(log.Contains("cannot write"));
}

TEST(NotificationsTest, MemoryNotificationsBehaveTheSame) {
    MemoryNotifications notifications;
    EXPECT_TRUE(notifications.Schedule("b", "t", "x", 2));
    // Scheduled after b with the same time 2, yet expected before it: ties go by id, not by
    // scheduling order.
    EXPECT_TRUE(notifications.Schedule("a", "t", "y", 2));
    EXPECT_TRUE(notifications.Schedule("c", "t", "z", 1));
    ASSERT_EQ(notifications.Pending().size(), 3u);
    EXPECT_EQ(notifications.Pending()[0].id, "c");
    EXPECT_EQ(notifications.Pending()[1].id, "a");
    notifications.CancelAll();
    EXPECT_TRUE(notifications.Pending().empty());
}

} // namespace
