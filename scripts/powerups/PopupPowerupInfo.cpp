// Power-up tutorial: what power-ups are, with an OK button. When it closes it sends MsgContinueGame, so
// that play the host held for it goes on.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class PopupPowerupInfo final : public PopupFrame {
public:
    static ModuleSpec spec() { return {.name = "PopupPowerupInfo", .openedBy = {"showPopupPowerupInfo"}, .popup = true, .closedBy = CloseControl::tag("buttonOK")}; }
    explicit PopupPowerupInfo(const Args&) : PopupFrame(look()) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("PopupPowerupInfo", 10);
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.closing = closings::fadeThenShrink;
        l.after.continueMessage = true;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        const float boxW = box.x, boxH = box.y;
        // Centred, 30 units clear of each side of the box: its border and room to breathe.
        TextStyle style = descriptionStyle(0.45f * s, boxW * s - u(60));
        style.align = TextAlign::Left;
        runtime.scene.addText(textObject(), text("TUTORIAL_POWERUPS"), style, {.layer = Layer::POPUP, .priority = 8, .offset = u(0, -60)});
        auto ok = addButton(art::sprite_menu::btn_green, {0, 0.30f * boxH * s}, "buttonOK", "OK", 8);
        ok->onTouchUp = [self = self<PopupPowerupInfo>()]() -> Task { co_await self->hide(); };
    }
};

}  // namespace

KAP_SCREEN(PopupPowerupInfo);

}  // namespace kap
