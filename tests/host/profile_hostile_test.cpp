// Profiles made or changed by someone else: SQL stored in the file, values out of any range the host
// writes, a second program writing while the profile is opened, a full disk at open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "host/reference/profile_store.h"
#include "tests/fixture.h"
#include "tests/host/profile_process.h"
#include "tests/profile_file_fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;
using Write = ProfileStore::Write;
using Problem = ProfileStore::Problem;

// Each test changes a profile from outside the host, by raw SQL or a second process, and then
// checks both what the host does with it and what is left in the file.
class HostileProfileTest : public ProfileFileFixture {
protected:
    // The store closes when this returns, so the file can then be changed from outside.
    void makeProfile() {
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string(), 600, 10)) << p.error();
    }
};

TEST_F(HostileProfileTest, AProfileWhoseSchemaHoldsObjectsTheHostDidNotMakeIsRefusedAsDamagedAndLeftAlone) {
    // The tables of a profile without a ledger. user_version is left out so that the case using
    // them can add its trigger first and set version 1 last.
    const char* v1Tables =
        "CREATE TABLE wallet(id INTEGER PRIMARY KEY CHECK(id = 1), gold INTEGER NOT NULL CHECK(gold >= 0),"
        "  platinum INTEGER NOT NULL CHECK(platinum >= 0));"
        "INSERT INTO wallet VALUES(1, 1234, 56);"
        "CREATE TABLE items(category INTEGER NOT NULL, item_id INTEGER NOT NULL, owned INTEGER NOT NULL DEFAULT 0,"
        "  equipped INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(category, item_id));"
        "CREATE TABLE venues(venue_id INTEGER PRIMARY KEY, purchased INTEGER NOT NULL DEFAULT 0,"
        "  challenge_unlocked INTEGER NOT NULL DEFAULT 0, challenge_complete INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE tutorials_seen(page_id TEXT PRIMARY KEY);"
        "CREATE TABLE grants(txn_id TEXT PRIMARY KEY, gold INTEGER NOT NULL, platinum INTEGER NOT NULL);";
    struct Case {
        const char* what;
        // Chooses the starting point: true changes a profile just made by the store, false builds
        // the whole file from the statements.
        bool current;  // made by the host first, or an old first-schema profile
        std::string statements;
        const char* says;
    };
    // The second case keeps the trigger's name and replaces its body with one that stops nothing,
    // so comparing names is not enough: the definition has to be compared as well. In the last
    // case the check has to come before the migration, whose first update of the wallet would set
    // off the trigger.
    const Case cases[] = {
        {"a trigger that adds gold to every credit", true,
         "CREATE TRIGGER bonus AFTER INSERT ON ledger BEGIN UPDATE wallet SET gold = gold + 1000000; END;",
         "it holds a trigger 'bonus' the game did not make"},
        {"the ledger's own trigger rewritten", true,
         "DROP TRIGGER ledger_no_delete;"
         "CREATE TRIGGER ledger_no_delete BEFORE DELETE ON ledger BEGIN SELECT 1; END;",
         "its trigger 'ledger_no_delete' is not the game's"},
        {"a view", true, "CREATE VIEW rich AS SELECT gold * 1000 FROM wallet;", "it holds a view 'rich'"},
        {"a table of someone else's", true, "CREATE TABLE notes(text);", "it holds a table 'notes'"},
        {"an index of someone else's", true, "CREATE INDEX grants_gold ON grants(gold);", "it holds an index 'grants_gold'"},
        {"a missing table", true, "DROP TABLE tutorials_seen;", "it has no "},
        {"a trigger in an old profile, which migrating would fire", false,
         std::string(v1Tables) +
             "CREATE TRIGGER bonus AFTER UPDATE ON wallet BEGIN UPDATE grants SET gold = gold + 1; END;"
             "PRAGMA user_version=1;",
         "it holds a trigger 'bonus' the game did not make"},
    };
    for (const Case& c : cases) {
        removeProfile();
        if (c.current) makeProfile();
        sql(c.statements);
        // Read after the change and before the host sees the file, so it holds the altered profile
        // that must stay as it is.
        const std::string before = bytes();
        {
            ProfileStore p;
            EXPECT_FALSE(p.open(file.string(), 600, 10)) << c.what;
            EXPECT_EQ(p.problem(), Problem::Damaged) << c.what;
            EXPECT_NE(p.error().find(std::string("is damaged (") + c.says), std::string::npos) << c.what << ": " << p.error();
            EXPECT_NE(p.error().find("it was not changed"), std::string::npos) << c.what << ": " << p.error();
        }
        {
            // The host plays on a temporary profile with the notice of any damage, and credits only that.
            Harness h(480, 320, fileConfig());
            EXPECT_TRUE(h.host.profileFallback()) << c.what;
            EXPECT_EQ(h.host.profileNotice(), "Progress is not being saved: the profile is damaged") << c.what;
            // The balance must be exactly 5. The coins of a damaged profile are not carried over,
            // and the bonus trigger has no effect on the temporary one.
            h.host.addGoldCoins(5);
            EXPECT_EQ(h.host.getGoldCoins(), 5) << c.what;
        }
        EXPECT_EQ(bytes(), before) << c.what;
    }
}

TEST_F(HostileProfileTest, TheProfileIsOpenedWithSQLitesDefensiveSettings) {
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    // Passing -1 asks for a setting without changing it. The result starts at -1, so a call that
    // fails matches neither 0 nor 1.
    auto setting = [&](int op) {
        int on = -1;
        sqlite3_db_config(rawSql(p).handle(), op, -1, &on);
        return on;
    };
    EXPECT_EQ(setting(SQLITE_DBCONFIG_DEFENSIVE), 1);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_TRUSTED_SCHEMA), 0);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION), 0);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_WRITABLE_SCHEMA), 0);
    // With this off, a name in double quotes that matches no column is an error in a query or
    // update instead of silently becoming a string.
    EXPECT_EQ(setting(SQLITE_DBCONFIG_DQS_DML), 0);
    // What defensive mode is for: the schema cannot be written around, even by the host's own SQL.
    rawSql(p).exec("PRAGMA writable_schema=ON");
    // Setting sql to itself would change nothing, so a failure here can only come from the schema
    // table refusing writes.
    EXPECT_FALSE(rawSql(p).exec("UPDATE sqlite_master SET sql = sql WHERE name = 'ledger_no_delete'"));
    EXPECT_FALSE(rawSql(p).exec("SELECT load_extension('libm.so.6')"));
}

// The audit has to take the wallet and the ledger sum from one moment. Read one after the other, a
// credit in between would look like a difference, such as 600 in the wallet against 601 in the
// ledger.
TEST_F(HostileProfileTest, TheBalanceAuditDoesNotWarnWhileASecondProgramCredits) {
    makeProfile();
    // A second instance credits as fast as it can while this one opens the profile again and again.
    Child writer([&](Child&) {
        ProfileStore p;
        if (!p.open(file.string())) return 1;
        // More credits than the opens below are meant to outlast; the writer is killed when they
        // are done, so its exit status is not checked.
        for (int i = 0; i < 20000; ++i) p.creditGrant("w-" + std::to_string(i), 1, 1);
        return 0;
    });
    int falseWarnings = 0, opens = 0;
    for (; opens < 400; ++opens) {
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string())) << p.error();
        if (!p.auditError().empty()) ++falseWarnings;
    }
    writer.kill();
    writer.wait();
    // A single warning fails the test, since the writer makes its changes only through the store
    // and wallet and ledger always agree.
    EXPECT_EQ(falseWarnings, 0) << "of " << opens << " opens";
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    // Without this the test would also pass if the writer had done nothing and there had been no
    // one to collide with.
    EXPECT_GT(p.gold(), 600) << "the writer never wrote";
}

// ---- Values out of range --------------------------------------------------------------------------

TEST_F(HostileProfileTest, ARoundCounterThatIsNoSoundNumberIsReportedAndNoRoundTakesAnIdUsedBefore) {
    // The largest 64-bit integer reads as a proper number but leaves no room for the next round.
    const std::string top = std::to_string(std::numeric_limits<int64_t>::max());
    // The other values are text, a negative number, nothing at all, and a number with text after
    // it, which a lenient parser would read as 12.
    for (const std::string& counter : {top, std::string("abc"), std::string("-3"), std::string(""), std::string("12x")}) {
        removeProfile();
        {
            Harness h(480, 320, fileConfig());
            // An earlier round was banked as the first.
            ASSERT_EQ(h.host.profile().creditGrant("round:1:gold", 40, 0), Write::Done);
            // With round 1 already banked, starting again from 0 would give the new round the id
            // "round:1", and its gold would be taken for a grant already made.
            ASSERT_EQ(h.host.profile().setSetting("rounds_started", counter), Write::Done);
            h.host.startKapwinDada();
            const std::string key = h.host.roundKey();
            EXPECT_NE(key, "round:1") << counter;
            // A minus sign would mean that the counter was used after all: -3 counted on gives -2,
            // and the top value wraps round to a negative.
            EXPECT_EQ(key.rfind("round:-", 0), std::string::npos) << counter << ": " << key;
            // Looks for any grant filed under the new key, as "round:1:gold" is under "round:1". A
            // fresh key has none.
            EXPECT_EQ(rawSql(h.host.profile()).queryInt("SELECT count(*) FROM grants WHERE txn_id LIKE ? || ':%'", {key}), 0) << counter;
            EXPECT_TRUE(h.runtime.console.contains("Profile: the round counter '" + counter +
                                                   "' is damaged; it is left as it is and the round is keyed to this run"))
                << counter;
            EXPECT_EQ(h.host.profile().setting("rounds_started"), counter);  // left for someone to look at
            // The next round of the run has a key of its own too.
            h.host.startKapwinDada();
            EXPECT_NE(h.host.roundKey(), key) << counter;
        }
    }
    // A sound counter goes on from where it was.
    removeProfile();
    Harness h(480, 320, fileConfig());
    ASSERT_EQ(h.host.profile().setSetting("rounds_started", "41"), Write::Done);
    h.host.startKapwinDada();
    EXPECT_EQ(h.host.roundKey(), "round:42");
    EXPECT_EQ(h.host.profile().setting("rounds_started"), "42");
}

// Reading the counter and raising it must be one step across processes; otherwise both could read
// 7 and both play round 8.
TEST_F(HostileProfileTest, TwoInstancesStartingRoundsAtOnceNeverShareARoundId) {
    makeProfile();
    constexpr int kRounds = 40;
    // Holds both children back until each has been started, so that their rounds overlap.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    auto body = [&](Child& c) {
        char b;
        if (::read(go[0], &b, 1) != 1) return 4;
        Harness h(480, 320, fileConfig());
        for (int i = 0; i < kRounds; ++i) {
            h.host.startKapwinDada();
            // The keys travel back to the parent as the child's output lines.
            c.say(h.host.roundKey());
        }
        return 0;
    };
    Child a(body), b(body);
    ASSERT_EQ(::write(go[1], "ab", 2), 2);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_EQ(a.wait(), 0);
    ASSERT_EQ(b.wait(), 0);
    std::map<std::string, int> keys;
    int counted = 0;
    for (Child* child : {&a, &b})
        for (const std::string& key : child->lines()) {
            ++keys[key];
            // Keys beginning with "round:run" belong to a single run and use no number, so they
            // are left out of the total that the saved counter must equal.
            counted += key.rfind("round:run", 0) != 0;
        }
    for (auto& [key, n] : keys) EXPECT_EQ(n, 1) << key << " was taken by more than one round";
    // 80 different keys, so no round went unreported.
    EXPECT_EQ(keys.size(), size_t(2 * kRounds));
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    // The counter started at nothing, so it must equal the number of rounds that took a number:
    // none skipped and none taken twice.
    EXPECT_EQ(p.setting("rounds_started"), std::to_string(counted));
}

TEST_F(HostileProfileTest, APowerUpCountAtTheTopOfTheIntegersIsReportedAndNeverAddedTo) {
    const std::string top = std::to_string(std::numeric_limits<int64_t>::max());
    Harness h(480, 320, fileConfig());
    PowerupService& powerups = h.host.powerups();
    const PowerupData* magnet = nullptr;
    // Looked up by its frame, so the test does not depend on the id in the table.
    for (const PowerupData& d : powerups.table())
        if (d.frame == "powerup_magnet") magnet = &d;
    ASSERT_NE(magnet, nullptr);
    const std::string id = std::to_string(magnet->id);
    // Written into the statement instead of being bound, so that SQLite sees a real number for
    // 1e300 and a text for 'many'.
    for (const std::string& damaged : {top, std::string("1e300"), std::string("'many'"), std::string("-1")}) {
        // The table's own checks would turn away some of these values. They are switched off for
        // the one insert and back on before the service is used.
        ASSERT_TRUE(rawSql(h.host.profile()).exec("PRAGMA ignore_check_constraints=ON"));
        ASSERT_TRUE(rawSql(h.host.profile()).exec("INSERT INTO powerups(item_id, owned, active) VALUES(?, " + damaged +
                                              ", 1) ON CONFLICT(item_id) DO UPDATE SET owned = excluded.owned, active = 1",
                                          {id}));
        ASSERT_TRUE(rawSql(h.host.profile()).exec("PRAGMA ignore_check_constraints=OFF"));
        // quote() gives the stored value in its SQL form, with quotes round a text, so a change of
        // type shows as well as a change of value.
        const auto before = rawSql(h.host.profile()).queryText("SELECT quote(owned) FROM powerups WHERE item_id = ?", {id});
        // The value is part of the credit's id, so each pass makes a new credit. The 0 therefore
        // comes from the damaged count and not from a repeated id.
        EXPECT_EQ(powerups.creditCollected("round:test-" + damaged + ":powerups", {"magnet"}), 0) << damaged;
        EXPECT_FALSE(powerups.add(magnet->id, 1)) << damaged;
        EXPECT_EQ(powerups.owned(magnet->id), 0) << damaged << ": a damaged count is not used";
        // The row is marked active, yet a power-up whose count cannot be used must not take part
        // in the round.
        ASSERT_TRUE(powerups.startRound(false));
        EXPECT_EQ(powerups.roundActive().count(magnet->id), 0u) << damaged;
        EXPECT_EQ(rawSql(h.host.profile()).queryText("SELECT quote(owned) FROM powerups WHERE item_id = ?", {id}), before) << damaged;
    }
    EXPECT_TRUE(h.runtime.console.contains("Profile: the count of power-up " + id +
                                           " is damaged; it is left as it is and not used"));
    // A sound count is added to as before.
    ASSERT_TRUE(rawSql(h.host.profile()).exec("UPDATE powerups SET owned = 2 WHERE item_id = ?", {id}));
    // 2 owned and 1 collected makes 3, so the service did not give up on the row for good.
    EXPECT_EQ(powerups.creditCollected("round:sound:powerups", {"magnet"}), 1);
    EXPECT_EQ(powerups.owned(magnet->id), 3);
}

TEST_F(HostileProfileTest, AnObjectiveTotalOutOfRangeIsReportedAndCountedFromZero) {
    Harness h(480, 320, fileConfig());
    const std::string top = std::to_string(std::numeric_limits<int64_t>::max());
    // The last value is 2^53 + 1, the first whole number a double cannot hold. The others are the
    // largest 64-bit integer, a negative number and a word.
    for (const std::string& saved : {top, std::string("-5"), std::string("lots"), std::string("9007199254740993")}) {
        ASSERT_EQ(h.host.profile().setSetting("mission_total:0:3", saved), Write::Done);
        EXPECT_EQ(h.host.missions().total(0, 3), 0) << saved;
        EXPECT_TRUE(h.runtime.console.contains("Profile: the total of mission 3 of venue 0 is damaged ('" + saved +
                                               "'); counting from 0"))
            << saved;
    }
    // 2^53 itself is still exact as a double, so it is the highest total accepted and comes back
    // unchanged.
    ASSERT_EQ(h.host.profile().setSetting("mission_total:0:3", "9007199254740992"), Write::Done);
    EXPECT_EQ(h.host.missions().total(0, 3), 9007199254740992);
}

}  // namespace
}  // namespace kap::test
