#include "scripts/widgets/HelpScreen.h"

namespace kap {
namespace {

// The page folds a little slower than the frame's shrink, and only when its show asked for it.
Task foldPage(const PopupObjects& found, bool animate) {
    if (animate) co_await waitForAction(closings::foldRoot(found, 0.3));
    closings::destroy({found.faded, found.text, found.root});
}

PopupLook helpLook() {
    // The faded background covers the HUD, yet stays behind any popup over the page.
    PopupLook l = looks::panel("HelpScreen", 20, Layer::HUD);
    l.swallow.priority = 19;
    l.opening.textFade = 0;  // the text object stays empty
    l.closing = foldPage;
    return l;
}

// Started by name (the app's tour and scripts) with a help id, it shows that page on its own record;
// without one it builds nothing, as a component should.
Task helpScreenModule(ScreenContext, Args args) {
    if (args.absent(0)) co_return;
    HelpScreen::load()->show(args.text(0), args.flag(1));
}

}  // namespace

KAP_MODULE(HelpScreen,
           (ModuleSpec{.name = "HelpScreen",
                       .args = {{"tutorialId", ArgKind::Text}, {"animateClosing", ArgKind::Flag}},
                       .sample = {std::string("main_01")},
                       .popup = true, .closedBy = CloseControl::tag("ContinueButton")}),
           helpScreenModule);

HelpScreen::HelpScreen() : PopupFrame(helpLook()) {}

void HelpScreen::show(const std::string& tutorialId, bool animateClosing) {
    doAnimate = animateClosing;
    onClose = nullptr;
    tutorialId_ = tutorialId;
    build();
    startUnfold();  // not waited for: the caller sets onClose right after
}

Task HelpScreen::show() {
    show(tutorialId_, doAnimate);
    co_return;
}

void HelpScreen::content() {
    runtime.scene.addImage(root(), "gfx/help/" + tutorialId_, {.layer = Layer::POPUP, .priority = 19, .scale = u.scale()});
    auto next = Button::create(art::sprite_menu::btn_yellow, {.layer = Layer::POPUP, .priority = 10,
                                .parent = root(), .at = {W / 2 - u(60), H / 2 - u(20)}, .scale = s});
    runtime.scene.setTag(next->gameobject, "ContinueButton");
    next->setText("Continue");
    next->onTouchUp = [self = self<HelpScreen>()]() -> Task { co_await self->hide(); };
}

Task HelpScreen::closed() {
    // A copy: the handler may show another page, which clears onClose.
    if (auto handler = onClose) co_await handler();
}

}  // namespace kap
