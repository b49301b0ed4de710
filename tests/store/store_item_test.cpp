// Item card: what each kind of record shows (picture, bonus lines, amount, coin, label), when the
// host's lock is overridden, the states and their looks, and what a tap on the button does in each
// state; at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/store/StoreItem.h"
#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

// Without the last three arguments the record has no boosts, and that alone keeps a gold-priced
// card from being locked. A limit of 1 lets one purchase turn the card into an owned one; tests
// set it to 0 for things that can be bought again.
StoreItem record(int category, int id, int gold, int platinum, int power = 0, int contact = 0, int vision = 0) {
    StoreItem r;
    r.category_ = category;
    r.id_ = id;
    r.name_ = "ITEM_HAT_0";
    r.iconSpriteSheetFile_ = "xml_resources/sprite_store.xml";
    r.iconSpriteName_ = "icon_hat_0";
    r.goldValue_ = gold;
    r.platinumValue_ = platinum;
    r.limit_ = 1;
    r.power_ = power;
    r.contact_ = contact;
    r.vision_ = vision;
    return r;
}
// The price stands in the platinum field for every group: 250 is "$2.5" on a platinum pack, while
// 10 is ten platinum on a conversion offer. A limit of 0 keeps such a card for sale.
StoreItem coins(int id, std::string group, int platinum, int stack) {
    StoreItem r = record(7, id, 0, platinum);
    r.itemGroupName_ = std::move(group);
    r.stack_ = stack;
    r.limit_ = 0;
    return r;
}

class StoreItemTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s = float(GetParam());
    Scene& scene() { return h.runtime.scene; }

    /// Every item of the catalogue is locked by data, so the card's own rules show.
    void SetUp() override {
        StoreCatalogue cat;
        cat.byCategory.resize(8);
        for (int id = 0; id < 4; ++id) {
            // Four hats for 100 gold, each marked as locked by the second member. Hat 1 has a
            // power of 0, so its card opens in spite of that mark.
            StoreItemData d{record(0, id, 100, 0, id == 1 ? 0 : 1), true};  // hat 1 has no boosts
            cat.byCategory[0].push_back(d);
        }
        h.host.setStoreCatalogue(cat);
    }
    // The lock is looked up in the host's catalogue by category and id, while price and boosts
    // come from the record given, so a test can show a price the catalogue does not have. Each
    // card is put on the same spot, and an earlier one may have to go before a later one is
    // tapped.
    StoreItemCardPtr card(const StoreItem& r) { return StoreItemCard::create(ScreenContext::current(), r, Layer::HUD, 48, {}, 10, 20); }
    // Reads what the button shows at the moment, so it follows the card through its states;
    // "(none)" means there is no text.
    std::string label(const StoreItemCardPtr& c) {
        const Graphic* g = scene().graphic(c->purchaseButton->text());
        return g && g->text ? g->text->text : "(none)";
    }
    std::string textOf(GraphicId id) {
        const Graphic* g = scene().graphic(id);
        return g && g->text ? g->text->text : "(none)";
    }
    std::string frameOf(GraphicId id) {
        return scene().graphic(id) ? std::string(scene().frameName(id)) : "(none)";
    }
};

// A gold price goes before a platinum one: 120 gold and 5 platinum show "120" with the gold coin.
// Platinum alone lifts the host's lock, as the first case shows. Boosts of 0 are skipped and the
// others carry their sign, so -2, 0 and 3 give "-2 Power" and "+3 Vision" on two lines.
TEST_P(StoreItemTest, EachKindOfRecordShowsItsLabelCoinAndTexts) {
    struct Case {
        const char* what;
        StoreItem r;
        const char* label;
        const char* coin;  // the money icon's frame
        const char* bonus;
        const char* amount;
        bool locked;
    } cases[] = {
        {"premium", record(0, 0, 0, 30, 1), "30", "coin_platinum", "+1 Power", "(none)", false},
        {"gold with a boost, locked by the host", record(0, 0, 120, 5, 1), "120", "coin_gold", "+1 Power", "(none)", true},
        {"gold without boosts", record(0, 1, 120, 0), "120", "coin_gold", "(none)", "(none)", false},
        {"two bonus lines", record(0, 2, 50, 0, -2, 0, 3), "50", "coin_gold", "-2 Power\n+3 Vision", "(none)", true},
        {"platinum pack", coins(0, "platinum_pack", 250, 25), "$2.5", "coin_platinum", "(none)", "+25", false},
        {"free entry", coins(1, "offerwall", 0, 0), "Free", "coin_platinum", "(none)", "Free", false},
        {"conversion offer", coins(2, "convert", 10, 1000), "10", "coin_platinum", "(none)", "+1000", false},
    };
    for (auto& c : cases) {
        auto k = card(c.r);
        EXPECT_EQ(label(k), c.label) << c.what;
        EXPECT_EQ(frameOf(k->moneyIcon), c.coin) << c.what;
        EXPECT_EQ(textOf(k->bonusText), c.bonus) << c.what;
        EXPECT_EQ(textOf(k->amountText), c.amount) << c.what;
        EXPECT_EQ(k->locked, c.locked) << c.what;
        // A locked card keeps its name hidden; setLocked(false, ...) brings it back.
        EXPECT_EQ(textOf(k->title), c.locked ? "" : "Cap") << c.what;
        EXPECT_EQ(scene().tag(k->gameobject), "StoreItem");
        EXPECT_EQ(scene().tag(k->purchaseButton->gameobject), "purchaseButton");
        EXPECT_FLOAT_EQ(k->width, 230 * s);
        scene().destroy(k->gameobject);
    }
}

TEST_P(StoreItemTest, AHatsPictureSitsElevenUnitsLowerAndPowerUpsShowNoBonusText) {
    auto hat = card(record(0, 0, 100, 0));
    auto glove = card(record(1, 0, 100, 0));
    const Rect a = scene().screenRect(hat->picture), b = scene().screenRect(glove->picture);
    // Both records have the same icon, so the difference in place comes from the category alone.
    // Screen y grows downwards, hence the larger value for the hat.
    EXPECT_FLOAT_EQ(a.y - b.y, 11 * s);
    StoreItem powerup = record(6, 0, 100, 0, 0, 4);
    powerup.limit_ = 0;
    auto p = card(powerup);
    // The boost of 4 is known to the card but is not written on it; the info button is there to
    // tell about it.
    EXPECT_TRUE(p->hasBonus);
    EXPECT_FALSE(p->bonusText);
    ASSERT_TRUE(p->infoButton);
    EXPECT_EQ(scene().tag(p->infoButton->gameobject), "infoButton");
}

TEST_P(StoreItemTest, StatesAndTheirLooks) {
    // The host's catalogue decides owned and worn; a record that says so is enough too.
    StoreItem owned = record(0, 3, 100, 0, 1);
    // Set on the record alone: the host's profile does not own this hat.
    owned.isOwned_ = true;
    auto k = card(owned);
    EXPECT_TRUE(k->bought);
    EXPECT_FALSE(k->locked);  // owned: never locked
    EXPECT_EQ(label(k), "Equip");
    EXPECT_EQ(frameOf(k->cardImage), "item_card_purchased");
    EXPECT_EQ(scene().graphic(k->moneyIcon)->style.priority, 100);  // the coin hides behind the card
    k->setEquipped(true);
    EXPECT_EQ(label(k), "Equipped");
    EXPECT_EQ(frameOf(k->cardImage), "item_card_equipped");
    // Taking it off leads back to the purchased look, not to the one of a card for sale.
    k->setEquipped(false);
    EXPECT_EQ(label(k), "Equip");
    EXPECT_EQ(frameOf(k->cardImage), "item_card_purchased");

    // Owned and equipped with a limit of 0: neither state shows.
    StoreItem again = record(0, 1, 100, 0);
    again.limit_ = 0;
    again.isOwned_ = again.activated_ = true;
    auto k2 = card(again);
    EXPECT_FALSE(k2->bought);
    EXPECT_EQ(label(k2), "100");
    EXPECT_EQ(frameOf(k2->cardImage), "item_card");
    // With no limit, taking the item off must not turn the price into "Equip".
    k2->setEquipped(false);
    EXPECT_EQ(label(k2), "100");

    // A locked card unlocks with a one-second fade of its overlay.
    auto locked = card(record(0, 2, 100, 0, 1));
    ASSERT_TRUE(locked->locked);
    EXPECT_EQ(scene().graphic(locked->overlay)->style.alpha, 255);
    // The second argument asks for the fade. The name is back at once, before any frame has run,
    // while the overlay takes its second.
    locked->setLocked(false, true);
    EXPECT_EQ(textOf(locked->title), "Cap");
    h.runSeconds(0.5);
    // Wide bounds at half time: they show that the fade is under way without fixing its curve.
    EXPECT_GT(scene().alpha(locked->lockObj), 0.05f);
    EXPECT_LT(scene().alpha(locked->lockObj), 0.95f);
    h.runSeconds(0.6);
    EXPECT_NEAR(scene().alpha(locked->lockObj), 0, 0.01);
}

TEST_P(StoreItemTest, ATapOnTheButtonDoesWhatTheCardsStateAsks) {
    h.runtime.modules.add("ConvertStandIn", [](Args) -> Task { co_return; });
    // Locked: nothing.
    auto locked = card(record(0, 2, 100, 0, 1));
    h.runFrames(60);
    h.host.clearCalls();
    h.tap(locked->purchaseButton->gameobject);
    // No call at all: a locked card does not even ask the host for a price or a purchase.
    EXPECT_TRUE(h.host.calls().empty());
    EXPECT_FALSE(h.find("StorePurchasePopup"));
    // Bought: equips, and marks itself.
    h.host.profile().changeCoins(1000, 0);
    auto bought = card(record(0, 1, 100, 0));
    ASSERT_FALSE(bought->locked);
    // Bought through the host so that the item is really owned when the tap equips it. The card
    // does not hear of this purchase, so setBought() tells it.
    ASSERT_TRUE(h.host.purchaseItem(0, 1));
    bought->setBought(true);
    h.runFrames(60);
    h.host.clearCalls();
    h.tap(bought->purchaseButton->gameobject);
    // The same button that sells an item equips it once it is owned, and nothing is bought a
    // second time.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"equipItem 0 1"}));
    EXPECT_EQ(label(bought), "Equipped");
    // The free entry: the offer wall.
    auto free = card(coins(1, "offerwall", 0, 0));
    h.runFrames(60);
    h.host.clearCalls();
    h.tap(free->purchaseButton->gameobject);
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"showOfferWall"}));
    ASSERT_TRUE(h.find("OfferWall"));  // the host's page, in front of everything until its Back
    // The page lies over the cards, so it has to be left before the next one can be tapped.
    h.tapTag("offerWallBack");
    EXPECT_FALSE(h.find("OfferWall"));
    // For sale: the purchase popup, and only one.
    scene().destroy(bought->gameobject);
    auto forSale = card(record(0, 0, 100, 0, 1));
    // The catalogue locks hat 0 because it has a boost. Without the fade the card is open at once.
    forSale->setLocked(false, false);
    h.runFrames(60);
    h.tap(forSale->purchaseButton->gameobject);
    h.runSeconds(0.7);
    EXPECT_TRUE(h.find("StorePurchasePopup"));
    // A conversion offer opens its popup.
    auto offer = card(coins(2, "convert", 10, 1000));
    h.runFrames(60);
    // Removed just before the tap, since the open popup would otherwise lie over the offer's
    // button.
    scene().destroy(h.find("StorePurchasePopup"));
    h.tap(offer->purchaseButton->gameobject);
    h.runSeconds(0.7);
    EXPECT_TRUE(h.find("ConvertPlatinumPopup"));
}

TEST_P(StoreItemTest, ThePurchasePopupShowsTheCoinOfItsPriceAndNoCoinBesideADollarPrice) {
    struct Case {
        const char* what;
        // The third record also shows that card and popup differ: on the card a platinum pack has
        // a platinum coin, in the popup there is none beside its dollar price.
        StoreItem record;
        const char* label;
        const char* coin;
    } cases[] = {
        {"gold", record(0, 0, 100, 0, 1), "100", "coin_gold"},
        {"premium", record(0, 3, 0, 30, 1), "30", "coin_platinum"},
        {"platinum pack for money", coins(0, "platinum_pack", 250, 25), "$2.5", nullptr},
    };
    for (const Case& c : cases) {
        auto forSale = card(c.record);
        forSale->setLocked(false, false);
        h.runFrames(60);
        h.tap(forSale->purchaseButton->gameobject);
        h.runSeconds(0.7);
        const ObjectId popup = h.find("StorePurchasePopup");
        ASSERT_TRUE(popup) << c.what;
        std::vector<std::string> coinsShown;
        // Gathers every coin on the popup by the start of its frame name, so a second coin would
        // be noticed as well as a wrong one.
        for (GraphicId g : scene().graphics(popup))
            if (std::string_view f = scene().frameName(g); f.starts_with("coin_")) coinsShown.emplace_back(f);
        // A case without a coin expects an empty list, not a missing entry.
        EXPECT_EQ(coinsShown, c.coin ? std::vector<std::string>{c.coin} : std::vector<std::string>{}) << c.what;
        std::string label;
        for (ObjectId o : scene().children(popup))
            if (scene().tag(o) == "buttonBuy")
                for (GraphicId g : scene().graphics(o))
                    if (const Graphic* gr = scene().graphic(g); gr->text) label = gr->text->text;
        EXPECT_EQ(label, c.label) << c.what;
        scene().destroy(popup);
        // The background is an object of its own. It and the card are removed too, or they would
        // be in the way of the next card, which stands on the same spot.
        scene().destroy(h.find("FadedBG_SPP"));
        scene().destroy(forSale->gameobject);
    }
}

TEST_P(StoreItemTest, AnItemWithoutALimitStaysForSaleAfterEachPurchase) {
    // A changed copy is given back to the host, so purchase and card go by the same record with no
    // limit.
    StoreCatalogue cat = h.host.storeCatalogue();
    StoreItem again = record(0, 1, 100, 0);  // hat 1: no boosts, so never locked
    again.limit_ = 0;
    cat.byCategory[0][1].item = again;
    h.host.setStoreCatalogue(cat);
    // Enough for the two purchases at 100 each, with 50 left over for the check at the end.
    ASSERT_TRUE(h.host.profile().changeCoins(250, 0));
    auto k = card(h.host.getStoreItems(0)[1]);
    for (int bought = 1; bought <= 2; ++bought) {
        h.runFrames(60);
        h.tap(k->purchaseButton->gameobject);
        h.runSeconds(1);
        ASSERT_TRUE(h.tapTag("buttonBuy")) << bought;
        h.runSeconds(1);
        EXPECT_FALSE(h.find("StorePurchasePopup"));
        EXPECT_EQ(label(k), "100") << bought;
        // After each round the card must be as it was at the start, or the next tap would equip
        // the item instead of opening the popup.
        EXPECT_FALSE(k->bought);
        // The number owned goes up with each purchase, 1 and then 2; it is not just a yes or no.
        EXPECT_EQ(h.host.profile().item(0, 1).owned, bought);
        EXPECT_FALSE(h.host.getPlayerItemIsEquipped(0, 1));
    }
    EXPECT_EQ(h.host.profile().gold(), 50);
    // One ledger row for each purchase, under a source made of category and id, so the second
    // purchase is not taken for a repeat of the first.
    EXPECT_EQ(rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = 'item:0:1'"), 2);
}

INSTANTIATE_TEST_SUITE_P(Scales, StoreItemTest, ::testing::Values(1, 2), [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
