// Real-money purchases: the payment sheet (confirm, cancel, failure, refusal) and crediting exactly
// once whatever is open when MsgBoughtCurrency arrives, when it arrives twice, and after a restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

int64_t platinum(Harness& h) { return h.host.profile().platinum(); }
// The ledger keeps the transaction in its source, so the count shows how often one payment was
// credited. A query without a result gives -1, which cannot be mistaken for no rows.
int64_t ledgerRows(Harness& h, const std::string& txn) {
    return rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = ?", {"payment:" + txn}).value_or(-1);
}

// The balance and the ledger must come out the same however many screens react to the message.
// With the store and a premium store flagged 0 both open, each asks for 10 platinum, yet the
// balance is 10 and not 20. With nothing open no screen asks, and the payment is credited all the
// same.
TEST(RealMoney, AFinishedPurchaseIsCreditedOnceWhateverIsOpen) {
    struct Case {
        const char* open;
        // Differs by case because a premium store opened with flag 1 leaves the call to the store
        // beneath it, even when there is none.
        long screenCredits;  // addPlatinumCoins calls the screens make
        std::function<void(Harness&)> setUp;
    } cases[] = {
        {"nothing", 0, [](Harness&) {}},
        {"the store", 1, [](Harness& h) { h.host.loadMenu("shop_menu"); }},
        {"the premium store from outside", 1, [](Harness& h) { h.host.showBuyPremiumPopup({0.0}); }},
        {"the premium store from the store, alone", 0, [](Harness& h) { h.host.showBuyPremiumPopup({1.0}); }},
        {"the store and the premium store from it", 1,
         [](Harness& h) {
             h.host.loadMenu("shop_menu");
             h.runSeconds(2);
             h.host.showBuyPremiumPopup({1.0});
         }},
        {"the store and a premium store with the wrong flag", 2,
         [](Harness& h) {
             h.host.loadMenu("shop_menu");
             h.runSeconds(2);
             h.host.showBuyPremiumPopup({0.0});
         }},
    };
    for (auto& c : cases) {
        Harness h;
        c.setUp(h);
        h.runSeconds(2);
        // After the screens have opened, so the count below holds just the calls the payment
        // causes.
        h.host.clearCalls();
        h.host.payments().complete({"txn-1", "COINS_PACK_0", 10});
        h.runFrames(2);
        EXPECT_EQ(platinum(h), 10) << c.open;
        EXPECT_EQ(ledgerRows(h, "txn-1"), 1) << c.open;
        // Counts requests, not credits: this number may be 0, 1 or 2 while the balance above stays
        // 10.
        EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "addPlatinumCoins 10"), c.screenCredits) << c.open;
        // The platform reports it again: nothing more.
        h.host.payments().complete({"txn-1", "COINS_PACK_0", 10});
        h.runFrames(2);
        EXPECT_EQ(platinum(h), 10) << c.open << ", reported twice";
        EXPECT_EQ(ledgerRows(h, "txn-1"), 1) << c.open;
        // A payment left on this list would be credited again at the next start.
        EXPECT_TRUE(h.host.profile().uncreditedPayments().empty()) << c.open;
    }
}

TEST(RealMoney, AScreenThatCreditsAnotherAmountDuringADeliveryStillCreditsThePaymentOnce) {
    Harness h;
    // The host is passed as a parameter and not captured: the lambda object is gone at the end of
    // this statement, while a coroutine keeps its parameters for as long as it lives.
    h.runtime.sched.spawn([](ReferenceHost* host) -> Task {
        co_await wait(on<MsgBoughtCurrency>(kFrameReceiver, [host](const MsgBoughtCurrency& m) {
            // Asks for 20 where the payment is worth 10.
            host->addPlatinumCoins(m.amount_ * 2);
            return true;
        }));
    }(&h.host));
    h.host.payments().complete({"txn-9", "COINS_PACK_0", 10});
    // No frame is run first: the delivery and its credit are finished when complete() returns.
    EXPECT_EQ(platinum(h), 10);
    EXPECT_EQ(ledgerRows(h, "txn-9"), 1);
    EXPECT_TRUE(h.runtime.console.contains("addPlatinumCoins: 20 is not the 10 platinum of payment txn-9; the payment's are credited"));
    // Outside a delivery it is an ordinary credit.
    h.host.addPlatinumCoins(5);
    // 10 from the payment and 5 from this call, which is no longer tied to a transaction.
    EXPECT_EQ(platinum(h), 15);
}

TEST(RealMoney, APaymentNotCreditedBeforeTheAppEndedIsCreditedOnceAtTheNextStart) {
    // The process id keeps test runs at the same time from sharing a profile.
    const fs::path file = fs::temp_directory_path() / ("kap_payments_" + std::to_string(::getpid()) + ".db");
    fs::remove(file);
    HostConfig config = testHostConfig();
    // A profile on disk, since the payment has to outlast the harness that recorded it.
    config.profilePath = file.string();
    {
        Harness h(480, 320, config);
        // The payment was kept, and the app was killed before its credit.
        ASSERT_EQ(h.host.profile().recordPayment({"txn-7", "COINS_PACK_2", 60}), ProfileStore::Write::Done);
        EXPECT_EQ(platinum(h), 0);
    }
    // The first start credits the payment and the second must find nothing left to do: 60 both
    // times, not 120.
    for (int start = 0; start < 2; ++start) {
        Harness h(480, 320, config);
        EXPECT_EQ(platinum(h), 60) << "start " << start;
        EXPECT_EQ(ledgerRows(h, "txn-7"), 1);
        EXPECT_TRUE(h.host.profile().uncreditedPayments().empty());
    }
    fs::remove(file);
    // SQLite may keep these two files beside a database in write-ahead mode.
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
}

class PaymentSheetTest : public ScreenTest {
protected:
    // A known processing time: a check 0.2 s after confirming falls before the answer, one at 0.7
    // s after it.
    void SetUp() override { h.host.payments().setDelay(0.5); }
    /// The premium store from outside the store, its first pack's purchase popup open.
    void openPackPopup() {
        h.host.showBuyPremiumPopup({0.0});
        h.runSeconds(1);
        // The first pack: the button made first among those tagged.
        std::vector<ObjectId> packs;
        for (ObjectId o : scene().children(h.find("BuyPremiumPopup")))
            if (scene().tag(o) == "buttonPack") packs.push_back(o);
        // The host's own catalogue is used here, and it shows four packs.
        ASSERT_EQ(packs.size(), 4u);
        h.tap(packs.front());
        h.runSeconds(1);
        ASSERT_TRUE(h.find("StorePurchasePopup"));
        // Opening the popups makes calls too; from here on the list holds what the test itself
        // causes.
        h.host.clearCalls();
    }
};

TEST_F(PaymentSheetTest, ConfirmingPaysAfterAShortWhileAndCreditsOnce) {
    openPackPopup();
    h.tapTag("buttonBuy");
    EXPECT_TRUE(h.host.called("buyRealItem platinum_pack 0"));
    h.runSeconds(0.5);
    // The purchase popup closes when the host accepts the request, before anything is paid.
    EXPECT_FALSE(h.find("StorePurchasePopup"));  // the host took it in hand
    ASSERT_TRUE(h.find("PaymentSheet"));
    h.tapTag("paymentConfirm");
    h.runSeconds(0.2);
    // Confirming alone credits nothing; the platinum comes with the answer.
    EXPECT_EQ(platinum(h), 0) << "still processing";
    h.runSeconds(0.5);
    EXPECT_FALSE(h.find("PaymentSheet"));
    EXPECT_EQ(platinum(h), 10);
    EXPECT_TRUE(h.host.called("addPlatinumCoins 10"));  // the premium store credited it
    EXPECT_TRUE(h.host.called("purchasedCoins"));
    EXPECT_TRUE(h.find("BuyPremiumPopup"));
}

TEST_F(PaymentSheetTest, ACancelledFailedOrRefusedPaymentLeavesTheCoinsAsTheyWere) {
    // Cancelled on the sheet.
    openPackPopup();
    h.tapTag("buttonBuy");
    h.runSeconds(0.5);
    h.tapTag("paymentCancel");
    h.runSeconds(1);
    EXPECT_FALSE(h.find("PaymentSheet"));
    EXPECT_EQ(platinum(h), 0);
    // Failed after confirming.
    openPackPopup();
    h.host.payments().setNextOutcome(PaymentBridge::Outcome::Fail);
    h.tapTag("buttonBuy");
    // Nothing is tapped on the sheet in this case: with the outcome set, it is gone by itself
    // within this time.
    h.runSeconds(1.5);
    EXPECT_FALSE(h.find("PaymentSheet"));
    EXPECT_EQ(platinum(h), 0);
    EXPECT_TRUE(h.runtime.console.contains("Payment failed: nothing was charged"));
    // Refused: the purchase popup stays open.
    openPackPopup();
    h.host.payments().setNextOutcome(PaymentBridge::Outcome::Refuse);
    h.tapTag("buttonBuy");
    h.runSeconds(1);
    // An accepted request closes this popup, so its presence shows that the refusal came before
    // any sheet was opened.
    EXPECT_TRUE(h.find("StorePurchasePopup"));
    EXPECT_FALSE(h.find("PaymentSheet"));
    EXPECT_EQ(platinum(h), 0);
    // None of the three ways out may leave a payment on record, or the next start would credit it.
    EXPECT_TRUE(h.host.profile().uncreditedPayments().empty());
}

}  // namespace
}  // namespace kap::test
