/*
 * Keeps a player's profile in one SQLite database: coins, items, venues, settings, payments,
 * objectives, power-ups, clocks and minigames. Opening checks the file before changing it,
 * migrates its schema in one transaction, then compares the wallet with the ledger. Changes pass
 * through write(), which runs a body in a transaction and, if that fails and the caller allows it,
 * queues the body to run ahead of the next write. Reads lay queued values over the stored ones, so
 * a queued change shows at once. Keys stored with a change let a repeated request take effect
 * once.
 */
#include "host/reference/profile_store.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <fstream>
#include <tuple>
#include <vector>

namespace kap {

namespace {
// Each entry moves the schema one version up; never edit an entry that has shipped, add one.
const std::vector<const char*> kMigrations = {
    // 1: coins, items, venues, settings, tutorials seen, credited grants
    "CREATE TABLE wallet(id INTEGER PRIMARY KEY CHECK(id = 1), gold INTEGER NOT NULL CHECK(gold >= 0),"
    "  platinum INTEGER NOT NULL CHECK(platinum >= 0));"
    "INSERT INTO wallet VALUES(1, 0, 0);"
    "CREATE TABLE items(category INTEGER NOT NULL, item_id INTEGER NOT NULL, owned INTEGER NOT NULL DEFAULT 0,"
    "  equipped INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(category, item_id));"
    "CREATE TABLE venues(venue_id INTEGER PRIMARY KEY, purchased INTEGER NOT NULL DEFAULT 0,"
    "  challenge_unlocked INTEGER NOT NULL DEFAULT 0, challenge_complete INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE tutorials_seen(page_id TEXT PRIMARY KEY);"
    "CREATE TABLE grants(txn_id TEXT PRIMARY KEY, gold INTEGER NOT NULL, platinum INTEGER NOT NULL);",
    // 2: the ledger, one row per change of coins; what the wallet held before it is its first row
    "CREATE TABLE ledger(seq INTEGER PRIMARY KEY AUTOINCREMENT, gold INTEGER NOT NULL, platinum INTEGER NOT NULL,"
    "  reason TEXT NOT NULL, source TEXT);"
    "CREATE INDEX ledger_source ON ledger(source) WHERE source IS NOT NULL;"
    "CREATE TRIGGER ledger_no_update BEFORE UPDATE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;"
    "CREATE TRIGGER ledger_no_delete BEFORE DELETE ON ledger BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;"
    "INSERT INTO ledger(gold, platinum, reason) SELECT gold, platinum, 'balance before the ledger' FROM wallet"
    "  WHERE gold <> 0 OR platinum <> 0;",
    // 3: objectives' progress by venue, power-ups owned and switched on
    "CREATE TABLE missions(venue_id INTEGER NOT NULL, mission_id INTEGER NOT NULL,"
    "  progress INTEGER NOT NULL DEFAULT 0 CHECK(progress >= 0), completed INTEGER NOT NULL DEFAULT 0,"
    "  failed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(venue_id, mission_id));"
    "CREATE TABLE powerups(item_id INTEGER PRIMARY KEY, owned INTEGER NOT NULL DEFAULT 0 CHECK(owned >= 0),"
    "  active INTEGER NOT NULL DEFAULT 0);",
    // 4: real-money purchases, kept from the payment side's report until they are credited
    "CREATE TABLE payments(txn_id TEXT PRIMARY KEY, product TEXT NOT NULL, platinum INTEGER NOT NULL"
    "  CHECK(platinum >= 0), credited INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL);",
    // 5: clocks that run while the app is closed (the rest, each minigame's wait) as deadlines in
    // milliseconds since the epoch, and the minigames bought
    "CREATE TABLE clocks(name TEXT PRIMARY KEY, ends_at INTEGER NOT NULL);"
    "CREATE TABLE minigames(minigame_id INTEGER PRIMARY KEY, purchased INTEGER NOT NULL DEFAULT 0);",
};

// Balances stay well inside the integers SQLite keeps exactly (beyond 2^63 it turns sums into reals).
constexpr int64_t kMaxBalance = 4'000'000'000'000'000'000;
// How long opening waits for another process's lock. open() replaces it with writeWait_ once the
// profile is ready.
constexpr std::chrono::milliseconds kOpenWait{2000};

// Finalizes its statement on every way out of a scope. SQLite accepts a null statement here, so a
// failed prepare needs no special case.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

/// The file is data, never code: no extension loading, no functions or virtual tables a schema names
/// run unless they are safe, no writing to the schema or double-quoted strings taken for literals.
void harden(sqlite3* db) {
    // These settings belong to the connection, not to the file, so each newly opened handle needs
    // them before its first statement.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // The migrations make no views, so nothing of the profile's own is lost. Triggers must stay
    // enabled: two of them keep the ledger append-only.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
    // With this off, a misspelt column in double quotes is an error instead of a piece of text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
}

/// Every object of a schema: type, name and the SQL that made it.
using SchemaObjects = std::map<std::pair<std::string, std::string>, std::string>;

// Maps type and name to the creating SQL. Indexes SQLite makes by itself, such as those for text
// primary keys, have no SQL and are entered with an empty string. A failed prepare gives an empty
// map.
SchemaObjects schemaObjects(sqlite3* db) {
    SchemaObjects out;
    Stmt st;
    if (sqlite3_prepare_v2(db, "SELECT type, name, COALESCE(sql, '') FROM sqlite_master", -1, &st.s, nullptr) != SQLITE_OK)
        return out;
    auto text = [&](int i) {
        auto* t = sqlite3_column_text(st.s, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    while (sqlite3_step(st.s) == SQLITE_ROW) out[{text(0), text(1)}] = text(2);
    return out;
}

/// What the migrations make at each version (index 0 is an empty profile), built once in memory.
const std::vector<SchemaObjects>& ownSchemas() {
    static const std::vector<SchemaObjects> schemas = [] {
        // Starts with one empty entry for version 0, so that the index is the version: after two
        // migrations the vector has three entries and the last is the schema of version 2.
        std::vector<SchemaObjects> out(1);
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        for (const char* migration : kMigrations) {
            sqlite3_exec(db, migration, nullptr, nullptr, nullptr);
            // Taken after each step, because a profile of any older version is compared with the
            // schema of its own version.
            out.push_back(schemaObjects(db));
        }
        sqlite3_close(db);
        return out;
    }();
    return schemas;
}

// "a/b/p.db" gives "a/b", "/p.db" gives "/" and "p.db" gives ".".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// False for any failure of stat, so also when a folder on the way cannot be searched.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

/// "file:" URI of a path, for opening with query parameters.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        // These would end the path, start an escape or be unprintable: "a?b" with "mode=ro"
        // becomes "file:a%3fb?mode=ro". The slash stays as it is.
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            static const char* hex = "0123456789abcdef";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + query;
}
}  // namespace

// Queued writes live in memory only, so a caller that wants a last attempt at them calls
// retryPending(true) before this runs.
ProfileStore::~ProfileStore() {
    if (db_) sqlite3_close(db_);
}

// The count of migrations is the version, so adding an entry raises it.
int ProfileStore::schemaVersion() { return int(kMigrations.size()); }

// Records the reason and closes the database, after which the query helpers answer as failed.
// Returns false so that a caller can return the call itself. The reason must be composed
// beforehand, while the handle can still be asked.
bool ProfileStore::fail(Problem problem, const std::string& why) {
    problem_ = problem;
    error_ = why;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
}

// Must run straight after the failing call, since the next call on the handle overwrites these
// values. The system's error number is kept because a full disk may show only there.
void ProfileStore::noteError() {
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    lastMessage_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
    lastErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
}

ProfileStore::Problem ProfileStore::classify() const {
    const bool memory = path_ == ":memory:";
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, SQLITE_IOERR.
    switch (lastCode_ & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Problem::InUse;
        case SQLITE_FULL: return Problem::DiskFull;
        case SQLITE_READONLY: return Problem::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return Problem::Damaged;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            // Making the shared-memory index or the log of a full disk fails as an I/O error.
            if (lastErrno_ == ENOSPC || lastErrno_ == EDQUOT) return Problem::DiskFull;
            // A folder or file that cannot be written shows as a failure to open or write the journal.
            if (!memory && (::access(folderOf(path_).c_str(), W_OK) != 0 ||
                            (exists(path_) && ::access(path_.c_str(), W_OK) != 0)))
                return Problem::ReadOnly;
            // Reached when neither a full disk nor missing write permission explains the failure.
            return (lastCode_ & 0xff) == SQLITE_IOERR ? Problem::DiskError : Problem::CannotOpen;
        case SQLITE_OK: return Problem::Damaged;  // our own finding, such as a missing wallet
        // Other codes, such as a broken constraint, count as disk errors.
        default: return Problem::DiskError;
    }
}

std::string ProfileStore::describeError(const std::string& path) const {
    switch (classify()) {
        case Problem::InUse: return "it is in use by another program";
        case Problem::DiskFull: return "the disk is full";
        case Problem::ReadOnly: {
            if (path == ":memory:") return "it is read-only";
            // Gives 0 when writing is allowed, otherwise the reason access() gave.
            auto refused = [](const std::string& p) { return ::access(p.c_str(), W_OK) == 0 ? 0 : errno; };
            const int folder = refused(folderOf(path)), own = exists(path) ? refused(path) : 0;
            // Asked first: on a read-only file system the file and its folder are refused as well,
            // and the less exact answers below would win.
            if (folder == EROFS || own == EROFS) return "it is on a read-only file system";
            if (own != 0) return "it is read-only";
            if (folder != 0) return "its folder cannot be written";
            return "it is read-only";
        }
        case Problem::Damaged: return "it is damaged (" + lastMessage_ + ")";
        case Problem::CannotOpen: return "it cannot be opened (" + lastMessage_ + ")";
        default: return "disk error (" + lastMessage_ + ")";
    }
}

// The wait is remembered even while no profile is open; open() applies it to the new connection.
void ProfileStore::setWriteWait(std::chrono::milliseconds wait) {
    writeWait_ = wait;
    if (db_) sqlite3_busy_timeout(db_, int(wait.count()));
}

// Starts from a clean state whatever was open before. On failure the database is closed, and
// problem_ and error_ say why.
bool ProfileStore::open(const std::string& path, int64_t startingGold, int64_t startingPlatinum) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    path_ = path;
    error_.clear();
    auditError_.clear();
    writeError_.clear();
    problem_ = Problem::None;
    created_ = false;
    lastCode_ = 0;
    lastMessage_.clear();
    // Writes queued for the earlier profile must not end up in this one.
    clearPending();
    if (!openDatabase(path, startingGold, startingPlatinum)) return false;
    setWriteWait(writeWait_);
    return true;
}

// The order matters: header, integrity, version, foreign objects and write permission are checked
// first, and only then does anything change the file. A refusal can therefore say that the file
// was not changed.
bool ProfileStore::openDatabase(const std::string& path, int64_t startingGold, int64_t startingPlatinum) {
    const bool memory = path == ":memory:";
    const std::string name = "profile " + path;
    if (!memory) {
        // SQLite takes a file shorter than its header for an empty database and would write over it: any
        // file that is not empty and does not start with SQLite's header is not ours to change.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            // The header is 15 letters and a zero byte, so comparing 16 bytes includes the
            // literal's own terminator. A file shorter than that fails the read and is refused
            // too.
            char head[16] = {};
            std::ifstream in(path, std::ios::binary);
            if (!in.read(head, sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0)
                return fail(Problem::Damaged, name + " is damaged (not a database); it was not changed");
        }
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        noteError();
        Problem p = classify();
        // None of the content has been checked at this point, so a verdict of damage is reported
        // as a failure to open. SQLite may hand back a handle even here; fail() closes it.
        return fail(p == Problem::Damaged ? Problem::CannotOpen : p, "cannot open " + name + ": " + describeError(path));
    }
    sqlite3_extended_result_codes(db_, 1);
    harden(db_);
    sqlite3_busy_timeout(db_, int(kOpenWait.count()));
    // For failures that SQLite reported: the problem and the wording come from the error noted
    // last.
    auto failHere = [&](const std::string& what) {
        Problem p = classify();
        return fail(p, name + ": " + what + describeError(path) + "; it was not changed");
    };
    // Check before anything writes: a damaged file must stay as it is.
    auto check = queryText("PRAGMA quick_check");
    // No answer at all is an SQLite error, such as a lock; an answer other than "ok" is damage.
    if (!check) return failHere("");
    if (*check != "ok") return fail(Problem::Damaged, name + " is damaged (" + *check + "); it was not changed");
    auto version = queryInt("PRAGMA user_version");
    if (!version) return failHere("cannot read its version: ");
    // Must come before foreignObjects(), which has no schema to compare a newer version with and
    // finds nothing wrong in one.
    if (*version > schemaVersion())
        return fail(Problem::Newer, name + " was written by a newer version (schema " + std::to_string(*version) +
                                        ", this build knows " + std::to_string(schemaVersion()) + "); it was not changed");
    // Read with the version in one statement: another process may make the profile in between.
    auto tables = queryInt("SELECT CASE WHEN user_version = 0 THEN (SELECT count(*) FROM sqlite_master) ELSE 0 END"
                           " FROM pragma_user_version");
    if (!tables) return failHere("");
    // Version 0 is a new profile only if the database is empty. With objects in it, it belongs to
    // something else.
    if (*tables > 0)
        return fail(Problem::NotAProfile, name + " is a database of something else; it was not changed");
    // A trigger stored in the file would run on the host's own writes: a schema with anything the host
    // did not make is not played on (nor migrated).
    if (std::string foreign = foreignObjects(); !foreign.empty())
        return fail(Problem::Damaged, name + " is damaged (" + foreign + "); it was not changed");
    // SQLite opens a write-protected file read-only even when asked for both, so the open above
    // succeeds. Setting the code by hand makes classify() and describeError() give the right
    // reason.
    if (!memory && sqlite3_db_readonly(db_, "main") == 1) {
        lastCode_ = SQLITE_READONLY;
        return failHere("");
    }
    // Makes SQLite sync at each commit, so that a committed change survives a power cut as far as
    // the disk keeps its word.
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    // WAL mode is stored in the file, so it is set only when a profile is made or migrated. It
    // cannot be switched inside a transaction, so it comes before migrate().
    if (*version < schemaVersion()) {
        // Where WAL cannot be had, the default journal keeps the transactions as atomic.
        if (!memory && queryText("PRAGMA journal_mode") != "wal") queryText("PRAGMA journal_mode=WAL");
        if (!migrate(startingGold, startingPlatinum)) {
            // migrate() sets problem_ for its own findings. When it did not, the cause is the
            // SQLite error noted last.
            if (problem_ != Problem::None) return fail(problem_, error_);
            return failHere("");
        }
    }
    if (!audit()) return false;
    return true;
}

bool ProfileStore::migrate(int64_t startingGold, int64_t startingPlatinum) {
    // The version is read again under the write lock: another process may have made or migrated the
    // profile since it was first read.
    return transaction([&] {
        auto version = queryInt("PRAGMA user_version");
        if (!version) return false;
        if (*version > schemaVersion()) {
            problem_ = Problem::Newer;
            error_ = "profile " + path_ + " was written by a newer version; it was not changed";
            return false;
        }
        // A count that cannot be read is taken as 1, so the database is refused rather than built
        // over.
        if (*version == 0 && queryInt("SELECT count(*) FROM sqlite_master").value_or(1) > 0) {
            problem_ = Problem::NotAProfile;
            error_ = "profile " + path_ + " is a database of something else; it was not changed";
            return false;
        }
        // Checked again under the write lock, before anything in the file can run.
        if (std::string foreign = foreignObjects(); !foreign.empty()) {
            problem_ = Problem::Damaged;
            error_ = "profile " + path_ + " is damaged (" + foreign + "); it was not changed";
            return false;
        }
        created_ = *version == 0;
        // Entry v leads from version v to v + 1: a profile at version 3 runs entries 3 and 4 and
        // ends at 5.
        for (int v = int(*version); v < schemaVersion(); ++v) {
            char* err = nullptr;
            if (sqlite3_exec(db_, kMigrations[size_t(v)], nullptr, nullptr, &err) != SQLITE_OK) {
                // Takes the code first; the message is then replaced by one that names the step.
                noteError();
                lastMessage_ = "migration to schema " + std::to_string(v + 1) + " failed: " + (err ? err : "?");
                sqlite3_free(err);
                return false;
            }
        }
        // A new profile gets its starting coins in the transaction that makes it, keyed like any grant.
        if (created_ && (startingGold > 0 || startingPlatinum > 0) &&
            applyGrant("starting-balance", startingGold, startingPlatinum) != Write::Done)
            return false;
        return exec("PRAGMA user_version=" + std::to_string(schemaVersion()));
    });
}

// A missing or unreadable wallet closes the profile. A wallet that differs from its ledger only
// fills auditError_, and the profile stays open.
bool ProfileStore::audit() {
    const std::string name = "profile " + path_;
    auto hasWallet = queryInt("SELECT count(*) FROM wallet WHERE id = 1");
    if (!hasWallet) return fail(classify(), name + ": " + describeError(path_) + "; it was not changed");
    if (*hasWallet == 0) return fail(Problem::Damaged, name + " is damaged (it has no wallet); it was not changed");
    // One statement, so one snapshot: another program's credit between two reads would look like a difference.
    auto row = queryInts("SELECT gold, platinum, (SELECT COALESCE(SUM(gold), 0) FROM ledger),"
                         " (SELECT COALESCE(SUM(platinum), 0) FROM ledger) FROM wallet WHERE id = 1");
    // A failed query gives fewer rows, so the shape is checked before the cells are used.
    if (row.size() != 1 || row[0].size() != 4)
        return fail(classify(), name + ": " + describeError(path_) + "; it was not changed");
    const std::optional<int64_t> g = row[0][0], p = row[0][1], lg = row[0][2], lp = row[0][3];
    // Ledger rows of +100, -30 and +50 gold must match a wallet of 120. applyCoins() keeps this
    // true by changing both in one transaction.
    if (*g != *lg || *p != *lp)
        auditError_ = name + ": the wallet (" + std::to_string(*g) + " gold, " + std::to_string(*p) +
                      " platinum) differs from the sum of its ledger (" + std::to_string(*lg) + " gold, " +
                      std::to_string(*lp) + " platinum); both were left as they are";
    return true;
}

// Compares the stored schema with the one the migrations make at the same version, and describes
// the first difference; an empty string means none.
std::string ProfileStore::foreignObjects() {
    // The version and the schema from one snapshot: another process may migrate the profile in between.
    const bool ownRead = sqlite3_get_autocommit(db_) != 0 && exec("BEGIN");
    const auto version = queryInt("PRAGMA user_version");
    const SchemaObjects found = schemaObjects(db_);
    // Ends only a transaction begun here. When migrate() calls, its own transaction is open and
    // must stay so.
    if (ownRead) exec("COMMIT");
    const auto& schemas = ownSchemas();
    // A newer version is refused on its own, and one that cannot be read fails where it is read.
    if (!version || *version < 0 || size_t(*version) >= schemas.size()) return "";
    const SchemaObjects& own = schemas[size_t(*version)];
    // This pass finds objects that are extra or made by different SQL; the pass after it finds
    // those that are missing.
    for (const auto& [key, sql] : found) {
        auto it = own.find(key);
        if (it == own.end())
            return std::string("it holds ") + (key.first == "index" ? "an " : "a ") + key.first + " '" + key.second +
                   "' the game did not make";
        if (it->second != sql) return "its " + key.first + " '" + key.second + "' is not the game's";
    }
    for (const auto& [key, sql] : own)
        if (!found.count(key)) return "it has no " + key.first + " '" + key.second + "'";
    return "";
}

// Loads a profile into memory and works on that copy, leaving the file itself unwritten. False,
// with no database open, when the file cannot be read as a profile.
bool ProfileStore::openCopy(const std::string& path) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    path_ = path;
    created_ = false;
    // Nothing queued for an earlier profile may reach the copy.
    clearPending();
    // Read-only, and where even that needs a write (WAL in a folder that cannot be written), as immutable.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* src = nullptr;
        bool ok = sqlite3_open_v2(fileUri(path, query).c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                  SQLITE_OK;
        if (ok) {
            harden(src);
            sqlite3_busy_timeout(src, int(kOpenWait.count()));
            sqlite3_stmt* s = nullptr;
            ok = sqlite3_prepare_v2(src, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
            int64_t version = ok ? sqlite3_column_int64(s, 0) : 0;
            sqlite3_finalize(s);
            // Version 0 is refused, because a copy must come from a profile that exists; a newer
            // version cannot be migrated back.
            ok = ok && version >= 1 && version <= schemaVersion();
        }
        if (ok && sqlite3_open(":memory:", &db_) == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(db_, "main", src, "main");
            // A count of -1 copies all pages in one step, so the copy is complete or the attempt
            // failed.
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            if (b) sqlite3_backup_finish(b);
        }
        sqlite3_close(src);
        if (ok) break;
        // Drops a partly filled copy, so the next attempt starts from a new one.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
    if (!db_) return false;
    // From here on the profile counts as one in memory: no folder is checked for permissions, and
    // paymentKept() answers false.
    path_ = ":memory:";
    sqlite3_extended_result_codes(db_, 1);
    harden(db_);
    // The copy would run the file's own triggers just as well.
    if (!foreignObjects().empty()) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // An older profile is migrated in the copy only. The zeros mean no starting coins are given.
    if (queryInt("PRAGMA user_version").value_or(0) < schemaVersion() && !migrate(0, 0)) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    std::string keepError = error_;
    Problem keepProblem = problem_;
    if (!audit()) return false;
    error_ = keepError;
    problem_ = keepProblem;
    return true;
}

// SQLite numbers parameters from 1. All values are bound as text, and the INTEGER columns turn
// them back into numbers when storing or comparing. SQLITE_TRANSIENT makes SQLite take its own
// copy.
static bool bindAll(sqlite3_stmt* s, std::initializer_list<std::string> params) {
    int i = 1;
    for (const auto& p : params)
        if (sqlite3_bind_text(s, i++, p.c_str(), int(p.size()), SQLITE_TRANSIENT) != SQLITE_OK) return false;
    return true;
}

bool ProfileStore::exec(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return false;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) {
        noteError();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) noteError();
    return rc == SQLITE_DONE;
}

// An empty answer means either no row or an error. Only an error sets lastCode_, so inside
// write(), which clears it first, a caller can tell the two apart. A NULL column reads as 0.
std::optional<int64_t> ProfileStore::queryInt(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return std::nullopt;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) {
        noteError();
        return std::nullopt;
    }
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) noteError();
        return std::nullopt;
    }
    return sqlite3_column_int64(st.s, 0);
}

// Like queryInt() in what an empty answer means; a NULL column reads as an empty string.
std::optional<std::string> ProfileStore::queryText(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return std::nullopt;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) {
        noteError();
        return std::nullopt;
    }
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) noteError();
        return std::nullopt;
    }
    auto* text = sqlite3_column_text(st.s, 0);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Commits only if the body returns true. IMMEDIATE takes the write lock at the start, so what the
// body reads cannot be changed by another process before the commit. Calls cannot be nested, since
// SQLite refuses a second BEGIN.
bool ProfileStore::transaction(const std::function<bool()>& body) {
    if (!db_ || !exec("BEGIN IMMEDIATE")) return false;
    if (body() && exec("COMMIT")) return true;
    // Keep the reason of the failure, not that of the rollback (SQLite may have rolled back already).
    int code = lastCode_;
    std::string message = lastMessage_;
    // In autocommit mode no transaction is open any more, and a ROLLBACK would only fail.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    lastCode_ = code;
    lastMessage_ = message;
    return false;
}

// ---- Writes --------------------------------------------------------------------------------------

ProfileStore::Write ProfileStore::write(std::function<Write()> body, bool keep, int64_t gold, int64_t platinum) {
    // Only Failed rolls back. Refused and Duplicate are committed too, so a body must return them
    // before changing anything, or with changes that are meant to stay.
    Write result = Write::Failed;
    // Bodies use lastCode_ to tell a missing row from an error, so an old error must not linger.
    lastCode_ = 0;
    lastMessage_.clear();
    bool committed = db_ && transaction([&] {
        // What could not be written before goes first, in the order it was asked for.
        for (auto& p : pending_)
            if (p.apply() == Write::Failed) return false;
        // A queued body that is now refused does not stop this one; it leaves the queue with the
        // others when the commit succeeds.
        result = body();
        return result != Write::Failed;
    });
    if (committed) {
        // The queued changes are in the file now. Left in place, they would be counted twice, once
        // from the wallet and once from pendingGold_.
        clearPending();
        writeError_.clear();
        writeProblem_ = Problem::None;
        return result;
    }
    if (!db_) lastMessage_ = "no profile is open";
    writeError_ = lastMessage_.empty() ? "the profile could not be written" : describeError(path_);
    writeProblem_ = lastMessage_.empty() ? Problem::DiskError : classify();
    // Holds back retryPending(false) only; any other write tries the queue again at once.
    nextRetry_ = std::chrono::steady_clock::now() + retryInterval;
    if (result == Write::Duplicate) return result;  // what was read inside the transaction still holds
    // Without keep, the body has finished its use here and may capture by reference. With keep it
    // runs again after the caller has returned, so it must capture by value.
    if (!keep) return Write::Failed;
    pending_.push_back({gold, platinum, std::move(body)});
    // A credit of 50 that met a lock adds 50 here, so gold() shows it while the wallet still lacks
    // it.
    pendingGold_ += gold;
    pendingPlatinum_ += platinum;
    return Write::Pending;
}

// Empties the queue together with everything that mirrors it. A new kind of pending value must be
// cleared here as well, or it would go on hiding what the file says.
void ProfileStore::clearPending() {
    pending_.clear();
    pendingGrantIds_.clear();
    pendingSettings_.clear();
    pendingTutorials_.clear();
    pendingChallenges_.clear();
    pendingEquips_.clear();
    pendingPayments_.clear();
    pendingPaymentCredits_.clear();
    pendingPowerups_.clear();
    pendingKeys_.clear();
    pendingClocks_.clear();
    pendingGold_ = pendingPlatinum_ = 0;
}

// True when nothing is waiting any more. Without `now`, it does nothing until retryInterval has
// passed since the last failed write.
bool ProfileStore::retryPending(bool now) {
    if (pending_.empty()) return true;
    if (!now && std::chrono::steady_clock::now() < nextRetry_) return false;
    // An empty body is enough, since write() runs the queue first. It is not kept, so a failure
    // does not lengthen the queue.
    write([] { return Write::Done; }, false);
    return pending_.empty();
}

ProfileStore::Write ProfileStore::applyCoins(int64_t goldDelta, int64_t platinumDelta, const std::string& reason,
                                             const std::string& source) {
    // Runs inside the caller's transaction and is the one place that changes the wallet once it
    // exists, so that each change has its ledger row.
    auto g = queryInt("SELECT gold FROM wallet WHERE id = 1");
    auto p = queryInt("SELECT platinum FROM wallet WHERE id = 1");
    if (!g || !p) {
        // No row and no error from SQLite: the message is our own, and classify() turns the code 0
        // into damage.
        if (lastCode_ == 0) lastMessage_ = "it has no wallet";
        return Write::Failed;
    }
    int64_t ng = 0, np = 0;
    // With 30 gold, a change of -50 would leave -20 and is refused. A sum that overflows or passes
    // kMaxBalance is refused as well, all before anything is written.
    if (__builtin_add_overflow(*g, goldDelta, &ng) || __builtin_add_overflow(*p, platinumDelta, &np) || ng < 0 ||
        np < 0 || ng > kMaxBalance || np > kMaxBalance)
        return Write::Refused;
    // A change of nothing leaves no ledger row. Callers that need a row as their key must write it
    // themselves, as payToEndClock() does.
    if (goldDelta == 0 && platinumDelta == 0) return Write::Done;
    if (!exec("UPDATE wallet SET gold = ?, platinum = ? WHERE id = 1", {std::to_string(ng), std::to_string(np)}))
        return Write::Failed;
    // An UPDATE that matches no row is no error to SQLite, so the number of changed rows is
    // checked.
    if (sqlite3_changes(db_) != 1) {
        lastMessage_ = "it has no wallet";
        return Write::Failed;
    }
    // The ledger records the change, not the new balance. An empty source is stored as NULL, which
    // keeps it out of the index on sources.
    if (!exec("INSERT INTO ledger(gold, platinum, reason, source) VALUES(?, ?, ?, NULLIF(?, ''))",
              {std::to_string(goldDelta), std::to_string(platinumDelta), reason, source}))
        return Write::Failed;
    return Write::Done;
}

// Coins given once per transaction id. The id is recorded in the same transaction as the coins,
// also when both amounts are 0, so a repeat is known afterwards.
ProfileStore::Write ProfileStore::applyGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta) {
    auto seen = queryInt("SELECT count(*) FROM grants WHERE txn_id = ?", {txnId});
    if (!seen) return Write::Failed;
    if (*seen > 0) return Write::Duplicate;
    Write w = applyCoins(goldDelta, platinumDelta, "grant", txnId);
    // A refused grant leaves no id behind, so the same id can be tried again later.
    if (w != Write::Done) return w;
    if (!exec("INSERT INTO grants VALUES(?, ?, ?)", {txnId, std::to_string(goldDelta), std::to_string(platinumDelta)}))
        return Write::Failed;
    return Write::Done;
}

// What the file holds plus the credits still queued. Without an open profile the stored part reads
// as 0.
int64_t ProfileStore::gold() { return queryInt("SELECT gold FROM wallet WHERE id = 1").value_or(0) + pendingGold_; }
int64_t ProfileStore::platinum() {
    return queryInt("SELECT platinum FROM wallet WHERE id = 1").value_or(0) + pendingPlatinum_;
}

ProfileStore::Write ProfileStore::addCoins(int64_t goldDelta, int64_t platinumDelta, const std::string& reason,
                                           const std::string& source) {
    // Only a pure credit may wait. A debit made later could find too few coins after the caller
    // had already acted on it.
    const bool credit = goldDelta >= 0 && platinumDelta >= 0;
    return write([this, goldDelta, platinumDelta, reason, source] { return applyCoins(goldDelta, platinumDelta, reason, source); },
                 credit, goldDelta, platinumDelta);
}

// True only once the change is in the file: a queued credit answers false, although gold() already
// includes it.
bool ProfileStore::changeCoins(int64_t goldDelta, int64_t platinumDelta) {
    return addCoins(goldDelta, platinumDelta, "change") == Write::Done;
}

// The list holds the ids of grants and the keys of completed objectives alike.
bool ProfileStore::pendingGrant(const std::string& txnId) const {
    for (auto& id : pendingGrantIds_)
        if (id == txnId) return true;
    return false;
}

// Ids already in the file are found by applyGrant(); those still queued are known only here, by
// pendingGrantIds_.
ProfileStore::Write ProfileStore::creditGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta) {
    if (pendingGrant(txnId)) return Write::Pending;  // asked again before it could be written: still once
    const bool credit = goldDelta >= 0 && platinumDelta >= 0;
    Write w = write([this, txnId, goldDelta, platinumDelta] { return applyGrant(txnId, goldDelta, platinumDelta); }, credit,
                    goldDelta, platinumDelta);
    if (w == Write::Pending) pendingGrantIds_.push_back(txnId);
    return w;
}

ProfileStore::Write ProfileStore::convert(int64_t platinum, int64_t gold, const std::string& source) {
    // Negative amounts would turn the conversion round, so they are refused. Giving 5 platinum for
    // 500 gold becomes one change of +500 gold and -5 platinum.
    if (platinum < 0 || gold < 0) return Write::Refused;
    return write([&] { return applyCoins(gold, -platinum, "conversion", source); }, false);
}

std::vector<std::pair<int, int>> ProfileStore::equippedItems() {
    std::vector<std::pair<int, int>> out;
    if (!db_) return out;
    Stmt st;
    if (sqlite3_prepare_v2(db_, "SELECT category, item_id FROM items WHERE equipped = 1 ORDER BY category, item_id",
                           -1, &st.s, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        const int category = sqlite3_column_int(st.s, 0);
        // A queued equip decides its whole category, so the stored item of that category is left
        // out and the queued one is added below.
        if (!pendingEquips_.count(category)) out.emplace_back(category, sqlite3_column_int(st.s, 1));
    }
    for (auto [category, id] : pendingEquips_) out.emplace_back(category, id);
    // The queued entries came last; sorting restores the order by category and id.
    std::sort(out.begin(), out.end());
    return out;
}

// An item without a row is not owned and not worn, and a failed read looks the same.
ProfileStore::ItemState ProfileStore::item(int category, int itemId) {
    ItemState state;
    if (!db_) return state;
    Stmt st;
    if (sqlite3_prepare_v2(db_, "SELECT owned, equipped FROM items WHERE category = ? AND item_id = ?", -1, &st.s,
                           nullptr) != SQLITE_OK)
        return state;
    sqlite3_bind_int(st.s, 1, category);
    sqlite3_bind_int(st.s, 2, itemId);
    if (sqlite3_step(st.s) == SQLITE_ROW) {
        state.owned = sqlite3_column_int64(st.s, 0);
        state.equipped = sqlite3_column_int(st.s, 1) != 0;
    }
    // A queued equip also takes the item off that the file still shows as worn: with 7 queued,
    // item 5 of the same category reads as not equipped.
    if (auto it = pendingEquips_.find(category); it != pendingEquips_.end()) state.equipped = it->second == itemId;
    return state;
}

// Lists only items that have a row, whether or not any are owned; a queued equip changes their
// flags but adds no entry.
std::map<int, ProfileStore::ItemState> ProfileStore::items(int category) {
    std::map<int, ItemState> out;
    if (!db_) return out;
    Stmt st;
    if (sqlite3_prepare_v2(db_, "SELECT item_id, owned, equipped FROM items WHERE category = ?", -1, &st.s, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_int(st.s, 1, category);
    while (sqlite3_step(st.s) == SQLITE_ROW)
        out[sqlite3_column_int(st.s, 0)] = {sqlite3_column_int64(st.s, 1), sqlite3_column_int(st.s, 2) != 0};
    if (auto it = pendingEquips_.find(category); it != pendingEquips_.end())
        for (auto& [id, state] : out) state.equipped = id == it->second;
    return out;
}

namespace {
// Inside a transaction: the item becomes the only one worn in its category.
const char* kWearOnly =
    "UPDATE items SET equipped = CASE WHEN item_id = ? THEN 1 ELSE 0 END WHERE category = ? AND (equipped = 1 OR item_id = ?)";
}  // namespace

// Payment, item and equipping succeed or fail together. It is not queued, since a later attempt
// might find too few coins. `once` is for items that can be owned a single time; others add to the
// count.
ProfileStore::ItemPurchase ProfileStore::purchaseItem(int category, int itemId, int64_t goldPrice, int64_t platinumPrice,
                                                      bool once, bool equip) {
    if (goldPrice < 0 || platinumPrice < 0) return ItemPurchase::Failed;
    ItemPurchase result = ItemPurchase::Failed;
    const std::string cat = std::to_string(category), id = std::to_string(itemId);
    Write w = write(
        [&] {
            auto owned = queryInt("SELECT owned FROM items WHERE category = ? AND item_id = ?", {cat, id});
            // A missing row is normal for a first purchase; only a noted error stops it.
            if (!owned && lastCode_ != 0) return Write::Failed;
            if (once && owned.value_or(0) > 0) {
                result = ItemPurchase::AlreadyOwned;
                return Write::Duplicate;
            }
            Write paid = applyCoins(-goldPrice, -platinumPrice, "item", "item:" + cat + ":" + id);
            // Write has no value for too few coins, so the exact outcome travels in `result`,
            // which outlives the body.
            if (paid == Write::Refused) result = ItemPurchase::CannotPay;
            if (paid != Write::Done) return paid;
            // Makes the row with a count of 1, or raises an existing count, say from 2 to 3.
            if (!exec("INSERT INTO items(category, item_id, owned) VALUES(?, ?, 1)"
                      " ON CONFLICT(category, item_id) DO UPDATE SET owned = owned + 1",
                      {cat, id}))
                return Write::Failed;
            // The item's row exists by now; kWearOnly only updates rows and would do nothing
            // without it.
            if (equip && !exec(kWearOnly, {id, cat, id})) return Write::Failed;
            result = ItemPurchase::Bought;
            return Write::Done;
        },
        false);
    // Checked before `result`, which may already say Bought when the commit fails.
    if (w == Write::Failed) return ItemPurchase::Failed;
    if (result == ItemPurchase::Bought && equip) pendingEquips_.erase(category);
    return result;
}

// Wears an owned item in place of whatever its category had on. May be queued, and then the reads
// show it as worn at once.
ProfileStore::Write ProfileStore::equipItem(int category, int itemId) {
    if (item(category, itemId).owned <= 0) return Write::Refused;
    const std::string cat = std::to_string(category), id = std::to_string(itemId);
    Write w = write(
        [this, cat, id] {
            // Still owned when it is written (a pending equip is written later).
            auto owned = queryInt("SELECT owned FROM items WHERE category = ? AND item_id = ?", {cat, id});
            // No row means it is not owned, which is final; an error lets the write be tried again
            // later.
            if (!owned) return lastCode_ != 0 ? Write::Failed : Write::Refused;
            if (*owned <= 0) return Write::Refused;
            return exec(kWearOnly, {id, cat, id}) ? Write::Done : Write::Failed;
        },
        true);
    // One entry per category, so a second queued equip replaces the first in what is shown, just
    // as the queued writes will in the file.
    if (w == Write::Pending) pendingEquips_[category] = itemId;
    return w;
}

// ---- Real-money purchases --------------------------------------------------------------------------

ProfileStore::Write ProfileStore::recordPayment(const Payment& payment) {
    // Keeps a reported payment until it is credited; no coins move here. A transaction id is the
    // only thing that tells payments apart, so an empty one is refused.
    if (payment.txnId.empty() || payment.platinum < 0) return Write::Refused;
    for (const Payment& p : pendingPayments_)
        if (p.txnId == payment.txnId) return Write::Duplicate;
    Write w = write(
        [this, payment] {
            auto known = queryInt("SELECT count(*) FROM payments WHERE txn_id = ?", {payment.txnId});
            if (!known) return Write::Failed;
            if (*known > 0) return Write::Duplicate;
            // Numbers rows in the order they were recorded, beginning with 1, so that
            // uncreditedPayments() can return them in that order.
            return exec("INSERT INTO payments(txn_id, product, platinum, seq)"
                        " VALUES(?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM payments))",
                        {payment.txnId, payment.product, std::to_string(payment.platinum)})
                       ? Write::Done
                       : Write::Failed;
        },
        true);
    if (w == Write::Pending) pendingPayments_.push_back(payment);
    return w;
}

// Runs inside a transaction. Coins, ledger row and the credited mark go together, so a crash
// cannot leave one without the others.
ProfileStore::Write ProfileStore::applyPaymentCredit(const Payment& payment) {
    const std::string source = "payment:" + payment.txnId;
    // The ledger row is the key: a payment whose row is there has been credited, whatever else says.
    auto inLedger = queryInt("SELECT count(*) FROM ledger WHERE source = ?", {source});
    if (!inLedger) return Write::Failed;
    if (*inLedger > 0) return Write::Duplicate;
    Write w = applyCoins(0, payment.platinum, "real money", source);
    if (w != Write::Done) return w;
    // A payment that was never recorded gets a row already marked as credited; a recorded one is
    // only marked and keeps its place in the order.
    if (!exec("INSERT INTO payments(txn_id, product, platinum, credited, seq)"
              " VALUES(?, ?, ?, 1, (SELECT COALESCE(MAX(seq), 0) + 1 FROM payments))"
              " ON CONFLICT(txn_id) DO UPDATE SET credited = 1",
              {payment.txnId, payment.product, std::to_string(payment.platinum)}))
        return Write::Failed;
    return Write::Done;
}

ProfileStore::Write ProfileStore::creditPayment(const Payment& payment) {
    if (payment.txnId.empty() || payment.platinum < 0) return Write::Refused;
    for (auto& id : pendingPaymentCredits_)
        if (id == payment.txnId) return Write::Duplicate;  // asked again before it could be written: still once
    // The queued platinum counts in platinum() at once. The body holds its own copy of the
    // payment, so it can run after the caller's is gone.
    Write w = write([this, payment] { return applyPaymentCredit(payment); }, true, 0, payment.platinum);
    if (w == Write::Pending) pendingPaymentCredits_.push_back(payment.txnId);
    return w;
}

// A credit still in the queue counts as made, so the payment is not offered for crediting again in
// the meantime.
bool ProfileStore::paymentCredited(const std::string& txnId) {
    for (auto& id : pendingPaymentCredits_)
        if (id == txnId) return true;
    return queryInt("SELECT count(*) FROM ledger WHERE source = ?", {"payment:" + txnId}).value_or(0) > 0;
}

// Answers whether the payment would survive the end of the program: it must be in the file, either
// as recorded or as credited. One that is only queued does not count.
bool ProfileStore::paymentKept(const std::string& txnId) {
    if (path_ == ":memory:") return false;
    for (const Payment& p : pendingPayments_)
        if (p.txnId == txnId) return false;
    return queryInt("SELECT count(*) FROM payments WHERE txn_id = ?", {txnId}).value_or(0) > 0 ||
           queryInt("SELECT count(*) FROM ledger WHERE source = ?", {"payment:" + txnId}).value_or(0) > 0;
}

// Stored payments in the order recorded, then those still queued.
std::vector<ProfileStore::Payment> ProfileStore::uncreditedPayments() {
    std::vector<Payment> out;
    if (db_) {
        Stmt st;
        if (sqlite3_prepare_v2(db_, "SELECT txn_id, product, platinum FROM payments WHERE credited = 0 ORDER BY seq", -1,
                               &st.s, nullptr) == SQLITE_OK)
            while (sqlite3_step(st.s) == SQLITE_ROW) {
                auto text = [&](int i) {
                    auto* t = sqlite3_column_text(st.s, i);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                out.push_back({text(0), text(1), sqlite3_column_int64(st.s, 2)});
            }
    }
    for (const Payment& p : pendingPayments_) out.push_back(p);
    // The mark in the table is not the last word: a payment whose ledger row exists, or whose
    // credit is queued, is dropped here.
    std::erase_if(out, [&](const Payment& p) { return paymentCredited(p.txnId); });
    return out;
}

// A venue without a row keeps VenueState's defaults.
ProfileStore::VenueState ProfileStore::venue(int venueId) {
    VenueState v;
    if (!db_) return v;
    Stmt st;
    if (sqlite3_prepare_v2(db_,
                           "SELECT purchased, challenge_unlocked, challenge_complete FROM venues WHERE venue_id = ?",
                           -1, &st.s, nullptr) != SQLITE_OK)
        return v;
    sqlite3_bind_int(st.s, 1, venueId);
    if (sqlite3_step(st.s) == SQLITE_ROW) {
        v.purchased = sqlite3_column_int(st.s, 0) != 0;
        v.challengeUnlocked = sqlite3_column_int(st.s, 1) != 0;
        v.challengeComplete = sqlite3_column_int(st.s, 2) != 0;
    }
    // Only the two challenge flags can be queued; a purchase is not, so that flag comes from the
    // file.
    if (auto it = pendingChallenges_.find(venueId); it != pendingChallenges_.end())
        std::tie(v.challengeUnlocked, v.challengeComplete) = it->second;
    return v;
}

// Payment and ownership are recorded in one transaction, and nothing is queued.
ProfileStore::VenuePurchase ProfileStore::purchaseVenue(int venueId, int64_t goldPrice, int64_t platinumPrice) {
    if (goldPrice < 0 || platinumPrice < 0) return VenuePurchase::Failed;
    VenuePurchase result = VenuePurchase::Failed;
    const std::string id = std::to_string(venueId);
    Write w = write(
        [&] {
            // Looks for the purchased flag and not just a row, because setVenueChallenge() and
            // winChallenge() may have made one for a venue that is not owned.
            auto owned = queryInt("SELECT count(*) FROM venues WHERE venue_id = ? AND purchased <> 0", {id});
            if (!owned) return Write::Failed;
            if (*owned > 0) {
                result = VenuePurchase::AlreadyOwned;
                return Write::Duplicate;
            }
            Write paid = applyCoins(-goldPrice, -platinumPrice, "venue", "venue:" + id);
            if (paid == Write::Refused) result = VenuePurchase::CannotPay;
            if (paid != Write::Done) return paid;
            // An existing row keeps its challenge flags; only the purchase is set.
            if (!exec("INSERT INTO venues(venue_id, purchased) VALUES(?, 1)"
                      " ON CONFLICT(venue_id) DO UPDATE SET purchased = 1",
                      {id}))
                return Write::Failed;
            result = VenuePurchase::Bought;
            return Write::Done;
        },
        false);
    // The commit may fail after `result` was set to Bought.
    if (w == Write::Failed) return VenuePurchase::Failed;
    return result;
}

// Writes both flags as given, whatever they were, and leaves the purchase alone. When several are
// queued, the last one for a venue wins in the file and in what venue() shows.
ProfileStore::Write ProfileStore::setVenueChallenge(int venueId, bool unlocked, bool complete) {
    Write w = write(
        [this, venueId, unlocked, complete] {
            return exec("INSERT INTO venues(venue_id, challenge_unlocked, challenge_complete) VALUES(?, ?, ?)"
                        " ON CONFLICT(venue_id) DO UPDATE SET challenge_unlocked = excluded.challenge_unlocked,"
                        " challenge_complete = excluded.challenge_complete",
                        {std::to_string(venueId), unlocked ? "1" : "0", complete ? "1" : "0"})
                       ? Write::Done
                       : Write::Failed;
        },
        true);
    if (w == Write::Pending) pendingChallenges_[venueId] = {unlocked, complete};
    return w;
}

ProfileStore::Write ProfileStore::winChallenge(int venueId, const std::string& key, int64_t gold,
                                               const std::vector<std::pair<int, int>>& items, bool* firstWin) {
    // Records a won challenge under `key` and pays only for the first win at the venue. Not
    // queued, because whether this is the first win is decided when it is written.
    if (gold < 0) return Write::Refused;
    bool first = false;
    const std::string venue = std::to_string(venueId);
    Write w = write(
        [&] {
            auto seen = queryInt("SELECT count(*) FROM grants WHERE txn_id = ?", {key});
            if (!seen) return Write::Failed;
            if (*seen > 0) return Write::Duplicate;  // the same win asked again credits nothing
            auto won = queryInt("SELECT challenge_complete FROM venues WHERE venue_id = ?", {venue});
            if (!won && lastCode_ != 0) return Write::Failed;
            // A venue without a row has not been won before. With a reward of 200, the first win
            // grants 200 and a later win under another key grants 0.
            first = won.value_or(0) == 0;
            // The key is kept whatever the reward, so that a repeat of this win is known.
            Write credited = applyGrant(key, first ? gold : 0, 0);
            if (credited != Write::Done) return credited;
            if (first)
                for (const auto& [category, id] : items)
                    if (!exec("INSERT INTO items(category, item_id, owned) VALUES(?, ?, 1)"
                              " ON CONFLICT(category, item_id) DO UPDATE SET owned = owned + 1",
                              {std::to_string(category), std::to_string(id)}))
                        return Write::Failed;
            // Comes after the reward, since the flag set here is what `first` was read from. A win
            // also marks the challenge as unlocked.
            if (!exec("INSERT INTO venues(venue_id, challenge_unlocked, challenge_complete) VALUES(?, 1, 1)"
                      " ON CONFLICT(venue_id) DO UPDATE SET challenge_unlocked = 1, challenge_complete = 1",
                      {venue}))
                return Write::Failed;
            return Write::Done;
        },
        false);
    // A win whose commit failed is not reported as the first.
    if (firstWin) *firstWin = w == Write::Done && first;
    return w;
}

// A queued value wins over the stored one. The fallback stands in for a missing row or a failed
// read; a value stored as empty is returned as empty.
std::string ProfileStore::setting(const std::string& key, const std::string& fallback) {
    if (auto it = pendingSettings_.find(key); it != pendingSettings_.end()) return it->second;
    return queryText("SELECT value FROM settings WHERE key = ?", {key}).value_or(fallback);
}

// May be queued; setting() then answers with the queued value at once.
ProfileStore::Write ProfileStore::setSetting(const std::string& key, const std::string& value) {
    Write w = write(
        [this, key, value] {
            return exec("INSERT INTO settings VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                        {key, value})
                       ? Write::Done
                       : Write::Failed;
        },
        true);
    if (w == Write::Pending) pendingSettings_[key] = value;
    return w;
}

// ---- Objectives -------------------------------------------------------------------------------------

std::vector<ProfileStore::MissionState> ProfileStore::missions() {
    std::vector<MissionState> out;
    for (const auto& row : queryInts("SELECT venue_id, mission_id, progress, completed, failed FROM missions")) {
        // Rows whose ids are negative or do not fit an int are passed over, since the cast below
        // would change them into other ids.
        if (row.size() != 5 || row[0] < 0 || row[1] < 0 || row[0] > INT32_MAX || row[1] > INT32_MAX) continue;
        out.push_back({int(row[0]), int(row[1]), row[2], row[3] != 0, row[4] != 0});
    }
    return out;
}

// Counts ids strictly under `below`: with objectives 1, 2 and 3 completed and below 3, the answer
// is 2. A failed read gives 0.
int ProfileStore::completedMissions(int venueId, int below) {
    return int(queryInt("SELECT COUNT(*) FROM missions WHERE venue_id = ? AND completed = 1 AND mission_id < ?",
                        {std::to_string(venueId), std::to_string(below)})
                   .value_or(0));
}

// Stores the figure given and does not add to the old one. It does not look at `completed`, unlike
// saveMissionProgress().
ProfileStore::Write ProfileStore::setMissionProgress(int venueId, int missionId, int64_t progress) {
    return write(
        [this, venueId, missionId, progress] {
            return exec("INSERT INTO missions(venue_id, mission_id, progress) VALUES(?, ?, ?)"
                        " ON CONFLICT(venue_id, mission_id) DO UPDATE SET progress = excluded.progress",
                        {std::to_string(venueId), std::to_string(missionId), std::to_string(progress)})
                       ? Write::Done
                       : Write::Failed;
        },
        false);
}

// Marks an objective as completed and pays its reward once. Venue 3 and objective 7 give the key
// "mission:3:7", so the reward cannot be paid twice for the pair.
ProfileStore::Write ProfileStore::completeMission(int venueId, int missionId, int64_t progress, int64_t gold, int64_t platinum) {
    const std::string key = fmt::format("mission:{}:{}", venueId, missionId);
    if (pendingGrant(key)) return Write::Pending;  // asked again before it could be written: still once
    Write w = write(
        [this, key, venueId, missionId, progress, gold, platinum] {
            // Duplicate goes on to the mark below: the reward was paid earlier, but the row must
            // still say completed.
            const Write credited = applyGrant(key, gold, platinum);
            if (credited == Write::Failed || credited == Write::Refused) return credited;
            // The mark goes with the reward: a crash leaves both or neither.
            if (!exec("INSERT INTO missions(venue_id, mission_id, progress, completed, failed) VALUES(?, ?, ?, 1, 0)"
                      " ON CONFLICT(venue_id, mission_id) DO UPDATE SET completed = 1, failed = 0, progress = excluded.progress",
                      {std::to_string(venueId), std::to_string(missionId), std::to_string(progress)}))
                return Write::Failed;
            return credited;
        },
        gold >= 0 && platinum >= 0, gold, platinum);
    // Shares the list with creditGrant(), where pendingGrant() looks for it.
    if (w == Write::Pending) pendingGrantIds_.push_back(key);
    return w;
}

// An objective that is already completed stays as it is; one without a row gets one, marked as
// failed.
ProfileStore::Write ProfileStore::failMission(int venueId, int missionId) {
    return write(
        [this, venueId, missionId] {
            return exec("INSERT INTO missions(venue_id, mission_id, failed) VALUES(?, ?, 1)"
                        " ON CONFLICT(venue_id, mission_id) DO UPDATE SET failed = 1 WHERE completed = 0",
                        {std::to_string(venueId), std::to_string(missionId)})
                       ? Write::Done
                       : Write::Failed;
        },
        false);
}

namespace {
// The running amounts live with the settings: the missions table has no column for them.
std::string missionTotalKey(int venueId, int missionId) { return fmt::format("mission_total:{}:{}", venueId, missionId); }
}  // namespace

// Saves a set of objectives in one transaction, so progress, marks and running amounts do not
// drift apart. Progress and marks of completed objectives are left alone.
ProfileStore::Write ProfileStore::saveMissionProgress(int venueId, const std::vector<MissionSave>& rows) {
    return write(
        [this, venueId, rows] {
            const std::string venue = std::to_string(venueId);
            for (const MissionSave& r : rows) {
                const std::string id = std::to_string(r.missionId);
                if (!exec("INSERT INTO missions(venue_id, mission_id, progress) VALUES(?, ?, ?)"
                          " ON CONFLICT(venue_id, mission_id) DO UPDATE SET progress = excluded.progress WHERE completed = 0",
                          {venue, id, std::to_string(r.progress)}))
                    return Write::Failed;
                // An unset `failed` leaves the mark as it is, while false clears it. The insert
                // above has made sure of a row to update.
                if (r.failed && !exec("UPDATE missions SET failed = ? WHERE venue_id = ? AND mission_id = ? AND completed = 0",
                                      {*r.failed ? "1" : "0", venue, id}))
                    return Write::Failed;
                // A negative amount is stored as 0. The value has the same key that missionTotal()
                // reads.
                if (r.total && !exec("INSERT INTO settings VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                     {missionTotalKey(venueId, r.missionId), std::to_string(std::max<int64_t>(0, *r.total))}))
                    return Write::Failed;
            }
            return Write::Done;
        },
        false);
}

std::string ProfileStore::missionTotal(int venueId, int missionId) { return setting(missionTotalKey(venueId, missionId), "0"); }

// ---- Power-ups -------------------------------------------------------------------------------------

namespace {
// A count as the host writes it: a whole number in range. SQLite would turn a sum beyond 2^63 into a real.
std::string soundCount() { return "typeof(owned) = 'integer' AND owned BETWEEN 0 AND " + std::to_string(ProfileStore::kMaxPowerups); }
}  // namespace

// Without a row the state keeps its defaults, apart from any queued amount.
ProfileStore::PowerupState ProfileStore::powerup(int itemId) {
    PowerupState state;
    // The first column is SQL's verdict on the count, 1 or 0, so the number itself is used only if
    // it is a whole one in range.
    auto rows = queryInts("SELECT " + soundCount() + ", owned, active FROM powerups WHERE item_id = ?", {std::to_string(itemId)});
    if (!rows.empty() && rows[0].size() == 3) {
        state.damaged = rows[0][0] == 0;
        state.owned = state.damaged ? 0 : rows[0][1];
        state.active = rows[0][2] != 0;
    }
    // Queued amounts are added to a sound count only, because applyPowerups() will not add to a
    // damaged one either.
    if (!state.damaged)
        if (auto it = pendingPowerups_.find(itemId); it != pendingPowerups_.end()) state.owned += it->second;
    return state;
}

ProfileStore::Write ProfileStore::applyPowerups(const std::map<int, int64_t>& counts, const std::string& key, std::vector<int>* untouched) {
    if (!key.empty()) {
        // The key is claimed first. If it was there, the insert changes no row and nothing has
        // been altered when Duplicate is returned.
        if (!exec("INSERT INTO settings(key, value) VALUES(?, '1') ON CONFLICT DO NOTHING", {key})) return Write::Failed;
        if (changes() == 0) return Write::Duplicate;  // given already
    }
    for (auto [id, n] : counts) {
        if (n <= 0) continue;
        // The condition is on the update: a damaged count, or one the addition would take past the
        // limit, is left alone. At kMaxPowerups - 2, adding 2 fits and adding 3 does not.
        if (!exec("INSERT INTO powerups(item_id, owned) VALUES(?, ?) ON CONFLICT(item_id) DO UPDATE SET"
                  " owned = owned + excluded.owned WHERE " + soundCount() + " AND owned <= ? - excluded.owned",
                  {std::to_string(id), std::to_string(n), std::to_string(kMaxPowerups)}))
            return Write::Failed;
        // SQLite reports no error for a skipped update, only that no row changed.
        if (changes() != 1 && untouched) untouched->push_back(id);
    }
    return Write::Done;
}

ProfileStore::Write ProfileStore::addPowerups(const std::map<int, int64_t>& counts, const std::string& key, std::vector<int>* untouched,
                                              IfBusy ifBusy) {
    // Refuses all of them if one amount is out of range, before the key is touched.
    for (auto [id, n] : counts)
        if (n < 0 || n > kMaxPowerups) return Write::Refused;
    if (!key.empty() && pendingKeys_.count(key)) return Write::Duplicate;  // asked again before it could be written
    // A write kept pending is made later, with nobody left to tell of untouched counts.
    auto report = std::make_shared<std::vector<int>*>(untouched);
    // The body reads the pointer through `report`, which is emptied right after this first
    // attempt, so a queued run does not write into a vector the caller may have destroyed.
    const Write w = write([this, counts, key, report] { return applyPowerups(counts, key, *report); }, ifBusy == IfBusy::Keep);
    *report = nullptr;
    if (w == Write::Pending) {
        // Several queued writes for one id add up here, as they will in the file.
        for (auto [id, n] : counts) pendingPowerups_[id] += n;
        if (!key.empty()) pendingKeys_.insert(key);
    }
    return w;
}

// Sets all switches or none. A power-up without a row gets one with a count of 0, so the caller
// checks that it is owned.
ProfileStore::Write ProfileStore::setPowerupSwitches(const std::vector<std::pair<int, bool>>& switches) {
    return write(
        [this, switches] {
            for (auto [id, on] : switches)
                if (!exec("INSERT INTO powerups(item_id, active) VALUES(?, ?) ON CONFLICT(item_id) DO UPDATE SET active = excluded.active",
                          {std::to_string(id), on ? "1" : "0"}))
                    return Write::Failed;
            return Write::Done;
        },
        false);
}

// Switches off only what has a count of exactly 0; a count of another kind keeps its switch.
ProfileStore::Write ProfileStore::clearEmptyPowerupSwitches() {
    return write([this] { return exec("UPDATE powerups SET active = 0 WHERE owned = 0 AND active = 1") ? Write::Done : Write::Failed; },
                 false);
}

std::optional<std::set<int>> ProfileStore::takeSwitchedOnPowerups(const std::function<bool(int)>& takes) {
    std::set<int> taken;
    const Write w = write(
        [&] {
            // `taken` belongs to the caller's frame; the body fills it, and it is returned only if
            // the commit went through.
            taken.clear();
            for (const auto& row : queryInts("SELECT item_id FROM powerups WHERE active = 1 AND owned > 0 AND " + soundCount())) {
                const int id = int(row[0]);
                if (!takes(id)) continue;
                // Both values are worked out from the old count: 3 becomes 2 and stays switched
                // on, while 1 becomes 0 and is switched off.
                if (!exec("UPDATE powerups SET owned = owned - 1, active = CASE WHEN owned > 1 THEN 1 ELSE 0 END WHERE item_id = ?",
                          {std::to_string(id)}))
                    return Write::Failed;
                taken.insert(id);
            }
            return Write::Done;
        },
        false);
    // No set at all means the write failed; an empty set means there was nothing to take.
    if (w != Write::Done) return std::nullopt;
    return taken;
}

// ---- Counted ids -------------------------------------------------------------------------------------

ProfileStore::Counted ProfileStore::takeNumber(const std::string& counter, int64_t max) {
    // Hands out the next number of a counter kept in the settings. With "41" stored and a max of
    // 100, it stores "42" and returns 42; the highest number given is max.
    Counted out;
    const Write w = write(
        [&] {
            // The inner query may find nothing, but this form still yields a row with '0', so an
            // empty answer can only be an error.
            auto saved = queryText("SELECT COALESCE((SELECT value FROM settings WHERE key = ?), '0')", {counter});
            if (!saved) return Write::Failed;
            int64_t taken = -1;
            auto [end, ec] = std::from_chars(saved->data(), saved->data() + saved->size(), taken);
            // The whole text must be a number from 0 to max - 1. "12a" leaves a rest and counts as
            // damaged, as does a counter that has reached max.
            if (ec != std::errc() || end != saved->data() + saved->size() || taken < 0 || taken >= max) {
                // Failed rolls the transaction back, but the text found is still passed to the
                // caller.
                out.damaged = *saved;
                return Write::Failed;
            }
            if (!exec("INSERT INTO settings VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                      {counter, std::to_string(taken + 1)}))
                return Write::Failed;
            out.number = taken + 1;
            return Write::Done;
        },
        false);
    if (w != Write::Done) out.number.reset();  // read, but the commit failed: not taken
    return out;
}

bool ProfileStore::tutorialSeen(const std::string& pageId) {
    if (pendingTutorials_.count(pageId)) return true;
    // Only whether a row came back matters, not its value; a failed read counts as not seen.
    return queryInt("SELECT 1 FROM tutorials_seen WHERE page_id = ?", {pageId}).has_value();
}

ProfileStore::Write ProfileStore::setTutorialSeen(const std::string& pageId) {
    Write w = write(
        [this, pageId] {
            // Marking a page twice is no error and also gives Done.
            return exec("INSERT INTO tutorials_seen VALUES(?) ON CONFLICT DO NOTHING", {pageId}) ? Write::Done
                                                                                                 : Write::Failed;
        },
        true);
    if (w == Write::Pending) pendingTutorials_.insert(pageId);
    return w;
}

// Reads all rows as whole numbers, with NULL as 0. An error midway returns the rows read so far
// and is noted in lastCode_.
std::vector<std::vector<int64_t>> ProfileStore::queryInts(const std::string& sql, std::initializer_list<std::string> params) {
    std::vector<std::vector<int64_t>> rows;
    if (!db_) return rows;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) {
        noteError();
        return rows;
    }
    const int columns = sqlite3_column_count(st.s);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < columns; ++c) row.push_back(sqlite3_column_int64(st.s, c));
    }
    if (rc != SQLITE_DONE) noteError();
    return rows;
}

// Counts the rows of the last INSERT, UPDATE or DELETE, so it must be read before another one
// runs.
int ProfileStore::changes() { return db_ ? sqlite3_changes(db_) : 0; }

// ---- Clocks ----------------------------------------------------------------------------------------

std::optional<int64_t> ProfileStore::clockEnd(const std::string& name) {
    // A queued entry may itself be empty: the clock is about to be removed, and the caller is told
    // there is none even though the file still has it.
    if (auto it = pendingClocks_.find(name); it != pendingClocks_.end()) return it->second;
    // A deadline stored as anything but a whole number is damage: the caller sees no clock.
    return queryInt("SELECT ends_at FROM clocks WHERE name = ? AND typeof(ends_at) = 'integer'", {name});
}

// No deadline removes the clock, and removing one that does not exist succeeds too. Runs inside
// the caller's transaction.
bool ProfileStore::applyClock(const std::string& name, std::optional<int64_t> endsAt) {
    if (!endsAt) return exec("DELETE FROM clocks WHERE name = ?", {name});
    return exec("INSERT INTO clocks VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET ends_at = excluded.ends_at",
                {name, std::to_string(*endsAt)});
}

// May be queued, as it sets a fixed deadline and not a length of time: written a minute late, it
// still ends at the same moment.
ProfileStore::Write ProfileStore::setClockEnd(const std::string& name, std::optional<int64_t> endsAt) {
    Write w = write([this, name, endsAt] { return applyClock(name, endsAt) ? Write::Done : Write::Failed; }, true);
    if (w == Write::Pending) pendingClocks_[name] = endsAt;
    return w;
}

// Takes one power-up and sets the clock in a single transaction, so neither happens without the
// other. Not queued, because the stock may have changed by then.
ProfileStore::Write ProfileStore::usePowerupOnClock(int itemId, const std::string& name, std::optional<int64_t> endsAt) {
    return write(
        [this, itemId, name, endsAt] {
            // From a count of 3, 2 remain and the switch stays as it was. From 1, none remain and
            // the switch goes off.
            if (!exec("UPDATE powerups SET owned = owned - 1, active = CASE WHEN owned > 1 THEN active ELSE 0 END"
                      " WHERE item_id = ? AND owned > 0 AND " + soundCount(),
                      {std::to_string(itemId)}))
                return Write::Failed;
            if (changes() != 1) return Write::Refused;  // none owned (or a damaged count): nothing taken
            return applyClock(name, endsAt) ? Write::Done : Write::Failed;
        },
        false);
}

// Pays platinum and removes the clock together, once for each key. An empty key would be stored as
// no source at all and could not be found again, so it is refused.
ProfileStore::Write ProfileStore::payToEndClock(const std::string& name, int64_t platinum, const std::string& key,
                                                const std::string& reason) {
    if (platinum < 0 || key.empty()) return Write::Refused;
    return write(
        [this, name, platinum, key, reason] {
            auto paid = queryInt("SELECT count(*) FROM ledger WHERE source = ?", {key});
            if (!paid) return Write::Failed;
            // Paid before: nothing is charged, but the clock is still removed. Duplicate is
            // committed by write(), so that removal stays.
            if (*paid > 0) return applyClock(name, std::nullopt) ? Write::Duplicate : Write::Failed;
            Write w = applyCoins(0, -platinum, reason, key);
            // Too little platinum returns Refused from here, with the clock still running.
            if (w != Write::Done) return w;
            // A free end (nothing to pay) still leaves its ledger row: the key is what makes it once.
            if (platinum == 0 && !exec("INSERT INTO ledger(gold, platinum, reason, source) VALUES(0, 0, ?, ?)", {reason, key}))
                return Write::Failed;
            return applyClock(name, std::nullopt) ? Write::Done : Write::Failed;
        },
        false);
}

// ---- Minigames -------------------------------------------------------------------------------------

bool ProfileStore::minigamePurchased(int minigameId) {
    // Both a missing row and a failed read count as not purchased.
    return queryInt("SELECT 1 FROM minigames WHERE minigame_id = ? AND purchased = 1", {std::to_string(minigameId)}).has_value();
}

// Payment and ownership go in one transaction and are not queued. An owned minigame gives
// Duplicate without a charge, and too few coins give Refused.
ProfileStore::Write ProfileStore::purchaseMinigame(int minigameId, int64_t gold, int64_t platinum) {
    if (gold < 0 || platinum < 0) return Write::Refused;
    return write(
        [this, minigameId, gold, platinum] {
            if (queryInt("SELECT 1 FROM minigames WHERE minigame_id = ? AND purchased = 1", {std::to_string(minigameId)}))
                return Write::Duplicate;
            // Prices are positive in the arguments and become a debit here; the source names the
            // minigame in the ledger.
            Write w = applyCoins(-gold, -platinum, "minigame", "minigame:" + std::to_string(minigameId));
            if (w != Write::Done) return w;
            return exec("INSERT INTO minigames VALUES(?, 1) ON CONFLICT(minigame_id) DO UPDATE SET purchased = 1",
                        {std::to_string(minigameId)})
                       ? Write::Done
                       : Write::Failed;
        },
        false);
}

}  // namespace kap
