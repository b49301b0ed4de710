#include "scripts/store/StoreList.h"

namespace kap {

void StoreList::build(int category, float xOffset, float yOffset, float cardScale) {
    auto& r = rt();
    auto& scene = r.scene;
    const float W = float(r.width()), H = float(r.height()), s = float(game().menuScale());
    const std::vector<StoreItem> records = game().getStoreItems(category);
    itemCount = int(records.size());
    root = scene.create("StoreList");
    scene.setPosition(root, {W, H * 0.5f});
    // The card scales its position by the menu scale: the pixel offsets go to it in design units.
    const float x = xOffset / s;
    float y = yOffset / s;
    for (const StoreItem& record : records) {
        if (!record.showInStore_) continue;
        cards[record.id_] = StoreItemCard::create(record, Layer::HUD, 48, root, x, y);
        y += kCardSpacing;
        totalListHeight += kCardSpacing;
    }
    const float total = totalListHeight * s;
    swipe = SwipeComponent::create({.width = W, .height = swipeZoneHeight(total, H), .layer = Layer::HUD, .priority = 49, .content = root});
    swipe->setUpperLimit(swipeUpperLimit(total, kVisibleAllowance * s * cardScale, H));
}

Task StoreList::show(std::shared_ptr<StoreList>& into, int category, float xOffset, float yOffset, float cardScale) {
    auto list = std::make_shared<StoreList>();
    into = list;  // the owner hears purchases and equips from now on, while the list slides in
    list->build(category, xOffset, yOffset, cardScale);
    auto& r = rt();
    const float W = float(r.width());
    co_await waitForAction(r.actions.moveBy(list->root, W * 0.5f - r.scene.position(list->root).x, 0, 0.75, Ease::BackOut));
}

Task StoreList::hide() {
    auto& r = rt();
    auto& scene = r.scene;
    if (!scene.alive(root)) {
        r.console.print("Where'd the store list go?");
        co_return;
    }
    co_await waitForAction(r.actions.moveBy(root, float(r.width()) - scene.position(root).x, 0, 0.3, Ease::QuadIn));
    destroy();
}

void StoreList::destroy() {
    auto& scene = rt().scene;
    scene.destroy(root);
    if (swipe) scene.destroy(swipe->obj);
    cards.clear();
}

void StoreList::unlockItem(int itemId) {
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
