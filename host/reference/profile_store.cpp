#include "host/reference/profile_store.h"

#include <sqlite3.h>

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
    // 2: objectives' progress by venue, power-ups owned and switched on
    "CREATE TABLE missions(venue_id INTEGER NOT NULL, mission_id INTEGER NOT NULL,"
    "  progress INTEGER NOT NULL DEFAULT 0 CHECK(progress >= 0), completed INTEGER NOT NULL DEFAULT 0,"
    "  failed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(venue_id, mission_id));"
    "CREATE TABLE powerups(item_id INTEGER PRIMARY KEY, owned INTEGER NOT NULL DEFAULT 0 CHECK(owned >= 0),"
    "  active INTEGER NOT NULL DEFAULT 0);",
};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};
}  // namespace

ProfileStore::~ProfileStore() {
    if (db_) sqlite3_close(db_);
}

int ProfileStore::schemaVersion() { return int(kMigrations.size()); }

bool ProfileStore::fail(const std::string& why) {
    error_ = why;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
}

bool ProfileStore::open(const std::string& path) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    error_.clear();
    created_ = false;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail("cannot open profile " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_busy_timeout(db_, 2000);
    // Check before anything writes: a damaged file must stay as it is.
    auto check = queryText("PRAGMA quick_check");
    if (!check || *check != "ok")
        return fail("profile " + path + " is damaged (" + (check ? *check : std::string(sqlite3_errmsg(db_))) +
                    "); it was not changed");
    auto version = queryInt("PRAGMA user_version");
    if (!version) return fail("profile " + path + ": cannot read its version");
    created_ = *version == 0;
    if (*version > schemaVersion())
        return fail("profile " + path + " was written by a newer version (schema " + std::to_string(*version) +
                    ", this build knows " + std::to_string(schemaVersion()) + "); it was not changed");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    if (*version < schemaVersion()) {
        bool ok = transaction([&] {
            for (int v = int(*version); v < schemaVersion(); ++v) {
                char* err = nullptr;
                if (sqlite3_exec(db_, kMigrations[size_t(v)], nullptr, nullptr, &err) != SQLITE_OK) {
                    error_ = "migration to schema " + std::to_string(v + 1) + " failed: " + (err ? err : "?");
                    sqlite3_free(err);
                    return false;
                }
            }
            return exec("PRAGMA user_version=" + std::to_string(schemaVersion()));
        });
        if (!ok) return fail("profile " + path + ": " + error_);
    }
    return true;
}

static bool bindAll(sqlite3_stmt* s, std::initializer_list<std::string> params) {
    int i = 1;
    for (const auto& p : params)
        if (sqlite3_bind_text(s, i++, p.c_str(), int(p.size()), SQLITE_TRANSIENT) != SQLITE_OK) return false;
    return true;
}

bool ProfileStore::exec(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return false;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) return false;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

std::optional<int64_t> ProfileStore::queryInt(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return std::nullopt;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params))
        return std::nullopt;
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(st.s, 0);
}

std::optional<std::string> ProfileStore::queryText(const std::string& sql, std::initializer_list<std::string> params) {
    if (!db_) return std::nullopt;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params))
        return std::nullopt;
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    auto* text = sqlite3_column_text(st.s, 0);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool ProfileStore::transaction(const std::function<bool()>& body) {
    if (!db_ || !exec("BEGIN IMMEDIATE")) return false;
    if (body() && exec("COMMIT")) return true;
    exec("ROLLBACK");
    return false;
}

int64_t ProfileStore::gold() { return queryInt("SELECT gold FROM wallet WHERE id = 1").value_or(0); }
int64_t ProfileStore::platinum() { return queryInt("SELECT platinum FROM wallet WHERE id = 1").value_or(0); }

bool ProfileStore::changeCoins(int64_t goldDelta, int64_t platinumDelta) {
    return transaction([&] {
        int64_t g = gold() + goldDelta, p = platinum() + platinumDelta;
        if (g < 0 || p < 0) return false;
        return exec("UPDATE wallet SET gold = ?, platinum = ? WHERE id = 1", {std::to_string(g), std::to_string(p)});
    });
}

bool ProfileStore::creditGrant(const std::string& txnId, int64_t goldDelta, int64_t platinumDelta) {
    return transaction([&] {
        if (!exec("INSERT INTO grants VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
                  {txnId, std::to_string(goldDelta), std::to_string(platinumDelta)}))
            return false;
        if (sqlite3_changes(db_) == 0) return false;  // already credited
        int64_t g = gold() + goldDelta, p = platinum() + platinumDelta;
        if (g < 0 || p < 0) return false;
        return exec("UPDATE wallet SET gold = ?, platinum = ? WHERE id = 1", {std::to_string(g), std::to_string(p)});
    });
}

std::vector<std::pair<int, int>> ProfileStore::equippedItems() {
    std::vector<std::pair<int, int>> out;
    if (!db_) return out;
    Stmt st;
    if (sqlite3_prepare_v2(db_, "SELECT category, item_id FROM items WHERE equipped = 1 ORDER BY category, item_id",
                           -1, &st.s, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st.s) == SQLITE_ROW) out.emplace_back(sqlite3_column_int(st.s, 0), sqlite3_column_int(st.s, 1));
    return out;
}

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
    return v;
}

ProfileStore::VenuePurchase ProfileStore::purchaseVenue(int venueId, int64_t goldPrice, int64_t platinumPrice) {
    if (goldPrice < 0 || platinumPrice < 0) return VenuePurchase::Failed;
    VenuePurchase result = VenuePurchase::Failed;
    const std::string id = std::to_string(venueId);
    bool committed = transaction([&] {
        if (queryInt("SELECT purchased FROM venues WHERE venue_id = ?", {id}).value_or(0) != 0) {
            result = VenuePurchase::AlreadyOwned;
            return false;
        }
        int64_t g = gold() - goldPrice, p = platinum() - platinumPrice;
        if (g < 0 || p < 0) {
            result = VenuePurchase::CannotPay;
            return false;
        }
        result = VenuePurchase::Failed;
        return exec("UPDATE wallet SET gold = ?, platinum = ? WHERE id = 1", {std::to_string(g), std::to_string(p)}) &&
               exec("INSERT INTO venues(venue_id, purchased) VALUES(?, 1)"
                    " ON CONFLICT(venue_id) DO UPDATE SET purchased = 1",
                    {id});
    });
    return committed ? VenuePurchase::Bought : result;
}

bool ProfileStore::setVenueChallenge(int venueId, bool unlocked, bool complete) {
    return exec("INSERT INTO venues(venue_id, challenge_unlocked, challenge_complete) VALUES(?, ?, ?)"
                " ON CONFLICT(venue_id) DO UPDATE SET challenge_unlocked = excluded.challenge_unlocked,"
                " challenge_complete = excluded.challenge_complete",
                {std::to_string(venueId), unlocked ? "1" : "0", complete ? "1" : "0"});
}

std::string ProfileStore::setting(const std::string& key, const std::string& fallback) {
    return queryText("SELECT value FROM settings WHERE key = ?", {key}).value_or(fallback);
}

void ProfileStore::setSetting(const std::string& key, const std::string& value) {
    exec("INSERT INTO settings VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", {key, value});
}

bool ProfileStore::tutorialSeen(const std::string& pageId) {
    return queryInt("SELECT 1 FROM tutorials_seen WHERE page_id = ?", {pageId}).has_value();
}

void ProfileStore::setTutorialSeen(const std::string& pageId) {
    exec("INSERT INTO tutorials_seen VALUES(?) ON CONFLICT DO NOTHING", {pageId});
}

std::vector<std::vector<int64_t>> ProfileStore::queryInts(const std::string& sql, std::initializer_list<std::string> params) {
    std::vector<std::vector<int64_t>> rows;
    if (!db_) return rows;
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK || !bindAll(st.s, params)) return rows;
    const int columns = sqlite3_column_count(st.s);
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < columns; ++c) row.push_back(sqlite3_column_int64(st.s, c));
    }
    return rows;
}

int ProfileStore::changes() { return db_ ? sqlite3_changes(db_) : 0; }

}  // namespace kap
