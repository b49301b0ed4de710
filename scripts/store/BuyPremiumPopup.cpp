// Premium store: the platinum packs sold for real money, three to a row, each with its coin amount and
// dollar price; a tap opens the purchase confirmation, whose buy button hands the purchase to the
// payment side. Opened outside the store (in-store flag 0), it credits a finished purchase itself.
#include "scripts/store/StorePopups.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

/// Shown as a pack: a real-money entry with a price, listed in the store.
bool isPack(const StoreItem& r) { return !isConversionOffer(r) && r.platinumValue_ > 0 && r.showInStore_; }

class BuyPremiumPopup final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "BuyPremiumPopup", .openedBy = {"showBuyPremiumPopup"}, .args = {{"inStore", ArgKind::Flag}},
                .sample = {0.0}, .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    explicit BuyPremiumPopup(const Args& args) : PopupFrame(look()), inStore_(args.number(0) == 1 ? 1 : 0) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("BuyPremiumPopup", 30);
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.close = PopupClose::fromTop(3);
        l.closing = closings::fadeThenShrink;
        l.routine = "BuyPremiumPopup";  // hide ends with killCoroutine, found or not
        return l;
    }

    void listeners(Listeners& add) override { add.push_back(on<&BuyPremiumPopup::onBoughtCurrency>(kFrameReceiver, this)); }
    // From the store (flag 1) the store menu credits it; the host makes sure it is credited once.
    void onBoughtCurrency(const MsgBoughtCurrency& m) {
        if (inStore_ != 0) return;
        host.addPlatinumCoins(m.amount_);
        host.purchasedCoins();
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        addText(text("PREMIUM_STORE"), {0, -box.y * s / 2}, descriptionStyle(0.8f * s, u(355)));
        const float x0 = -0.3f * box.x * s;
        float x = x0, y = -0.1f * box.y * s;
        int position = 0;
        // Rows break by the records' positions in the host's list, not by the packs shown.
        for (const StoreItem& r : host.getStoreItems(int(ItemCategory::CURRENCY))) {
            ++position;
            if (isPack(r)) addPack(r, {x, y});
            x += u(110);
            if (position % 3 == 0) {
                y += u(75);
                x = x0;
            }
        }
    }

    void addPack(const StoreItem& r, Vec2 at) {
        TextStyle amount = descriptionStyle(0.7f * s, u(100));
        amount.align = TextAlign::Left;
        GraphicId g = addText("+" + formatNumber(r.stack_), {at.x - u(20), at.y - u(53)}, amount);
        // Placed by its top-left corner: it starts right of the coin and clears the row above.
        if (Graphic* gr = runtime.scene.graphic(g)) {
            gr->style.priority = look().base - 3;
            gr->style.anchor = {0, 0};
        }
        addPicture(art::sprite_menu::coin_platinum, {at.x - u(35), at.y - u(40)}, u.scale().x, look().base - 4);
        auto buy = addButton(art::sprite_menu::btn_green, at, "buttonPack", formatDollars(itemPrice(r)));
        buy->onTouchUp = [record = r]() -> Task {
            PurchaseRequest request;
            request.price = itemPrice(record);
            request.category = record.category_;
            request.id = record.id_;
            request.limit = 0;
            request.isIAP = true;
            request.premium = true;
            request.data = record;
            co_await openStorePurchasePopup(std::move(request));  // the premium store stays open beneath
        };
    }

    int inStore_;  // 1 when the chain of screens began in the store
};

}  // namespace

KAP_SCREEN(BuyPremiumPopup);

}  // namespace kap
