// Options: over the title background a box slides down from above with the sound and music checkboxes,
// the tutorial list, the credits, the Facebook login and (but on Android) the achievements. Close slides
// it up and goes back to the main menu; Credits slides it up and asks for the credits, which come back
// here. While open it hands every login result to the host's login popup.
#include "scripts/ui/Screen.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"
#include "scripts/widgets/PopupFrame.h"
#include "scripts/widgets/ToggleButton.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

constexpr int kBase = 50;
// The title background outlives a trip to the credits, whose Back opens the options again over it.
constexpr const char* kBackgroundTag = "OptionsBackground";

class Options final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "Options", .openedBy = {"options"}, .openingPictureFrame = 60}; }
    explicit Options(const Args&) : Screen("Options") {}

    Task show() override;
    Task hide() override;

private:
    void listeners(Listeners& add) override { add.push_back(on<&Options::onLogin>(kFrameReceiver, this)); }
    void onLogin(const MsgLoginFacebook& m) { host.showFacebookPrompt({m.login ? 1.0 : 0.0}); }

    /// A label and its checkbox on one row; the checkbox shows the setting before its handler is set,
    /// so building switches nothing.
    void settingRow(const char* labelKey, float y, bool on, void (GameHost::*flip)());
    ButtonPtr addButton(art::Frame frame, Vec2 at, const char* tag);

    ObjectId root_, background_;
    bool toMainMenu_ = false;  // the close button's way: the box and the background go with it
};

void Options::settingRow(const char* labelKey, float y, bool on, void (GameHost::*flip)()) {
    auto& scene = runtime.scene;
    scene.addText(root_, text(labelKey), {.font = "vorlan_font_description", .scale = 0.5f * s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = u(-90, y)});
    auto box = ToggleButton::create({.sheet = menu::sheet, .offFrame = menu::btn_checkbox_unchecked.name,
                                     .onFrame = menu::btn_checkbox_checked.name, .layer = Layer::HUD,
                                     .priority = kBase - 2, .scale = s});
    scene.setParent(box->gameobject, root_);
    scene.setPosition(box->gameobject, u(-30, y));
    scene.setTag(box->gameobject, labelKey);
    if (on) box->toggle();
    GameHost* h = &host;
    box->onToggle = [h, flip](ToggleButton&) { (h->*flip)(); };
}

ButtonPtr Options::addButton(art::Frame frame, Vec2 at, const char* tag) {
    auto b = Button::create(frame, {.layer = Layer::HUD, .priority = kBase - 2, .parent = root_, .at = at, .scale = s});
    runtime.scene.setTag(b->gameobject, tag);
    return b;
}

Task Options::show() {
    auto& scene = runtime.scene;
    root_ = scene.create("Options");
    background_ = scene.find(kBackgroundTag);
    if (!background_) {
        background_ = scene.create(kBackgroundTag);
        scene.setPosition(background_, {W / 2, H / 2});
        addFrame(background_, art::sprite_main::background, {.layer = Layer::BG, .priority = kBase, .scale = u.scale()});
    }

    addFrame(root_, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    const float boxH = PopupFrame::frameSize(menu::box_large).y;
    scene.setPosition(root_, {W / 2, -boxH});

    scene.addText(root_, text("OPTIONS"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2}});
    addButton(menu::btn_close, u(-175, -81), "closeButton")->onTouchUp = [self = self<Options>()]() -> Task {
        // Decided as it is tapped, before the slide, unless the credits' way was taken first: hide reads it.
        if (!self->leaving()) self->toMainMenu_ = true;
        GameHost* h = &self->host;
        Way toMainMenu = [h] { h->loadMenu("main_menu"); };
        co_await self->leave(std::move(toMainMenu));
    };

    settingRow("OPTIONS_SOUND", -25, host.isSoundOn() == 1, &GameHost::toggleSound);
    settingRow("OPTIONS_MUSIC", 5, host.isMusicOn() == 1, &GameHost::toggleMusic);

    auto tutorials = addButton(menu::btn_green, u(-70, 45), "buttonTutorials");
    tutorials->setText(text("HELP_TUTORIALS"));
    tutorials->onTap([&host = host] { host.showTutorialSelect({}); });
    auto credits = addButton(menu::btn_green, u(85, 45), "buttonCredits");
    credits->setText(text("CREDITS"));
    credits->onTouchUp = wayOut([this] { host.pushMenu("credits"); });

    const bool android = host.isAndroid() == 1;
    addButton(menu::btn_facebook, u(android ? 88 : 60, -15), "buttonFacebook")->onTap([&host = host] { host.toggleFacebook(); });
    if (!android) addButton(menu::btn_gamecenter, u(115, -15), "buttonGameCenter")->onTap([&host = host] { host.showAchievements(); });

    co_await sleepFor(0.5, root_);
    runtime.sound().play(art::sound::woosh2);
    co_await ActionHelper::waitForAction(runtime.actions.moveBy(root_, 0, H / 2 + boxH, 1.0, Ease::BackOut));
}

Task Options::hide() {
    auto& scene = runtime.scene;
    if (!scene.alive(root_)) {
        runtime.console.print("Where'd options go?");
    } else {
        co_await ActionHelper::waitForAction(runtime.actions.moveBy(root_, 0, -H, 0.7, Ease::BackIn));
        // Nothing of the box is kept above the screen: the credits' way back builds it afresh.
        scene.destroy(root_);
        if (toMainMenu_) scene.destroy(background_);
    }
    host.killCoroutine("Options");
}

}  // namespace

KAP_SCREEN(Options);

}  // namespace kap
