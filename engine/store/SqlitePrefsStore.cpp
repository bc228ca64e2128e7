#include "engine/store/SqlitePrefsStore.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// Reads with plain system calls: a folder or an I/O error in place of the file is a reason, never an
// exception.
bool ReadWholeFile(const fs::path& from, std::string& bytes, std::string& reason) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = fmt::format("cannot open '{}': {}", from.string(), std::strerror(errno));
        return false;
    }
    bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = fmt::format("cannot read '{}': {}", from.string(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteWholeFile(const fs::path& to, const std::string& bytes, std::string& reason) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = fmt::format("cannot create '{}': {}", to.string(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = fmt::format("cannot write '{}': {}", to.string(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        reason = fmt::format("cannot write '{}': {}", to.string(), std::strerror(errno));
        return false;
    }
    return true;
}

bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::string& reason) {
    std::string bytes;
    if (!ReadWholeFile(from, bytes, reason)) return false;
    fs::path temp = to;
    temp += ".tmp";
    std::error_code ec;
    if (WriteWholeFile(temp, bytes, reason) && RenameSynced(temp, to, reason)) return true;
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
    int ignoredRows = 0; // rows refused at open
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

constexpr const char* CREATE_TABLE =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Opens the file, checks it and reads every row (into values, unless it is null). A file without the
// store's table counts as unusable. readOnly opens it for reading only (a folder that cannot be written).
std::unique_ptr<SqlitePrefsStore::Connection> OpenConnection(const fs::path& file, bool readOnly,
                                                             PrefsMap* values, int& ignoredRows,
                                                             std::string& reason, bool& busy) {
    auto conn = std::make_unique<SqlitePrefsStore::Connection>();
    BusyProbe probe{conn.get(), busy};
    ignoredRows = 0;
    int rc = SQLITE_OK;
    if (readOnly) {
        rc = sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr);
        // A store in WAL mode needs its shared-memory file; in a folder that cannot hold one, read the file
        // as it stands.
        if (rc == SQLITE_OK && sqlite3_exec(conn->db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr,
                                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(conn->db);
            conn->db = nullptr;
            char* uri = sqlite3_mprintf("file:%q?immutable=1", file.c_str());
            rc = sqlite3_open_v2(uri, &conn->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            sqlite3_free(uri);
        }
    } else {
        rc = sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READWRITE, nullptr);
    }
    if (rc != SQLITE_OK) {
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
    if (!tableExists) {
        reason = "the file holds no preferences table";
        return nullptr;
    }

    // WAL with a full sync at every commit: a commit that returned survives a kill and a power cut.
    if (!readOnly && (!Exec(conn->db, "PRAGMA journal_mode=WAL", reason) ||
                      !Exec(conn->db, "PRAGMA synchronous=FULL", reason)))
        return nullptr;

    Stmt select = Prepare(conn->db, "SELECT key, type, value FROM prefs", reason);
    if (!select) return nullptr;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key;
        PrefsValue value;
        std::string problem;
        if (DecodeRow(select.get(), key, value, problem)) {
            if (values) values->Set(key, std::move(value));
        } else {
            ++ignoredRows;
            LogSink::Warning(
                fmt::format("Preferences store '{}': ignoring key '{}': {}", file.string(), key, problem));
        }
    }
    if (rc != SQLITE_DONE) {
        reason = DbError(conn->db);
        return nullptr;
    }
    select.reset();
    if (readOnly) return conn;

    conn->upsert =
        Prepare(conn->db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", reason);
    conn->remove = Prepare(conn->db, "DELETE FROM prefs WHERE key = ?1", reason);
    conn->removeAll = Prepare(conn->db, "DELETE FROM prefs", reason);
    if (!conn->upsert || !conn->remove || !conn->removeAll) return nullptr;
    return conn;
}

// A file that reads fine may still refuse every write (a damaged header, say): one small committed write
// at open proves it takes them before the session's progress is trusted to it.
bool ProveWritable(sqlite3* db, std::string& reason) {
    if (!Exec(db, "BEGIN IMMEDIATE", reason)) return false;
    bool ok = false;
    {
        Stmt version = Prepare(db, "PRAGMA user_version", reason);
        if (version && sqlite3_step(version.get()) == SQLITE_ROW) {
            const int next = (sqlite3_column_int(version.get(), 0) + 1) & 0x3FFFFFFF;
            version.reset();
            ok = Exec(db, fmt::format("PRAGMA user_version = {}", next).c_str(), reason) &&
                 Exec(db, "COMMIT", reason);
        } else if (version) {
            reason = DbError(db);
        }
    }
    if (!ok && !sqlite3_get_autocommit(db)) {
        std::string ignored;
        Exec(db, "ROLLBACK", ignored);
    }
    return ok;
}

// True when the data folder, or the store file in it, cannot be written by this process.
bool FolderIsReadOnly(const fs::path& file) {
    const fs::path dir = file.parent_path();
    struct statvfs fsInfo {};
    if (::statvfs(dir.c_str(), &fsInfo) == 0 && (fsInfo.f_flag & ST_RDONLY)) return true;
    if (::access(dir.c_str(), W_OK) != 0 && errno != ENOENT) return true;
    return ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0;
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

// Moved-aside files of one name (prefs.sqlite, prefs.sqlite.bak, ...) with their side files, oldest first.
std::map<std::string, std::vector<std::pair<std::pair<long long, long long>, std::string>>>
AsideFilesByName(const fs::path& dir, const std::string& prefix) {
    std::map<std::string, std::vector<std::pair<std::pair<long long, long long>, std::string>>> byName;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.find(".corrupt-");
        if (name.rfind(prefix, 0) != 0 || at == std::string::npos) continue;
        std::string stem = name;
        for (const char* suffix : COMPANION_SUFFIXES) {
            const std::string s = suffix;
            if (stem.size() > s.size() && stem.compare(stem.size() - s.size(), s.size(), s) == 0) {
                stem.resize(stem.size() - s.size());
                break;
            }
        }
        if (stem != name) continue; // side files go with their main file
        // .corrupt-<unix time> or .corrupt-<unix time>-<n>
        long long seconds = 0, n = 0;
        std::sscanf(name.c_str() + at, ".corrupt-%lld-%lld", &seconds, &n);
        byName[name.substr(0, at)].push_back({{seconds, n}, name});
    }
    for (auto& [base, files] : byName)
        std::sort(files.begin(), files.end());
    return byName;
}

// Keeps the newest few moved-aside files of each name: repeated damage must not fill the folder.
void PruneAsideFiles(const fs::path& file) {
    const fs::path dir = file.parent_path();
    for (auto& [base, files] : AsideFilesByName(dir, file.filename().string())) {
        for (size_t i = 0; i + SqlitePrefsStore::KEPT_ASIDE_FILES < files.size(); ++i) {
            std::error_code ec;
            fs::remove(dir / files[i].second, ec);
            for (const char* suffix : COMPANION_SUFFIXES)
                fs::remove(dir / (files[i].second + suffix), ec);
        }
    }
}

// The newest moved-aside copy of the store file itself, if any.
fs::path NewestAsideFile(const fs::path& file) {
    auto byName = AsideFilesByName(file.parent_path(), file.filename().string());
    auto it = byName.find(file.filename().string());
    if (it == byName.end() || it->second.empty()) return {};
    return file.parent_path() / it->second.back().second;
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(fs::path file, ContentCheck contentCheck)
    : _file(std::move(file)), _contentCheck(std::move(contentCheck)) {}

SqlitePrefsStore::~SqlitePrefsStore() = default;

fs::path SqlitePrefsStore::BackupPath(int generation) const {
    fs::path backup = WithSuffix(_file, BACKUP_SUFFIX);
    return generation == 0 ? backup : WithSuffix(backup, fmt::format(".{}", generation));
}

bool SqlitePrefsStore::Attach(std::string& reason) {
    bool busy = false;
    return Attach(reason, busy);
}

bool SqlitePrefsStore::Attach(std::string& reason, bool& busy, bool keepValues) {
    PrefsMap values;
    int ignoredRows = 0;
    auto conn = OpenConnection(_file, false, keepValues ? nullptr : &values, ignoredRows, reason, busy);
    if (conn && !ProveWritable(conn->db, reason)) {
        const int code = sqlite3_errcode(conn->db) & 0xFF;
        busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        reason = fmt::format("it does not take a write: {}", reason);
        return false;
    }
    if (conn) busy = false;
    if (!conn) return false;
    _db = std::move(conn);
    _db->ignoredRows = ignoredRows;
    if (!keepValues) _values = std::move(values);
    return true;
}

bool SqlitePrefsStore::AttachReadOnly(std::string& reason) {
    PrefsMap values;
    int ignoredRows = 0;
    bool busy = false;
    if (!OpenConnection(_file, true, &values, ignoredRows, reason, busy)) return false;
    _values = std::move(values);
    _readOnly = true;
    return true;
}

bool SqlitePrefsStore::CreateFresh(std::string& reason) {
    // Built under a temporary name and renamed into place: a kill half-way leaves no empty or table-less
    // store file behind, only a leftover that the next creation removes.
    const fs::path temp = WithSuffix(_file, ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    RemoveCompanions(temp);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK &&
              Exec(db, "PRAGMA journal_mode=DELETE", reason) && Exec(db, CREATE_TABLE, reason);
    if (!ok && reason.empty()) reason = DbError(db);
    sqlite3_close_v2(db);
    RemoveCompanions(temp);
    if (ok) {
        RemoveCompanions(_file);
        ok = RenameSynced(temp, _file, reason);
    }
    if (!ok) {
        fs::remove(temp, ec);
        return false;
    }
    return Attach(reason);
}

bool SqlitePrefsStore::RestoreBackup(std::string& used, std::string& problems, bool keepValues) {
    for (int generation = 0; generation < BACKUP_GENERATIONS; ++generation) {
        const fs::path backup = BackupPath(generation);
        std::error_code ec;
        if (!fs::exists(backup, ec)) continue;
        std::string reason;
        bool busy = false;
        RemoveCompanions(_file);
        if (CopyFileAtomic(backup, _file, reason) && Attach(reason, busy, keepValues)) {
            used = backup.string();
            return true;
        }
        _db.reset();
        std::string badReason;
        fs::path badAside = MoveAside(backup, badReason);
        const std::string line = fmt::format("Backup '{}' of the preferences store is unusable too ({}); {}",
                                             backup.string(), reason, AsideText(badAside, badReason));
        LogSink::Error(line);
        problems += (problems.empty() ? "" : "; ") + line;
        fs::remove(_file, ec);
    }
    return false;
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& dataDir, ContentCheck contentCheck) {
    std::unique_ptr<SqlitePrefsStore> store(
        new SqlitePrefsStore(dataDir / FILE_NAME, std::move(contentCheck)));
    try {
        store->OpenFile();
    } catch (const std::exception& e) {
        // Nothing that goes wrong in here may take the game down; what was read stays in memory.
        store->_db.reset();
        LogSink::Error(fmt::format("Preferences store '{}' could not be opened ({}): settings will not be "
                                   "saved this session.",
                                   store->_file.string(), e.what()));
    }
    return store;
}

void SqlitePrefsStore::OpenFile() {
    const fs::path dataDir = _file.parent_path();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
        LogSink::Error(fmt::format("Cannot create the data folder '{}': {}", dataDir.string(), ec.message()));
    PruneAsideFiles(_file);

    std::string reason;
    const bool existed = fs::exists(_file, ec);
    if (existed) {
        bool busy = false;
        if (Attach(reason, busy)) {
            TakeBackup();
            return;
        }
        _db.reset();
        if (busy) {
            // Locked by another program (a second copy of the game): the file is fine, so it is left alone.
            LogSink::Error(
                fmt::format("Preferences store '{}' is in use by another program ({}): settings are "
                            "kept in memory only and will not be saved this session.",
                            _file.string(), reason));
            return;
        }
    }
    if (FolderIsReadOnly(_file)) {
        std::string readReason;
        if (existed && AttachReadOnly(readReason)) {
            LogSink::Error(
                fmt::format("The data folder '{}' cannot be written: playing on the saved progress "
                            "of '{}', but NOTHING WILL BE SAVED this session.",
                            dataDir.string(), _file.string()));
        } else {
            LogSink::Error(fmt::format(
                "The data folder '{}' cannot be written{}: settings will not be saved "
                "this session.",
                dataDir.string(),
                existed ? fmt::format(" and '{}' cannot be read ({}; {})", _file.string(), reason, readReason)
                        : ""));
        }
        return;
    }

    std::string problem;
    if (existed) {
        std::string asideReason;
        fs::path aside = MoveAside(_file, asideReason);
        problem = fmt::format("Preferences store '{}' cannot be used ({}); {}", _file.string(), reason,
                              AsideText(aside, asideReason));
    } else {
        // A missing file beside backups or moved-aside copies was lost, not never made: say so, and use the
        // backups.
        const fs::path aside = NewestAsideFile(_file);
        if (fs::exists(BackupPath(0), ec) || fs::exists(BackupPath(1), ec) || fs::exists(BackupPath(2), ec) ||
            !aside.empty())
            problem = fmt::format("Preferences store '{}' is missing{}", _file.string(),
                                  aside.empty() ? std::string()
                                                : fmt::format(" (an earlier start moved a damaged copy to "
                                                              "'{}')",
                                                              aside.string()));
    }
    std::string used, backupProblems;
    if (RestoreBackup(used, backupProblems, false)) {
        LogSink::Error(fmt::format("{}; restored the last good backup '{}'.", problem, used));
        return;
    }
    RemoveCompanions(_file);
    fs::remove(_file, ec);
    std::string freshReason;
    if (CreateFresh(freshReason)) {
        if (!problem.empty())
            LogSink::Error(
                fmt::format("{}; no usable backup, starting with an empty preferences store.", problem));
        TakeBackup();
    } else if (problem.empty()) {
        // Nothing to recover: the folder or file system refuses a new file.
        LogSink::Error(
            fmt::format("Cannot create the preferences store '{}' ({}): settings will not be saved "
                        "this session.",
                        _file.string(), freshReason));
    } else {
        LogSink::Error(
            fmt::format("{}; no usable backup, and no fresh store can be created ({}): settings will "
                        "not be saved this session.",
                        problem, freshReason));
    }
}

bool SqlitePrefsStore::ContentPasses(std::string& problem) {
    if (_db && _db->ignoredRows > 0) {
        problem = fmt::format("{} rows the store did not write", _db->ignoredRows);
        return false;
    }
    if (_contentCheck) {
        try {
            return _contentCheck(*this, problem);
        } catch (const std::exception& e) {
            problem = e.what();
            return false;
        }
    }
    return true;
}

void SqlitePrefsStore::TakeBackup() {
    // A store whose content looks wrong (a foreign journal played onto it, say) pushes no good backup out.
    std::string problem;
    if (!ContentPasses(problem)) {
        LogSink::Warning(
            fmt::format("Preferences store '{}' not backed up, its content fails a check ({}); the "
                        "earlier backups are kept.",
                        _file.string(), problem));
        return;
    }
    // VACUUM INTO reads through the connection, so the copy includes what still sits in the write-ahead log.
    const fs::path backup = BackupPath(0);
    fs::path temp = WithSuffix(backup, ".tmp");
    std::error_code ec;
    fs::remove(temp, ec);
    std::string reason;
    Stmt vacuum = Prepare(_db->db, "VACUUM INTO ?1", reason);
    const std::string tempName = temp.string();
    bool ok = vacuum &&
              sqlite3_bind_text(vacuum.get(), 1, tempName.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
              Run(_db->db, vacuum.get(), reason);
    if (ok) {
        // The oldest generation goes; the others move one down.
        for (int generation = BACKUP_GENERATIONS - 1; generation > 0; --generation) {
            if (fs::exists(BackupPath(generation - 1), ec))
                fs::rename(BackupPath(generation - 1), BackupPath(generation), ec);
        }
        ok = RenameSynced(temp, backup, reason);
    }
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

bool SqlitePrefsStore::WriteDirty(std::string& reason, int& failCode) {
    sqlite3* db = _db->db;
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
        failCode = sqlite3_extended_errcode(db) & 0xFF;
        // Memory still holds every change and they stay dirty, so the next attempt writes them all again.
        if (!sqlite3_get_autocommit(db)) {
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
        }
        return false;
    }
    _dirty.clear();
    _clearAll = false;
    return true;
}

bool SqlitePrefsStore::FallBackToFreshFile(const std::string& why) {
    _db.reset();
    std::string asideReason;
    const fs::path aside = MoveAside(_file, asideReason);
    // Every value of this session goes into the new file, whatever the restored backup holds.
    _clearAll = true;
    for (const auto& entry : _values.Entries())
        _dirty.insert(entry.key);
    std::string used, problems, freshReason;
    bool attached = RestoreBackup(used, problems, true);
    if (!attached) {
        std::error_code ec;
        fs::remove(_file, ec);
        attached = CreateFresh(freshReason);
    }
    std::string reason;
    int failCode = SQLITE_OK;
    if (attached && WriteDirty(reason, failCode)) {
        LogSink::Error(fmt::format("Preferences store '{}' refused two commits in a row ({}); {}; this "
                                   "session's values are saved in a fresh store {}.",
                                   _file.string(), why, AsideText(aside, asideReason),
                                   used.empty() ? "(no usable backup)"
                                                : fmt::format("restored from the backup '{}'", used)));
        return true;
    }
    _db.reset();
    LogSink::Error(fmt::format("Preferences not saved to '{}' ({}); no fresh store takes them either ({}): "
                               "settings will not be saved this session.",
                               _file.string(), why, attached ? reason : freshReason));
    return false;
}

bool SqlitePrefsStore::Commit() {
    try {
        if (_beforeCommit) _beforeCommit();
        if (!_db) {
            // Said once: the steady save would repeat it every few seconds.
            if (!_reportedNotSaving)
                LogSink::Error(
                    fmt::format(fmt::runtime(_readOnly ? "Preferences not saved: the data folder of '{}' "
                                                         "cannot be written."
                                                       : "Preferences not saved: the store file '{}' "
                                                         "could not be opened at start."),
                                _file.string()));
            _reportedNotSaving = true;
            return false;
        }
        if (!_clearAll && _dirty.empty()) return true;

        std::string reason;
        int failCode = SQLITE_OK;
        if (WriteDirty(reason, failCode)) return true;
        // Another copy of the game writing, or a full disk: the file is fine, the next commit tries again.
        if (failCode == SQLITE_BUSY || failCode == SQLITE_LOCKED || failCode == SQLITE_FULL) {
            LogSink::Error(fmt::format("Preferences not saved to '{}': {}", _file.string(), reason));
            return false;
        }
        std::string again;
        if (WriteDirty(again, failCode)) {
            LogSink::Warning(fmt::format("Preferences store '{}': a commit failed ({}), the retry succeeded.",
                                         _file.string(), reason));
            return true;
        }
        return FallBackToFreshFile(reason == again ? reason : reason + "; then " + again);
    } catch (const std::exception& e) {
        LogSink::Error(fmt::format("Preferences not saved to '{}': {}", _file.string(), e.what()));
        return false;
    }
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
