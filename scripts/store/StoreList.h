#pragma once
// The store list: one category's cards in a column that the player drags up and down, sliding in from
// the right and out to the right. The store menu shows one at a time and passes it the purchase and
// equip messages.
#include <map>
#include <memory>

#include "scripts/store/StoreItem.h"
#include "scripts/widgets/SwipeComponent.h"

namespace kap {

class StoreList {
public:
    static constexpr float kCardSpacing = 130;  // design units per card, whatever the card image's height
    static constexpr float kVisibleAllowance = 320;

    /// `show`: builds the category's list off the right edge and slides it in; returns when it has
    /// stopped. The offsets place the first card on the list's root, in screen pixels; the card scale is
    /// the store menu's player-card scale, used for the scroll limit only.
    static Task show(ScreenContext ctx, std::shared_ptr<StoreList>& into, int category, float xOffset, float yOffset, float cardScale);
    /// Slides the list out and destroys it, swipe list and all.
    Task hide();
    /// Destroys the list at once, swipe list and all.
    void destroy();
    /// Every card numbered up to `itemId` loses its lock, with the fade.
    void unlockItem(int itemId);
    /// Every card to not equipped.
    void unselectAll();

    ObjectId root;  // tagged "StoreList"
    std::map<int, StoreItemCardPtr> cards;  // by item number
    int itemCount = 0;                      // the host's records, shown or not
    float totalListHeight = 0;              // design units
    SwipePtr swipe;

    explicit StoreList(const ScreenContext& ctx) : ctx_(ctx) {}

private:
    ScreenContext ctx_;
    void build(int category, float xOffset, float yOffset, float cardScale);
};

using StoreListPtr = std::shared_ptr<StoreList>;

}  // namespace kap
