// On-fire tutorial: during play, a large box with a fire ball and what being on fire means, and OK. Play
// is held while it is open; closing it sends MsgContinueGame so that the round goes on.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class TutorialOnFirePopup final : public PopupFrame {
public:
    // Started by the round by name when a player first catches fire.
    static ModuleSpec spec() { return {.name = "TutorialOnFirePopup", .popup = true, .closedBy = CloseControl::tag("buttonOK")}; }
    explicit TutorialOnFirePopup(const Args&) : PopupFrame(&look) {}

private:
    static PopupLook look(const ScreenContext& ctx) {
        const float s = ctx.s;
        // The statistic info popup's tags: only one of the two is ever open.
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
        const float boxW = box.x * s, boxH = box.y * 1.25f * s;
        auto& scene = runtime.scene;
        addFrame(textObject(), art::kp_icons::fire_ball, {.layer = Layer::POPUP, .priority = 8, .scale = u.scale(), .offset = {0, -boxH / 3}});
        TextStyle style = descriptionStyle(0.45f * s, boxW - u(20));
        style.align = TextAlign::Left;
        scene.addText(textObject(), text("TUTORIAL_ON_FIRE"), style, {.layer = Layer::POPUP, .priority = 8});
        // "OK" is shown as it is, not looked up.
        auto ok = Button::create(art::sprite_menu::btn_green, {.layer = Layer::POPUP, .priority = 8, .parent = root(),
                                                               .at = {0, 0.45f * boxH}, .scale = s});
        scene.setTag(ok->gameobject, "buttonOK");
        ok->setText("OK");
        ok->onTouchUp = [self = self<TutorialOnFirePopup>()]() -> Task { co_await self->hide(); };
    }
};

}  // namespace

KAP_SCREEN(TutorialOnFirePopup);

}  // namespace kap
