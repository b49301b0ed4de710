// Venue popup: what each venue state offers, the purchase with and without the coins (profile checked
// after each path), the order of effects after a purchase, the currency row, and closing.
#include <gtest/gtest.h>

#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

// Only the id and the two prices vary. Name, description and picture are the same for every row
// made here, which is why the tests can look for the frame "venue_1" and the VENUE_NAME_1 text
// whichever venue they open.
VenueData venue(int id, int gold, int platinum) {
    VenueData v;
    v.id = id;
    v.name = "VENUE_NAME_1";
    v.description = "VENUE_DESC_1";
    v.picture = "venue_1";
    v.mapX = 100;
    v.mapY = 100;
    v.goldPrice = gold;
    v.platinumPrice = platinum;
    return v;
}

struct Wallet {
    int64_t gold, platinum;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

class VenuePopupTest : public ScreenTest {
protected:
    std::vector<std::string> arrivals;
    void SetUp() override {
        // Stand-ins for the screens the popup leads to: each notes whether the popup was already gone.
        for (auto standIn : {std::pair{"ObjectiveSummary", "showObjectiveSummary"}, std::pair{"ChallengerPopup", "showChallengerPopup"},
                             std::pair{"NoMoneyPrompt", "showNoMoneyPrompt"}})
            h.runtime.modules.add(standIn.first, standIn.second, [this, name = standIn.first](Args args) -> Task {
                // The lookup happens at the moment of the call, so the line records whether the
                // popup was taken down before or after the next screen was asked for. Arguments
                // follow as numbers: a call with 1 and 0 reads "ObjectiveSummary after the popup 1
                // 0".
                std::string line = std::string(name) + (h.find("VenuePopup") ? " over the popup" : " after the popup");
                for (size_t i = 0; i < args.size(); ++i) line += " " + formatNumber(args.number(i));
                arrivals.push_back(line);
                co_return;
            });
        // Venues 0 and 3 are free, 1 costs gold only, and 2 has both prices, so it shows which of
        // the two the popup asks for: 20 platinum, not 300 gold.
        h.host.setVenueTable({venue(0, 0, 0), venue(1, 500, 0), venue(2, 300, 20), venue(3, 0, 0)});
    }
    Wallet wallet() { return {h.host.profile().gold(), h.host.profile().platinum()}; }
    // Both logs are emptied once the popup has been up for 0.7 s, so the exact lists the tests
    // compare hold only what a later tap or message caused.
    void open(int id) {
        h.host.showVenuePopup({double(id)});
        h.runSeconds(0.7);
        h.runtime.sound().clearPlayed();
        h.host.clearCalls();
    }
    std::vector<std::string> framesOnRoot() {
        std::vector<std::string> out;
        for (GraphicId g : scene().graphics(h.find("VenuePopup"))) out.emplace_back(scene().frameName(g));
        return out;
    }
    // Takes the first text among the graphics of the button object itself. Children are not
    // searched, and a button without text gives "(none)", which then shows up in the failed
    // comparison.
    std::string label(ObjectId button) {
        for (ObjectId o : {button})
            for (GraphicId g : scene().graphics(o))
                if (auto* gr = scene().graphic(g); gr->text) return gr->text->text;
        return "(none)";
    }
    // Counts direct children of the popup's root. A lookup by tag gives one object only, so it
    // could not tell one "buttonPlay" from two.
    int count(const std::string& tag) {
        int n = 0;
        for (ObjectId c : scene().children(h.find("VenuePopup"))) n += scene().tag(c) == tag;
        return n;
    }
};

TEST_F(VenuePopupTest, EachVenueStateOffersItsButtons) {
    struct Case {
        int venue;
        bool purchased, challenge;
        const char* coin;  // "" when there is nothing to buy
        const char* price;
        // 0 while the venue is still to buy, 1 for Play alone, 2 when an open challenge adds its
        // own button.
        int playButtons;
    } cases[] = {
        {1, false, false, "coin_gold", "500", 0},
        {2, false, false, "coin_platinum", "20", 0},
        {2, false, true, "coin_platinum", "20", 0},  // a challenge never shows while the venue is to buy
        {1, true, false, "", "", 1},
        {3, false, false, "", "", 1},
        {3, false, true, "", "", 2},
    };
    for (auto& c : cases) {
        // Venues 1, 2 and 3 each come up twice in the table, so the row left by an earlier case
        // has to go before the next insert.
        rawSql(h.host.profile()).exec("DELETE FROM venues");
        rawSql(h.host.profile()).exec("INSERT INTO venues VALUES(?, ?, ?, 0)",
                              {std::to_string(c.venue), c.purchased ? "1" : "0", c.challenge ? "1" : "0"});
        open(c.venue);
        const std::string what = "venue " + std::to_string(c.venue) + (c.purchased ? " bought" : "") +
                                 (c.challenge ? " with challenge" : "");
        auto frames = framesOnRoot();
        bool toBuy = *c.coin != 0;
        EXPECT_EQ(std::count(frames.begin(), frames.end(), std::string(c.coin)), toBuy ? 1 : 0) << what;
        EXPECT_EQ(bool(h.find("totalCoinObj")), toBuy) << what;
        EXPECT_EQ(count("buttonPurchase"), toBuy ? 1 : 0) << what;
        if (toBuy) {
            EXPECT_EQ(label(h.find("buttonPurchase")), c.price) << what;
        }
        EXPECT_EQ(count("buttonPlay"), c.playButtons) << what;
        if (c.playButtons == 2) {
            // Challenge above Play.
            std::vector<ObjectId> play;
            for (ObjectId o : scene().children(h.find("VenuePopup")))
                if (scene().tag(o) == "buttonPlay") play.push_back(o);
            EXPECT_EQ(label(play[0]), "CHALLENGE");
            EXPECT_EQ(label(play[1]), "PLAY");
            // Screen y grows downwards, so the smaller y is the upper button.
            EXPECT_LT(h.screenPos(play[0]).y, h.screenPos(play[1]).y);
        }
        // The picture of the venue in the left half.
        EXPECT_EQ(std::count(frames.begin(), frames.end(), std::string("venue_1")), 1) << what;
        // A tap in the screen's corner, off the box. The popup has to be gone before the next case
        // opens its own, since the checks find it by tag.
        h.tapAt(5, 5);  // closes
        EXPECT_FALSE(h.find("VenuePopup")) << what;
    }
}

TEST_F(VenuePopupTest, PurchaseClosesFirstThenSetsTheVenueAndAsksForTheObjectives) {
    // 650 gold less the price of 500 leaves the 150 checked below. The 3 platinum must come
    // through unchanged.
    ASSERT_TRUE(h.host.profile().changeCoins(650, 3));
    // The lambda captures nothing and takes the host as a parameter. The closure is a temporary
    // that dies at the end of this statement while the coroutine goes on waiting; parameters are
    // copied into the coroutine's frame, captures would not be.
    h.runtime.sched.spawn([](ReferenceHost* host) -> Task {  // the map's part: it is told of the purchase
        co_await wait(on<MsgPurchasedVenue>(kGameReceiver, [host](const MsgPurchasedVenue& m) {
            host->calls();  // nothing to do; the message must come
            // A message for another venue does not end the wait, so the console line checked at
            // the end appears only for venue 1.
            return m.venueId == 1;
        }));
        rt().console.print("purchase message 1");
    }(&h.host));
    open(1);
    ASSERT_TRUE(h.tapTag("buttonPurchase"));
    EXPECT_EQ(h.runtime.sound().played(),
              (std::vector<std::string>{"audio/sfx/menu_click.wav", "audio/sfx/cash_register.wav"}));
    // The whole list is compared, so the order counts: the coins are taken first, then the popup's
    // task is ended, and only then is the venue set and the next screen asked for.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"purchaseVenue 1", "killCoroutine VenuePopup", "setCurrentVenue 1",
                                                       "showObjectiveSummary 1 0"}));
    EXPECT_EQ(arrivals, std::vector<std::string>{"ObjectiveSummary after the popup 1 0"});
    EXPECT_EQ(wallet(), (Wallet{150, 3}));
    EXPECT_TRUE(h.runtime.console.contains("purchase message 1"));
    for (auto tag : {"VenuePopup", "VenuePopupText", "FadedBG"}) EXPECT_FALSE(h.find(tag)) << tag;
    EXPECT_FALSE(h.host.called("resumeGame"));
}

TEST_F(VenuePopupTest, ShortfallOpensThePlatinumPromptOverThePopupAndChangesNothing) {
    // One coin short of each price, 500 gold and 20 platinum. 499 gold would cover the 300 gold
    // that venue 2 also lists, so the second pass shows that gold does not stand in for its
    // platinum.
    ASSERT_TRUE(h.host.profile().changeCoins(499, 19));
    for (int id : {1, 2}) {  // gold and platinum venues alike
        arrivals.clear();
        open(id);
        ASSERT_TRUE(h.tapTag("buttonPurchase"));
        // The trailing 0 is the argument given to the prompt, the same for a gold and for a
        // platinum venue.
        EXPECT_EQ(arrivals, std::vector<std::string>{"NoMoneyPrompt over the popup 0"}) << id;
        EXPECT_EQ(wallet(), (Wallet{499, 19})) << id;
        EXPECT_FALSE(h.host.getVenueInfo(id).purchased_) << id;
        EXPECT_TRUE(h.find("VenuePopup")) << id;
        EXPECT_FALSE(h.host.called("killCoroutine VenuePopup")) << id;
        h.runFrames(30);
        // Closes the popup that the shortfall left open, so the next venue starts with one of its
        // own.
        h.tapAt(5, 5);
    }
}

TEST_F(VenuePopupTest, CoinsBoughtMeanwhileShowInTheRowAndASecondTapBuys) {
    ASSERT_TRUE(h.host.profile().changeCoins(100, 0));
    open(1);
    // Looks the row up afresh on each call, so it also works if an update replaces the object. The
    // texts come in the row's graphic order, gold before platinum.
    auto totals = [&] {
        std::vector<std::string> out;
        for (GraphicId g : scene().graphics(h.find("totalCoinObj")))
            if (auto* gr = scene().graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    };
    EXPECT_EQ(totals(), (std::vector<std::string>{"100", "0"}));
    ASSERT_TRUE(h.tapTag("buttonPurchase"));
    EXPECT_TRUE(h.find("VenuePopup"));
    // 100 and 400 make exactly the price of 500, so the second tap also checks that having just
    // enough is enough. No frame runs before the row is read again: the new total has to show by
    // the time this call returns.
    h.host.addGoldCoins(400);
    EXPECT_EQ(totals(), (std::vector<std::string>{"500", "0"}));
    h.runFrames(30);
    ASSERT_TRUE(h.tapTag("buttonPurchase"));
    EXPECT_FALSE(h.find("VenuePopup"));
    EXPECT_EQ(wallet(), (Wallet{0, 0}));
    EXPECT_TRUE(h.host.getVenueInfo(1).purchased_);
}

TEST_F(VenuePopupTest, PlayAndChallengeCloseThenAskTheHost) {
    // Venue 3 is bought and its challenge is open, the state that gives two buttons. Both passes
    // use this one row.
    rawSql(h.host.profile()).exec("INSERT INTO venues VALUES(3, 1, 1, 0)");
    struct Case {
        // Position among the "buttonPlay" children: 0 is the challenge, 1 is plain Play.
        int index;
        const char* next;
    } cases[] = {{0, "ChallengerPopup after the popup 3 0"}, {1, "ObjectiveSummary after the popup 3 0"}};
    for (auto& c : cases) {
        arrivals.clear();
        open(3);
        std::vector<ObjectId> play;
        for (ObjectId o : scene().children(h.find("VenuePopup")))
            if (scene().tag(o) == "buttonPlay") play.push_back(o);
        ASSERT_EQ(play.size(), 2u);
        h.tap(play[size_t(c.index)]);
        EXPECT_EQ(arrivals, std::vector<std::string>{c.next});
        // Only the first two calls are pinned here: the popup's task ends before the venue is set.
        // What follows them is covered by the arrivals line.
        EXPECT_EQ(h.host.calls()[0], "killCoroutine VenuePopup");
        EXPECT_EQ(h.host.calls()[1], "setCurrentVenue 3");
    }
}

TEST_F(VenuePopupTest, ATapOnTheBoxClosesLikeTheCloseButtonAndNeverResumes) {
    open(0);
    Vec2 centre{240, 160};
    // This is the point (140, 220).
    h.tapAt(centre.x - 100, centre.y + 60);  // on the box, away from any button
    // A list of exactly one call also rules out a resumeGame.
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"killCoroutine VenuePopup"});
    EXPECT_EQ(scene().objectCount(), 0u);
    open(0);
    // Stays unset unless a child with the close picture is found, which the assertion after the
    // loop catches before the tap.
    ObjectId close;
    for (ObjectId o : scene().children(h.find("VenuePopup")))
        for (GraphicId g : scene().graphics(o))
            if (scene().frameName(g) == "btn_close") close = o;
    ASSERT_TRUE(close);
    h.tap(close);
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"killCoroutine VenuePopup"});
    EXPECT_EQ(scene().objectCount(), 0u);
    h.runFrames(2);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(VenuePopupTest, TextsAreTheVenuesNameAndDescription) {
    open(1);
    std::vector<std::string> texts;
    // Reads the text without a check, so it relies on this object holding text graphics only.
    for (GraphicId g : scene().graphics(h.find("VenuePopupText"))) texts.push_back(scene().graphic(g)->text->text);
    EXPECT_EQ(texts, (std::vector<std::string>{h.host.getLocalizedText("VENUE_NAME_1"), h.host.getLocalizedText("VENUE_DESC_1")}));
    EXPECT_EQ(scene().graphic(scene().graphics(h.find("FadedBG"))[0])->style.layer, Layer::HUD);
}

// Runs on the plain fixture with the shipped venue table and the real popup; only the objective
// summary is replaced, by a task that ends at once.
TEST_F(ScreenTest, MapToBoughtVenueRoad) {
    ASSERT_TRUE(h.host.profile().changeCoins(600, 10));
    h.runtime.modules.add("ObjectiveSummary", "showObjectiveSummary", [](Args) -> Task { co_return; });
    h.host.loadMenu("venue_select");
    // Gives the map time to slide in and its markers time to land, so that the tap below meets the
    // venue's zone at its final place.
    h.runSeconds(3);
    // Venue 1 of the shipped table costs 500 gold.
    VenueInfo v = h.host.getVenueInfo(1);
    // Stops here if the shipped price changes, since the 600 coins given and the 100 expected
    // afterwards both rest on it.
    ASSERT_EQ(v.goldValue_, 500);
    h.tapAt(float(v.map_x_) + 10, float(v.map_y_) + 5);
    h.runSeconds(0.7);
    ASSERT_TRUE(h.tapTag("buttonPurchase"));
    EXPECT_EQ(h.host.profile().gold(), 100);
    EXPECT_TRUE(h.host.called("showObjectiveSummary 1 0"));
    // The map underneath shows venue 1 as owned.
    bool owned = false;
    // Markers hang two levels down: the map's child is the marker, the marker's child is the
    // button that carries the picture. Priority 47 belongs to list position 1, as position 0 has
    // 48.
    for (ObjectId child : scene().children(h.find("MapObject")))
        for (ObjectId button : scene().children(child))
            for (GraphicId g : scene().graphics(button))
                if (scene().frameName(g) == "arrow" && scene().graphic(g)->style.priority == 47) owned = true;
    EXPECT_TRUE(owned);
}

}  // namespace
}  // namespace kap::test
