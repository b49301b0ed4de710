// The profile under SIGKILL: a child process making and using a file profile is killed at random
// moments, and after each kill the file must be sound, its books must balance and nothing the child was
// told was written may be missing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "host/reference/profile_store.h"
#include "tests/host/profile_process.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;
using Write = ProfileStore::Write;

// What each operation of the child adds to the books; the checks recognise every ledger row by these.
constexpr int64_t kStartGold = 600, kStartPlatinum = 10;
constexpr int64_t kGrantGold = 200, kGrantPlatinum = 2, kVenuePrice = 100, kSpend = 5, kItemPrice = 50, kPack = 3;

/// The steady clock's reading in microseconds, the same in the parent and a forked child.
int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The child: opens (making it when there is none) and works on the profile until it is killed,
/// saying which operation ids were written. Stamped, each line ends with the child's clock when it was
/// said, so that a reader's own delays do not count.
int workOnProfile(Child& child, const std::string& file, int round, bool stamped = false) {
    const struct {
        Child& child;
        bool stamped;
        void say(const std::string& line) const { child.say(stamped ? line + " @" + std::to_string(nowMicros()) : line); }
    } c{child, stamped};
    c.say("started");
    ProfileStore p;
    if (!p.open(file, kStartGold, kStartPlatinum)) {
        c.say("error " + p.error());
        return 3;
    }
    c.say("opened");
    int lastItem = -1;
    for (int i = 0;; ++i) {
        std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
        switch (i % 7) {
            case 0:
                if (p.creditGrant(id, kGrantGold, kGrantPlatinum) == Write::Done) c.say("ack " + id);
                break;
            case 1:
                if (p.convert(1, 100, id) == Write::Done) c.say("ack " + id);
                break;
            case 2: {
                int venue = round * 10000 + i;
                if (p.purchaseVenue(venue, kVenuePrice, 0) == ProfileStore::VenuePurchase::Bought)
                    c.say("ack venue:" + std::to_string(venue));
                break;
            }
            case 3:
                if (p.addCoins(-kSpend, 0, "spend", id) == Write::Done) c.say("ack " + id);
                break;
            case 4: {
                // An item sold once, paid and worn in one transaction.
                int item = (round + 1000) * 10000 + i;
                if (p.purchaseItem(0, item, kItemPrice, 0, true, true) == ProfileStore::ItemPurchase::Bought) {
                    c.say("ack item:0:" + std::to_string(item));
                    lastItem = item;
                }
                break;
            }
            case 5:
                if (lastItem >= 0) p.equipItem(0, lastItem);
                break;
            case 6:
                // A real-money purchase: kept, then credited.
                if (p.recordPayment({id, "pack", kPack}) == Write::Done && p.creditPayment({id, "pack", kPack}) == Write::Done)
                    c.say("ack payment:" + id);
                break;
        }
    }
}

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
    std::optional<int64_t> integer(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::optional<int64_t> v;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    }
    std::string text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string v = "(error)";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return v;
    }
};

/// Everything that must hold of the file after a kill; "" when it does.
std::string checkProfile(const fs::path& file, const std::set<std::string>& acknowledged) {
    if (!fs::exists(file)) return acknowledged.empty() ? "" : "the profile is gone";
    Db d;
    if (sqlite3_open_v2(file.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return "cannot open";
    sqlite3_busy_timeout(d.db, 5000);
    if (std::string ic = d.text("PRAGMA integrity_check"); ic != "ok") return "integrity_check: " + ic;
    int64_t version = d.integer("PRAGMA user_version").value_or(-1);
    if (version == 0) {
        // Killed before the profile was made: nothing of it may be there.
        if (d.integer("SELECT count(*) FROM sqlite_master").value_or(-1) != 0) return "half-made profile";
        return acknowledged.empty() ? "" : "acknowledged writes in an empty profile";
    }
    if (version != ProfileStore::schemaVersion()) return "schema " + std::to_string(version);
    if (d.integer("SELECT count(*) FROM grants WHERE txn_id = 'starting-balance'") != 1) return "no starting coins";
    if (d.integer("SELECT count(*) FROM ledger WHERE reason = 'grant' AND source = 'starting-balance' AND gold = 600"
                  " AND platinum = 10") != 1)
        return "the starting coins are not in the ledger once";
    if (d.integer("SELECT gold FROM wallet") != d.integer("SELECT SUM(gold) FROM ledger") ||
        d.integer("SELECT platinum FROM wallet") != d.integer("SELECT SUM(platinum) FROM ledger"))
        return "wallet differs from the ledger";
    // Every row is one of the child's operations, with that operation's amounts.
    auto odd = d.integer(
        "SELECT count(*) FROM ledger WHERE NOT ("
        " (reason = 'grant' AND ((gold = 200 AND platinum = 2) OR source = 'starting-balance'))"
        " OR (reason = 'conversion' AND gold = 100 AND platinum = -1)"
        " OR (reason = 'venue' AND gold = -100 AND platinum = 0)"
        " OR (reason = 'spend' AND gold = -5 AND platinum = 0)"
        " OR (reason = 'item' AND gold = -50 AND platinum = 0)"
        " OR (reason = 'real money' AND gold = 0 AND platinum = 3))");
    if (odd != 0) return "ledger rows that no operation makes";
    if (d.integer("SELECT count(*) FROM (SELECT source FROM ledger GROUP BY source HAVING count(*) > 1)") != 0)
        return "an operation in the ledger twice";
    if (d.integer("SELECT count(*) FROM grants") != d.integer("SELECT count(*) FROM ledger WHERE reason = 'grant'"))
        return "grants and their ledger rows differ";
    if (d.integer("SELECT count(*) FROM venues v WHERE purchased = 1 AND NOT EXISTS"
                  " (SELECT 1 FROM ledger WHERE source = 'venue:' || v.venue_id)") != 0)
        return "a venue owned unpaid";
    if (d.integer("SELECT count(*) FROM ledger WHERE reason = 'venue' AND NOT EXISTS"
                  " (SELECT 1 FROM venues WHERE 'venue:' || venue_id = source AND purchased = 1)") != 0)
        return "a venue paid and not owned";
    if (d.integer("SELECT count(*) FROM items i WHERE owned > 0 AND NOT EXISTS"
                  " (SELECT 1 FROM ledger WHERE source = 'item:' || i.category || ':' || i.item_id)") != 0)
        return "an item owned unpaid";
    if (d.integer("SELECT count(*) FROM ledger WHERE reason = 'item' AND NOT EXISTS"
                  " (SELECT 1 FROM items WHERE 'item:' || category || ':' || item_id = source AND owned = 1)") != 0)
        return "an item paid and not owned (or owned twice)";
    if (d.integer("SELECT count(*) FROM (SELECT category FROM items WHERE equipped = 1 GROUP BY category HAVING count(*) > 1)") != 0)
        return "two items worn in one category";
    if (d.integer("SELECT count(*) FROM items WHERE equipped = 1 AND owned = 0") != 0) return "an item worn and not owned";
    if (d.integer("SELECT count(*) FROM payments p WHERE credited = 1 AND NOT EXISTS"
                  " (SELECT 1 FROM ledger WHERE source = 'payment:' || p.txn_id)") != 0)
        return "a payment marked credited without its credit";
    if (d.integer("SELECT count(*) FROM ledger l WHERE reason = 'real money' AND NOT EXISTS"
                  " (SELECT 1 FROM payments WHERE 'payment:' || txn_id = l.source AND credited = 1)") != 0)
        return "a credit of a payment not marked credited";
    for (const std::string& id : acknowledged) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(d.db, "SELECT count(*) FROM ledger WHERE source = ?", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        if (n != 1) return "acknowledged " + id + " is missing";
    }
    return "";
}

TEST(ProfileKillTest, KilledAtRandomMomentsTheProfileKeepsEveryAcknowledgedChange) {
    const int rounds = std::getenv("KAP_KILL_ROUNDS") ? std::atoi(std::getenv("KAP_KILL_ROUNDS")) : 300;
    const fs::path dir = fs::temp_directory_path() / ("kap_kill_" + std::to_string(::getpid()));
    const fs::path file = dir / "profile.db";
    fs::create_directories(dir);
    std::mt19937 rng(20261224);
    // How long making a profile takes here (sanitizers and disks differ): kills in fresh rounds are spread
    // over one and a half times that, so that many land while the profile is being made.
    // Likewise other kills are spread over the time of some thirty writes, from 20 to 50 ms.
    // The child stamps its lines: under load they may reach this process together, long after they were said.
    double makeSeconds = 1, writeSeconds = 1;
    for (int i = 0; i < 3; ++i) {
        for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + ext);
        Child child([&](Child& c) { return workOnProfile(c, file.string(), -1 - i, true); });
        auto stampOf = [&](const std::string& expected) -> int64_t {
            for (;;) {
                const std::string line = child.readLine();
                const size_t at = line.rfind(" @");
                if (at == std::string::npos) return -1;  // the child ended
                if (line.compare(0, expected.size(), expected) == 0) return std::stoll(line.substr(at + 2));
            }
        };
        const int64_t t0 = stampOf("started"), t1 = stampOf("opened");
        int64_t t2 = t1;
        for (int acks = 0; acks < 10 && t2 >= 0; ++acks) t2 = stampOf("ack ");
        ASSERT_TRUE(t0 >= 0 && t1 >= t0 && t2 >= t1) << "the calibration child stopped early";
        makeSeconds = std::min(makeSeconds, double(t1 - t0) * 1e-6);
        writeSeconds = std::min(writeSeconds, double(t2 - t1) * 1e-6 / 10);
    }
    const int spreadMicros = std::clamp(int(30e6 * writeSeconds), 20000, 50000);
    // Should making a profile take longer in the rounds than it did above (the machine got busier), the
    // fresh rounds' spread widens until one of them makes its profile.
    double freshSpreadMicros = 1.5e6 * makeSeconds + 200;
    std::set<std::string> acknowledged;
    int kills = 0, creationKills = 0, created = 0;
    size_t writes = 0;
    auto started = std::chrono::steady_clock::now();
    // Under heavy load kills land sooner in the child's work than planned: rounds go on (up to three times
    // as many) until the kills have met every stage.
    auto covered = [&] { return creationKills > 0 && created > 0 && writes > size_t(rounds) / 4; };
    for (int round = 0; round < rounds || (round < 3 * rounds && !covered()); ++round) {
        // One round in four starts from no profile, and is killed early: most of those kills land in
        // the making of the profile.
        const bool fresh = round % 4 == 0;
        if (fresh) {
            for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + ext);
            acknowledged.clear();
        }
        Child child([&](Child& c) { return workOnProfile(c, file.string(), round); });
        ASSERT_TRUE(child.started());
        // The moment is counted from the child's start, not from the fork, which sanitizers make slow.
        ASSERT_EQ(child.readLine(), "started");
        std::uniform_int_distribution<int> micros(0, fresh ? int(freshSpreadMicros) : spreadMicros);
        std::this_thread::sleep_for(std::chrono::microseconds(micros(rng)));
        child.kill();
        int status = child.wait();
        bool opened = false;
        for (const std::string& line : child.lines()) {
            if (line == "opened") opened = true;
            else if (line.rfind("ack ", 0) == 0) acknowledged.insert(line.substr(4)), ++writes;
            else ADD_FAILURE() << "round " << round << ": " << line;
        }
        if (status == -SIGKILL) ++kills;
        if (fresh && !opened) ++creationKills;
        if (fresh && !opened && created == 0) freshSpreadMicros = std::min(freshSpreadMicros * 1.5, 5e6);
        if (fresh && opened) ++created;
        std::string problem = checkProfile(file, acknowledged);
        ASSERT_EQ(problem, "") << "round " << round << (fresh ? " (new profile)" : "");
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kill test: %d kills (%d before the profile was made, %d fresh profiles made), %zu acknowledged "
                "writes, %.1f s (making a profile takes %.1f ms here, a write %.2f ms)\n",
                kills, creationKills, created, writes, seconds, makeSeconds * 1e3, writeSeconds * 1e3);
    RecordProperty("kills", kills);
    RecordProperty("creation_kills", creationKills);
    EXPECT_GT(creationKills, 0) << "no kill landed before the profile was made";
    EXPECT_GT(created, 0) << "no fresh profile was made before its kill";
    // That the kills met real work; how much fits in a round depends on the machine's load, so the bar is low.
    EXPECT_GT(writes, size_t(rounds) / 4) << "the child hardly wrote anything before its kills";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kap::test
