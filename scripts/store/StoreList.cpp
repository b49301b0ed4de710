/*
 * Builds one category's cards on a single root object, so that sliding or dragging the root moves
 * them all. A list is created and filled off the right edge, slides to the middle, and is
 * destroyed after sliding back out. The cards are kept by item number, which is how purchase and
 * equip updates find them.
 */
#include "scripts/store/StoreList.h"

namespace kap {

void StoreList::build(int category, float xOffset, float yOffset, float cardScale) {
    auto& [runtime, host, s, W, H, u] = ctx_;
    auto& scene = runtime.scene;
    const std::vector<StoreItem> records = host.getStoreItems(category);
    itemCount = int(records.size());
    root = scene.create("StoreList");
    scene.setPosition(root, {W, H * 0.5f});
    // The card scales its position by the menu scale: the pixel offsets go to it in design units.
    const float x = xOffset / s;
    float y = yOffset / s;
    for (const StoreItem& record : records) {
        // A hidden record takes no slot but still counts in itemCount. Three shown cards sit 0,
        // 130 and 260 units below the starting offset and give a height of 390.
        if (!record.showInStore_) continue;
        cards[record.id_] = StoreItemCard::create(ctx_, record, Layer::HUD, 48, root, x, y);
        y += kCardSpacing;
        totalListHeight += kCardSpacing;
    }
    const float total = totalListHeight * s;
    swipe = SwipeComponent::create(ctx_, {.width = W, .height = swipeZoneHeight(total, H), .layer = Layer::HUD, .priority = 49, .content = root});
    swipe->setUpperLimit(swipeUpperLimit(total, kVisibleAllowance * s * cardScale, H));
}

Task StoreList::show(ScreenContext ctx, std::shared_ptr<StoreList>& into, int category, float xOffset, float yOffset,
                     float cardScale) {
    auto list = std::make_shared<StoreList>(ctx);
    into = list;  // the owner hears purchases and equips from now on, while the list slides in
    list->build(category, xOffset, yOffset, cardScale);
    co_await waitForAction(ctx.runtime.actions.moveBy(list->root, ctx.W * 0.5f - ctx.runtime.scene.position(list->root).x, 0, 0.75, Ease::BackOut));
}

Task StoreList::hide() {
    auto& scene = ctx_.runtime.scene;
    // The root may already be gone, as when the store menu leaves during a tab change and calls
    // destroy() itself.
    if (!scene.alive(root)) {
        ctx_.runtime.console.print("Where'd the store list go?");
        co_return;
    }
    co_await waitForAction(ctx_.runtime.actions.moveBy(root, ctx_.W - scene.position(root).x, 0, 0.3, Ease::QuadIn));
    destroy();
}

void StoreList::destroy() {
    auto& scene = ctx_.runtime.scene;
    scene.destroy(root);
    if (swipe) scene.destroy(swipe->obj);
    cards.clear();
}

void StoreList::unlockItem(int itemId) {
    // itemCount includes hidden records, so some numbers have no card and are passed over. The
    // locked test keeps an open card from fading again.
    for (int id = 0; id < itemCount && id <= itemId; ++id) {
        auto it = cards.find(id);
        if (it != cards.end() && it->second->locked) it->second->setLocked(false, true);
    }
}

void StoreList::unselectAll() {
    for (int id = 0; id < itemCount; ++id)
        if (auto it = cards.find(id); it != cards.end()) it->second->setEquipped(false);
}

}  // namespace kap
