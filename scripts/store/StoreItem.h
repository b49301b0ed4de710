#pragma once
// The item card (module StoreItem): one catalogue item in the store list, its picture, name, boosts or
// coin amount, its price on a button and its state (for sale, bought, equipped, locked). Its button is
// the door to every purchase made in the store.
#include <memory>
#include <string>

#include "host/game_host.h"
#include "scripts/ui/Context.h"
#include "scripts/widgets/Button.h"

namespace kap {

class StoreItemCard : public std::enable_shared_from_this<StoreItemCard> {
public:
    /// `new`: `data` is copied (records are not kept beyond the host's list); `layer` is the texts'
    /// (images always go on HUD); `priority` the card's base; the position is in design units.
    static std::shared_ptr<StoreItemCard> create(const ScreenContext& ctx, const StoreItem& data, Layer layer, int priority,
                                                 ObjectId parent, float xPos = 0, float yPos = 0);
    explicit StoreItemCard(const ScreenContext& ctx) : ctx_(ctx) {}

    /// True: "EQUIP", the coin hidden behind the card, the bought frame. False only clears the flag.
    void setBought(bool bought);
    /// True: "EQUIPPED" and the equipped frame. False: a bought card goes back to "EQUIP" and the bought frame.
    void setEquipped(bool equipped);
    /// True: the title empties and the overlay covers the card. False: the title comes back and the
    /// overlay fades out over 1 s (`animate`) or goes at once.
    void setLocked(bool locked, bool animate);

    int id = 0, category = 0;
    std::string name;  // localized
    bool hasBonus = false;
    bool bought = false, locked = false;
    bool equipped = false;  // the look shown: "EQUIPPED"
    float width = 0, height = 0;  // the card image's
    ObjectId gameobject;          // tagged "StoreItem"
    ObjectId lockObj;             // tagged "lockObj": carries the overlay
    ButtonPtr purchaseButton;     // tagged "purchaseButton"
    GraphicId moneyIcon;          // the coin that stands by the price
    ButtonPtr infoButton;         // power-ups only, tagged "infoButton"
    GraphicId cardImage, title, overlay, bonusText, amountText, picture;

    // What the button handler needs.
    StoreItem record;
    int price = 0;
    bool premium = false, isIAP = false;
    int limit = 0;

    /// The frame the card image shows now.
    art::Frame cardFrame() const { return cardFrame_; }

private:
    Task purchaseTapped();
    void setCardFrame(art::Frame frame);
    art::Frame cardFrame_ = art::sprite_store::item_card;
    ScreenContext ctx_;
    int priority_ = 48;
};

using StoreItemCardPtr = std::shared_ptr<StoreItemCard>;

/// The bonus lines of a record: power, contact, vision, each non-zero one as "+3 Vision" or "-2 Power".
std::string storeBonusText(GameHost& host, const StoreItem& r);
/// The purchase button's label: a dollar price, "FREE", or the coins.
std::string storeButtonLabel(GameHost& host, const StoreItem& r);

}  // namespace kap
