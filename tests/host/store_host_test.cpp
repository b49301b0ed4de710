// The reference host's store: the price rule and dollar format, the catalogue and its bad lines, locks,
// purchases and equipment checked against the profile and the ledger after every path, and the order of
// the messages the store's screens rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/reference/store_data.h"
#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Drives the store at three levels: the price helpers on hand-made records, the catalogue loader
// on small files written to a temporary directory, and purchases and equipment through a whole
// host using the shipped catalogue. In the host tests a listener started before each test logs the
// store's messages, while wallet, ledger and worn items are read straight from the profile. A
// purchase can thus be checked from its return value down to the stored rows. Tests that look at
// one step clear the message log or the console just before it.
struct Wallet {
    int64_t gold, platinum;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

/// The store's messages on the game receiver, in the order they came.
struct StoreMessages {
    // Change entries carry the category and purchase entries the item id, so a comparison of the
    // whole vector checks order, number and content together.
    std::vector<std::string> seen;
    // Takes the log by pointer, so the log has to outlive the task's last message. The loop waits
    // again whenever a wait ends, which keeps later messages from being missed.
    static Task listen(StoreMessages* log) {
        for (;;)
            co_await wait(
                on<MsgPlayerEquipItem>(kGameReceiver, [log](const MsgPlayerEquipItem&) { log->seen.push_back("equip"); }),
                on<MsgPlayerChangeEquipment>(kGameReceiver,
                                             [log](const MsgPlayerChangeEquipment& m) { log->seen.push_back("change " + std::to_string(m.category)); }),
                on<MsgPlayerPurchaseItem>(kGameReceiver,
                                          [log](const MsgPlayerPurchaseItem& m) { log->seen.push_back("purchase " + std::to_string(m.itemId)); }),
                on<MsgUpdateStoreCurrency>(kGameReceiver, [log](const MsgUpdateStoreCurrency&) { log->seen.push_back("currency"); }));
    }
};

// Sets just the fields the price and kind rules are tested on; the rest keep the record's
// defaults.
StoreItem item(int gold, int platinum, int category = 0, std::string group = {}, int stack = 0) {
    StoreItem r;
    r.goldValue_ = gold;
    r.platinumValue_ = platinum;
    r.category_ = category;
    r.itemGroupName_ = std::move(group);
    r.stack_ = stack;
    return r;
}

// A gold price wins when there is one: 120 gold with 5 platinum costs 120 and is not premium,
// while 0 gold with 30 platinum costs 30 and is premium. The kinds overlap, since the offer wall
// entry also counts as a real-money entry and, having no gold price, as premium.
TEST(StoreRecord, PriceRuleKindsAndDollarFormat) {
    struct Case {
        StoreItem r;
        int price;
        bool premium, conversion, realMoney, offerWall;
    } cases[] = {
        {item(0, 30), 30, true, false, false, false},
        {item(120, 5), 120, false, false, false, false},
        {item(0, 10, 7, "convert", 0), 10, true, true, false, false},  // a conversion offer even with stack 0
        {item(0, 499, 7, "platinum_pack", 60), 499, true, false, true, false},
        {item(0, 0, 7, "offerwall", 0), 0, true, false, true, true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(itemPrice(c.r), c.price);
        EXPECT_EQ(isPremium(c.r), c.premium);
        EXPECT_EQ(isConversionOffer(c.r), c.conversion);
        EXPECT_EQ(isRealMoneyEntry(c.r), c.realMoney);
        EXPECT_EQ(isOfferWallEntry(c.r), c.offerWall);
    }
    // Amounts are in cents and trailing zeros are dropped: 250 / 100 gives $2.5 and 500 / 100
    // gives $5, with no decimal point left behind.
    const std::pair<double, const char*> dollars[] = {{99, "$0.99"}, {199, "$1.99"}, {500, "$5"}, {250, "$2.5"}, {499, "$4.99"},
                                                      {999, "$9.99"}, {0, "$0"}, {100000, "$1000"}};
    for (auto [cents, shown] : dollars) EXPECT_EQ(formatDollars(cents), shown) << cents;
}

class StoreHostTest : public ScreenTest {
protected:
    StoreMessages messages;
    void SetUp() override { h.runtime.sched.spawn(StoreMessages::listen(&messages)); }
    // Changes the profile directly and not through the host, so the gift adds no currency message
    // to the log. The assertion ends this helper alone; the test itself runs on after a failure.
    void give(int64_t gold, int64_t platinum) { ASSERT_TRUE(h.host.profile().changeCoins(gold, platinum)); }
    Wallet wallet() { return {h.host.profile().gold(), h.host.profile().platinum()}; }
    // A failed query becomes -1, which cannot be mistaken for a source with no rows.
    int64_t ledgerRows(const std::string& source) {
        return rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = ?", {source}).value_or(-1);
    }
    // Pairs of category and item id.
    std::vector<std::pair<int, int>> worn() { return h.host.profile().equippedItems(); }
};

TEST_F(StoreHostTest, ShippedCatalogueHasEveryEquipmentCategoryAndTheCoinOffers) {
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_EQ(h.runtime.console.lines().size(), 0u) << h.runtime.console.lines().front();
    auto tabs = h.host.getStoreCategories();
    // Fatal, because with no tabs the loop below would pass without checking anything.
    ASSERT_FALSE(tabs.empty());
    for (const StoreCategory& tab : tabs) {
        EXPECT_EQ(tab.iconSprite.rfind("tab_", 0), 0u);
        auto items = h.host.getStoreItems(tab.id);
        EXPECT_FALSE(items.empty()) << "category " << tab.id;
        for (size_t i = 0; i < items.size(); ++i) {
            // Ids must equal positions, counting from 0 without gaps; other tests here rely on it
            // when they index the list by item id.
            EXPECT_EQ(items[i].id_, int(i));
            EXPECT_EQ(items[i].category_, tab.id);
            // Getting the key itself back is taken to mean that no text exists for it.
            EXPECT_NE(h.host.getLocalizedText(items[i].name_), items[i].name_) << "no text for " << items[i].name_;
            EXPECT_FALSE(items[i].iconSpriteName_.empty());
        }
    }
    auto coins = h.host.getStoreItems(int(ItemCategory::CURRENCY));
    int packs = 0, offers = 0, free = 0;
    for (auto& c : coins) {
        // Each condition adds 0 or 1. The offer wall entry is a real-money entry too, but the
        // stack and price conditions keep an entry without them out of the packs.
        packs += isRealMoneyEntry(c) && c.stack_ > 0 && c.platinumValue_ > 0;
        free += isOfferWallEntry(c);
        offers += isConversionOffer(c);
    }
    EXPECT_GE(packs, 3);
    EXPECT_EQ(free, 1);
    EXPECT_GE(offers, 1);
    // An unknown category is an empty list, not an error.
    EXPECT_TRUE(h.host.getStoreItems(42).empty());
}

TEST_F(StoreHostTest, BadCatalogueLinesAreReportedAndLeftOut) {
    fs::path dir = fs::temp_directory_path() / ("kap_store_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A complete line of 16 fields. In "\that_0" the escape is the tab, so that field reads hat_0.
    const std::string good = "HAT\t0\tN\t-\ticon_hat_0\that_0\t-\t100\t0\t0\t1\tyes\t1\t0\t0\topen";
    // Each line is meant to break one rule, and the complaint is a part of the message expected
    // for it. The convert line, for example, gives 400 gold for 5 platinum, where 100 per platinum
    // would make 500. The BAT line must stay last, because the tab check after the loop reads the
    // store.tsv it leaves behind.
    struct Case {
        const char* line;
        const char* complaint;
    } cases[] = {
        {"HAT\t1\tN", "expected 16 tab-separated fields, found 3"},
        {"HELMET\t1\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\topen", "category 'HELMET'"},
        {"POWERUP\t0\tN\t-\t-\t-\t-\t1\t0\t0\t0\tyes\t0\t0\t0\topen", "power-ups come from the power-up service"},
        {"HAT\t-1\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\topen", "id '-1'"},
        {"HAT\t1\t\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\topen", "name key must not be empty"},
        {"HAT\t1\tN\t-\t-\t-\t-\tlots\t0\t0\t1\tyes\t0\t0\t0\topen", "prices 'lots', '0'"},
        {"HAT\t1\tN\t-\t-\t-\t-\t1\t0\t0\t1\tmaybe\t0\t0\t0\topen", "shown 'maybe'"},
        {"HAT\t1\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t500\t0\t0\topen", "boosts must be whole numbers"},
        {"HAT\t1\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\tshut", "lock 'shut'"},
        {"HAT\t0\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\topen", "HAT 0 is given twice"},
        {"CURRENCY\t0\tN\t-\t-\t-\tconvert\t0\t5\t400\t0\tyes\t0\t0\t0\topen", "100 gold per platinum"},
        {"CURRENCY\t0\tN\t-\t-\t-\t-\t0\t99\t10\t0\tyes\t0\t0\t0\topen", "needs its group"},
        {"BAT\t3\tN\t-\t-\t-\t-\t1\t0\t0\t1\tyes\t0\t0\t0\topen", "BAT 0 is missing"},
    };
    for (auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the loader sees the whole
        // file; each pass replaces the previous one's content.
        std::ofstream(dir / "store.tsv") << "# header\n" << good << "\n" << c.line << "\n";
        std::ofstream(dir / "tabs.tsv") << "HAT\ttab_hats\n";
        Console console;
        StoreCatalogue cat = loadStoreCatalogue((dir / "store.tsv").string(), (dir / "tabs.tsv").string(), console);
        // Exactly one line: a bad entry must not set off further complaints, nor may the good line
        // cause any.
        ASSERT_EQ(console.lines().size(), 1u) << c.line;
        EXPECT_NE(console.lines()[0].find(c.complaint), std::string::npos) << console.lines()[0];
        EXPECT_EQ(cat.byCategory[0].size(), 1u) << c.line;  // the good line stays
        EXPECT_EQ(cat.tabs.size(), 1u);
    }
    // The first line is sound; the others repeat a category, name an unknown one and lack the icon
    // field.
    std::ofstream(dir / "tabs.tsv") << "HAT\ttab_hats\nHAT\ttab_other\nSOCKS\ttab_socks\nBAT\n";
    Console console;
    StoreCatalogue cat = loadStoreCatalogue((dir / "store.tsv").string(), (dir / "tabs.tsv").string(), console);
    EXPECT_EQ(cat.tabs.size(), 1u);
    EXPECT_EQ(console.lines().size(), 3u + 1u);  // three bad tabs, and the missing BAT 0 of the items
    // Each file that cannot be read gives one console line, and the result is an empty catalogue.
    Console missing;
    cat = loadStoreCatalogue("/nonexistent/store.tsv", "/nonexistent/tabs.tsv", missing);
    EXPECT_EQ(missing.lines().size(), 2u);
    EXPECT_TRUE(cat.tabs.empty());
    fs::remove_all(dir);
}

TEST_F(StoreHostTest, GoldPurchaseChargesOwnsWearsAndSendsTheMessagesInOrder) {
    give(1000, 0);
    ASSERT_TRUE(h.host.purchaseItem(0, 1));  // a 400-gold hat
    EXPECT_EQ(wallet(), (Wallet{600, 0}));
    EXPECT_TRUE(h.host.getPlayerItemIsOwned(0, 1));
    EXPECT_TRUE(h.host.getPlayerItemIsEquipped(0, 1));
    // Wearing is announced before the purchase, and the currency update comes last.
    EXPECT_EQ(messages.seen, (std::vector<std::string>{"equip", "change 0", "purchase 1", "currency"}));
    EXPECT_EQ(ledgerRows("item:0:1"), 1);
    // A second purchase of an item sold once charges nothing and wears it.
    messages.seen.clear();
    // Hat 0 costs 150 (600 - 150 = 450) and is put on, so buying hat 1 again has a visible effect:
    // it is worn once more without a charge.
    ASSERT_TRUE(h.host.purchaseItem(0, 0));
    ASSERT_TRUE(h.host.purchaseItem(0, 1));
    EXPECT_EQ(wallet(), (Wallet{450, 0}));
    EXPECT_EQ(ledgerRows("item:0:1"), 1);
    EXPECT_EQ(worn(), (std::vector<std::pair<int, int>>{{0, 1}}));
    // The record shows the player's side.
    auto hats = h.host.getStoreItems(0);
    EXPECT_TRUE(hats[0].isOwned_);
    EXPECT_FALSE(hats[0].activated_);
    EXPECT_TRUE(hats[1].activated_);
    EXPECT_EQ(h.host.getPlayerItems(0, false).size(), 2u);
}

TEST_F(StoreHostTest, AShortfallOrARefusedItemChangesNothing) {
    // One short of each price tried below. All cases share this profile, so every refusal must
    // leave it untouched for the next one to mean anything.
    give(399, 24);
    struct Case {
        int category, id;
        const char* why;
    } cases[] = {
        {0, 1, "400 gold with 399"},
        {0, 5, "25 platinum with 24"},
        {0, 3, "a locked hat"},
        {7, 0, "a coin offer"},
        {0, 99, "no such item"},
        {-3, 0, "no such category"},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(h.host.purchaseItem(c.category, c.id)) << c.why;
        EXPECT_EQ(wallet(), (Wallet{399, 24})) << c.why;
        // Negative numbers are raised to 0 for this query, so the case with category -3 asks about
        // hat 0.
        EXPECT_FALSE(h.host.getPlayerItemIsOwned(std::max(c.category, 0), std::max(c.id, 0))) << c.why;
    }
    EXPECT_TRUE(messages.seen.empty());
    // Not even an unowned row may be left behind by a refusal.
    EXPECT_EQ(rawSql(h.host.profile()).queryInt("SELECT count(*) FROM items"), 0);
}

TEST_F(StoreHostTest, APurchaseUnlocksTheLockedItemsUpToIt) {
    // Hats 2 to 4 are locked until the player owns a hat with that number or a higher one.
    for (int id : {2, 3, 4}) EXPECT_TRUE(h.host.itemLocked(0, id)) << id;
    EXPECT_FALSE(h.host.itemLocked(0, 5));  // premium: opened by data
    give(3000, 0);
    // Refused by the lock with 3000 gold in the wallet; the gold must still be there for the
    // purchase of hat 3 below.
    EXPECT_FALSE(h.host.purchaseItem(0, 4));
    give(0, 25);
    ASSERT_TRUE(h.host.purchaseItem(0, 5));  // the premium crown opens everything below it
    for (int id : {2, 3, 4}) EXPECT_FALSE(h.host.itemLocked(0, id)) << id;
    ASSERT_TRUE(h.host.purchaseItem(0, 3));
    // The crown took the 25 platinum and hat 3 took 1600 gold: 3000 - 1600 = 1400.
    EXPECT_EQ(wallet(), (Wallet{1400, 0}));
}

TEST_F(StoreHostTest, ALockedItemOpensWhenTheHighestOwnedNumberIsExactlyItsOwn) {
    // Hat 3 owned (given straight to the profile, as an old save may hold it): 2 and 3 open, 4 not yet.
    ASSERT_EQ(h.host.profile().purchaseItem(0, 3, 0, 0, true, false), ProfileStore::ItemPurchase::Bought);
    struct Case {
        int id;
        bool locked;
    };
    // Tests the boundary: with 3 as the highest owned number, 2 and 3 are not above it and open,
    // while 4 is.
    for (const Case c : {Case{2, false}, Case{3, false}, Case{4, true}}) EXPECT_EQ(h.host.itemLocked(0, c.id), c.locked) << c.id;
    // Hat 4 is still not for sale.
    give(3000, 0);
    EXPECT_FALSE(h.host.purchaseItem(0, 4));
    EXPECT_EQ(wallet(), (Wallet{3000, 0}));
}

TEST_F(StoreHostTest, EquipWearsOneItemPerCategoryAndChangesTheStats) {
    give(5000, 0);
    // Taken before any glove is worn, so the checks below measure the equipment's share alone.
    const double contactBefore = h.host.getContactStatInfo(false).equipmentStat_;
    ASSERT_TRUE(h.host.purchaseItem(1, 1));  // glove: contact +5, vision +1
    ASSERT_TRUE(h.host.purchaseItem(1, 0));  // glove: contact +3, now worn
    // The second glove replaces the first: the gain is 3, not 5 + 3 = 8.
    EXPECT_EQ(h.host.getContactStatInfo(false).equipmentStat_, contactBefore + 3);
    messages.seen.clear();
    h.host.equipItem(1, 1);
    // Changing to an owned item costs nothing, so neither a purchase nor a currency message
    // follows.
    EXPECT_EQ(messages.seen, (std::vector<std::string>{"equip", "change 1"}));
    EXPECT_EQ(h.host.getContactStatInfo(false).equipmentStat_, contactBefore + 5);
    EXPECT_EQ(worn(), (std::vector<std::pair<int, int>>{{1, 1}}));
    // Not owned, or not an item: a console line, no messages, nothing worn changes.
    messages.seen.clear();
    // Cleared so that the two lines counted below belong to the two refused calls.
    h.runtime.console.clear();
    h.host.equipItem(1, 2);
    h.host.equipItem(1, 77);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(h.runtime.console.lines().size(), 2u);
    EXPECT_EQ(worn(), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(StoreHostTest, PowerUpsAreLeftToThePowerUpService) {
    h.runtime.console.clear();
    EXPECT_TRUE(h.host.getStoreItems(6).empty());
    EXPECT_FALSE(h.host.purchaseItem(6, 0));
    // One line for the listing and one for the purchase: both calls must say why they give
    // nothing.
    EXPECT_EQ(h.runtime.console.lines().size(), 2u);
    EXPECT_NE(h.runtime.console.lines()[0].find("power-ups"), std::string::npos);
}

}  // namespace
}  // namespace kap::test
