#pragma once
// Preferences store kept in one SQLite file in the user's data folder (desktop and runner). Everything is
// read into memory at open; sets change memory and mark keys dirty; Commit writes the dirty keys in one fully
// synced transaction. The store never throws a good save away: a file that cannot be read is moved aside
// and the newest usable of a few backups (taken at the last good opens) is used; a file that stops taking
// commits is swapped for a restored backup holding the session's values; a read-only folder plays on its
// saved progress without saving.

#include "engine/store/PrefsMap.h"
#include "engine/store/PrefsStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace pitlane::engine {

class SqlitePrefsStore : public PrefsStore {
  public:
    static constexpr const char* FILE_NAME = "prefs.sqlite";
    static constexpr const char* BACKUP_SUFFIX = ".bak";
    // Backups of the last good opens: prefs.sqlite.bak (newest), .bak.1, .bak.2.
    static constexpr int BACKUP_GENERATIONS = 3;
    // Moved-aside files kept per name; older ones are removed at open.
    static constexpr int KEPT_ASIDE_FILES = 3;

    // A check of the content of an opened store that the store cannot make itself (the game's verification
    // value, say). False, with the problem, keeps the store from becoming a backup.
    using ContentCheck = std::function<bool(PrefsStore& store, std::string& problem)>;

    // Opens (or creates) dataDir/prefs.sqlite, creating the folder. Never throws: a missing file with a
    // backup, or an unreadable, corrupt or unwritable file, is moved aside (prefs.sqlite.corrupt-<unix
    // time>) and the newest usable backup is restored, or an empty store is started when none is usable;
    // each case is logged as an error. A folder that cannot be written opens read-only. When not even a
    // fresh file can be created the store still works, in memory only, and every Commit fails.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& dataDir,
                                                  ContentCheck contentCheck = {});

    // $XDG_DATA_HOME/pitlane when that is an absolute path, else $HOME/.local/share/pitlane.
    static std::filesystem::path DefaultDataDir();

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    int GetInt(const std::string& key, int def = 0) override { return _values.Get(key, def); }
    float GetFloat(const std::string& key, float def = 0) override { return _values.Get(key, def); }
    std::string GetString(const std::string& key, const std::string& def = "") override {
        return _values.Get(key, def);
    }

    void SetInt(const std::string& key, int value) override { Put(key, value); }
    void SetFloat(const std::string& key, float value) override { Put(key, value); }
    void SetString(const std::string& key, const std::string& value) override { Put(key, value); }

    bool HasKey(const std::string& key) override { return _values.Has(key); }
    std::optional<PrefsType> TypeOfKey(const std::string& key) const override {
        return _values.TypeOfKey(key);
    }
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;

    bool Commit() override;
    std::vector<PrefsEntry> Entries() const override { return _values.Entries(); }

    // Runs at the start of every Commit (a front end keeps files that must never lag the saved state).
    void SetBeforeCommit(std::function<void()> beforeCommit) { _beforeCommit = std::move(beforeCommit); }

    const std::filesystem::path& FilePath() const { return _file; }
    // Generation 0 is the newest backup.
    std::filesystem::path BackupPath(int generation = 0) const;
    // False when no store file could be opened or the folder is read-only: the values then live only as
    // long as this object.
    bool IsPersistent() const { return _db != nullptr; }
    // The saved progress was read from a folder that cannot be written; nothing is saved.
    bool IsReadOnly() const { return _readOnly; }

    // The open database with its prepared statements (defined with the implementation).
    struct Connection;

  private:
    explicit SqlitePrefsStore(std::filesystem::path file, ContentCheck contentCheck);
    void OpenFile();
    void Put(const std::string& key, PrefsValue value);
    // Opens the file and, unless keepValues, reads its rows into memory; then proves it takes a write.
    bool Attach(std::string& reason, bool& busy, bool keepValues = false);
    bool Attach(std::string& reason);
    bool AttachReadOnly(std::string& reason);
    // Puts the newest usable backup in place of the (missing or moved-aside) file; names it in `used`.
    bool RestoreBackup(std::string& used, std::string& problems, bool keepValues);
    bool CreateFresh(std::string& reason);
    bool ContentPasses(std::string& problem);
    void TakeBackup();
    // One attempt at writing the dirty keys; failCode gets SQLite's primary error code.
    bool WriteDirty(std::string& reason, int& failCode);
    bool FallBackToFreshFile(const std::string& why);

    std::filesystem::path _file;
    std::unique_ptr<Connection> _db;
    PrefsMap _values;
    // Keys set or deleted since the last commit; a dirty key missing from _values is deleted at commit.
    std::set<std::string> _dirty;
    bool _clearAll = false;
    bool _readOnly = false;
    bool _reportedNotSaving = false;
    ContentCheck _contentCheck;
    std::function<void()> _beforeCommit;
};

} // namespace pitlane::engine
