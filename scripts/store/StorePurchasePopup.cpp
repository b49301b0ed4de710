// Purchase popup: asks the player to confirm one purchase (the item's name, a coin for the currency
// paid, a buy button with the price). Buying happens here: gold and platinum through the host, a
// real-money entry handed to the payment side; a shortfall closes it at once and opens the matching
// not-enough prompt. After a purchase the power-up or the stats tutorial may open, once.
#include "scripts/store/StoreItem.h"
#include "scripts/store/StorePopups.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class StorePurchasePopup final : public PopupFrame {
public:
    // Opened by the item card and the premium store directly; by name (the tour) for an item of the catalogue.
    static ModuleSpec spec() {
        return {.name = "StorePurchasePopup",
                .args = {{"category", ArgKind::Number, 0.0}, {"id", ArgKind::Number, 0.0}},
                .sample = {0.0, 1.0},
                .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    explicit StorePurchasePopup(const Args& args) : PopupFrame(look()), r_(fromCatalogue(int(args.number(0)), int(args.number(1)))) {}
    explicit StorePurchasePopup(PurchaseRequest request) : PopupFrame(look()), r_(std::move(request)) {}

private:
    PurchaseRequest fromCatalogue(int category, int id) const {
        PurchaseRequest r;
        r.category = category;
        r.id = id;
        bool found = false;
        for (const StoreItem& item : host.getStoreItems(category))
            if (item.id_ == id) {
                r.data = item;
                found = true;
            }
        if (!found) runtime.console.print("StorePurchasePopup: the store has no item " + std::to_string(id) + " in category " + std::to_string(category));
        r.price = itemPrice(r.data);
        r.limit = r.data.limit_;
        r.isIAP = category == int(ItemCategory::CURRENCY);
        r.premium = isPremium(r.data);
        r.name = r.isIAP ? "" : host.getLocalizedText(r.data.name_);
        return r;
    }

    static PopupLook look() {
        PopupLook l = looks::panel("StorePurchasePopup", 20);
        l.faded = "FadedBG_SPP";
        l.box.frame = art::sprite_menu::box_medium;
        l.close = PopupClose::fromTop(10);
        l.tapOutside = PopupTapOutside{.spamDelay = 75};  // priority 19: a tap beside the box closes it
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_medium);
        // The coin sits by the price on the button (left of its label), as on the other price buttons; a
        // price in dollars is paid in money, not coins, and has none (as on its card).
        if (!r_.isIAP)
            addPicture(r_.premium ? art::sprite_menu::coin_platinum : art::sprite_menu::coin_gold, {-u(45), 0.30f * box.y * s}, s, 16);
        addText(text("CONFIRM_PURCHASE"), u(10, -13), descriptionStyle(0.5f * s, u(300)));
        addText(r_.name, u(0, -38), descriptionStyle(0.6f * s, u(250)), 17);
        const std::string label = r_.isIAP ? formatDollars(r_.price) : formatNumber(r_.price);
        auto buy = addButton(art::sprite_menu::btn_green, {0, 0.30f * box.y * s}, "buttonBuy", label, 18);
        buy->onTouchUp = [self = self<StorePurchasePopup>()]() -> Task { co_await self->buy(); };
    }

    Task buy() {
        if (r_.category == int(ItemCategory::CURRENCY)) {
            if (host.buyRealItem(r_.data.itemGroupName_, r_.id)) co_await hide();
            co_return;
        }
        auto card = r_.card.lock();
        if (card && card->bought) {
            host.equipItem(r_.category, r_.id);
            co_return;
        }
        if (!host.purchaseItem(r_.category, r_.id)) {
            co_await close(false);  // gone at once: the prompt takes its place
            if (r_.premium || r_.isIAP) host.showNoMoneyPrompt(Args{1.0});
            else host.showNoGoldMoneyPrompt(Args{r_.price});
            co_return;
        }
        // The host's equip message has cleared the other cards before this one marks itself.
        if (card && r_.limit > 0) {
            card->setBought(true);
            card->setEquipped(true);
        }
        runtime.sound().play(art::sound::cash_register);
        const bool hasBonus = card ? card->hasBonus : hasStatBonus(r_.data);
        co_await hide();
        if (host.showPowerupTutorial() && r_.category == int(ItemCategory::POWERUP)) {
            host.showPopupPowerupInfo({});
            host.disablePowerupTutorial();
        } else if (host.showPlayerStatsTutorial() && hasBonus) {
            host.showPopupStatInfo({});
            host.disablePlayerStatsTutorial();
        }
    }

    PurchaseRequest r_;
};

}  // namespace

Task openStorePurchasePopup(PurchaseRequest request) {
    auto popup = std::make_shared<StorePurchasePopup>(std::move(request));
    co_await popup->show();
}

KAP_SCREEN(StorePurchasePopup);

}  // namespace kap
