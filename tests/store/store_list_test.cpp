// Store list: the cards it makes from the host's records (hidden ones leave no card and no gap), its
// height and scroll limit, an empty category, unlocking up to an item and unselecting; at scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/store/StoreList.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class StoreListTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s = float(GetParam()), H = 320.0f * GetParam();
    StoreListPtr list;

    /// Hats 0 to n − 1, every one with a boost and locked by data; `hidden` are not listed.
    void catalogue(int n, std::set<int> hidden = {}) {
        StoreCatalogue cat;
        cat.byCategory.resize(8);
        for (int id = 0; id < n; ++id) {
            StoreItemData d;
            d.item.id_ = id;
            d.item.name_ = "ITEM_HAT_0";
            d.item.iconSpriteSheetFile_ = "xml_resources/sprite_store.xml";
            d.item.iconSpriteName_ = "icon_hat_0";
            d.item.goldValue_ = 100;
            d.item.limit_ = 1;
            d.item.power_ = 1;
            d.item.showInStore_ = !hidden.count(id);
            d.locked = true;
            cat.byCategory[0].push_back(d);
        }
        h.host.setStoreCatalogue(cat);
    }
    void show() {
        h.runtime.sched.spawn([](StoreListPtr* into) -> Task { co_await StoreList::show(ScreenContext::current(), *into, 0, 2, -116, 0.8625f); }(&list));
        h.runSeconds(1);
    }
};

TEST_P(StoreListTest, HiddenRecordsLeaveNoCardAndTheListIs130UnitsACard) {
    catalogue(10, {3, 7});
    show();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->itemCount, 10);
    EXPECT_EQ(list->cards.size(), 8u);
    EXPECT_FALSE(list->cards.count(3));
    EXPECT_FLOAT_EQ(list->totalListHeight, 8 * 130);
    // Card 4 follows card 2 with no gap.
    EXPECT_FLOAT_EQ(h.screenPos(list->cards[4]->gameobject).y - h.screenPos(list->cards[2]->gameobject).y, 130 * s);
    EXPECT_FLOAT_EQ(list->swipe->upperLimit, H / 2 - (8 * 130 * s - 320 * s * 0.8625f));
    EXPECT_FLOAT_EQ(list->swipe->lowerLimit, H / 2);
    // A purchase message for item 4: cards 0 to 4 fade their lock, the others keep it; no card 3 to unlock.
    list->unlockItem(4);
    for (auto& [id, card] : list->cards) EXPECT_EQ(card->locked, id > 4) << id;
    list->cards[5]->setBought(true);
    list->cards[5]->setEquipped(true);
    list->unselectAll();
    for (auto& [id, card] : list->cards) EXPECT_FALSE(card->equipped) << id;
    EXPECT_TRUE(list->cards[5]->bought);
}

TEST_P(StoreListTest, AnEmptyCategoryHasAOneScreenZoneNoScrollingAndStillHides) {
    catalogue(3, {0, 1, 2});
    show();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->cards.empty());
    EXPECT_FLOAT_EQ(h.runtime.scene.zoneRect(list->swipe->zone).h, H);
    EXPECT_FLOAT_EQ(list->swipe->upperLimit, H / 2);
    h.runtime.sched.spawn([](StoreList* l) -> Task { co_await l->hide(); }(list.get()));
    h.runSeconds(0.5);
    EXPECT_FALSE(h.find("StoreList"));
    EXPECT_FALSE(h.find("SwipeComponent"));
    // A second hide finds nothing and says so.
    h.runtime.sched.spawn([](StoreList* l) -> Task { co_await l->hide(); }(list.get()));
    EXPECT_TRUE(h.runtime.console.contains("Where'd the store list go?"));
}

INSTANTIATE_TEST_SUITE_P(Scales, StoreListTest, ::testing::Values(1, 2), [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
