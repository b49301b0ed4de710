/*
 * Builds a scrolling list from two moving objects, the root with the rows and the static layer
 * with the buttons, and slides both by the same distance. The root has to exist before the swipe
 * list, which scrolls it, and before the slides, which set or read its position. Play starts at
 * once or from the help's closing handler, and destruction takes the swipe list first, then the
 * objects.
 */
#include "scripts/ui/ListScreen.h"

#include <algorithm>
#include <cmath>

#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/HelpScreen.h"

namespace kap {

void ListScreen::createBackgroundAndRoot() {
    auto& scene = runtime.scene;
    faded_ = scene.create("FadedBG");
    scene.setPosition(faded_, {W / 2, H / 2});
    GraphicId image = scene.addImage(faded_, art::image::menu_bg_background, {.layer = Layer::HUD, .priority = kBase, .alpha = 200});
    const Vec2 size = scene.naturalSize(image);
    // An image without a size would divide by zero here, so the object then keeps its own scale.
    if (size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});
    // Zones are not scaled with their object: W x H in screen pixels.
    scene.addZone(faded_, W, H, kBase);
    root_ = scene.create(rootTag_);
    scene.setPosition(root_, {W / 2, H / 2});
}

void ListScreen::addSwipeList(float listHeight) {
    // Whole screens, at least one: with H at 320, a list of 700 gets a height of 960.
    const float height = std::max(H, H * std::ceil(listHeight / H));
    swipe_ = SwipeComponent::create(context(), {.width = W - u(70), .height = height, .layer = Layer::HUD, .priority = kBase - 1, .content = root_});
    // At scale 1 and H 320, a list of 700 gives a limit of -200, while one of 300 gives 200, cut
    // to 160, the root's resting place.
    swipe_->setUpperLimit(std::min(H / 2, H / 2 - (listHeight - u(340))));
}

ObjectId ListScreen::staticLayer() {
    if (!runtime.scene.alive(static_)) {
        static_ = runtime.scene.create("StaticObjLayer");
        runtime.scene.setPosition(static_, {W / 2, H / 2});
    }
    return static_;
}

ButtonPtr ListScreen::addCloseButton() {
    return Button::create(art::sprite_menu::btn_close, {.layer = Layer::HUD, .priority = kButtons,
                           .parent = staticLayer(), .at = {-W / 2 + u(20), -H / 2 + u(20)}, .scale = s});
}

ButtonPtr ListScreen::addContinueButton(const std::string& label) {
    ButtonPtr b = Button::create(art::sprite_menu::btn_green, {.layer = Layer::HUD, .priority = kButtons,
                                  .parent = staticLayer(), .at = {W / 2 - u(60), H / 2 - u(30)}, .scale = s});
    runtime.scene.setTag(b->gameobject, "ContinueButton");
    b->setText(label);
    return b;
}

void ListScreen::addGradient() {
    auto& scene = runtime.scene;
    gradient_ = scene.create("gradientObj");
    scene.setPosition(gradient_, {W / 2, H / 2});
    // Starts 75 units above the bottom edge and is made 85 high, so it runs 10 units past the
    // screen.
    GraphicId g = scene.addImage(gradient_, art::image::menu_common_fade_gradient,
                                 {.layer = Layer::HUD, .priority = 36, .offset = {-W / 2, H / 2 - u(75)}, .anchor = {0, 0}});
    const Vec2 size = scene.naturalSize(g);
    if (size.x > 0 && size.y > 0) scene.setGraphicScale(g, {W / size.x, u(85) / size.y});
}

Task ListScreen::slideIn() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    for (ObjectId o : {root_, static_}) scene.setPosition(o, {-W, H / 2});
    ActionId rootSlide = actions.moveBy(root_, W / 2 + W, 0, 1.0, Ease::BackOut);
    actions.moveBy(static_, W / 2 + W, 0, 1.0, Ease::BackOut);
    co_await waitForAction(rootSlide);
}

Task ListScreen::slideOut() {
    auto& actions = runtime.actions;
    // Measured from where the root is now, so the root ends at x = -W even if it had not reached
    // the centre.
    const float x = runtime.scene.position(root_).x;
    ActionId rootSlide = actions.moveBy(root_, -W - x, 0, 0.5, Ease::QuadIn);
    actions.moveBy(static_, -W - x, 0, 0.5, Ease::QuadIn);
    co_await waitForAction(rootSlide);
}

void ListScreen::startPlay(PlayStart how) {
    // Captures the host and the choice, not the screen, so the help's closing handler does not
    // depend on this list still existing.
    auto begin = [&host = host, how] {
        if (how == PlayStart::Restart) host.restartGame();
        else host.startKapwinDada();
    };
    if (host.isTutorialOn() || !host.tutorialComplete("main_01")) {
        auto help = HelpScreen::load();
        help->show("main_01");
        help->onClose = [&host = host, begin]() -> Task {
            host.setTutorialComplete("main_01");
            begin();
            co_return;
        };
    } else {
        begin();
    }
}

void ListScreen::destroySwipeList() {
    if (swipe_) swipe_->destroy();
}

void ListScreen::destroyAll() {
    destroySwipeList();
    for (ObjectId o : {faded_, static_, gradient_, root_}) runtime.scene.destroy(o);
}

}  // namespace kap
