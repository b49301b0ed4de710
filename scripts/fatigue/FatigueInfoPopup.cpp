// Fatigue tip: during play, a tall box with a heading picture and what fatigue does, and OK. Play is
// held while it is open; closing it sends MsgContinueGame so that play goes on.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class FatigueInfoPopup final : public PopupFrame {
public:
    // Started by play by name the first time the player tires.
    static ModuleSpec spec() { return {.name = "FatigueInfoPopup", .popup = true, .closedBy = CloseControl::tag("buttonOK")}; }
    explicit FatigueInfoPopup(const Args&) : PopupFrame(look()) {}

private:
    static PopupLook look() {
        const float s = float(game().menuScale());  // a look is built before the popup has a context
        // The statistic info popup's tags: only one of them is ever open.
        PopupLook l = looks::panel("PopupStatInfo", 10);
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.box.scale = Vec2{s, 1.25f * s};  // a taller box
        l.closing = closings::fadeThenShrink;
        l.after.continueMessage = true;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        const float boxW = box.x * s, boxH = box.y * 1.25f * s;  // the box as drawn
        addFrame(textObject(), art::sprite_menu::fatigue_tutorial,
                 {.layer = Layer::POPUP, .priority = 8, .scale = u.scale(), .offset = {0, -boxH / 2.5f}});
        TextStyle help = descriptionStyle(0.45f * s, boxW - u(20));
        help.align = TextAlign::Left;
        addText(text("TUTORIAL_FATIGUE"), u(0, -30), help, 8);
        // "OK" is shown as it is, not looked up.
        auto ok = addButton(art::sprite_menu::btn_green, {0, 0.45f * boxH}, "buttonOK", "", 8);
        ok->setText("OK");
        ok->onTouchUp = [self = self<FatigueInfoPopup>()]() -> Task { co_await self->hide(); };
    }
};

}  // namespace

KAP_SCREEN(FatigueInfoPopup);

}  // namespace kap
