// Conversion popup: confirms one conversion offer of the store, paying its platinum for its gold; when
// the player lacks the platinum it closes and the not-enough-platinum prompt opens.
#include "scripts/store/StoreItem.h"
#include "scripts/store/StorePopups.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class ConvertPlatinumPopup final : public PopupFrame {
public:
    // Opened by the item card directly; by name (the tour) for a conversion offer of the catalogue.
    static ModuleSpec spec() {
        return {.name = "ConvertPlatinumPopup", .args = {{"id", ArgKind::Number, -1.0}}, .sample = {},
                .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    explicit ConvertPlatinumPopup(const Args& args)
        : PopupFrame(look()), offer_(fromCatalogue(int(args.number(0, -1)))), name_(nameOf({}, offer_)) {}
    ConvertPlatinumPopup(std::weak_ptr<StoreItemCard> card, StoreItem offer)
        : PopupFrame(look()), offer_(std::move(offer)), name_(nameOf(card, offer_)) {}

private:
    /// The offer of that id, or (-1) the first conversion offer of the catalogue.
    StoreItem fromCatalogue(int id) const {
        for (const StoreItem& item : host.getStoreItems(int(ItemCategory::CURRENCY)))
            if (isConversionOffer(item) && (id < 0 || item.id_ == id)) return item;
        runtime.console.print("ConvertPlatinumPopup: the store has no conversion offer " + std::to_string(id));
        StoreItem none;
        none.category_ = int(ItemCategory::CURRENCY);
        none.itemGroupName_ = "convert";
        return none;
    }
    std::string nameOf(const std::weak_ptr<StoreItemCard>& card, const StoreItem& offer) const {
        if (auto c = card.lock()) return c->name;
        return host.getLocalizedText(offer.name_);
    }

    static PopupLook look() {
        PopupLook l = looks::panel("ConvertPlatinumPopup", 20);
        l.faded = "FadedBG_SPP";  // the purchase popup's: the two are never open together
        l.box.frame = art::sprite_menu::box_medium;
        l.close = PopupClose::fromTop(10);
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_medium);
        // The coin sits by the price on the button (left of its label), as on the other price buttons.
        addPicture(art::sprite_menu::coin_platinum, {-u(45), 0.30f * box.y * s}, s, 16);
        addText(fillPlaceholders(text("CONFIRM_CONVERT"), formatNumber(offer_.platinumValue_), formatNumber(offer_.stack_)),
                u(10, -13), descriptionStyle(0.5f * s, u(300)));
        GraphicId name = addText(name_, u(0, -38), descriptionStyle(0.6f * s, u(250)));
        if (Graphic* g = runtime.scene.graphic(name)) g->style.priority = 17;
        auto buy = addButton(art::sprite_menu::btn_green, {0, 0.30f * box.y * s}, "buttonBuy", formatNumber(offer_.platinumValue_), 18);
        buy->onTouchUp = [self = self<ConvertPlatinumPopup>()]() -> Task { co_await self->convert(); };
    }

    Task convert() {
        if (host.convertPlatinumToGold(offer_.platinumValue_, offer_.stack_)) {
            runtime.sound().play(art::sound::cash_register);
            co_await hide();
        } else {
            co_await hide();
            host.showNoMoneyPrompt(Args{1.0});
        }
    }

    StoreItem offer_;
    std::string name_;
};

}  // namespace

Task openConvertPlatinumPopup(std::weak_ptr<StoreItemCard> card, StoreItem offer) {
    auto popup = std::make_shared<ConvertPlatinumPopup>(std::move(card), std::move(offer));
    co_await popup->show();
}

KAP_SCREEN(ConvertPlatinumPopup);

}  // namespace kap
