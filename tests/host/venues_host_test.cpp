// The reference host's venues, stats and currency rules: the venue table and its bad lines, purchases
// checked against the profile after every path, conversion, the not-enough prompts' arguments, and the
// starting balance of a new profile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/reference/economy.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Runs the reference host in the screen harness and compares its coins, venues and console lines
// around each call. A Wallet is a snapshot of both balances, so one assertion shows that gold and
// platinum are right together. Coins are set up as changes to the profile, and a task spawned
// before each venue test counts the messages that purchases and conversions send. The venue table
// tests need no harness: they write a temporary file, load it with a bare console and read back
// records and complaints. The last test opens one profile file twice to see what a second start
// does.
struct Wallet {
    int64_t gold, platinum;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};
Wallet wallet(ReferenceHost& host) { return {host.profile().gold(), host.profile().platinum()}; }

/// Counts the host's messages on the game receiver, from a task that listens for the whole test.
struct MessageLog {
    int purchased = 0, currency = 0;
    std::vector<int> venues;
    // The loop puts the wait up again each time it ends, so a second message would be counted as
    // well. The log is passed as a pointer, which the coroutine keeps in its own frame.
    static Task listen(MessageLog* log) {
        for (;;)
            co_await wait(on<MsgPurchasedVenue>(kGameReceiver,
                                                [log](const MsgPurchasedVenue& m) {
                                                    ++log->purchased;
                                                    log->venues.push_back(m.venueId);
                                                }),
                          on<MsgUpdateStoreCurrency>(kGameReceiver, [log](const MsgUpdateStoreCurrency&) { ++log->currency; }));
    }
};

class VenueHostTest : public ScreenTest {
protected:
    // Googletest builds a new fixture for each test, so the counts start at zero every time.
    MessageLog messages;
    // The listener is spawned before the test body, or the first purchase would go uncounted.
    void SetUp() override { h.runtime.sched.spawn(MessageLog::listen(&messages)); }
    // Adds to the balances rather than setting them; negative amounts take coins away. The ASSERT
    // leaves only this helper when it fails, and the test body goes on.
    void give(int64_t gold, int64_t platinum) { ASSERT_TRUE(h.host.profile().changeCoins(gold, platinum)); }
};

TEST_F(VenueHostTest, ShippedVenuesAreFiveChallengerVenuesWithTheirIdsAsPositions) {
    auto venues = h.host.getPlayerVenues();
    // A fatal check, since venues[4] is read further down.
    ASSERT_GE(venues.size(), 5u);
    for (size_t i = 0; i < venues.size(); ++i) {
        EXPECT_EQ(venues[i].id_, int(i));
        // A text that still contains VENUE_ is taken for a key that found no translation.
        EXPECT_EQ(h.host.getLocalizedText(venues[i].name_).find("VENUE_"), std::string::npos) << "text for " << venues[i].name_;
        EXPECT_EQ(h.host.getLocalizedText(venues[i].description_).find("VENUE_"), std::string::npos);
        EXPECT_FALSE(venues[i].purchased_);
    }
    // Venue 0 is free and open; the last challenger venue waits for the one before it.
    EXPECT_TRUE(venues[0].unlocked_);
    // The sum can stand for both prices because the table loader refuses negative ones.
    EXPECT_EQ(venues[0].goldValue_ + venues[0].platinumValue_, 0);
    EXPECT_FALSE(venues[4].unlocked_);
    // The list above was copied before this change, so the new state has to be asked for through
    // getVenueInfo.
    h.host.setVenueChallenge(3, true, true);
    EXPECT_TRUE(h.host.getVenueInfo(4).unlocked_);
    EXPECT_TRUE(h.host.getVenueInfo(3).challengeUnlocked_);
    EXPECT_TRUE(h.host.getVenueInfo(3).challengeComplete_);
}

TEST_F(VenueHostTest, GoldPurchaseTakesThePriceOnceAndSendsBothMessages) {
    give(700, 5);
    // The balances below rest on this price: 700 - 500 leaves 200. A changed table stops the test
    // here instead of at a puzzling balance.
    ASSERT_EQ(h.host.getVenueInfo(1).goldValue_, 500);
    EXPECT_TRUE(h.host.purchaseVenue(1));
    EXPECT_EQ(wallet(h.host), (Wallet{200, 5}));
    EXPECT_TRUE(h.host.getVenueInfo(1).purchased_);
    // No frame is run after the purchase, so both messages must have been delivered by the time
    // purchaseVenue returns.
    EXPECT_EQ(messages.purchased, 1);
    EXPECT_EQ(messages.venues, std::vector<int>{1});
    EXPECT_EQ(messages.currency, 1);

    // Bought again (a stale popup): nothing is charged and nothing is announced.
    EXPECT_TRUE(h.host.purchaseVenue(1));
    // The repeat returned true although 200 gold could not pay 500 again: owning the venue already
    // counts as success.
    EXPECT_EQ(wallet(h.host), (Wallet{200, 5}));
    EXPECT_EQ(messages.purchased, 1);
    EXPECT_EQ(messages.currency, 1);
}

TEST_F(VenueHostTest, RefusedPurchasesChangeNothing) {
    h.host.setVenueChallenge(3, true, true);  // venue 4 (3000 gold, 40 platinum) is on the map
    // The short purses hold plenty of the other coin. With 5000 gold beside 39 platinum, venue 4
    // would be sold if the host fell back on its price of 3000 gold.
    struct Case {
        int venue;
        Wallet before;
        const char* why;
    } cases[] = {{1, {499, 100}, "one gold short"},
                 {3, {5000, 19}, "one platinum short"},
                 {4, {5000, 39}, "platinum venue: the gold price is never taken instead"},
                 {7, {5000, 100}, "no such venue"},
                 {-1, {5000, 100}, "no such venue"}};
    for (auto& c : cases) {
        Wallet now = wallet(h.host);
        // Moves the balance by the difference to the wanted one. From 499 and 100 to 5000 and 19
        // that is +4501 gold and -81 platinum.
        give(c.before.gold - now.gold, c.before.platinum - now.platinum);
        EXPECT_FALSE(h.host.purchaseVenue(c.venue)) << c.why;
        EXPECT_EQ(wallet(h.host), c.before) << c.why;
        // Ids 7 and -1 have no venue whose state could be checked.
        if (c.venue >= 0 && c.venue < 5) {
            EXPECT_FALSE(h.host.getVenueInfo(c.venue).purchased_) << c.why;
        }
    }
    // Checked once for all five cases. The coins handed out by give send no currency message
    // either, or this count would not be zero.
    EXPECT_EQ(messages.purchased, 0);
    EXPECT_EQ(messages.currency, 0);
}

TEST_F(VenueHostTest, PlatinumPriceWinsOverTheGoldPrice) {
    // Enough for either price of venue 4, so the balance afterwards tells which was taken: 45 - 40
    // leaves 5 platinum, and the gold stays at 5000.
    give(5000, 45);
    h.host.setVenueChallenge(3, true, true);
    EXPECT_TRUE(h.host.purchaseVenue(4));
    EXPECT_EQ(wallet(h.host), (Wallet{5000, 5}));
}

TEST_F(VenueHostTest, LockedVenueCannotBeBoughtEvenWithTheCoins) {
    give(5000, 100);
    // Venue 3's challenge is left undone on purpose; both prices of venue 4 are covered, so the
    // lock alone can refuse the sale.
    EXPECT_FALSE(h.host.getVenueInfo(4).unlocked_);
    EXPECT_FALSE(h.host.purchaseVenue(4));
    EXPECT_EQ(wallet(h.host), (Wallet{5000, 100}));
    EXPECT_TRUE(h.runtime.console.contains("purchaseVenue: venue 4 is not unlocked yet"));
}

TEST_F(VenueHostTest, FreeVenueIsTakenWithoutCoins) {
    EXPECT_TRUE(h.host.purchaseVenue(0));
    EXPECT_EQ(wallet(h.host), (Wallet{0, 0}));
    EXPECT_EQ(messages.purchased, 1);
    // The purchase is announced, but with no change of balance there is no currency message.
    EXPECT_EQ(messages.currency, 0);
}

TEST_F(VenueHostTest, CurrentVenueIgnoresUnknownIds) {
    h.host.setCurrentVenue(2);
    h.host.setCurrentVenue(99);
    // The unknown id leaves the earlier choice in place instead of clearing it.
    EXPECT_EQ(h.host.getLevelId(), 2);
    EXPECT_TRUE(h.runtime.console.contains("setCurrentVenue: there is no venue 99"));
}

TEST_F(VenueHostTest, ConversionIsOneTransactionOfWholeCoins) {
    give(10, 12);
    // Takes 10 of the 12 platinum and adds 1000 to the 10 gold. Both balances change, yet only one
    // currency message follows.
    EXPECT_TRUE(h.host.convertPlatinumToGold(10, 1000));
    EXPECT_EQ(wallet(h.host), (Wallet{1010, 2}));
    EXPECT_EQ(messages.currency, 1);
    // Two platinum are left, so 3.0 asks for more than there is, while the pairs with 1.0 could be
    // paid and must fail on their gold amount. NAN needs its own case because every ordered
    // comparison with it is false, so a check such as p <= 0 would let it pass.
    for (auto [p, g] : {std::pair{3.0, 300.0}, {2.5, 250.0}, {-1.0, 100.0}, {1.0, 0.0}, {NAN, 100.0}, {1.0, INFINITY}}) {
        EXPECT_FALSE(h.host.convertPlatinumToGold(p, g)) << p << " " << g;
        EXPECT_EQ(wallet(h.host), (Wallet{1010, 2})) << p << " " << g;
    }
    EXPECT_EQ(messages.currency, 1);
}

TEST(GoldShortfallOffer, CoversWhatTheBalanceLacksInWholePlatinum) {
    // The expected offers give 100 gold for each platinum, rounded up and never below one
    // platinum. A price of 500 with 120 gold lacks 380, hence 4 platinum for 400 gold; a balance
    // of -10 raises the lack for a price of 250 to 260, hence 3.
    struct Case {
        double price, gold;
        int64_t platinum, offered;
    } cases[] = {{500, 120, 4, 400}, {500, 0, 5, 500}, {501, 0, 6, 600}, {500, 499, 1, 100}, {500, 500, 1, 100},
                 {500, 900, 1, 100}, {250, -10, 3, 300}};
    for (auto& c : cases) {
        GoldShortfallOffer o = goldShortfallOffer(c.price, c.gold);
        EXPECT_EQ(o.platinum, c.platinum) << c.price << " with " << c.gold;
        EXPECT_EQ(o.gold, c.offered) << c.price << " with " << c.gold;
        // Taking the offer must be enough to pay: 120 + 400 gives 520 for a price of 500.
        EXPECT_GE(c.gold + double(o.gold), c.price);
    }
}

TEST_F(VenueHostTest, PromptArgumentsAreTheHostsNumbers) {
    // Registers empty modules that end at once, so the calls have something to open and only the
    // arguments the host recorded matter.
    for (auto [name, opener] : {std::pair{"NoMoneyPrompt", "showNoMoneyPrompt"}, std::pair{"NoGoldMoneyPrompt", "showNoGoldMoneyPrompt"},
                                std::pair{"BuyPremiumPopup", "showBuyPremiumPopup"}, std::pair{"ObjectiveSummary", "showObjectiveSummary"},
                                std::pair{"ChallengerPopup", "showChallengerPopup"}})
        h.runtime.modules.add(name, opener, [](Args) -> Task { co_return; });
    // With 120 gold, a price of 500 yields the "4 400" expected below.
    give(120, 0);
    // The flag may come as a bool or a number, and a missing one is recorded as 0.
    h.host.showNoMoneyPrompt({});
    h.host.showNoMoneyPrompt({true});
    h.host.showNoMoneyPrompt({1.0});
    h.host.showNoMoneyPrompt({0.0});
    h.host.showBuyPremiumPopup({});
    h.host.showBuyPremiumPopup({1.0});
    h.host.showNoGoldMoneyPrompt({500.0});
    // Without a price above zero there is no offer to work out, and the call is recorded without
    // numbers.
    h.host.showNoGoldMoneyPrompt({0.0});
    h.host.showNoGoldMoneyPrompt({});
    // The summary and the challenger popup get no venue from the caller; the 3 in their recorded
    // calls comes from here.
    h.host.setCurrentVenue(3);
    h.host.showObjectiveSummary({});
    h.host.showObjectiveSummary({true});
    h.host.showChallengerPopup({});
    EXPECT_EQ(h.host.calls(),
              (std::vector<std::string>{"showNoMoneyPrompt 0", "showNoMoneyPrompt 1", "showNoMoneyPrompt 1",
                                        "showNoMoneyPrompt 0", "showBuyPremiumPopup 0", "showBuyPremiumPopup 1",
                                        "showNoGoldMoneyPrompt 4 400", "showNoGoldMoneyPrompt", "showNoGoldMoneyPrompt",
                                        "setCurrentVenue 3", "showObjectiveSummary 3 0", "showObjectiveSummary 3 1",
                                        "showChallengerPopup 3 0"}));
}

TEST_F(VenueHostTest, VenuePopupOnlyOpensForAVenueOfTheTable) {
    int opened = 0;
    h.runtime.modules.add("VenuePopup", [&opened](Args) -> Task {
        ++opened;
        co_return;
    });
    h.host.showVenuePopup({2.0});
    // 1.5 must not be cut down to venue 1, nor the string "2" be read as venue 2, though both
    // venues exist.
    for (Args bad : {Args{99.0}, Args{-1.0}, Args{1.5}, Args{}, Args{std::string("2")}}) h.host.showVenuePopup(bad);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(h.runtime.console.contains("showVenuePopup: there is no venue 99"));
    EXPECT_TRUE(h.runtime.console.contains("showVenuePopup: there is no venue 1.5"));
}

TEST_F(VenueHostTest, ScreensNotBuiltYetEndTheRoadWithOneLine) {
    h.host.showMinigamePopup({});
    EXPECT_TRUE(h.runtime.console.contains("No screen for showMinigamePopup yet"));
}

TEST_F(VenueHostTest, AMenuNotBuiltYetLeadsBackToAWorkingMenu) {
    // A button that closes the main menu before it asks for a menu that does not exist yet.
    h.host.loadMenu("main_menu");
    h.runSeconds(1.6);
    // Makes sure the menu stood before the bad request, so that finding it later shows it survived
    // or came back.
    ASSERT_TRUE(h.find("MainMenu"));
    h.host.loadMenu("no_such_menu");
    h.runFrames(1);
    EXPECT_TRUE(h.runtime.console.contains("No screen for no_such_menu yet; back to main_menu"));
    EXPECT_TRUE(h.find("MainMenu"));
    // After play, whose screens are gone with it, the fallback is the main menu too.
    h.runtime.scene.clear();
    // The scene was just emptied, so the main menu found at the end must have been built anew.
    h.host.quitGame("minigame_select");
    h.runSeconds(1.6);
    EXPECT_TRUE(h.runtime.console.contains("No screen for minigame_select yet; back to main_menu"));
    EXPECT_TRUE(h.find("MainMenu"));
}

TEST_F(VenueHostTest, StatsComeFromTheProfileAndBadValuesFallBack) {
    GameHost& host = h.host;  // as the screens call it, with the optional in-play flag left out
    StatInfo power = host.getPowerStatInfo();
    EXPECT_EQ(power.statName_, "STAT_POWER");
    EXPECT_EQ(h.host.getLocalizedText(power.statName_), "Power");
    // Nothing is stored for this stat in the new profile, so 35 is its default.
    EXPECT_EQ(power.playerStat_, 35);
    EXPECT_EQ(power.equipmentStat_, 0);
    EXPECT_EQ(power.fatigue_, 0);
    // Settings are stored as text and read at each query, so the new value shows without a reload.
    h.host.profile().setSetting("stat_contact", "62.5");
    h.host.fatigue().setFatigue(0.25);
    EXPECT_EQ(host.getContactStatInfo().playerStat_, 62.5);
    EXPECT_EQ(host.getVisionStatInfo().fatigue_, 0.25);
    // The fallback belongs to the stat: vision returns to 25, where power has 35.
    h.host.profile().setSetting("stat_vision", "lots");
    h.host.fatigue().rest();
    EXPECT_EQ(host.getVisionStatInfo().playerStat_, 25);
    EXPECT_EQ(host.getVisionStatInfo().fatigue_, 0);
    EXPECT_TRUE(h.runtime.console.contains("Profile: stat_vision 'lots' is not a number from 0 to 100; using 25"));
}

TEST_F(VenueHostTest, FatigueDisplayHangsUnderTheMapAndIsReplacedNotDoubled) {
    h.host.fatigue().setFatigue(0.2);
    h.host.sendPlayerFatigue();
    EXPECT_TRUE(h.runtime.console.contains("Player fatigue 20%"));
    EXPECT_FALSE(h.find("PlayerFatigue"));  // no map, no display
    // An empty object with this name is all the host needs to find the map.
    ObjectId map = scene().create("VenueSelect");
    h.host.sendPlayerFatigue();
    h.host.sendPlayerFatigue();
    ObjectId display = h.find("PlayerFatigue");
    ASSERT_TRUE(display);
    EXPECT_TRUE(scene().parent(display) == map);
    // One child after two calls: the second display took the place of the first.
    EXPECT_EQ(scene().children(map).size(), 1u);
    auto* text = scene().graphic(scene().graphics(display)[0]);
    EXPECT_EQ(text->text->text, "Fatigue: 20%");
    // The display goes with its parent, so closing the map needs no separate cleanup.
    scene().destroy(map);
    EXPECT_FALSE(h.find("PlayerFatigue"));
}

class VenueTableTest : public ::testing::Test {
protected:
    // The process id and the test name keep tests that run at the same time from sharing a file.
    fs::path file = fs::temp_directory_path() / ("kap_venues_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tsv");
    Console console;
    // Removing a file that was never written is no error, which the missing-file test relies on.
    void TearDown() override { fs::remove(file); }
    std::vector<VenueData> load(const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the loader opens the file.
        std::ofstream(file) << text;
        return loadVenueTable(file.string(), console);
    }
};

TEST_F(VenueTableTest, BadLinesAreReportedAndLeftOutAndAGapEndsTheList) {
    // A refused line does not use up its id: venue 2 fails twice and is accepted at the third try.
    // Both tries at venue 3 fail, which makes the gap that drops 5 and 6.
    auto venues = load(
        "# comment\n"
        "0\tN0\tD0\tvenue_0\t10\t20\t0\t0\tstart\n"
        "1\tN1\tD1\tvenue_1\t30\t40\t500\t0\tstart\n"
        "2\tN2\tD2\tvenue_2\tleft\t40\t500\t0\tstart\n"        // bad position
        "2\tN2\tD2\tvenue_2\t50\t60\t-5\t0\tstart\n"           // negative price
        "2\tN2\tD2\tvenue_2\t50\t60\t0\t20\tafter 1\r\n"       // good, with a CR
        "3\tN3\tD3\tvenue_3\t50\t60\t0\t20\tsometime\n"        // bad rule
        "3\tN3\tD3\n"                                          // too few fields
        "1\tN1\tD1\tvenue_1\t30\t40\t500\t0\tstart\n"          // twice
        "5\tN5\tD5\tvenue_5\t70\t80\t100\t0\tstart\n"          // after a gap
        "6\tN6\tD6\tvenue_6\t70\t80\t100\t0\tafter 9\n");
    // Ids 0, 1 and 2 remain. Ending at the gap keeps each id equal to its position in the list.
    ASSERT_EQ(venues.size(), 3u);
    EXPECT_EQ(venues[1].goldPrice, 500);
    EXPECT_EQ(venues[2].platinumPrice, 20);
    // The carriage return after "after 1" must not spoil the number.
    EXPECT_EQ(venues[2].unlockAfter, 1);
    EXPECT_EQ(venues[2].mapX, 50);
    int lines = 0;
    for (auto& l : console.lines()) lines += l.find("line left out") != std::string::npos;
    // Two lines for venue 2, two for venue 3 and the repeated venue 1. Venues 5 and 6 are covered
    // by the single message about the gap.
    EXPECT_EQ(lines, 5);
    EXPECT_TRUE(console.contains("Venues " + file.string() + ": venue 3 is missing; venues from 3 on are left out"));
}

TEST_F(VenueTableTest, MissingFileGivesNoVenuesAndOneLine) {
    auto venues = loadVenueTable("/nonexistent/venues.tsv", console);
    EXPECT_TRUE(venues.empty());
    EXPECT_TRUE(console.contains("Venues /nonexistent/venues.tsv: cannot open; the map will show no venues"));
}

TEST(StartingBalance, ANewProfileIsGivenItsCoinsOnceAndAnOldOneNever) {
    fs::path file = fs::temp_directory_path() / ("kap_start_" + std::to_string(::getpid()) + ".db");
    // A file left by an earlier run would pass for an old profile and get no coins.
    fs::remove(file);
    HostConfig config = testHostConfig();
    config.profilePath = file.string();
    config.startingGold = 600;
    config.startingPlatinum = 10;
    {
        Harness h(480, 320, config);
        EXPECT_EQ(wallet(h.host), (Wallet{600, 10}));
        // Spends everything, so the second start meets an existing profile at zero, which must not
        // be mistaken for a new one.
        ASSERT_TRUE(h.host.profile().changeCoins(-600, -10));
    }
    {
        // The first harness is gone by now, and the same config still offers 600 and 10.
        Harness h(480, 320, config);
        EXPECT_EQ(wallet(h.host), (Wallet{0, 0}));
    }
    fs::remove(file);
    // SQLite can leave these two companion files beside a database in write-ahead mode.
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
}

}  // namespace
}  // namespace kap::test
