// What the profile guarantees around its transactions: one transaction to make it, a ledger that the
// balances must match, damaged files left alone, and writes that fail (lock held by another process,
// read-only file system, full disk) reported and kept rather than lost or taken for success.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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

// Adds a console search to the shared profile fixture. Most tests here take their expected results
// from the file itself, through a second store, the raw SQL or a comparison of its bytes, and not
// only from what the host shows.
class ProfileGuaranteeTest : public ProfileFileFixture {
protected:
    // Matches a part of a single line, so a test can check the reason of a message without
    // spelling out the path before it. A text spread over two lines is not found.
    static bool consoleHas(Harness& h, const std::string& part) {
        for (auto& l : h.runtime.console.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// The column name is pasted into the statement because SQL parameters can bind values but not
// names, so pass only a literal. COALESCE turns the NULL sum of an empty ledger into 0, and -1
// marks a query that gave no value, which no balance compared here can equal.
int64_t ledgerSum(ProfileStore& p, const char* column) {
    return rawSql(p).queryInt(std::string("SELECT COALESCE(SUM(") + column + "), 0) FROM ledger").value_or(-1);
}

// Goes through each way coins can move (start, credit, grant, conversion, purchase and a refused
// debit) and then checks wallet and ledger against each other.
TEST_F(ProfileGuaranteeTest, ANewProfileIsMadeWithItsStartingCoinsAndEveryChangeIsInTheLedger) {
    ProfileStore p;
    // 600 gold and 10 platinum are the coins for a profile that does not exist yet. The second
    // open below passes them again and must not pay them out again.
    ASSERT_TRUE(p.open(file.string(), 600, 10)) << p.error();
    EXPECT_TRUE(p.created());
    EXPECT_EQ(p.addCoins(50, 0, "addGoldCoins"), Write::Done);
    EXPECT_EQ(p.creditGrant("g-1", 0, 5), Write::Done);
    // Takes 2 platinum and gives 200 gold in one step; the id "c-1" comes back as the source of
    // its ledger row.
    EXPECT_EQ(p.convert(2, 200, "c-1"), Write::Done);
    EXPECT_EQ(p.purchaseVenue(3, 500, 0), ProfileStore::VenuePurchase::Bought);
    // This debit is larger than the balance, so it must leave no trace: the sums below do not
    // count it, and the list of ledger rows has no "spend".
    EXPECT_EQ(p.addCoins(-10000, 0, "spend"), Write::Refused);
    // Gold comes to 350 and platinum to 13. The ledger sums must give the same two numbers, which
    // holds only if each change wrote wallet and ledger together.
    EXPECT_EQ(p.gold(), 600 + 50 + 200 - 500);
    EXPECT_EQ(p.platinum(), 10 + 5 - 2);
    EXPECT_EQ(ledgerSum(p, "gold"), p.gold());
    EXPECT_EQ(ledgerSum(p, "platinum"), p.platinum());
    // Five rows, one for each accepted change, in the order they were made. The starting coins are
    // themselves a grant with an id, which is what lets two processes making one profile pay them
    // only once. The "-" after addGoldCoins is a NULL source.
    EXPECT_EQ(rawSql(p).queryText("SELECT group_concat(reason || ':' || COALESCE(source, '-'), ' ') FROM ledger"),
              "grant:starting-balance addGoldCoins:- grant:g-1 conversion:c-1 venue:venue:3");
    // The ledger is only ever added to.
    EXPECT_FALSE(rawSql(p).exec("UPDATE ledger SET gold = 0"));
    // Deleting has to fail as well as updating: a row taken out would make the sum differ from a
    // wallet that is right.
    EXPECT_FALSE(rawSql(p).exec("DELETE FROM ledger"));
    // Opens the same store object a second time. created() has to go back to false, and the
    // balance stays at 350 instead of rising by another 600.
    p.open(file.string(), 600, 10);
    EXPECT_FALSE(p.created());
    EXPECT_EQ(p.auditError(), "");
    EXPECT_EQ(p.gold(), 350);
}

TEST_F(ProfileGuaranteeTest, BalancesThatDifferFromTheLedgerAreReportedOnOpenAndLeftAsTheyAre) {
    {
        // The store lives in its own block so that it is closed before the wallet is changed from
        // outside.
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string(), 600, 10));
    }
    // Changes the wallet without a ledger row, so the two now disagree: 999999 against 600.
    sql("UPDATE wallet SET gold = 999999");
    Harness h(480, 320, fileConfig());
    // A difference is a warning and not damage. The host goes on with the real file instead of a
    // temporary profile, and the altered balance is the one it shows.
    EXPECT_FALSE(h.host.profileFallback());
    EXPECT_TRUE(h.runtime.console.contains(
        "Profile warning: profile " + file.string() +
        ": the wallet (999999 gold, 10 platinum) differs from the sum of its ledger (600 gold, 10 platinum); both were "
        "left as they are"));
    EXPECT_EQ(h.host.getGoldCoins(), 999999);
}

TEST_F(ProfileGuaranteeTest, AProfileOfTheFirstSchemaGetsALedgerOpeningWithItsBalance) {
    // Builds by hand a profile with user_version 1 and no ledger table. The statements are spelled
    // out here, not taken from the store, so the test keeps its meaning when the current schema
    // changes.
    sql("CREATE TABLE wallet(id INTEGER PRIMARY KEY CHECK(id = 1), gold INTEGER NOT NULL CHECK(gold >= 0),"
        "  platinum INTEGER NOT NULL CHECK(platinum >= 0));"
        "INSERT INTO wallet VALUES(1, 1234, 56);"
        "CREATE TABLE items(category INTEGER NOT NULL, item_id INTEGER NOT NULL, owned INTEGER NOT NULL DEFAULT 0,"
        "  equipped INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(category, item_id));"
        "CREATE TABLE venues(venue_id INTEGER PRIMARY KEY, purchased INTEGER NOT NULL DEFAULT 0,"
        "  challenge_unlocked INTEGER NOT NULL DEFAULT 0, challenge_complete INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE tutorials_seen(page_id TEXT PRIMARY KEY);"
        "CREATE TABLE grants(txn_id TEXT PRIMARY KEY, gold INTEGER NOT NULL, platinum INTEGER NOT NULL);"
        "PRAGMA journal_mode=WAL; PRAGMA user_version=1;");
    ProfileStore p;
    // The starting coins are passed here too, but the wallet must stay at 1234 gold and not become
    // 1834.
    ASSERT_TRUE(p.open(file.string(), 600, 10)) << p.error();
    EXPECT_FALSE(p.created());  // an old profile gets no second start
    EXPECT_EQ(p.gold(), 1234);
    EXPECT_EQ(p.auditError(), "");
    // There is no history to rebuild, so the balance found is entered as a ledger row of its own.
    // Without that row the ledger would sum to 0 against a wallet of 1234, and the audit above
    // would report a difference.
    EXPECT_EQ(rawSql(p).queryText("SELECT reason FROM ledger"), "balance before the ledger");
    // Compared with the store's own constant, so a later schema version needs no change here.
    EXPECT_EQ(rawSql(p).queryInt("PRAGMA user_version"), ProfileStore::schemaVersion());
}

// Each case puts a different unsound file in place, then checks three things: the kind of problem,
// the words of the error, and that the bytes are the same after the failed open.
TEST_F(ProfileGuaranteeTest, FilesThatAreNotSoundProfilesAreReportedAndNeverWritten) {
    struct Case {
        const char* what;
        // Creates the file for the case. It runs after the previous file is removed, and must have
        // closed the file again when it returns, because the bytes are read straight after it.
        std::function<void()> make;
        Problem problem;
        const char* says;
    };
    // The zero byte is built with a count because the literal "\0" would convert to an empty
    // string, and SQLite takes an empty file for a new database, not a damaged one.
    const Case cases[] = {
        {"one byte", [&] { writeBytes("x"); }, Problem::Damaged, "is damaged (not a database)"},
        {"one zero byte", [&] { writeBytes(std::string(1, '\0')); }, Problem::Damaged, "is damaged (not a database)"},
        {"a short text", [&] { writeBytes("this is not a database"); }, Problem::Damaged, "is damaged"},
        {"half a header", [&] { writeBytes("SQLite for"); }, Problem::Damaged, "is damaged"},
        {"another program's database", [&] { sql("CREATE TABLE notes(text);"); }, Problem::NotAProfile,
         "is a database of something else"},
        {"no wallet", [&] {
             // Starts from a real profile and removes only the wallet row. The tables are all as
             // they should be, so just a check of the contents can find this damage.
             ProfileStore p;
             p.open(file.string());
             rawSql(p).exec("DELETE FROM wallet");
         },
         Problem::Damaged, "is damaged (it has no wallet)"},
        {"a newer schema", [&] { sql("CREATE TABLE future(x); PRAGMA user_version=99;"); }, Problem::Newer,
         "was written by a newer version"},
    };
    for (const Case& c : cases) {
        // The write-ahead log and the shared-memory file go too. A log left over from one case
        // would otherwise lie beside the next case's file.
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext);
        c.make();
        // Taken after make() and before the open, so any write by the open shows as a difference.
        const std::string before = bytes();
        ProfileStore p;
        EXPECT_FALSE(p.open(file.string(), 600, 10)) << c.what;
        EXPECT_EQ(p.problem(), c.problem) << c.what;
        EXPECT_NE(p.error().find(c.says), std::string::npos) << c.what << ": " << p.error();
        EXPECT_NE(p.error().find("it was not changed"), std::string::npos) << c.what << ": " << p.error();
        EXPECT_EQ(bytes(), before) << c.what;
    }
}

// A credit is an update of the wallet row. With no such row the update changes nothing and yet is
// no SQL error, so success must not be concluded from the lack of an error.
TEST_F(ProfileGuaranteeTest, ACreditWithNoWalletToTakeItIsNeverReportedAsWritten) {
    Harness h(480, 320, fileConfig());
    // No pause between attempts, so later calls may try again at once and the test does not depend
    // on the clock.
    h.host.profile().retryInterval = std::chrono::milliseconds(0);
    h.host.addGoldCoins(5);
    ASSERT_TRUE(rawSql(h.host.profile()).exec("DELETE FROM wallet"));
    // Asks the store directly and only rules out Done. The host's call below covers what the
    // player is told.
    EXPECT_NE(h.host.profile().addCoins(10, 0, "addGoldCoins"), Write::Done);
    h.host.addGoldCoins(20);
    EXPECT_TRUE(consoleHas(h, "addGoldCoins: the profile could not be written (it is damaged (it has no wallet)); kept"));
    EXPECT_NE(h.host.profileNotice(), "");
    // Counts rows, not coins: the credits of 10 and 20 must not leave a ledger row behind for
    // coins that no wallet received.
    EXPECT_EQ(rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger"), 1);  // the 5 only
}

TEST_F(ScreenTest, TheHostConvertsOnlyAtItsOwnRate) {
    ASSERT_TRUE(h.host.profile().changeCoins(0, 20));
    // The rate is 100 gold for 1 platinum. The pairs are far too much, one too little, half the
    // due amount and one too much, so an offer below the rate is refused just like one above it.
    for (auto [platinum, gold] : {std::pair{1.0, 1000000.0}, {1.0, 99.0}, {2.0, 100.0}, {1.0, 101.0}}) {
        EXPECT_FALSE(h.host.convertPlatinumToGold(platinum, gold)) << platinum << " " << gold;
    }
    EXPECT_TRUE(h.runtime.console.contains("convertPlatinumToGold: 1 platinum buys 100 gold, not 1000000; nothing converted"));
    EXPECT_EQ(h.host.getGoldCoins(), 0);
    // 3 platinum at the right rate gives 300 gold and leaves 17 of the 20, which also shows that
    // the refused calls took nothing.
    EXPECT_TRUE(h.host.convertPlatinumToGold(3, 300));
    EXPECT_EQ(h.host.getGoldCoins(), 300);
    EXPECT_EQ(h.host.getPlatinumCoins(), 17);
}

// Credits and settings are kept in memory and shown at once, while a conversion, which spends, is
// refused outright. After the lock is released the kept writes must reach the file exactly once.
TEST_F(ProfileGuaranteeTest, WhileAnotherProcessHoldsTheLockCreditsArePendingAndDebitsFailWithoutAFreeze) {
    { Harness first(480, 320, fileConfig()); }
    // A second connection to the same file conflicts over the write lock just as another process
    // would. The harness above has already made the profile, so the settings table exists.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the insert stays uncommitted until the
    // COMMIT further down. Everything in between runs against a held lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 'x');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Harness h(480, 320, fileConfig());
    // The file can still be read while the lock is held, so the host opens the real profile and
    // does not fall back to a temporary one.
    EXPECT_FALSE(h.host.profileFallback());
    h.host.profile().retryInterval = std::chrono::milliseconds(0);
    auto t0 = std::chrono::steady_clock::now();
    h.host.addGoldCoins(100);
    h.host.updateGoldRewardCoins(30);
    EXPECT_EQ(h.host.profile().creditGrant("grant-1", 0, 4), Write::Pending);
    // The id is already waiting, so the repeat is answered with Pending but adds no second write.
    // Platinum below is 4, not 8.
    EXPECT_EQ(h.host.profile().creditGrant("grant-1", 0, 4), Write::Pending);  // still credited once
    // The 4 platinum on show are themselves not saved yet. A spend is not kept for later: it
    // returns false and changes nothing.
    EXPECT_FALSE(h.host.convertPlatinumToGold(1, 100));
    h.host.toggleSound();
    EXPECT_EQ(h.host.isSoundOn(), 0);  // shown as asked while it waits
    h.host.setTutorialComplete("main_01");
    EXPECT_TRUE(h.host.tutorialComplete("main_01"));
    // Each write waits a few frames at most, not the seconds a freeze would be.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_TRUE(consoleHas(h, "addGoldCoins: the profile could not be written (it is in use by another program); kept"));
    EXPECT_TRUE(consoleHas(h, "convertPlatinumToGold: the profile could not be written (it is in use by another "
                              "program); nothing changed"));
    // 100 from addGoldCoins and 30 from the reward, though neither is in the file yet.
    EXPECT_EQ(h.host.getGoldCoins(), 130);  // the player sees what they earned
    EXPECT_EQ(h.host.getPlatinumCoins(), 4);
    EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 30);
    EXPECT_EQ(h.host.profileNotice(), "Not saved yet: the profile is in use; retrying");
    // A retry while the lock is still held must neither drop nor double anything. The five are the
    // two gold credits, the one grant, the sound setting and the tutorial page; the repeated grant
    // and the refused conversion are not among them.
    h.host.retryProfileWrites();
    EXPECT_EQ(h.host.profile().pendingWrites(), 5u);

    // Commits the other connection's row and gives up the lock; the next retry can then write all
    // five.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    h.host.retryProfileWrites();
    EXPECT_EQ(h.host.profile().pendingWrites(), 0u);
    EXPECT_EQ(h.host.profileNotice(), "");
    EXPECT_TRUE(consoleHas(h, "Profile: 5 changes kept until it could take them are saved"));
    // The same conversion that was refused above now goes through.
    EXPECT_TRUE(h.host.convertPlatinumToGold(1, 100));

    // A fresh store has nothing of its own waiting, so it shows what was really written to the
    // file.
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    // 100 + 30 + 100 from the conversion is 230 gold; 4 - 1 is 3 platinum.
    EXPECT_EQ(p.gold(), 230);
    EXPECT_EQ(p.platinum(), 3);
    EXPECT_EQ(p.auditError(), "");
    EXPECT_EQ(rawSql(p).queryInt("SELECT count(*) FROM grants WHERE txn_id = 'grant-1'"), 1);
    EXPECT_EQ(p.setting("sound"), "0");
    EXPECT_TRUE(p.tutorialSeen("main_01"));
    // The other writer's row has survived beside the host's own writes.
    EXPECT_EQ(p.setting("other"), "x");
}

// The host ends with a credit still waiting. Its destructor has to keep trying for longer than the
// 100 ms the lock is held below, or the 70 coins would be gone.
TEST_F(ProfileGuaranteeTest, PendingWritesAreMadeWhenTheHostEnds) {
    { Harness first(480, 320, fileConfig()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 'x');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // Declared before the host and outliving it, so the console can still be read after the
        // host has ended.
        Runtime runtime(testRuntimeConfig(480, 320));
        // Held by pointer so that reset() below fixes the moment at which the destructor runs.
        auto host = std::make_unique<ReferenceHost>(runtime, fileConfig());
        host->addGoldCoins(70);
        EXPECT_EQ(host->profile().pendingWrites(), 1u);
        // The other program lets go while this one is closing.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        host.reset();
        // The thread uses the other connection, so it has to finish before that connection is
        // closed.
        release.join();
        EXPECT_FALSE(runtime.console.lines().back().find("they are lost") != std::string::npos);
    }
    sqlite3_close(other);
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string()));
    EXPECT_EQ(p.gold(), 70);
}

// ---- Two processes ------------------------------------------------------------------------------

TEST_F(ProfileGuaranteeTest, TwoProcessesOnOneProfileBothPlayOnItAndKeepEveryCredit) {
    // Even rounds start without a file, so both processes race to create it; odd rounds go on with
    // the file of the round before. A pair of rounds therefore runs 600, 640, 680 gold.
    constexpr int kRounds = 30, kCredits = 20;
    int64_t expectedGold = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool fresh = round % 2 == 0;  // a new profile both make at once, or the existing one
        if (fresh) {
            for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext);
            expectedGold = 600;
        }
        // The pipe is a starting gate: each child blocks in read() until the parent has started
        // both and writes one byte for each.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        auto body = [&](int who) {
            return [&, who](Child& c) {
                // The result tells the stage that failed: 1 the open, 2 a credit, 3 writes left
                // pending, 4 no start signal.
                char b;
                if (::read(go[0], &b, 1) != 1) return 4;
                ProfileStore p;
                if (!p.open(file.string(), 600, 10)) {
                    c.say("open: " + p.error());
                    return 1;
                }
                for (int i = 0; i < kCredits; ++i) {
                    // Process, round and index make the id unique, as in "p0-3-7". A shared id
                    // would count as a grant already made and its coin would be missing from the
                    // total.
                    std::string id = "p" + std::to_string(who) + "-" + std::to_string(round) + "-" + std::to_string(i);
                    Write w = p.creditGrant(id, 1, 0);
                    // Pending is no failure here: the other process may hold the lock at that
                    // moment. The loop below gets such credits written.
                    if (w != Write::Done && w != Write::Pending) {
                        c.say("credit " + id + " failed: " + p.writeError());
                        return 2;
                    }
                }
                // The work is done in the condition. It ends at the first success or after 100
                // tries, so a lock that never clears fails the test instead of hanging it.
                for (int tries = 0; tries < 100 && !p.retryPending(true); ++tries) {
                }
                if (p.pendingWrites() > 0) c.say("left pending: " + p.writeError());
                return p.pendingWrites() == 0 ? 0 : 3;
            };
        };
        Child a(body(0)), b(body(1));
        // Two bytes, one for each child. Written only when both exist, so neither gets a head
        // start in making the profile.
        ASSERT_EQ(::write(go[1], "ab", 2), 2);
        ::close(go[0]);
        ::close(go[1]);
        int sa = a.wait(), sb = b.wait();
        // The children's messages are reported before the status is asserted, because a failed
        // ASSERT leaves the test and would hide the reason.
        for (auto& l : a.lines()) ADD_FAILURE() << "round " << round << " first: " << l;
        for (auto& l : b.lines()) ADD_FAILURE() << "round " << round << " second: " << l;
        ASSERT_EQ(sa, 0) << "round " << round;
        ASSERT_EQ(sb, 0) << "round " << round;
        expectedGold += 2 * kCredits;
        ProfileStore p;
        ASSERT_TRUE(p.open(file.string())) << p.error();
        EXPECT_EQ(p.gold(), expectedGold) << "round " << round;
        EXPECT_EQ(p.auditError(), "") << "round " << round;
        // Both processes may have tried to create the profile, but the starting coins must have
        // been granted once.
        EXPECT_EQ(rawSql(p).queryInt("SELECT count(*) FROM grants WHERE txn_id = 'starting-balance'"), 1) << "round " << round;
    }
}

// ---- A file system of the test's own ---------------------------------------------------------------

/// Runs `body` in a child with a tmpfs of `kib` KiB at `dir`; skips the test where the machine allows no mount.
#define RUN_ON_SMALL_DISK(kib, body)                                                                          \
    do {                                                                                                      \
        Child child([&](Child& c) {                                                                           \
            if (std::string why = privateTmpfs(dir, kib); !why.empty()) {                                     \
                c.say("skip " + why);                                                                         \
                return 0;                                                                                     \
            }                                                                                                 \
            std::string failure = (body)();                                                                   \
            if (!failure.empty()) c.say(failure);                                                             \
            return failure.empty() ? 0 : 1;                                                                   \
        });                                                                                                   \
        int status = child.wait();                                                                            \
        auto lines = child.lines();                                                                           \
        if (!lines.empty() && lines[0].rfind("skip ", 0) == 0)                                                \
            GTEST_SKIP() << "needs a small tmpfs of its own, which this machine does not allow: " << lines[0]; \
        for (auto& l : lines) ADD_FAILURE() << l;                                                             \
        EXPECT_EQ(status, 0);                                                                                 \
    } while (0)

// The bodies run in a child process, where a failed gtest check would not count in the parent.
// They join texts instead: empty when a check holds, so an empty result for the whole body means
// success.
std::string expect(bool ok, const std::string& what) { return ok ? "" : what; }

TEST_F(ProfileGuaranteeTest, OnAReadOnlyFileSystemThePlayerSeesTheirCoinsAndANotice) {
    RUN_ON_SMALL_DISK(1024, [&]() -> std::string {
        {
            // Leaves 677 gold and the sound off in the file, values that a new profile would not
            // show, so the checks below can tell a copy of this profile from an empty one.
            ProfileStore p;
            if (!p.open(file.string(), 600, 10)) return "setup: " + p.error();
            p.addCoins(77, 0, "addGoldCoins");
            p.setSetting("sound", "0");
        }
        // Done after the store is closed, so that no open file stands in the way of the remount.
        if (!remountReadOnly(dir)) return "cannot remount read-only";
        const std::string before = bytes();
        std::string out;
        {
            Harness h(480, 320, fileConfig());
            out += expect(h.host.profileFallback(), "no fallback; ");
            out += expect(h.host.getGoldCoins() == 677, "gold " + std::to_string(h.host.getGoldCoins()) + "; ");
            out += expect(h.host.isSoundOn() == 0, "settings lost; ");
            out += expect(consoleHas(h, ": it is on a read-only file system;"), "no read-only reason; ");
            // A read-only place says nothing about the state of the file, so the message must not
            // blame the profile.
            out += expect(!consoleHas(h, "damaged"), "called damaged; ");
            out += expect(consoleHas(h, "Playing on a copy of it in memory: progress will not be saved."), "no copy; ");
            out += expect(h.host.profileNotice() == "Progress is not being saved: the profile is read-only",
                          "notice '" + h.host.profileNotice() + "'; ");
            // The credit goes to the copy in memory: 677 + 10 is 687. That write succeeds, so no
            // "could not be written" line may appear either.
            h.host.addGoldCoins(10);
            out += expect(h.host.getGoldCoins() == 687, "play on the copy; ");
            for (auto& l : h.runtime.console.lines()) out += expect(l.find("could not be written") == std::string::npos, l);
            if (!out.empty())
                for (auto& l : h.runtime.console.lines()) out += "\n  console: " + l;
        }
        // Compared after the harness is gone, so anything written while closing would show too.
        out += expect(bytes() == before, "the file changed");
        return out;
    });
}

TEST_F(ProfileGuaranteeTest, ADiskFullAtCreationIsReportedWithItsReason) {
    RUN_ON_SMALL_DISK(256, [&]() -> std::string {
        // The disk is filled before any profile exists, so it is the making of the file that
        // fails.
        fillDisk(dir / "filler");
        Harness h(480, 320, fileConfig());
        std::string out = expect(h.host.profileFallback(), "no fallback; ");
        out += expect(consoleHas(h, "the disk is full"), "no disk-full reason; ");
        // This is how a message would end if the reason in it were blank.
        out += expect(!consoleHas(h, ": ."), "an empty reason; ");
        out += expect(h.host.profileNotice() == "Progress is not being saved: the disk is full",
                      "notice '" + h.host.profileNotice() + "'; ");
        if (!out.empty())
            for (auto& l : h.runtime.console.lines()) out += "\n  console: " + l;
        return out;
    });
}

// Unlike the case above, a sound profile is already there and only the room to work on it is
// missing.
TEST_F(ProfileGuaranteeTest, ADiskFullWhenAProfileIsOpenedIsReportedAsAFullDisk) {
    RUN_ON_SMALL_DISK(512, [&]() -> std::string {
        {
            ProfileStore p;
            if (!p.open(file.string(), 600, 10)) return "setup: " + p.error();
            p.addCoins(77, 0, "addGoldCoins");
        }
        fillDisk(dir / "filler");
        Harness h(480, 320, fileConfig());
        std::string out = expect(h.host.profileFallback(), "no fallback; ");
        out += expect(consoleHas(h, ": the disk is full"), "no disk-full reason; ");
        // SQLite can report a lack of space as an I/O error, depending on which file could not
        // grow. The player must be told of the full disk and not of a failing one.
        out += expect(!consoleHas(h, "disk error") && !consoleHas(h, "disk I/O error"), "called a disk error; ");
        out += expect(h.host.profileNotice() == "Progress is not being saved: the disk is full",
                      "notice '" + h.host.profileNotice() + "'; ");
        // The 677 coins can still be read from the full disk, so the fallback has to start from
        // them and not from nothing.
        out += expect(h.host.getGoldCoins() == 677, "the player's own coins are not shown; ");
        if (!out.empty())
            for (auto& l : h.runtime.console.lines()) out += "\n  console: " + l;
        return out;
    });
}

TEST_F(ProfileGuaranteeTest, ADiskThatFillsDuringPlayKeepsTheCreditsUntilThereIsRoom) {
    RUN_ON_SMALL_DISK(512, [&]() -> std::string {
        // Opened while there is still room, so the disk runs full under a profile already in use.
        Harness h(480, 320, fileConfig());
        if (h.host.profileFallback()) return "setup fell back";
        h.host.profile().retryInterval = std::chrono::milliseconds(0);
        fillDisk(dir / "filler");
        int64_t given = 0;
        // Some credits may still fit into space the files already have, so it goes on until one
        // has to wait. The cap of 5000 ends the loop if none ever does, and the next check reports
        // that.
        for (int i = 0; i < 5000 && h.host.profile().pendingWrites() == 0; ++i) {
            h.host.addGoldCoins(3);
            given += 3;
        }
        std::string out = expect(h.host.profile().pendingWrites() > 0, "the disk never filled; ");
        out += expect(consoleHas(h, "the profile could not be written (the disk is full); kept"), "no disk-full line; ");
        out += expect(h.host.profileNotice() == "Not saved yet: the disk is full; retrying",
                      "notice '" + h.host.profileNotice() + "'; ");
        // Given while an earlier credit is already waiting. It must be counted in the shown
        // balance and join the queue.
        h.host.addGoldCoins(1000);
        given += 1000;
        out += expect(h.host.getGoldCoins() == double(given), "shown balance; ");
        fs::remove(dir / "filler");
        h.host.retryProfileWrites();
        out += expect(h.host.profile().pendingWrites() == 0, "still pending after room was made; ");
        ProfileStore p;
        if (!p.open(file.string())) return out + "reopen: " + p.error();
        // given includes the credits written before the disk filled as well as the kept ones, so a
        // lost or doubled credit shows here.
        out += expect(p.gold() == given, "saved " + std::to_string(p.gold()) + " of " + std::to_string(given) + "; ");
        out += expect(p.auditError().empty(), p.auditError());
        return out;
    });
}

}  // namespace
}  // namespace kap::test
