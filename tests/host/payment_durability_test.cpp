// A real-money payment that finishes while the profile cannot take it: the platform side keeps it
// unfinished until the profile on disk holds it, so that neither a kill nor the end of the app loses it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/reference/profile_store.h"
#include "tests/fixture.h"
#include "tests/host/profile_process.h"
#include "tests/profile_file_fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Drives a payment through the host while a second SQLite connection holds the profile's write
// lock, or while the profile file is unreadable. Each test calls complete() and then compares
// three things: the balance the player sees, the platform's unfinished list and, where the file
// can be written, the ledger row. hold() and release() bracket the busy time. The balance may run
// ahead of the file, but a payment may leave the unfinished list only once the file has it.
class PaymentDurabilityTest : public ProfileFileFixture {
protected:
    sqlite3* other = nullptr;  // another program, holding the profile's write lock
    void SetUp() override {
        ProfileFileFixture::SetUp();
        // Opened and closed at once, so that the profile file and the settings table hold() writes
        // to exist before a test starts.
        Harness first(480, 320, fileConfig());
    }
    void TearDown() override {
        release();
        ProfileFileFixture::TearDown();
    }
    // Call it only while nothing is held, since a second call would overwrite the open handle.
    void hold() {
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, and it lasts
        // until release() commits.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 'x');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Does nothing when no lock is held, so TearDown can call it after a test that has already
    // released.
    void release() {
        if (!other) return;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
    static long linesWith(Harness& h, const std::string& part) {
        const auto& lines = h.runtime.console.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    static int64_t ledgerRows(Harness& h, const std::string& txn) {
        // A query without a result gives -1, which cannot pass for zero rows.
        return rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = ?", {"payment:" + txn}).value_or(-1);
    }
};

TEST_F(PaymentDurabilityTest, APaymentShownWhileTheProfileWasBusyIsCreditedAfterAKill) {
    hold();
    Child app([&](Child& c) -> int {
        Harness h(480, 320, fileConfig());
        h.host.payments().complete({"txn-busy", "COINS_PACK_0", 10});
        c.say("shown " + std::to_string(h.host.profile().platinum()));
        for (;;) ::pause();  // killed here, with the credit still in memory
    });
    // Waiting for this line ensures the kill comes after the payment was credited in memory.
    EXPECT_EQ(app.readLine(), "shown 10");
    app.kill();
    app.wait();
    release();
    // The first start credits the payment from the unfinished list; the second shows it is not
    // credited again, which would give 20.
    for (int start = 0; start < 2; ++start) {
        Harness h(480, 320, fileConfig());
        EXPECT_EQ(h.host.getPlatinumCoins(), 10) << "start " << start;
        EXPECT_EQ(ledgerRows(h, "txn-busy"), 1) << "start " << start;
        EXPECT_TRUE(h.host.payments().unfinished().empty()) << "start " << start;
    }
}

TEST_F(PaymentDurabilityTest, APaymentIsFinishedOnThePlatformOnlyOnceTheProfileHoldsIt) {
    Harness h(480, 320, fileConfig());
    // With no interval to wait out, each retry below can try the write at once.
    h.host.profile().retryInterval = std::chrono::milliseconds(0);
    h.host.payments().complete({"txn-free", "COINS_PACK_0", 10});
    EXPECT_TRUE(h.host.payments().unfinished().empty()) << "written at once: finished at once";

    hold();
    h.host.payments().complete({"txn-busy", "COINS_PACK_0", 10});
    EXPECT_EQ(h.host.getPlatinumCoins(), 20);
    EXPECT_EQ(h.host.payments().unfinished(), std::vector<std::string>{"txn-busy"});
    // One line says the payment waits for the profile.
    EXPECT_EQ(linesWith(h, "payment txn-busy: the profile could not be written"), 1);
    h.host.retryProfileWrites();
    EXPECT_EQ(h.host.payments().unfinished(), std::vector<std::string>{"txn-busy"}) << "still busy";

    release();
    h.host.retryProfileWrites();
    EXPECT_TRUE(h.host.payments().unfinished().empty());
    EXPECT_EQ(ledgerRows(h, "txn-busy"), 1);
    // Still 10 + 10: the late write stores the credit already shown and adds no second one.
    EXPECT_EQ(h.host.getPlatinumCoins(), 20);
}

TEST_F(PaymentDurabilityTest, APaymentPlayedOnATemporaryProfileStaysUnfinishedForTheNextStart) {
    std::ofstream(file.string() + ".damaged") << "x";
    HostConfig damaged = fileConfig();
    damaged.profilePath = file.string() + ".damaged";
    {
        Harness h(480, 320, damaged);
        ASSERT_TRUE(h.host.profileFallback());
        h.host.payments().complete({"txn-temp", "COINS_PACK_0", 10});
        EXPECT_EQ(h.host.getPlatinumCoins(), 10);
        EXPECT_EQ(h.host.payments().unfinished(), std::vector<std::string>{"txn-temp"});
    }
    // The platform's list is read again at the next start, however that start's profile fares.
    Harness h(480, 320, damaged);
    // 10 and not 20: the first temporary profile's credit went with it, and this start credited
    // the payment afresh.
    EXPECT_EQ(h.host.getPlatinumCoins(), 10);
    EXPECT_EQ(h.host.payments().unfinished(), std::vector<std::string>{"txn-temp"});
}

}  // namespace
}  // namespace kap::test
