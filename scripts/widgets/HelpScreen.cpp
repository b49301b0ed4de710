#include "scripts/widgets/HelpScreen.h"

#include "scripts/module.h"
#include "scripts/widgets/ActionHelper.h"

namespace kap {
namespace {

PopupParams helpFrame() {
    PopupParams p;
    p.rootTag = "HelpScreen";
    p.textTag = "HelpScreenText";  // created empty
    p.fadedTag = "FadedBG";
    p.fadedLayer = Layer::HUD;  // covers the HUD, yet stays behind any popup over the page
    p.base = 20;
    p.closeButton = PopupCloseButton::none();
    p.swallow.priority = 19;
    p.opening.textFade = 0;
    p.closing = Closing::Own;
    return p;
}

// Started by name (the app's tour and scripts) with a help id, it shows that page on its own record;
// without one it builds nothing, as a component should.
Task helpScreenModule(Args args) {
    if (args.absent(0)) co_return;
    HelpScreen::load()->show(args.text(0), args.flag(1));
}

}  // namespace

KAP_SCREEN_MODULE(HelpScreen, helpScreenModule);

HelpScreen::HelpScreen() : PopupFrame(helpFrame()) {}

void HelpScreen::show(const std::string& tutorialId, bool animateClosing) {
    doAnimate = animateClosing;
    onClose = nullptr;
    tutorialId_ = tutorialId;
    build();
    startUnfold();  // not waited for: the caller sets onClose right after
}

void HelpScreen::content() {
    GraphicStyle picture;
    picture.layer = Layer::POPUP;
    picture.priority = 19;
    picture.scale = {s, s};
    rt().scene.addImage(root(), "gfx/help/" + tutorialId_, picture);

    auto next = Button::create(kMenuSheet, "btn_yellow", "POPUP", 10, root(), W / 2 - 60 * s, H / 2 - 20 * s, true, s);
    rt().scene.setTag(next->gameobject, "ContinueButton");
    next->setText("Continue");
    next->onTouchUp = [self = self<HelpScreen>()]() -> Task { co_await self->hide(); };
}

Task HelpScreen::hide() { co_await PopupFrame::hide(doAnimate); }

Task HelpScreen::closeOwn(const PopupObjects& found, bool animate) {
    if (animate) co_await ActionHelper::waitForAction(shrinkRoot(found, 0.3));
    destroy({found.faded, found.text, found.root});
}

Task HelpScreen::closed() {
    // A copy: the handler may show another page, which clears onClose.
    if (auto handler = onClose) co_await handler();
}

}  // namespace kap
