// Profiles made or changed by someone else: SQL stored in the file, values out of any range the host
// writes, a second program writing while the profile is opened, a full disk at open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "host/reference/profile_store.h"
#include "tests/fixture.h"
#include "tests/host/profile_process.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;
using Write = ProfileStore::Write;
using Problem = ProfileStore::Problem;

class HostileProfileTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kap_hostile_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path file = dir / "profile.db";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void removeProfile() {
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext);
    }
    std::string bytes() {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    /// Runs SQL on the file with a connection of its own, as another program would.
    void sql(const std::string& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    void makeProfile() {
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string(), 600, 10)) << p.error();
    }
    HostConfig fileConfig() {
        HostConfig c = testHostConfig();
        c.profilePath = file.string();
        return c;
    }
};

TEST_F(HostileProfileTest, AProfileWhoseSchemaHoldsObjectsTheHostDidNotMakeIsRefusedAsDamagedAndLeftAlone) {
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
        bool current;  // made by the host first, or an old first-schema profile
        std::string statements;
        const char* says;
    };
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
            h.host.addGoldCoins(5);
            EXPECT_EQ(h.host.getGoldCoins(), 5) << c.what;
        }
        EXPECT_EQ(bytes(), before) << c.what;
    }
}

TEST_F(HostileProfileTest, TheProfileIsOpenedWithSQLitesDefensiveSettings) {
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    auto setting = [&](int op) {
        int on = -1;
        sqlite3_db_config(p.handle(), op, -1, &on);
        return on;
    };
    EXPECT_EQ(setting(SQLITE_DBCONFIG_DEFENSIVE), 1);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_TRUSTED_SCHEMA), 0);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION), 0);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_WRITABLE_SCHEMA), 0);
    EXPECT_EQ(setting(SQLITE_DBCONFIG_DQS_DML), 0);
    // What defensive mode is for: the schema cannot be written around, even by the host's own SQL.
    p.exec("PRAGMA writable_schema=ON");
    EXPECT_FALSE(p.exec("UPDATE sqlite_master SET sql = sql WHERE name = 'ledger_no_delete'"));
    EXPECT_FALSE(p.exec("SELECT load_extension('libm.so.6')"));
}

TEST_F(HostileProfileTest, TheBalanceAuditDoesNotWarnWhileASecondProgramCredits) {
    makeProfile();
    // A second instance credits as fast as it can while this one opens the profile again and again.
    Child writer([&](Child&) {
        ProfileStore p;
        if (!p.open(file.string())) return 1;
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
    EXPECT_EQ(falseWarnings, 0) << "of " << opens << " opens";
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    EXPECT_GT(p.gold(), 600) << "the writer never wrote";
}

}  // namespace
}  // namespace kap::test
