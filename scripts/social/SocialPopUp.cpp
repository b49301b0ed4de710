// Login result: a small box titled "Facebook" saying the player has logged in or out, with OK. Only OK
// closes it; closing tells the host to go on.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class SocialPopUp final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "SocialPopUp", .openedBy = {"showFacebookPrompt"}, .args = {{"result", ArgKind::Number, 1.0}},
                .sample = {1.0}, .popup = true, .closedBy = CloseControl::tag("buttonOK")};
    }
    explicit SocialPopUp(const Args& args) : PopupFrame(look()), loggedIn_(args.number(0) != 0) {}

private:
    static PopupLook look() {
        const float s = float(game().menuScale());  // a look is built before the popup has a context
        PopupLook l = looks::panel("SocialPopUp", 10);
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_small;
        l.box.scale = Vec2{0.7f * s, s};
        l.closing = closings::fadeThenShrink;
        l.after.continueMessage = true;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_small);
        const float boxW = 0.7f * box.x * s, boxH = box.y * s;
        addText(text("Facebook"), {0, -boxH / 2}, descriptionStyle(0.6f * s, boxW - u(20)), 8);
        addText(text(loggedIn_ ? "Successfully Logged In" : "Successfully Logged Out"), {0, 0},
                descriptionStyle(0.45f * s, boxW - u(20)), 8);
        // "OK" is shown as it is, not looked up.
        auto ok = Button::create(art::sprite_menu::btn_green, {.layer = Layer::POPUP, .priority = 8, .parent = root(),
                                                               .at = {0, 0.8f * boxH}, .scale = s});
        runtime.scene.setTag(ok->gameobject, "buttonOK");
        ok->setText("OK");
        ok->onTouchUp = [self = self<SocialPopUp>()]() -> Task { co_await self->hide(); };
    }

    bool loggedIn_;
};

}  // namespace

KAP_SCREEN(SocialPopUp);

}  // namespace kap
