// The SQLite store on disk: what reaches the file and when, surviving a killed process, and recovering from
// a damaged file.

#include "engine/store/SqlitePrefsStore.h"

#include "engine/platform/Log.h"
#include "tests/engine/store/StoreTestDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pitlane::engine {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string rather than an error, because a failed stream
// reads as already at its end.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole content in place without going through SQLite; an empty string leaves a file
// of zero bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed is fixed, so the same size gives the same bytes on each call. Tests rely on this: they
// damage a file with Garbage(4096) and later compare the moved-aside copy with a fresh
// Garbage(4096).
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 0x9E3779B9u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

// Files in the folder whose name starts with the prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    // Directory order is unspecified, so callers that index past the first match must sort. Side
    // files match as well: the prefix "prefs.sqlite.corrupt-" also finds a name ending in "-wal".
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

// Runs SQL on a store file behind the store's back.
void RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases its buffer, and the handle is closed
    // before the result is asserted, so a failing statement leaves no open connection holding a
    // lock. SQLite leaves the pointer null on success.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(SQLITE_OK, rc) << message;
}

// Every Open() in a test uses the same folder, so opening again plays the part of restarting the
// game. The fixture's folder outlives the stores held in a test body, which are closed before it
// is removed.
class SqlitePrefsStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<SqlitePrefsStore> Open() { return SqlitePrefsStore::Open(_dir.Path()); }
    fs::path File() const { return _dir.Path() / SqlitePrefsStore::FILE_NAME; }
    // Generation 0 is the newest and has no number: it ends in ".bak", generation 1 in ".bak.1"
    // and generation 2 in ".bak.2".
    fs::path Backup(int generation = 0) const {
        return _dir.Path() / (std::string(SqlitePrefsStore::FILE_NAME) + ".bak" +
                              (generation ? "." + std::to_string(generation) : ""));
    }
    void RemoveBackups() {
        // Removing a file that does not exist is no error, so this works however many generations
        // have been made so far.
        for (int g = 0; g < SqlitePrefsStore::BACKUP_GENERATIONS; ++g)
            fs::remove(Backup(g));
    }
    const fs::path& Dir() const { return _dir.Path(); }

    // Two sessions: the first saves the progress, the second starts on it and so backs it up.
    void SaveProgressAndRestart() {
        {
            // The inner scope closes the first store before the second one opens. Afterwards
            // generation 0 holds the progress and generation 1 the empty store that the first
            // start backed up.
            auto store = Open();
            store->SetInt("numSessions", 3);
            store->SetFloat("cameraAngle", 42.5f);
            store->SetString("mergeAreaState", R"({"spaces":[1,2,3]})");
            // The fillers add 20,000 bytes of values, which spreads the table over several pages.
            // The damage cases need that: one of them overwrites pages 2 and 3 and requires more
            // than 12,288 bytes.
            for (int i = 0; i < 200; ++i)
                store->SetString("filler" + std::to_string(i), std::string(100, 'a' + i % 26));
            ASSERT_TRUE(store->Commit());
        }
        // This store is a temporary that closes at the end of the statement, so the file is free
        // for the test to damage or lock.
        ASSERT_TRUE(Open()->IsPersistent());
    }

    // Checks the first and last things saved and the total: 3 named values plus 200 fillers make
    // 203. Filler 199 repeats the letter at offset 199 % 26 = 17, an 'r'. The float can be
    // compared exactly because 42.5 has an exact binary form.
    void ExpectProgress(PrefsStore& store) {
        EXPECT_EQ(3, store.GetInt("numSessions"));
        EXPECT_EQ(42.5f, store.GetFloat("cameraAngle"));
        EXPECT_EQ(R"({"spaces":[1,2,3]})", store.GetString("mergeAreaState"));
        EXPECT_EQ(std::string(100, 'a' + 199 % 26), store.GetString("filler199"));
        EXPECT_EQ(203u, store.Entries().size());
    }

    // A store that was recovered must go on saving normally.
    void ExpectSavesAgain(std::unique_ptr<SqlitePrefsStore> store) {
        EXPECT_TRUE(store->IsPersistent());
        store->SetInt("afterRecovery", 1);
        ASSERT_TRUE(store->Commit());
        store.reset();
        // Capturing starts only now, so the count below covers the reopen and none of the messages
        // from the recovery before it.
        LogCapture log;
        auto reopened = Open();
        EXPECT_EQ(1, reopened->GetInt("afterRecovery"));
        EXPECT_EQ(0u, log.Count("cannot be used"));
    }

  private:
    test::StoreTestDir _dir;
};

// Closing a store must not commit by itself: the second Open has to find 100 coins and not 999,
// although all the later changes were visible in memory.
TEST_F(SqlitePrefsStoreTest, OnlyCommittedChangesReachTheFile) {
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(File(), store->FilePath());
        store->SetInt("coins", 100);
        store->SetString("name", "racer");
        store->SetFloat("angle", 1.5f);
        ASSERT_TRUE(store->Commit());
        // None of these is committed.
        store->SetInt("coins", 999);
        store->SetInt("newKey", 5);
        store->DeleteKey("name");
        store->DeleteAll();
        // Reads see uncommitted changes at once, so the deleted key is already gone here and comes
        // back only with the next Open.
        EXPECT_FALSE(store->HasKey("angle"));
    }
    auto store = Open();
    EXPECT_EQ(100, store->GetInt("coins"));
    EXPECT_EQ("racer", store->GetString("name"));
    EXPECT_EQ(1.5f, store->GetFloat("angle"));
    EXPECT_FALSE(store->HasKey("newKey"));
}

// Covers a commit on a fresh store, a real change, and a value set again to what it already was;
// all three must report success.
TEST_F(SqlitePrefsStoreTest, CommitWithNothingChangedSucceeds) {
    auto store = Open();
    EXPECT_TRUE(store->Commit());
    store->SetInt("a", 1);
    EXPECT_TRUE(store->Commit());
    store->SetInt("a", 1);
    EXPECT_TRUE(store->Commit());
    // The first store is still open here, so this also needs the store not to lock out a second
    // reader between its commits.
    EXPECT_EQ(1, Open()->GetInt("a"));
}

TEST_F(SqlitePrefsStoreTest, CommitSurvivesAKillRightAfterIt) {
    // Assertions made in the child would not reach this process, so the child sends the result of
    // its commit as one byte through a pipe.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child plays a short session and dies without any clean-up.
        close(fds[0]);
        // The store is opened after the fork because a SQLite connection must not be carried
        // across one.
        auto store = Open();
        store->SetInt("highestTrack", 4);
        store->SetString("lastEarnTime", "05/01/2019 13:07:00");
        store->SetFloat("numCoins", 1234.5f);
        char status = store->Commit() ? 'C' : 'F';
        store->SetInt("highestTrack", 5);
        store->SetInt("uncommitted", 1);
        store->DeleteKey("lastEarnTime");
        // The byte has to be sent before the kill. Exit codes 2 and 3 mark a failed send and a
        // kill that did not happen; either one fails the WIFSIGNALED check in the parent.
        if (write(fds[1], &status, 1) != 1) _exit(2);
        // SIGKILL cannot be caught, so no destructor runs and the store gets no chance to close
        // its file or tidy up.
        raise(SIGKILL);
        _exit(3);
    }
    // The parent gives up its own write end so that a child dying early makes the read return 0;
    // with that end still open the read would wait for ever.
    close(fds[1]);
    char status = 0;
    EXPECT_EQ(1, read(fds[0], &status, 1));
    close(fds[0]);
    int waitStatus = 0;
    // Waiting for the child to be gone also means its file locks are released before the store is
    // opened again.
    ASSERT_EQ(child, waitpid(child, &waitStatus, 0));
    ASSERT_TRUE(WIFSIGNALED(waitStatus));
    EXPECT_EQ(SIGKILL, WTERMSIG(waitStatus));
    EXPECT_EQ('C', status) << "the child's commit failed";

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(4, store->GetInt("highestTrack"));
    EXPECT_EQ("05/01/2019 13:07:00", store->GetString("lastEarnTime"));
    EXPECT_EQ(1234.5f, store->GetFloat("numCoins"));
    EXPECT_FALSE(store->HasKey("uncommitted"));
    // The three committed keys and nothing else: the changed track, the new key and the deletion
    // all came after the commit.
    EXPECT_EQ(3u, store->Entries().size());
    EXPECT_EQ(0u, log.Count("cannot be used"));
}

TEST_F(SqlitePrefsStoreTest, FailedCommitLogsAndKeepsTheChangesForTheNextCommit) {
    auto store = Open();
    store->SetInt("kept", 1);
    ASSERT_TRUE(store->Commit());
    store->SetInt("kept", 2);
    store->SetString("added", "yes");
    // Deleting a key that does not exist joins the pending changes and must not make the later
    // commit fail.
    store->DeleteKey("missing");

    // Another process holds the write lock for the whole commit attempt.
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(File().c_str(), &other));
    // BEGIN IMMEDIATE takes the write lock at once without a write. SQLite keeps connections of
    // one process apart, so this one blocks the store just as another program would.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    {
        LogCapture log;
        EXPECT_FALSE(store->Commit());
        // A lock leads to a single error line and a failed commit, with no move to a backup as
        // happens when the file itself refuses writes.
        ASSERT_EQ(1u, log.Lines().size());
        EXPECT_EQ(LogLevel::ERROR, log.Lines()[0].level);
        EXPECT_TRUE(log.Contains("Preferences not saved")) << log.Lines()[0].text;
    }
    // The failed commit leaves the values in memory as they were, still pending, so the commit
    // after the lock is released writes them.
    EXPECT_EQ(2, store->GetInt("kept"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store->Commit());
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(2, reopened->GetInt("kept"));
    EXPECT_EQ("yes", reopened->GetString("added"));
}

TEST_F(SqlitePrefsStoreTest, AFileLockedByAnotherProgramIsLeftAloneNotRecovered) {
    SaveProgressAndRestart();
    // A second copy of the game holds the file exclusively.
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(File().c_str(), &other));
    // Under WAL, BEGIN EXCLUSIVE alone still lets readers in, so the exclusive locking mode is set
    // as well. The UPDATE writes each value back to itself, which takes the locks without changing
    // the progress.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other,
                                      "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                      "UPDATE prefs SET value = value WHERE key = 'numSessions';",
                                      nullptr, nullptr, nullptr));
    {
        LogCapture log;
        auto store = Open();
        // A locked file is a good file that cannot be reached now. Treating it as damaged would
        // move another program's live data aside and restore older progress over it.
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_TRUE(log.Contains("in use by another program"));
        EXPECT_FALSE(log.Contains("restored the last good backup"));
    }
    // In exclusive locking mode the lock outlasts the COMMIT, and closing the connection is what
    // releases it.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (const auto& entry : fs::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    ExpectProgress(*store);
}

TEST_F(SqlitePrefsStoreTest, EveryStartBacksUpTheGoodFile) {
    {
        // Even the very first start, which finds no file, ends with a backup in place.
        auto store = Open();
        EXPECT_TRUE(fs::exists(Backup()));
        EXPECT_EQ(Backup(), store->BackupPath());
        store->SetInt("a", 1);
        ASSERT_TRUE(store->Commit());
    }
    Open();
    // The backup is a store of its own holding what the second start found.
    test::StoreTestDir other;
    // Only the main file is copied, so the backup has to be complete without a side file. Open
    // takes a folder, which is why the copy goes into one of its own under the store's file name.
    fs::copy_file(Backup(), other.Path() / SqlitePrefsStore::FILE_NAME);
    auto copy = SqlitePrefsStore::Open(other.Path());
    EXPECT_EQ((std::vector<PrefsEntry>{{"a", PrefsType::INT, 1}}), copy->Entries());
    // The temporary name used while a backup is written must not stay behind once the backup is
    // done.
    EXPECT_TRUE(FilesStartingWith(Dir(), "prefs.sqlite.bak.tmp").empty());
}

// One way to spoil a store file. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores; apply gets the store's path and runs while no store
// is open.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DamagedStoreTest : public SqlitePrefsStoreTest, public ::testing::WithParamInterface<Damage> {};

// Not every case is broken as far as SQLite is concerned: it opens a file of zero bytes as a valid
// empty database, and the foreign database is sound too. Those have to be recognised by the
// missing table, not by a read error.
const Damage DAMAGES[] = {
    {"GarbageBytes", [](const fs::path& f) { WriteFile(f, Garbage(8192)); }},
    {"TruncatedToHalf",
     [](const fs::path& f) {
         // The header lies in the half that is kept, so the file still looks like a SQLite
         // database but ends before the pages it refers to.
         std::string bytes = ReadFile(f);
         WriteFile(f, bytes.substr(0, bytes.size() / 2));
     }},
    {"PagesInTheMiddleOverwritten",
     [](const fs::path& f) {
         std::string bytes = ReadFile(f);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         // With 4096-byte pages this replaces bytes 4096 to 12287, which are pages 2 and 3. Page 1
         // with the header and the schema stays whole, so the damage shows only when content is
         // read.
         bytes.replace(4096, 2 * 4096, Garbage(2 * 4096));
         WriteFile(f, bytes);
     }},
    // Reads fine, but the next write would reuse a live page: only the integrity check at open sees it.
    {"FreeListPointsIntoLiveData",
     [](const fs::path& f) {
         std::string bytes = ReadFile(f);
         // The header keeps the first free-list page at offset 32 and the number of free pages at
         // offset 36, both as four big-endian bytes. These eight bytes say page 2 and a count of
         // 1. The length is passed on its own because the data contains zero bytes.
         const char firstTrunkPage2AndCount1[] = {0, 0, 0, 2, 0, 0, 0, 1};
         bytes.replace(32, 8, firstTrunkPage2AndCount1, 8);
         WriteFile(f, bytes);
     }},
    {"EmptyFile", [](const fs::path& f) { WriteFile(f, ""); }},
    {"ForeignDatabase",
     [](const fs::path& f) {
         // The store file has to go first, or the SQL would only add a table to it and leave the
         // saved progress readable.
         fs::remove(f);
         RawSql(f, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 1);");
     }},
    {"FolderInItsPlace",
     [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
     }},
};

TEST_P(DamagedStoreTest, FallsBackToTheLastGoodBackup) {
    SaveProgressAndRestart();
    GetParam().apply(File());
    // One case puts a folder in the store's place, which has no bytes to compare; the check is
    // made before Open moves it aside.
    const bool damageIsAFile = fs::is_regular_file(File());
    const std::string damagedBytes = damageIsAFile ? ReadFile(File()) : "";

    LogCapture log;
    auto store = Open();
    // Exactly one restore is reported, and the error is the last thing logged.
    ASSERT_EQ(1u, log.Count("restored the last good backup"))
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(LogLevel::ERROR, log.Lines().back().level);
    EXPECT_TRUE(log.Contains(File().string()));
    ExpectProgress(*store);

    // The damaged file is kept aside, untouched, for a look later.
    auto aside = FilesStartingWith(Dir(), "prefs.sqlite.corrupt-");
    // A single match means that the damaged file was moved once and that no side file was moved
    // along with it.
    ASSERT_EQ(1u, aside.size());
    EXPECT_TRUE(log.Contains(aside[0].string()));
    if (damageIsAFile) {
        // Equal bytes show that the file was moved as it was, with no attempt by SQLite to repair
        // or write to it first.
        EXPECT_EQ(damagedBytes, ReadFile(aside[0]));
    }
    ExpectSavesAgain(std::move(store));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreTest, ::testing::ValuesIn(DAMAGES),
                         [](const auto& damage) { return std::string(damage.param.name); });

TEST_F(SqlitePrefsStoreTest, DamagedFileWithoutBackupStartsAnEmptyStore) {
    SaveProgressAndRestart();
    // The second round damages the store that the first round created, usually within the same
    // second, so a name built from the time alone would collide and lose the first copy.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Needed in each round, since the Open of round 1 backs up its new empty store and round 2
        // would otherwise restore that.
        RemoveBackups();
        WriteFile(File(), Garbage(4096));
        LogCapture log;
        auto store = Open();
        EXPECT_EQ(1u, log.Count("no usable backup, starting with an empty preferences store"));
        EXPECT_TRUE(store->Entries().empty());
        EXPECT_TRUE(store->IsPersistent());
        // Each damaged file keeps its own place aside, even within the same second.
        EXPECT_EQ(static_cast<size_t>(round), FilesStartingWith(Dir(), "prefs.sqlite.corrupt-").size());
    }
    ExpectSavesAgain(Open());
}

TEST_F(SqlitePrefsStoreTest, DamagedFileAndDamagedBackupStartAnEmptyStore) {
    SaveProgressAndRestart();
    WriteFile(File(), Garbage(4096));
    WriteFile(Backup(), Garbage(2048));
    // Generation 1 is the backup of the empty store from the very first start. It has to be
    // spoiled too, or it would be restored and the path without any backup would not be reached.
    ASSERT_TRUE(fs::exists(Backup(1)));
    WriteFile(Backup(1), Garbage(2048));
    LogCapture log;
    auto store = Open();
    // Both backups are tried and reported, one line for each.
    EXPECT_EQ(2u, log.Count("is unusable too"));
    EXPECT_EQ(1u, log.Count("no usable backup, starting with an empty preferences store"));
    EXPECT_TRUE(store->Entries().empty());
    auto badBackups = FilesStartingWith(Dir(), "prefs.sqlite.bak.corrupt-");
    // Two backups were bad but only one is kept aside. Both held the same bytes, so the comparison
    // below does not tell which of them it is.
    ASSERT_EQ(1u, badBackups.size());
    EXPECT_EQ(Garbage(2048), ReadFile(badBackups[0]));
    ExpectSavesAgain(std::move(store));
}

TEST_F(SqlitePrefsStoreTest, RowsTheStoreDidNotWriteAreIgnoredWithAWarning) {
    {
        auto store = Open();
        store->SetInt("good", 7);
        ASSERT_TRUE(store->Commit());
    }
    // The columns are key, type and value, with type 0 for int, 1 for float and 2 for string. The
    // first value is 2 to the power of 40, too large for 32 bits, and 1e300 is beyond the float
    // range; the other rows have a value that does not fit their type, or a type that is unknown
    // or not a number.
    RawSql(File(), "INSERT INTO prefs VALUES ('hugeInt', 0, 1099511627776);"
                   "INSERT INTO prefs VALUES ('hugeFloat', 1, 1e300);"
                   "INSERT INTO prefs VALUES ('intAsText', 0, 'twelve');"
                   "INSERT INTO prefs VALUES ('textAsInt', 2, 12);"
                   "INSERT INTO prefs VALUES ('unknownType', 9, 'x');"
                   "INSERT INTO prefs VALUES ('typeAsText', 'INT', 3);");
    const char* badKeys[] = {"hugeInt", "hugeFloat", "intAsText", "textAsInt", "unknownType", "typeAsText"};
    {
        LogCapture log;
        auto store = Open();
        // One warning for each bad row; the good row loads without one, and bad rows alone do not
        // make the file count as damaged.
        EXPECT_EQ(6u, log.Count("ignoring key"));
        for (const auto& line : log.Lines())
            EXPECT_EQ(LogLevel::WARNING, line.level) << line.text;
        for (const char* key : badKeys) {
            EXPECT_TRUE(log.Contains(std::string("'") + key + "'")) << key;
            EXPECT_FALSE(store->HasKey(key)) << key;
        }
        EXPECT_EQ((std::vector<PrefsEntry>{{"good", PrefsType::INT, 7}}), store->Entries());
        // Deleting such a key clears it from the file; overwriting one replaces it.
        store->DeleteKey("hugeInt");
        // These keys are not in memory after loading, yet the delete before and this overwrite
        // must both reach the file; a store that skipped deletes of keys it does not hold would
        // leave the row there.
        store->SetFloat("hugeFloat", 2.0f);
        ASSERT_TRUE(store->Commit());
    }
    LogCapture log;
    auto store = Open();
    // Six bad rows less the deleted one and the overwritten one leave four.
    EXPECT_EQ(4u, log.Count("ignoring key"));
    EXPECT_EQ(2.0f, store->GetFloat("hugeFloat"));
}

// Runs body in a forked child and returns its exit code (-1 when it did not exit normally).
int InChild(const std::function<int()>& body) {
    // Flushed before the fork, so that output still buffered here is not copied into the child and
    // printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    // _exit skips destructors and the test framework's shutdown. A normal exit in the child could
    // run clean-up meant for the parent.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqlitePrefsStoreTest, UnreadableBackupsAfterTheDamagedFileWasMovedAsideDoNotAbortTheStart) {
    SaveProgressAndRestart();
    WriteFile(File(), Garbage(4096));
    for (int g = 0; g < SqlitePrefsStore::BACKUP_GENERATIONS; ++g) {
        fs::remove(Backup(g));
        fs::create_directory(Backup(g)); // unreadable as a file
    }
    LogCapture log;
    std::unique_ptr<SqlitePrefsStore> store;
    // An exception here would leave the player without a store after the damaged file had already
    // been moved, so each unreadable backup has to count as unusable and the start go on.
    ASSERT_NO_THROW(store = Open());
    EXPECT_TRUE(log.Contains("no usable backup, starting with an empty preferences store"));
    auto aside = FilesStartingWith(Dir(), "prefs.sqlite.corrupt-");
    ASSERT_EQ(1u, aside.size());
    EXPECT_EQ(Garbage(4096), ReadFile(aside[0]));
    ExpectSavesAgain(std::move(store));
}

TEST_F(SqlitePrefsStoreTest, AMissingStoreBesideAMovedAsideCopyIsReportedNotSilentlyNew) {
    SaveProgressAndRestart();
    // An earlier start moved the damaged file aside and died before anything else happened.
    fs::rename(File(), Dir() / "prefs.sqlite.corrupt-1700000000");
    // With a backup present the missing store would simply be restored, so the backups go to leave
    // the moved-aside copy as the only trace of earlier progress.
    RemoveBackups();
    LogCapture log;
    auto store = Open();
    EXPECT_TRUE(log.Contains("is missing"));
    EXPECT_TRUE(log.Contains((Dir() / "prefs.sqlite.corrupt-1700000000").string()));
    EXPECT_EQ(LogLevel::ERROR, log.Lines().back().level);
    ExpectSavesAgain(std::move(store));
}

// A missing file with a backup beside it is treated as a loss and not as a first start, so the
// progress comes back instead of an empty store.
TEST_F(SqlitePrefsStoreTest, AMissingStoreIsRestoredFromItsBackup) {
    SaveProgressAndRestart();
    fs::remove(File());
    LogCapture log;
    auto store = Open();
    EXPECT_TRUE(log.Contains("is missing"));
    EXPECT_EQ(1u, log.Count("restored the last good backup"));
    ExpectProgress(*store);
}

// Sets the header's write version above 2: the file reads and checks fine but refuses every write.
void MakeWriteRefusing(const fs::path& file) {
    std::string bytes = ReadFile(file);
    // The database header takes the first 100 bytes, and offset 18 lies within it. The read
    // version at offset 19 stays as it is, which keeps the file readable.
    ASSERT_GT(bytes.size(), 100u);
    bytes[18] = 3;
    WriteFile(file, bytes);
}

TEST_F(SqlitePrefsStoreTest, AFileThatRefusesWritesIsNotTrustedAtOpen) {
    SaveProgressAndRestart();
    MakeWriteRefusing(File());
    LogCapture log;
    auto store = Open();
    // Reading and the integrity check both pass on this file, so only an attempted write at open
    // can reveal the problem before progress is lost in a later commit.
    EXPECT_TRUE(log.Contains("does not take a write"));
    EXPECT_EQ(1u, log.Count("restored the last good backup"));
    ExpectProgress(*store);
    ExpectSavesAgain(std::move(store));
}

TEST_F(SqlitePrefsStoreTest, ACommitThatFailsTwiceMovesTheSessionIntoARestoredBackup) {
    SaveProgressAndRestart();
    auto store = Open();
    // These two changes exist only in memory when the file breaks; they are what has to be carried
    // over into the restored backup.
    store->SetInt("numSessions", 4);
    store->SetString("session", "values");
    // The file breaks under the running game: its table is gone, every write fails.
    RawSql(File(), "DROP TABLE prefs; CREATE TABLE other (x);");
    LogCapture log;
    // One call covers the whole rescue: it fails, tries again, moves the broken file aside,
    // restores the backup, applies the session's values and still reports success.
    EXPECT_TRUE(store->Commit());
    EXPECT_TRUE(log.Contains("refused two commits in a row"));
    EXPECT_TRUE(log.Contains("restored from the backup"));
    EXPECT_EQ(1u, FilesStartingWith(Dir(), "prefs.sqlite.corrupt-").size());
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("later", 1);
    EXPECT_TRUE(store->Commit());
    store.reset();

    log.Clear();
    auto reopened = Open();
    EXPECT_EQ(0u, log.Count("cannot be used"));
    // The session's 4 wins over the 3 in the backup, while keys that the session did not touch
    // come from the backup.
    EXPECT_EQ(4, reopened->GetInt("numSessions"));
    EXPECT_EQ("values", reopened->GetString("session"));
    EXPECT_EQ(1, reopened->GetInt("later"));
    EXPECT_EQ(R"({"spaces":[1,2,3]})", reopened->GetString("mergeAreaState"));
    // The 203 entries of saved progress plus "session" and "later".
    EXPECT_EQ(205u, reopened->Entries().size());
}

TEST_F(SqlitePrefsStoreTest, AReadOnlyFolderPlaysOnTheSavedProgressAndSaysNothingIsSaved) {
    SaveProgressAndRestart();
    const std::string before = ReadFile(File());
    // Runs in a child because giving up root cannot be undone in the test's own process. Each
    // return code names the step that failed, and 0 means that all held.
    const int code = InChild([&] {
        // The folder belongs to someone else (root sees every folder writable, so it becomes nobody).
        if (getuid() == 0) {
            // The group is changed first, since a process that is no longer root may not change
            // it.
            if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
        } else {
            fs::permissions(Dir(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        LogCapture log;
        auto store = Open();
        if (!store->IsReadOnly() || store->IsPersistent()) return 1;
        if (!log.Contains("NOTHING WILL BE SAVED")) return 2;
        if (log.Contains("cannot be used")) return 3;
        // The progress is still readable: all 203 entries are there, though no commit can succeed.
        if (store->GetInt("numSessions") != 3 || store->Entries().size() != 203u) return 4;
        store->SetInt("numSessions", 9);
        if (store->Commit()) return 5;
        return 0;
    });
    // Permissions on the folder outlive the child, so they are given back before the parent
    // reopens the store and before the folder is removed.
    fs::permissions(Dir(), fs::perms::owner_all);
    EXPECT_EQ(0, code);
    EXPECT_EQ(before, ReadFile(File()));
    EXPECT_TRUE(FilesStartingWith(Dir(), "prefs.sqlite.corrupt-").empty());
    ExpectProgress(*Open());
}

TEST_F(SqlitePrefsStoreTest, KeepsThreeGenerationsOfBackupsAndRestoresTheNewestUsable) {
    // Each start backs up what it finds, so start 4 saves session 3. The empty store backed up by
    // start 1 has been pushed out by then.
    for (int session = 1; session <= 4; ++session) {
        auto store = Open();
        store->SetInt("session", session);
        ASSERT_TRUE(store->Commit());
    }
    // The last three opens found sessions 3, 2 and 1.
    for (int g = 0; g < SqlitePrefsStore::BACKUP_GENERATIONS; ++g) {
        test::StoreTestDir other;
        fs::copy_file(Backup(g), other.Path() / SqlitePrefsStore::FILE_NAME);
        // Generation 0 gives 3 - 0 = 3, generation 1 gives 2 and generation 2 gives 1.
        EXPECT_EQ(3 - g, SqlitePrefsStore::Open(other.Path())->GetInt("session")) << g;
    }
    EXPECT_FALSE(fs::exists(Backup(SqlitePrefsStore::BACKUP_GENERATIONS)));

    WriteFile(File(), Garbage(4096));
    // With the file and the newest backup both bad, the next candidate is generation 1, which
    // holds session 2.
    WriteFile(Backup(0), Garbage(4096));
    LogCapture log;
    auto store = Open();
    EXPECT_TRUE(log.Contains("restored the last good backup '" + Backup(1).string() + "'"));
    EXPECT_EQ(2, store->GetInt("session"));
}

TEST_F(SqlitePrefsStoreTest, AStoreWhoseContentFailsTheCheckPushesNoGoodBackupOut) {
    // The check returns true for good content; when it returns false, the text it puts in problem
    // appears in the log message.
    auto check = [](PrefsStore& store, std::string& problem) {
        if (!store.HasKey("foreign")) return true;
        problem = "foreign content";
        return false;
    };
    for (int session = 1; session <= 3; ++session) {
        auto store = SqlitePrefsStore::Open(Dir(), check);
        store->SetInt("session", session);
        ASSERT_TRUE(store->Commit());
    }
    // Content from elsewhere lands in the file (a journal played onto it, say).
    RawSql(File(), "INSERT INTO prefs VALUES ('foreign', 0, 1);");
    std::vector<std::string> backups;
    for (int g = 0; g < SqlitePrefsStore::BACKUP_GENERATIONS; ++g)
        backups.push_back(ReadFile(Backup(g)));
    // Four starts are one more than the generations kept, so if each start made a backup, all the
    // good ones would be gone by the end.
    for (int start = 0; start < 4; ++start) {
        LogCapture log;
        auto store = SqlitePrefsStore::Open(Dir(), check);
        EXPECT_TRUE(log.Contains("not backed up, its content fails a check (foreign content)"));
        // Failing the check stops only the backup; the store itself still opens and can save.
        EXPECT_TRUE(store->IsPersistent());
    }
    for (int g = 0; g < SqlitePrefsStore::BACKUP_GENERATIONS; ++g)
        EXPECT_EQ(backups[g], ReadFile(Backup(g))) << g;

    // Rows the store never wrote fail its own check the same way.
    RawSql(File(), "DELETE FROM prefs WHERE key = 'foreign'; INSERT INTO prefs VALUES ('odd', 9, 'x');");
    LogCapture log;
    SqlitePrefsStore::Open(Dir(), check);
    EXPECT_TRUE(log.Contains("1 rows the store did not write"));
    // The foreign key is gone, so the caller's check passes and the odd row alone holds the backup
    // back. A new backup would have replaced generation 0, so comparing that one is enough.
    EXPECT_EQ(backups[0], ReadFile(Backup(0)));
}

TEST_F(SqlitePrefsStoreTest, AKillDuringTheVeryFirstCreationLeavesNothingTheNextStartCallsDamaged) {
    // The first start cannot write a byte (a full disk, or killed before anything reached it).
    const int code = InChild([&] {
        // Going over the file size limit raises SIGXFSZ, which kills the process by default. With
        // the signal ignored, the write fails with an error that the store has to handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        // A limit of 0 stops any file from growing. It is set in the child, so the parent can
        // still write.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        auto store = Open();
        return store->IsPersistent() ? 1 : 0;
    });
    ASSERT_EQ(0, code);
    EXPECT_FALSE(fs::exists(File())) << "no empty store file in place";
    LogCapture log;
    auto store = Open();
    // The start after a failed creation must be as quiet as a first one. The text after the check
    // is evaluated only on failure, when there is at least one line to show.
    EXPECT_EQ(0u, log.Lines().size()) << log.Lines()[0].text;
    EXPECT_TRUE(FilesStartingWith(Dir(), "prefs.sqlite.corrupt-").empty());
    ExpectSavesAgain(std::move(store));
}

TEST_F(SqlitePrefsStoreTest, OnlyTheNewestFewMovedAsideFilesAreKept) {
    SaveProgressAndRestart();
    // Makes six old copies numbered 10 to 15, each with a "-wal" side file, so twelve files before
    // the clean-up.
    for (int i = 0; i < 6; ++i) {
        WriteFile(Dir() / ("prefs.sqlite.corrupt-17000000" + std::to_string(10 + i)), "old");
        WriteFile(Dir() / ("prefs.sqlite.corrupt-17000000" + std::to_string(10 + i) + "-wal"), "old");
    }
    WriteFile(Dir() / "prefs.sqlite.bak.corrupt-1700000010", "old");
    Open();
    auto kept = FilesStartingWith(Dir(), "prefs.sqlite.corrupt-");
    // The numbers have the same length, so sorting by name also sorts from oldest to newest;
    // copies 13, 14 and 15 are expected to remain.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(6u, kept.size()) << "three files, each with its side file";
    EXPECT_EQ(Dir() / "prefs.sqlite.corrupt-1700000013", kept[0]);
    // Moved-aside backups are counted apart from stores: this one has the oldest number of all and
    // still stays.
    EXPECT_EQ(1u, FilesStartingWith(Dir(), "prefs.sqlite.bak.corrupt-").size());
}

TEST_F(SqlitePrefsStoreTest, WithoutAUsableFolderValuesLiveInMemoryAndCommitsFail) {
    // A plain file as the parent makes creating the folder fail for root as well, which a
    // permission change would not.
    WriteFile(Dir() / "notAFolder", "x");
    LogCapture log;
    auto store = SqlitePrefsStore::Open(Dir() / "notAFolder" / "data");
    EXPECT_GE(log.Count("Cannot create"), 1u);
    // Open gives a working store even without a file, so callers need not handle null here; they
    // learn of the trouble through IsPersistent and Commit.
    ASSERT_NE(nullptr, store);
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("coins", 5);
    EXPECT_EQ(5, store->GetInt("coins"));
    log.Clear();
    EXPECT_FALSE(store->Commit());
    EXPECT_TRUE(log.Contains("Preferences not saved"));
}

// Sets or clears an environment variable for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied because a later setenv may invalidate the pointer that getenv
        // returned. A variable that was not set stays nullopt and is unset again at the end.
        if (const char* old = std::getenv(name)) _old = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(_old); }
    // A copy would restore the old value a second time, possibly after another change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            setenv(_name, value->c_str(), 1);
        else
            unsetenv(_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(SqlitePrefsStoreDataDirTest, FollowsTheDesktopDataFolderConvention) {
    // An xdg of nullopt means the variable is not set, which is a different case from being set to
    // an empty string; both fall back to the folder under HOME.
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/data", "/srv/data/pitlane"},
        {std::nullopt, "/home/racer/.local/share/pitlane"},
        {"", "/home/racer/.local/share/pitlane"},
        {"relative/data", "/home/racer/.local/share/pitlane"}, // only absolute paths count
    };
    ScopedEnv home("HOME", "/home/racer");
    for (const auto& c : cases) {
        // Created anew in each round, so every case starts from the environment as it was before
        // the loop.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(fs::path(c.expected), SqlitePrefsStore::DefaultDataDir()) << c.xdg.value_or("(unset)");
    }
}

} // namespace
} // namespace pitlane::engine
