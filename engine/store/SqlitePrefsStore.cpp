#include "engine/store/SqlitePrefsStore.h"

#include "engine/platform/Log.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace pitlane::engine {

namespace {

// How long a commit waits for another process that holds the file's write lock.
constexpr int BUSY_TIMEOUT_MS = 1000;
// Files SQLite keeps next to the store; they belong to it and move with it.
constexpr const char* COMPANION_SUFFIXES[] = {"-wal", "-shm", "-journal"};

struct StmtDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

std::string DbError(sqlite3* db) {
    if (!db) return "out of memory";
    return fmt::format("{} (code {})", sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

bool Exec(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    reason = fmt::format("{}: {}", sql, message ? message : DbError(db));
    sqlite3_free(message);
    return false;
}

Stmt Prepare(sqlite3* db, const char* sql, std::string& reason) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        reason = fmt::format("{}: {}", sql, DbError(db));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return Stmt(stmt);
}

// Bytes of a TEXT or BLOB column, embedded zero bytes included.
std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
    const void* data = sqlite3_column_type(stmt, column) == SQLITE_BLOB ? sqlite3_column_blob(stmt, column)
                                                                        : sqlite3_column_text(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool IsTextual(int columnType) {
    return columnType == SQLITE_TEXT || columnType == SQLITE_BLOB;
}

// One row as the store wrote it; anything else (an edited or damaged row) is refused.
bool DecodeRow(sqlite3_stmt* stmt, std::string& key, PrefsValue& value, std::string& problem) {
    if (!IsTextual(sqlite3_column_type(stmt, 0))) {
        problem = "key is not text";
        return false;
    }
    key = ColumnBytes(stmt, 0);
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
        problem = "type is not a number";
        return false;
    }
    sqlite3_int64 type = sqlite3_column_int64(stmt, 1);
    int valueType = sqlite3_column_type(stmt, 2);
    switch (type) {
    case static_cast<int>(PrefsType::INT): {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (valueType != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max()) {
            problem = "int value is not a 32-bit integer";
            return false;
        }
        value = static_cast<int>(v);
        return true;
    }
    case static_cast<int>(PrefsType::FLOAT): {
        // SQLite keeps a NaN as NULL.
        if (valueType == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        double v = sqlite3_column_double(stmt, 2);
        if (valueType != SQLITE_FLOAT ||
            (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())) {
            problem = "float value is not a 32-bit float";
            return false;
        }
        value = static_cast<float>(v);
        return true;
    }
    case static_cast<int>(PrefsType::STRING):
        if (!IsTextual(valueType)) {
            problem = "string value is not text";
            return false;
        }
        value = ColumnBytes(stmt, 2);
        return true;
    default:
        problem = fmt::format("unknown type {}", type);
        return false;
    }
}

bool SyncPath(const fs::path& path, bool directory, std::string& reason) {
    int fd = ::open(path.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        reason = fmt::format("cannot sync '{}': {}", path.string(), std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Puts a fully written and synced temp file in place of `to`, so a crash leaves either the old or the new
// one.
bool RenameSynced(const fs::path& temp, const fs::path& to, std::string& reason) {
    if (!SyncPath(temp, false, reason)) return false;
    std::error_code ec;
    fs::rename(temp, to, ec);
    if (ec) {
        reason = fmt::format("cannot rename '{}' to '{}': {}", temp.string(), to.string(), ec.message());
        return false;
    }
    SyncPath(to.parent_path(), true, reason); // best effort: the rename itself has happened
    return true;
}

bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::string& reason) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        reason = fmt::format("cannot read '{}'", from.string());
        return false;
    }
    fs::path temp = to;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            reason = fmt::format("cannot write '{}'", temp.string());
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    if (RenameSynced(temp, to, reason)) return true;
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// Renames a file that cannot be used (and SQLite's files next to it) to <name>.corrupt-<unix time>, keeping
// it for inspection. Returns the new name, or an empty path (with the reason) when it could not be moved.
fs::path MoveAside(const fs::path& file, std::string& reason) {
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string stem = fmt::format(".corrupt-{}", now);
    fs::path aside = WithSuffix(file, stem);
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec); ++n)
        aside = WithSuffix(file, fmt::format("{}-{}", stem, n));
    fs::rename(file, aside, ec);
    if (ec) {
        reason = ec.message();
        return {};
    }
    for (const char* suffix : COMPANION_SUFFIXES) {
        fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(companion, ec)) fs::rename(companion, WithSuffix(aside, suffix), ec);
    }
    return aside;
}

// Drops SQLite's side files of `file`: a stale journal must never be played onto another database.
void RemoveCompanions(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : COMPANION_SUFFIXES)
        fs::remove(WithSuffix(file, suffix), ec);
}

std::string AsideText(const fs::path& aside, const std::string& reason) {
    return aside.empty() ? fmt::format("could not move it aside ({})", reason)
                         : fmt::format("moved it to '{}'", aside.string());
}

} // namespace

struct SqlitePrefsStore::Connection {
    sqlite3* db = nullptr;
    Stmt upsert;
    Stmt remove;
    Stmt removeAll;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        upsert.reset();
        remove.reset();
        removeAll.reset();
        sqlite3_close_v2(db);
    }
};

namespace {

// Runs on every way out of OpenConnection, success included: busy ends up telling whether the
// connection's last result was SQLITE_BUSY or SQLITE_LOCKED, that is whether a failed open failed
// because another program holds the file locked (not because the file is damaged).
struct BusyProbe {
    SqlitePrefsStore::Connection* conn;
    bool& busy;
    ~BusyProbe() {
        const int code = conn->db ? sqlite3_errcode(conn->db) & 0xFF : SQLITE_OK;
        busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }
};

// Opens the file, checks it and reads every row. mayCreate allows a new file (or an empty one) to become a
// fresh store; otherwise a file without the store's table counts as unusable. busy: see BusyProbe.
std::unique_ptr<SqlitePrefsStore::Connection>
OpenConnection(const fs::path& file, bool mayCreate, PrefsMap& values, std::string& reason, bool& busy) {
    auto conn = std::make_unique<SqlitePrefsStore::Connection>();
    BusyProbe probe{conn.get(), busy};
    int flags = SQLITE_OPEN_READWRITE | (mayCreate ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &conn->db, flags, nullptr) != SQLITE_OK) {
        reason = DbError(conn->db);
        return nullptr;
    }
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_busy_timeout(conn->db, BUSY_TIMEOUT_MS);

    // A file of garbage bytes fails here; so does a damaged page of a real database.
    Stmt check = Prepare(conn->db, "PRAGMA quick_check", reason);
    if (!check) return nullptr;
    if (sqlite3_step(check.get()) != SQLITE_ROW) {
        reason = DbError(conn->db);
        return nullptr;
    }
    std::string verdict = ColumnBytes(check.get(), 0);
    if (verdict != "ok") {
        reason = fmt::format("integrity check failed: {}", verdict);
        return nullptr;
    }
    check.reset();

    Stmt hasTable = Prepare(
        conn->db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", reason);
    if (!hasTable) return nullptr;
    if (sqlite3_step(hasTable.get()) != SQLITE_ROW) {
        reason = DbError(conn->db);
        return nullptr;
    }
    bool tableExists = sqlite3_column_int(hasTable.get(), 0) > 0;
    hasTable.reset();
    if (!tableExists && !mayCreate) {
        reason = "the file holds no preferences table";
        return nullptr;
    }

    // WAL with a full sync at every commit: a commit that returned survives a kill and a power cut.
    if (!Exec(conn->db, "PRAGMA journal_mode=WAL", reason) ||
        !Exec(conn->db, "PRAGMA synchronous=FULL", reason))
        return nullptr;
    if (!tableExists &&
        !Exec(
            conn->db,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
            reason))
        return nullptr;

    Stmt select = Prepare(conn->db, "SELECT key, type, value FROM prefs", reason);
    if (!select) return nullptr;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key;
        PrefsValue value;
        std::string problem;
        if (DecodeRow(select.get(), key, value, problem))
            values.Set(key, std::move(value));
        else
            LogSink::Warning(
                fmt::format("Preferences store '{}': ignoring key '{}': {}", file.string(), key, problem));
    }
    if (rc != SQLITE_DONE) {
        reason = DbError(conn->db);
        return nullptr;
    }
    select.reset();

    conn->upsert =
        Prepare(conn->db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", reason);
    conn->remove = Prepare(conn->db, "DELETE FROM prefs WHERE key = ?1", reason);
    conn->removeAll = Prepare(conn->db, "DELETE FROM prefs", reason);
    if (!conn->upsert || !conn->remove || !conn->removeAll) return nullptr;
    return conn;
}

bool Run(sqlite3* db, sqlite3_stmt* stmt, std::string& reason) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    reason = DbError(db);
    return false;
}

bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool BindValue(sqlite3_stmt* stmt, const PrefsValue& value) {
    bool ok = sqlite3_bind_int(stmt, 2, static_cast<int>(TypeOf(value))) == SQLITE_OK;
    if (const int* i = std::get_if<int>(&value)) return ok && sqlite3_bind_int(stmt, 3, *i) == SQLITE_OK;
    if (const float* f = std::get_if<float>(&value))
        return ok && sqlite3_bind_double(stmt, 3, *f) == SQLITE_OK;
    const std::string& s = std::get<std::string>(value);
    return ok && sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(fs::path file) : _file(std::move(file)) {}

SqlitePrefsStore::~SqlitePrefsStore() = default;

fs::path SqlitePrefsStore::BackupPath() const {
    return WithSuffix(_file, BACKUP_SUFFIX);
}

bool SqlitePrefsStore::Attach(bool mayCreate, std::string& reason) {
    bool busy = false;
    return Attach(mayCreate, reason, busy);
}

bool SqlitePrefsStore::Attach(bool mayCreate, std::string& reason, bool& busy) {
    PrefsMap values;
    auto conn = OpenConnection(_file, mayCreate, values, reason, busy);
    if (conn) busy = false;
    if (!conn) return false;
    _db = std::move(conn);
    _values = std::move(values);
    return true;
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& dataDir) {
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(dataDir / FILE_NAME));
    const fs::path& file = store->_file;
    const fs::path backup = store->BackupPath();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
        LogSink::Error(fmt::format("Cannot create the data folder '{}': {}", dataDir.string(), ec.message()));

    std::string reason;
    bool existed = fs::exists(file, ec);
    bool busy = false;
    if (store->Attach(!existed, reason, busy)) {
        store->TakeBackup();
        return store;
    }
    if (busy) {
        // Locked by another program (a second copy of the game): the file is fine, so it is left alone.
        LogSink::Error(fmt::format("Preferences store '{}' is in use by another program ({}): settings are "
                                   "kept in memory only and will not be saved this session.",
                                   file.string(), reason));
        return store;
    }
    if (!existed) {
        // Nothing to recover: the folder or file system refuses a new file.
        LogSink::Error(
            fmt::format("Cannot create the preferences store '{}' ({}): settings will not be saved "
                        "this session.",
                        file.string(), reason));
        return store;
    }

    std::string asideReason;
    fs::path aside = MoveAside(file, asideReason);
    std::string problem = fmt::format("Preferences store '{}' cannot be used ({}); {}", file.string(), reason,
                                      AsideText(aside, asideReason));
    if (fs::exists(backup, ec)) {
        std::string backupReason;
        RemoveCompanions(file);
        if (CopyFileAtomic(backup, file, backupReason) && store->Attach(false, backupReason)) {
            LogSink::Error(fmt::format("{}; restored the last good backup '{}'.", problem, backup.string()));
            return store;
        }
        store->_db.reset();
        std::string badReason;
        fs::path badAside = MoveAside(backup, badReason);
        LogSink::Error(fmt::format("Backup '{}' of the preferences store is unusable too ({}); {}",
                                   backup.string(), backupReason, AsideText(badAside, badReason)));
        fs::remove(file, ec);
    }
    RemoveCompanions(file);
    std::string freshReason;
    if (store->Attach(true, freshReason)) {
        LogSink::Error(
            fmt::format("{}; no usable backup, starting with an empty preferences store.", problem));
        store->TakeBackup();
    } else {
        LogSink::Error(
            fmt::format("{}; no usable backup, and no fresh store can be created ({}): settings will "
                        "not be saved this session.",
                        problem, freshReason));
    }
    return store;
}

void SqlitePrefsStore::TakeBackup() {
    // VACUUM INTO reads through the connection, so the copy includes what still sits in the write-ahead log.
    fs::path backup = BackupPath();
    fs::path temp = WithSuffix(backup, ".tmp");
    std::error_code ec;
    fs::remove(temp, ec);
    std::string reason;
    Stmt vacuum = Prepare(_db->db, "VACUUM INTO ?1", reason);
    const std::string tempName = temp.string();
    bool ok = vacuum &&
              sqlite3_bind_text(vacuum.get(), 1, tempName.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
              Run(_db->db, vacuum.get(), reason) && RenameSynced(temp, backup, reason);
    if (!ok) {
        LogSink::Warning(
            fmt::format("Cannot back up the preferences store to '{}': {}", backup.string(), reason));
        fs::remove(temp, ec);
    }
}

void SqlitePrefsStore::Put(const std::string& key, PrefsValue value) {
    if (_values.Set(key, std::move(value))) _dirty.insert(key);
}

void SqlitePrefsStore::DeleteKey(const std::string& key) {
    // Dirty even when not loaded: a row refused at load is removed from the file too.
    _values.Erase(key);
    _dirty.insert(key);
}

void SqlitePrefsStore::DeleteAll() {
    _values.Clear();
    _dirty.clear();
    _clearAll = true;
}

bool SqlitePrefsStore::Commit() {
    if (_beforeCommit) _beforeCommit();
    if (!_db) {
        LogSink::Error(fmt::format("Preferences not saved: the store file '{}' could not be opened at start.",
                                   _file.string()));
        return false;
    }
    if (!_clearAll && _dirty.empty()) return true;

    sqlite3* db = _db->db;
    std::string reason;
    bool ok = Exec(db, "BEGIN IMMEDIATE", reason);
    if (ok && _clearAll) ok = Run(db, _db->removeAll.get(), reason);
    for (auto it = _dirty.begin(); ok && it != _dirty.end(); ++it) {
        const PrefsValue* value = _values.Find(*it);
        sqlite3_stmt* stmt = value ? _db->upsert.get() : _db->remove.get();
        if (!BindKey(stmt, *it) || (value && !BindValue(stmt, *value))) {
            reason = DbError(db);
            sqlite3_clear_bindings(stmt);
            ok = false;
            break;
        }
        ok = Run(db, stmt, reason);
    }
    if (ok) ok = Exec(db, "COMMIT", reason);
    if (!ok) {
        // Memory still holds every change and they stay dirty, so the next commit tries them all again.
        if (!sqlite3_get_autocommit(db)) {
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
        }
        LogSink::Error(fmt::format("Preferences not saved to '{}': {}", _file.string(), reason));
        return false;
    }
    _dirty.clear();
    _clearAll = false;
    return true;
}

fs::path SqlitePrefsStore::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "pitlane";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "pitlane";
    std::error_code ec;
    return fs::current_path(ec) / "pitlane-data";
}

} // namespace pitlane::engine
