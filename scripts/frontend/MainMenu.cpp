// Title screen and hub: background, logo, player figure and five buttons, with a rising entrance. Every
// button but More Games closes the menu, then asks the host for the next menu.
#include "scripts/ui/Screen.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"

namespace kap {
namespace {

namespace main = art::sprite_main;

class MainMenu final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "MainMenu", .openedBy = {"main_menu"}, .openingPictureFrame = 45}; }
    explicit MainMenu(const Args&) {}

    Task show() override;
    Task hide() override;

private:
    // A navigating button: close the menu first, then ask for the next one.
    void navButton(art::Frame frame, ObjectId parent, Vec2 at, int priority, const char* menu) {
        auto b = Button::create(frame, {.priority = priority, .parent = parent, .at = at, .scale = s});
        b->onTouchUp = wayOut([this, menu] { host.loadMenu(menu); });
    }
};

Task MainMenu::show() {
    auto& scene = runtime.scene;
    ObjectId root = scene.create("MainMenu");
    ObjectId staticLayer = scene.create("StaticObj");
    scene.setPosition(staticLayer, {W / 2, H / 2});
    ObjectId figure = scene.create({}, staticLayer);

    addFrame(staticLayer, main::background, {.layer = Layer::BG, .priority = 50, .scale = u.scale()});

    // Every distance below is in design units, the corner buttons' too: at a menu scale of 2 and more,
    // pixel offsets made Training and Store overlap each other and the figure.
    ObjectId topRow = scene.create({}, staticLayer);
    scene.setPosition(topRow, {-W / 2, 0});
    navButton(main::settings, topRow, {W - u(50), -H / 2 + u(40)}, 40, "options");
    auto moreGames =
        Button::create(main::btn_moregames, {.priority = 40, .parent = topRow, .at = {u(70), H / 2 - u(40)}, .scale = s});
    moreGames->onTap([&host = host] { host.showMoreGames(); });

    ObjectId logo = scene.create({}, staticLayer);
    scene.setPosition(logo, u(0, -145));
    addFrame(logo, main::logo, {.layer = Layer::HUD, .priority = 49, .scale = u.scale(), .offset = u(0, 28)});
    addFrame(logo, main::logo_pro, {.layer = Layer::HUD, .priority = 48, .scale = u.scale(), .offset = u(55, 50)});

    ObjectId playGroup = scene.create({}, staticLayer);
    scene.setPosition(playGroup, {0, H / 2 - u(50)});
    navButton(main::play, playGroup, {W / 2 - u(50), 0}, 44, "venue_select");

    ObjectId bottomRow = scene.create({}, staticLayer);
    scene.setPosition(bottomRow, {-W / 2, 0});
    navButton(main::btn_training, bottomRow, {W / 2 - u(140), 0}, 48, "minigame_select");
    navButton(main::btn_store, bottomRow, {W / 2 + u(120), 0}, 48, "shop_menu");

    if (PlayerAnim* player = host.CastToPlayerAnim(figure)) {
        player->remapPlayerAnim();
        scene.setScale(figure, u.scale(0.9f));
        scene.setPosition(figure, u(0, 10));
    }

    // Entrance: groups start below their resting places (pixel offsets) and the logo at no size.
    scene.move(topRow, 0, 150);
    scene.move(bottomRow, 0, 300);
    scene.move(playGroup, 0, 100);
    scene.setScale(logo, {0, 0});

    auto& actions = runtime.actions;
    co_await sleepFor(0.4, root);
    actions.moveBy(topRow, 0, -150, 0.6, Ease::BackOut);
    co_await sleepFor(0.3, topRow);
    actions.moveBy(bottomRow, 0, -300, 0.6, Ease::BackOut);
    co_await sleepFor(0.3, bottomRow);
    actions.moveBy(playGroup, 0, -100, 0.4, Ease::BackOut);
    co_await ActionHelper::waitForAction(actions.scaleBy(logo, 1, 1, 0.5, Ease::BackOut));
}

Task MainMenu::hide() {
    auto& scene = runtime.scene;
    ObjectId root = scene.find("MainMenu");
    if (!root) {
        runtime.console.print("Where'd options go?");
        co_return;
    }
    if (ObjectId staticLayer = scene.find("StaticObj")) {
        runtime.console.print("destroy Static Layer");
        scene.destroy(staticLayer);
    }
    scene.destroy(root);
}

}  // namespace

KAP_SCREEN(MainMenu);

}  // namespace kap
