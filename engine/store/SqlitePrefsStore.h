#pragma once
// Preferences store kept in one SQLite file in the user's data folder (desktop and runner). Everything is
// read into memory at open; sets change memory and mark keys dirty; Commit writes the dirty keys in one fully
// synced transaction. A file that cannot be read is moved aside and the backup of the last good start is
// used.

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

    // Opens (or creates) dataDir/prefs.sqlite, creating the folder. Never throws for a missing, unreadable or
    // corrupt file: such a file is moved aside (prefs.sqlite.corrupt-<unix time>) and the backup is restored,
    // or an empty store is started when no usable backup exists; each case is logged as an error. When not
    // even a fresh file can be created the store still works, in memory only, and every Commit fails.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& dataDir);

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
    std::filesystem::path BackupPath() const;
    // False when no store file could be opened: the values then live only as long as this object.
    bool IsPersistent() const { return _db != nullptr; }

    // The open database with its prepared statements (defined with the implementation).
    struct Connection;

  private:
    explicit SqlitePrefsStore(std::filesystem::path file);
    void Put(const std::string& key, PrefsValue value);
    bool Attach(bool mayCreate, std::string& reason);
    bool Attach(bool mayCreate, std::string& reason, bool& busy);
    void TakeBackup();

    std::filesystem::path _file;
    std::unique_ptr<Connection> _db;
    PrefsMap _values;
    // Keys set or deleted since the last commit; a dirty key missing from _values is deleted at commit.
    std::set<std::string> _dirty;
    bool _clearAll = false;
    std::function<void()> _beforeCommit;
};

} // namespace pitlane::engine
