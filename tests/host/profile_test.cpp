// The profile store: migrations, damaged and newer files left alone, coins changed atomically.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/reference/profile_store.h"
#include "tests/fixture.h"
#include "tests/profile_file_fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Opens stores on files and in memory, changes coins and settings, and reads the results back
// through the store, raw SQL or the file's bytes. The file tests share the fixture's path: a first
// writer fills it and is closed before the store or host under test opens it. The last tests go
// through the host, which also has to refuse bad amounts and announce each change by message.
class ProfileFileTest : public ProfileFileFixture {
protected:
};

TEST_F(ProfileFileTest, PersistsAcrossOpens) {
    {
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string())) << p.error();
        EXPECT_TRUE(p.changeCoins(500, 20));
        p.setSetting("sound", "0");
    }
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    EXPECT_EQ(p.gold(), 500);
    EXPECT_EQ(p.platinum(), 20);
    EXPECT_EQ(p.setting("sound"), "0");
    // SQLite records WAL mode in the database file, so it must still be there on this second open.
    EXPECT_EQ(rawSql(p).queryText("PRAGMA journal_mode"), "wal");
}

TEST_F(ProfileFileTest, DamagedOrNewerFilesAreReportedAndNotTouched) {
    {
        std::ofstream out(file, std::ios::binary);
        out << "this is not a database, but it is the player's file";
    }
    // Read after the block has closed the stream, so the text is complete and a later difference
    // can come only from the open.
    std::string before = bytes();
    ProfileStore p;
    EXPECT_FALSE(p.open(file.string()));
    EXPECT_NE(p.error().find("damaged"), std::string::npos) << p.error();
    EXPECT_EQ(bytes(), before);

    fs::remove(file);
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.string().c_str(), &db);
        // A well-formed database, so the refusal has to come from its version number and not from
        // damage.
        sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    before = bytes();
    EXPECT_FALSE(p.open(file.string()));
    EXPECT_NE(p.error().find("newer version"), std::string::npos) << p.error();
    EXPECT_EQ(bytes(), before);
}

TEST_F(ProfileFileTest, HostPlaysOnWithATemporaryProfileWhenTheFileIsDamaged) {
    {
        std::ofstream out(file, std::ios::binary);
        out << "garbage";
    }
    HostConfig c = testHostConfig();
    c.profilePath = file.string();
    Harness h(480, 320, c);
    EXPECT_TRUE(h.host.profileFallback());
    h.host.addGoldCoins(10);
    EXPECT_EQ(h.host.getGoldCoins(), 10);
    EXPECT_EQ(bytes(), "garbage");
}

TEST(ProfileStoreTest, CoinsNeverGoNegativeAndGrantsCreditOnce) {
    ProfileStore p;
    ASSERT_TRUE(p.open(":memory:"));
    EXPECT_TRUE(p.changeCoins(100, 5));
    // Gold alone would pass (100 - 50 = 50), but platinum would reach 5 - 6 = -1.
    EXPECT_FALSE(p.changeCoins(-50, -6));  // the platinum part fails: nothing changes
    EXPECT_EQ(p.gold(), 100);
    EXPECT_EQ(p.platinum(), 5);
    EXPECT_EQ(p.creditGrant("txn-1", 0, 40), ProfileStore::Write::Done);
    EXPECT_EQ(p.creditGrant("txn-1", 0, 40), ProfileStore::Write::Duplicate);
    EXPECT_EQ(p.platinum(), 45);
}

TEST_F(ScreenTest, CoinAmountsThatAreNotWholeNumbersAreRefused) {
    h.host.addGoldCoins(100);
    double before = h.host.getGoldCoins();
    // 2.5 has a fraction, the next three are not finite, and 1e300 is whole but far beyond the
    // range of int64_t.
    for (double bad : {2.5, std::nan(""), double(INFINITY), -double(INFINITY), 1e300}) {
        h.host.addGoldCoins(bad);
        h.host.updateGoldRewardCoins(bad);
        h.host.addPlatinumCoins(bad);
    }
    EXPECT_EQ(h.host.getGoldCoins(), before);
    EXPECT_EQ(h.host.getPlatinumCoins(), 0);
    EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 0);
    EXPECT_TRUE(h.runtime.console.contains("addGoldCoins: refused amount 2.5 (coins are whole numbers)"));
}

TEST_F(ScreenTest, EveryCoinChangeSendsACurrencyUpdateBeforeReturning) {
    int updates = 0;
    // The counter is passed as a parameter because the closure is a temporary: a capture would
    // dangle once the coroutine is resumed later.
    h.runtime.sched.spawn([](int& n) -> Task {
        co_await wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [&](const MsgUpdateStoreCurrency&) { ++n; }));
    }(updates));
    h.host.addGoldCoins(100);
    EXPECT_EQ(updates, 1);
    h.host.addPlatinumCoins(10);
    h.host.updateGoldRewardCoins(30);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(h.host.getGoldCoins(), 130);
    EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 30);
    // Platinum goes 10 - 10 = 0 and gold 130 + 1000 = 1130; the refused repeat sends no message,
    // so the count stops at 4.
    EXPECT_TRUE(h.host.convertPlatinumToGold(10, 1000));
    EXPECT_FALSE(h.host.convertPlatinumToGold(10, 1000));  // no platinum left
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(h.host.getGoldCoins(), 1130);
    EXPECT_EQ(h.host.getPlatinumCoins(), 0);
}

}  // namespace
}  // namespace kap::test
