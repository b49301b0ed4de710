// The premium store's grid (rows break by list position), which records it shows, the conversion
// popup's texts, and the item card's road with Amazon's app store; at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/store/StoreItem.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

// A record of category 7, the currency items. The group decides how platinum is read: for a pack
// it is the price in cents, so 99 shows as "$0.99", and for "convert" it is the platinum to pay,
// with stack as the gold received.
StoreItemData coins(int id, std::string group, int platinum, int stack, bool shown = true) {
    StoreItemData d;
    d.item.id_ = id;
    d.item.category_ = 7;
    d.item.name_ = "COINS_PACK_0";
    d.item.iconSpriteSheetFile_ = "xml_resources/sprite_store.xml";
    d.item.iconSpriteName_ = "icon_coins_0";
    d.item.itemGroupName_ = std::move(group);
    d.item.platinumValue_ = platinum;
    d.item.stack_ = stack;
    d.item.showInStore_ = shown;
    return d;
}

class PremiumStoreTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s = float(GetParam());
    Scene& scene() { return h.runtime.scene; }
    void currency(std::vector<StoreItemData> records) {
        StoreCatalogue cat;
        // Category 7 is used as an index, so eight lists are needed. The other seven stay empty,
        // and the host's whole catalogue is replaced.
        cat.byCategory.resize(8);
        cat.byCategory[7] = std::move(records);
        h.host.setStoreCatalogue(cat);
    }
    /// The packs' buttons as (label, design-unit position from the screen centre), in the order made.
    std::vector<std::pair<std::string, Vec2>> packs() {
        std::vector<std::pair<std::string, Vec2>> out;
        for (ObjectId o : scene().children(h.find("BuyPremiumPopup"))) {
            // Conversion offers and free entries do not carry this tag, so they are missing from
            // the result even though they take up positions in the list.
            if (scene().tag(o) != "buttonPack") continue;
            std::string label;
            for (GraphicId g : scene().graphics(o))
                if (const Graphic* gr = scene().graphic(g); gr->text) label = gr->text->text;
            const Vec2 p = h.screenPos(o);
            // Measured from the centre and divided by the scale, so one table of expected
            // positions serves both window sizes.
            out.push_back({label, {(p.x - h.runtime.width() / 2.0f) / s, (p.y - h.runtime.height() / 2.0f) / s}});
        }
        return out;
    }
};

// This comes to (-114, -24). Cells follow three to a row, 110 units apart, with 75 units between
// rows.
constexpr float kX0 = -0.3f * 380, kY0 = -0.1f * 240;  // the first cell, from box_large

// A record's cell follows from its index in the full list: the column is the index modulo 3 and
// the row the index divided by 3. With two offers first, the first pack has index 2 and stands in
// the third column, and the next one, index 3, starts the second row. With a free entry first, the
// pack at index 1 leaves the first cell without a pack.
TEST_P(PremiumStoreTest, RowsBreakByThePositionInTheHostsList) {
    struct Case {
        const char* what;
        std::vector<StoreItemData> records;
        std::vector<std::pair<std::string, Vec2>> expected;
    } cases[] = {
        {"two offers first, then four packs",
         {coins(0, "convert", 1, 100), coins(1, "convert", 5, 500), coins(2, "p", 99, 10), coins(3, "p", 199, 25),
          coins(4, "p", 499, 60), coins(5, "p", 999, 150)},
         {{"$0.99", {kX0 + 220, kY0}}, {"$1.99", {kX0, kY0 + 75}}, {"$4.99", {kX0 + 110, kY0 + 75}}, {"$9.99", {kX0 + 220, kY0 + 75}}}},
        {"four packs, then two offers",
         {coins(0, "p", 99, 10), coins(1, "p", 199, 25), coins(2, "p", 499, 60), coins(3, "p", 999, 150),
          coins(4, "convert", 1, 100), coins(5, "convert", 5, 500)},
         {{"$0.99", {kX0, kY0}}, {"$1.99", {kX0 + 110, kY0}}, {"$4.99", {kX0 + 220, kY0}}, {"$9.99", {kX0, kY0 + 75}}}},
        {"a free entry and a hidden pack are not packs",
         {coins(0, "offerwall", 0, 0), coins(1, "p", 250, 20), coins(2, "p", 500, 50, false)},
         {{"$2.5", {kX0 + 110, kY0}}}},
    };
    for (auto& c : cases) {
        currency(c.records);
        h.host.showBuyPremiumPopup({0.0});
        h.runSeconds(1);
        auto got = packs();
        // An ASSERT, because the loop below uses the same index in both lists.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first) << c.what << " " << i;
            EXPECT_NEAR(got[i].second.x, c.expected[i].second.x, 1e-3) << c.what << " " << i;
            EXPECT_NEAR(got[i].second.y, c.expected[i].second.y, 1e-3) << c.what << " " << i;
        }
        // The popup's text and background are separate objects and do not go with it. All three
        // are removed so that the next case finds its own popup by tag.
        scene().destroy(h.find("BuyPremiumPopup"));
        scene().destroy(h.find("BuyPremiumPopupText"));
        scene().destroy(h.find("FadedBG2"));
    }
}

TEST_P(PremiumStoreTest, TheConversionPopupShowsTheOffersAmounts) {
    currency({coins(0, "convert", 10, 1000)});
    h.start("ConvertPlatinumPopup", {0.0});
    h.runSeconds(1);
    std::vector<std::string> texts;
    // The text object comes before the button, which fixes the order expected: the question, the
    // pack's name, then the price on the button.
    for (ObjectId o : {h.find("ConvertPlatinumPopupText"), h.find("buttonBuy")})
        for (GraphicId g : scene().graphics(o))
            if (const Graphic* gr = scene().graphic(g); gr->text) texts.push_back(gr->text->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Convert 10 platinum into 1000 gold?", "Small pack", "10"}));
}

TEST_P(PremiumStoreTest, WithAmazonsStoreAPackIsBoughtOnTheFirstTap) {
    currency({coins(0, "p", 99, 10), coins(1, "offerwall", 0, 0), coins(2, "convert", 1, 100)});
    h.host.payments().setAmazonStore(true);
    EXPECT_EQ(h.host.hasAmazonStore(), 1);
    auto records = h.host.getStoreItems(7);
    std::vector<StoreItemCardPtr> cards;
    // The count of cards made so far sets the offset, 0, 130 and 260, so the cards do not lie on
    // each other and each tap reaches its own.
    for (auto& r : records) cards.push_back(StoreItemCard::create(ScreenContext::current(), r, Layer::HUD, 48, {}, 0, float(cards.size()) * 130));
    h.runFrames(60);
    h.tap(cards[0]->purchaseButton->gameobject);
    // The tap goes straight to the purchase with the record's group and id, and the payment sheet
    // comes up without the store's own purchase popup in between.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"buyRealItem p 0"}));
    EXPECT_FALSE(h.find("StorePurchasePopup"));
    EXPECT_TRUE(h.find("PaymentSheet"));
    // The sheet has to be closed before the next card is tapped, and the calls cleared so that the
    // purchase is not counted again.
    h.tapTag("paymentCancel");
    h.runSeconds(0.2);
    h.host.clearCalls();
    h.tap(cards[1]->purchaseButton->gameobject);
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"showOfferWall"}));
    h.tapTag("offerWallBack");
    // A conversion involves no real money, so this card still opens its popup first.
    h.tap(cards[2]->purchaseButton->gameobject);
    h.runSeconds(1);
    EXPECT_TRUE(h.find("ConvertPlatinumPopup"));
}

INSTANTIATE_TEST_SUITE_P(Scales, PremiumStoreTest, ::testing::Values(1, 2), [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
