// Store menu and store list: the first tab opens by itself, tab changes (and one while a list slides),
// tab placement, purchases that unlock cards in the open list, equipping one card of a list, the
// shortfalls' prompts, the currency tutorial on the first visit only, the totals, a real-money credit
// while the store is open, the character buttons and leaving; at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Runs the whole host in a harness whose screen is 480 by 320 units times the test parameter, and
// multiplies the expected unit positions by s, so one set of numbers serves both scales. The
// helpers find objects by tag and read what the scene would draw. The tests then tap, let
// simulated time run, and compare the scene, the profile and the host's log of calls.
class StoreMenuTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s = float(GetParam());
    Scene& scene() { return h.runtime.scene; }

    // Runs 1.5 s so the first list has finished sliding in, then empties the call log and the
    // played sounds. Whatever a test sets up before open() is therefore missing from the log, and
    // counts made later cover only the test's own actions.
    void open(bool tutorialSeen = true) {
        if (tutorialSeen) h.host.disableStoreTutorial();
        h.host.loadMenu("shop_menu");
        h.runSeconds(1.5);
        h.host.clearCalls();
        h.runtime.sound().clearPlayed();
    }
    // Looks at direct children only and keeps the scene's child order, which the tests use as the
    // index of a tab or card. With no match the result is empty, so a caller using at(0) throws
    // and fails the test instead of reading a bad id.
    std::vector<ObjectId> tagged(ObjectId parent, const std::string& tag) {
        std::vector<ObjectId> out;
        for (ObjectId c : scene().children(parent))
            if (scene().tag(c) == tag) out.push_back(c);
        return out;
    }
    std::vector<ObjectId> tabs() { return tagged(h.find("StoreTabs"), "storeTab"); }
    std::vector<ObjectId> cards() { return tagged(h.find("StoreList"), "StoreItem"); }
    ObjectId button(ObjectId card) { return tagged(card, "purchaseButton").at(0); }
    // Takes the first graphic that carries text. The "(none)" fallback makes a missing label show
    // up as a readable mismatch.
    std::string label(ObjectId button) {
        for (GraphicId g : scene().graphics(button))
            if (const Graphic* gr = scene().graphic(g); gr->text) return gr->text->text;
        return "(none)";
    }
    // A card draws several sprites, so the background is picked out by its item_card prefix. Its
    // frame name tells the card's state, such as item_card_equipped or item_card_purchased.
    std::string cardFrame(ObjectId card) {
        for (GraphicId g : scene().graphics(card))
            if (std::string_view frame = scene().frameName(g); frame.starts_with("item_card")) return std::string(frame);
        return "(none)";
    }
    // A lock counts as shown only with a visible graphic and more than half its opacity, so one
    // that has faded out reads as gone although its object still exists. The lockObj child must be
    // there even on an unlocked card, or at(0) throws.
    bool lockShown(ObjectId card) {
        ObjectId lock = tagged(card, "lockObj").at(0);
        for (GraphicId g : scene().graphics(lock))
            if (const Graphic* gr = scene().graphic(g); gr->style.visible && scene().alpha(lock) > 0.5f) return true;
        return false;
    }
    // Brings a card's button above the bottom 30 units of the screen before tapping it, at 290 of
    // 320 units or higher. The loop ends on that condition alone, so the card has to be one the
    // list can scroll to.
    void tapCardButton(int index) {
        ObjectId card = cards().at(size_t(index));
        // Scrolled into view first where needed: the list moves under the finger.
        while (h.screenPos(button(card)).y > h.runtime.height() - 30 * s) {
            // Each pass drags the finger 100 units up, from 300 to 200, holds it for ten frames,
            // and gives the list sixty frames after release before the position is read again.
            h.press(5 * s, 300 * s);
            h.runFrames(1);
            h.moveTo(5 * s, 200 * s);
            h.runFrames(1);
            h.runFrames(10);
            h.release(5 * s, 200 * s);
            h.runFrames(60);
        }
        h.tap(button(card));
    }
};

// The click count shows that the second tap did reach the tab, while the unchanged object id shows
// that the list was kept and not rebuilt.
TEST_P(StoreMenuTest, TheFirstTabOpensByItselfAndTappingItAgainDoesNothing) {
    open();
    auto t = tabs();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_FLOAT_EQ(scene().position(t[0]).y, 27 * s);  // 17, moved down by 10
    EXPECT_FLOAT_EQ(scene().position(t[1]).y, 17 * s);
    ObjectId list = h.find("StoreList");
    ASSERT_TRUE(list);
    EXPECT_EQ(cards().size(), 6u);  // the hats
    // A list centred on the screen has completed its slide in.
    EXPECT_FLOAT_EQ(scene().position(list).x, h.runtime.width() / 2.0f);
    h.tap(t[0]);
    h.runSeconds(1.5);
    EXPECT_EQ(h.find("StoreList"), list);
    EXPECT_EQ(h.clicks(), 1);
}

// Walks through every category, since each has its own first card. The selected tab is the
// critical one because it hangs 10 units lower than the rest, so it is measured only after being
// tapped and settled.
TEST_P(StoreMenuTest, TheSelectedTabStandsClearAboveTheFirstCardsTitle) {
    open();
    auto t = tabs();
    for (size_t i = 0; i < t.size(); ++i) {
        h.tap(t[i]);
        h.runSeconds(1.5);
        const Rect tab = scene().screenRect(scene().graphics(t[i])[0]);
        ObjectId top;
        // The first card is found by its smallest screen y, so the check does not depend on the
        // order of the children.
        for (ObjectId card : cards())
            if (!top || h.screenPos(card).y < h.screenPos(top).y) top = card;
        ASSERT_TRUE(top) << i;
        for (GraphicId g : scene().graphics(top))
            if (const Graphic* gr = scene().graphic(g); gr->text && !gr->text->text.empty()) {
                // Every non-empty text of the card must start at least 2 units below the tab's
                // lower edge.
                EXPECT_LE(tab.y + tab.h + 2 * s, scene().screenRect(g).y) << "tab " << i << " covers " << gr->text->text;
            }
    }
}

// After 0.4 s the hats have left and the bats are still moving, so the tap on the shirts must
// change neither the list nor the selected tab. Once the slide is over, the same tap works.
TEST_P(StoreMenuTest, ATabTappedWhileAListSlidesInIsIgnored) {
    open();
    auto t = tabs();
    h.tap(t[2]);  // bats: the hats slide out, the bats in
    h.runSeconds(0.4);
    h.tap(t[3]);  // shirts, while the bats slide in
    h.runSeconds(1.5);
    EXPECT_EQ(cards().size(), 6u);  // the bats
    EXPECT_FLOAT_EQ(scene().position(t[2]).y, 27 * s);
    EXPECT_FLOAT_EQ(scene().position(t[3]).y, 17 * s);
    EXPECT_FLOAT_EQ(scene().position(t[0]).y, 17 * s);
    // Switching to a shorter category leaves no card of the first behind.
    h.tap(t[3]);
    h.runSeconds(1.5);
    // Shirts have four cards against the six bats, so a card left over from the earlier list would
    // raise this count.
    EXPECT_EQ(cards().size(), 4u);
    EXPECT_EQ(h.runtime.scene.find("StoreList"), h.find("StoreList"));
}

// The catalogue is cut to five tabs before the store opens, because the spacing is worked out from
// the number of tabs: 45 + 87 × i gives the five edges.
TEST_P(StoreMenuTest, FiveTabsAreSpacedAcrossTheScreenFromTheHomeButton) {
    StoreCatalogue cat = h.host.storeCatalogue();
    cat.tabs.resize(5);
    h.host.setStoreCatalogue(cat);
    open();
    auto t = tabs();
    ASSERT_EQ(t.size(), 5u);
    const float edges[] = {45, 132, 219, 306, 393};  // spacing (480 − 45) / 5 = 87
    // Taking 26 units off a tab's position gives the edge compared here: the first tab stands at
    // 71, and 71 − 26 = 45.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(scene().position(t[i]).x - 26 * s, edges[i] * s, 1e-3) << i;
}

// The profile starts with exactly the 25 platinum the crown costs, so the balance ends at 0. The
// card ids in c are taken before the purchase and read again after it, which works only if the
// list keeps its objects.
TEST_P(StoreMenuTest, APurchaseUnlocksTheCardsUpToItInTheOpenListWithoutRebuildingIt) {
    ASSERT_TRUE(h.host.profile().changeCoins(0, 25));
    open();
    ObjectId list = h.find("StoreList");
    auto c = cards();
    for (int i : {2, 3, 4}) EXPECT_TRUE(lockShown(c[size_t(i)])) << i;
    tapCardButton(5);  // the premium crown
    h.runSeconds(1);
    // The scroll position is noted with the popup already open, so any movement caused by the
    // purchase itself would show.
    const float scrolled = scene().position(list).y;
    ASSERT_TRUE(h.tapTag("buttonBuy"));
    h.runSeconds(1.2);
    EXPECT_FALSE(h.find("StorePurchasePopup"));
    EXPECT_EQ(h.find("StoreList"), list);
    EXPECT_FLOAT_EQ(scene().position(list).y, scrolled);
    for (int i : {2, 3, 4}) EXPECT_FALSE(lockShown(c[size_t(i)])) << i;
    // A bought item is put on at once: the button goes straight to "Equipped" without a separate
    // tap on Equip.
    EXPECT_EQ(label(button(c[5])), "Equipped");
    EXPECT_EQ(cardFrame(c[5]), "item_card_equipped");
    EXPECT_EQ(h.host.profile().platinum(), 0);
    // The stats tutorial follows the first purchase with a boost.
    EXPECT_TRUE(h.host.called("showPopupStatInfo"));
    EXPECT_TRUE(h.find("PopupStatInfo"));
}

// Both hats are bought before the store opens, and the later purchase is the one worn. Equipping
// hat 0 must therefore update two cards: its own, and that of hat 1, which falls back to
// purchased.
TEST_P(StoreMenuTest, EquippingACardLeavesTheOthersOfTheListUnequipped) {
    ASSERT_TRUE(h.host.profile().changeCoins(1000, 0));
    ASSERT_TRUE(h.host.purchaseItem(0, 0));
    ASSERT_TRUE(h.host.purchaseItem(0, 1));  // worn now
    h.host.disablePlayerStatsTutorial();
    open();
    auto c = cards();
    EXPECT_EQ(label(button(c[0])), "Equip");
    EXPECT_EQ(label(button(c[1])), "Equipped");
    // Read before the switch, as hat 1 gives more contact than hat 0. The strict comparison below
    // fails if the stat still counts the old hat.
    const double contact = h.host.getContactStatInfo(false).equipmentStat_;
    h.tap(button(c[0]));
    // The whole log is compared, so the tap must lead to this single call, with category 0 and
    // item 0.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"equipItem 0 0"}));
    EXPECT_EQ(label(button(c[0])), "Equipped");
    EXPECT_EQ(label(button(c[1])), "Equip");
    EXPECT_EQ(cardFrame(c[1]), "item_card_purchased");
    EXPECT_LT(h.host.getContactStatInfo(false).equipmentStat_, contact);
    // The figure wears the hat now worn.
    bool wearsHat0 = false;
    for (GraphicId g : scene().graphics(h.find("PlayerAnimObject"))) wearsHat0 |= scene().frameName(g) == "hat_0";
    EXPECT_TRUE(wearsHat0);
}

// The balance of 100 gold and 1 platinum is chosen to run out twice: first 50 gold short of a 150
// gold hat, then, with the platinum converted, without any for the crown.
TEST_P(StoreMenuTest, AShortfallOfGoldOffersAConversionAndOfPlatinumThePremiumStore) {
    ASSERT_TRUE(h.host.profile().changeCoins(100, 1));
    open();
    tapCardButton(0);  // 150 gold
    h.runSeconds(1);
    h.tapTag("buttonBuy");
    h.runSeconds(1);
    EXPECT_FALSE(h.find("StorePurchasePopup"));
    ASSERT_TRUE(h.find("NoGoldMoneyPrompt"));
    h.tapTag("buttonOK");  // 1 platinum for the 100 gold missing
    h.runSeconds(1);
    // One platinum became 100 gold, and 100 + 100 = 200. The conversion does not go on to buy the
    // hat, which would have left 50.
    EXPECT_EQ(h.host.profile().gold(), 200);
    EXPECT_EQ(h.host.profile().platinum(), 0);
    // The premium crown with no platinum: the premium store, flagged as opened from the store.
    tapCardButton(5);
    h.runSeconds(1);
    h.tapTag("buttonBuy");
    h.runSeconds(1);
    ASSERT_TRUE(h.find("NoMoneyPrompt"));
    h.tapTag("buttonYes");
    h.runSeconds(1);
    EXPECT_TRUE(h.host.called("showBuyPremiumPopup 1"));
    EXPECT_TRUE(h.find("BuyPremiumPopup"));
}

// The tutorial is recorded as seen while its popup is still up, not when the player closes it.
TEST_P(StoreMenuTest, TheCurrencyTutorialOpensOnTheFirstVisitOnly) {
    open(false);
    EXPECT_TRUE(h.find("PopupCurrencyInfo"));
    EXPECT_TRUE(h.host.profile().tutorialSeen("store_coins"));
    // The store listens from the end of the tutorial's opening, while the tutorial is still up.
    h.host.addGoldCoins(77);
    h.runFrames(1);
    bool shown = false;
    for (GraphicId g : scene().graphics(h.find("StorePlayerCard")))
        if (const Graphic* gr = scene().graphic(g); gr->text) shown |= gr->text->text == "77";
    EXPECT_TRUE(shown);
    h.tapTag("buttonOK");
    h.runSeconds(1);
    EXPECT_FALSE(h.find("PopupCurrencyInfo"));
    ASSERT_TRUE(h.tapTag("homeButton"));
    h.runSeconds(2);
    EXPECT_TRUE(h.find("MainMenu"));
    // The second visit calls loadMenu directly, because open() would by default switch the
    // tutorial off and the check below would then prove nothing.
    h.host.loadMenu("shop_menu");
    h.runSeconds(1.5);
    EXPECT_TRUE(h.find("StoreMenu"));
    EXPECT_FALSE(h.find("PopupCurrencyInfo"));
}

TEST_P(StoreMenuTest, TotalsFollowTheCoinsAndARealMoneyCreditIsAddedOnce) {
    open();
    // Tells the two totals apart by height alone: sorted by screen y, the smaller one comes first
    // and is gold. The card must hold at least two texts, or at() throws.
    auto text = [&](const char* which) {
        // Gold is the upper total on the card, platinum the lower.
        std::vector<std::pair<float, std::string>> totals;
        for (GraphicId g : scene().graphics(h.find("StorePlayerCard")))
            if (const Graphic* gr = scene().graphic(g); gr->text) totals.push_back({scene().screenRect(g).y, gr->text->text});
        std::sort(totals.begin(), totals.end());
        return std::string(which) == "gold" ? totals.at(0).second : totals.at(1).second;
    };
    EXPECT_EQ(text("gold"), "0");
    // A completed payment of 50 has to reach the profile, the shown total and the log. The log
    // must hold exactly one addPlatinumCoins entry, so a second credit for the same payment would
    // fail here.
    h.host.payments().complete({"t-50", "COINS_PACK_1", 50});
    h.runFrames(1);
    EXPECT_EQ(h.host.profile().platinum(), 50);
    EXPECT_EQ(text("platinum"), "50");
    EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "addPlatinumCoins 50"), 1);
    EXPECT_TRUE(h.host.called("purchasedCoins"));
    h.host.addGoldCoins(1234);
    h.runFrames(1);
    EXPECT_EQ(text("gold"), "1234");
}

// The second tap falls on the character already chosen and must not reach the host again, so the
// log holds one setSelectedCharacter entry.
TEST_P(StoreMenuTest, CharacterButtonsChooseOnceAndHomeLeavesForTheMainMenu) {
    open();
    ASSERT_TRUE(h.tapTag("secondCharacterButton"));
    ASSERT_TRUE(h.tapTag("secondCharacterButton"));
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"setSelectedCharacter 1"}));
    EXPECT_EQ(h.host.getSelectedCharacter(), 1);
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("homeButton"));
    h.runSeconds(1.5);
    // The order matters here as well: the store's routine is stopped before the main menu is
    // loaded.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"killStoreRoutine", "loadMenu main_menu"}));
    EXPECT_FALSE(h.find("StoreMenu"));
    EXPECT_FALSE(h.find("StoreList"));
    EXPECT_FALSE(h.find("SwipeComponent"));
    EXPECT_TRUE(h.find("MainMenu"));
}

// The tab ids are collected while the store is still open, so that one can be tapped in the middle
// of leaving. The single click counted is that of the home button.
TEST_P(StoreMenuTest, TabsTappedWhileTheStoreLeavesAreInertAndLeaveNothingBehind) {
    open();
    auto t = tabs();
    ASSERT_TRUE(h.tapTag("homeButton"));
    h.runSeconds(0.45);  // the list has gone; the store holds still before it closes
    h.tap(t[3]);
    EXPECT_EQ(h.clicks(), 1) << "a tab took a tap while the store was leaving";
    h.runSeconds(2);
    EXPECT_FALSE(h.find("StoreList"));
    EXPECT_FALSE(h.find("SwipeComponent"));
    EXPECT_FALSE(h.find("StoreMenu"));
    // A late tap must not make the store leave a second time, so the main menu is loaded once.
    EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "loadMenu main_menu"), 1);
    EXPECT_TRUE(h.find("MainMenu"));
}

// Every test runs at 480 by 320 and again at 960 by 640, with scale1 or scale2 in its name.
INSTANTIATE_TEST_SUITE_P(Scales, StoreMenuTest, ::testing::Values(1, 2), [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
