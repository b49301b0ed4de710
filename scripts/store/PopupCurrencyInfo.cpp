// Currency tutorial: explains gold and platinum coins once, over the store on the player's first visit;
// its OK closes it.
#include "scripts/store/StorePopups.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class PopupCurrencyInfo final : public PopupFrame {
public:
    // A component of the store menu; by name for the tour.
    static ModuleSpec spec() { return {.name = "PopupCurrencyInfo", .popup = true}; }
    explicit PopupCurrencyInfo(const Args&) : PopupFrame(look()) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("PopupCurrencyInfo", 10);  // in front of every other popup of the store
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.closing = closings::fadeThenShrink;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        TextStyle style = descriptionStyle(0.45f * s, box.x * s - u(20));
        style.align = TextAlign::Left;
        // Centred in the box: 10 units to the right, the widest line touched the box's right border.
        addText(text("TUTORIAL_COINS"), u(0, -50), style);
        addButton(art::sprite_menu::btn_green, {0, 0.30f * box.y * s}, "buttonOK", "OK")->onTouchUp =
            [self = self<PopupCurrencyInfo>()]() -> Task { co_await self->hide(); };
    }
};

}  // namespace

Task showPopupCurrencyInfo() {
    auto popup = std::make_shared<PopupCurrencyInfo>(Args{});
    co_await popup->show();
}

KAP_SCREEN(PopupCurrencyInfo);

}  // namespace kap
