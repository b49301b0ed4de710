// Title screen and hub: background, logo, player figure and five buttons, with a rising entrance.
#include "scripts/module.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"

namespace kap {
namespace {

constexpr const char* kSheet = "xml_resources/sprite_main.xml";

class MainMenu : public std::enable_shared_from_this<MainMenu> {
public:
    MainMenu() : s_(float(game().menuScale())), W_(float(rt().width())), H_(float(rt().height())) {}

    Task show();
    void hide();

private:
    // A navigating button: close the menu first, then ask for the next one.
    ButtonPtr navButton(const char* frame, ObjectId parent, Vec2 pos, int priority, float scale, const char* menu) {
        auto b = Button::create(kSheet, frame, "HUD", priority, parent, pos.x, pos.y, true, scale);
        b->onTouchUp = [self = shared_from_this(), menu]() -> Task {
            self->hide();
            game().loadMenu(menu);
            co_return;
        };
        return b;
    }

    float s_, W_, H_;
};

Task MainMenu::show() {
    auto& scene = rt().scene;
    ObjectId root = scene.create("MainMenu");
    ObjectId staticLayer = scene.create("StaticObj");
    scene.setPosition(staticLayer, {W_ / 2, H_ / 2});
    ObjectId figure = scene.create({}, staticLayer);

    GraphicStyle bg;
    bg.layer = Layer::BG;
    bg.priority = 50;
    bg.scale = {s_, s_};
    scene.addFrame(staticLayer, kSheet, "background", bg);

    ObjectId topRow = scene.create({}, staticLayer);
    scene.setPosition(topRow, {-W_ / 2, 0});
    auto settings = navButton("settings", topRow, {W_ - 50, -H_ / 2 + 40}, 40, 1.0f, "options");
    auto moreGames = Button::create(kSheet, "btn_moregames", "HUD", 40, topRow, 70, H_ / 2 - 40, true, 1.0f);
    moreGames->onTouchUp = []() -> Task {
        game().showMoreGames();
        co_return;
    };

    ObjectId logo = scene.create({}, staticLayer);
    scene.setPosition(logo, {0, -145 * s_});
    GraphicStyle lg;
    lg.layer = Layer::HUD;
    lg.scale = {s_, s_};
    lg.priority = 49;
    lg.offset = {0, 28 * s_};
    scene.addFrame(logo, kSheet, "logo", lg);
    lg.priority = 48;
    lg.offset = {55 * s_, 50 * s_};
    scene.addFrame(logo, kSheet, "logo_pro", lg);

    ObjectId playGroup = scene.create({}, staticLayer);
    scene.setPosition(playGroup, {0, H_ / 2 - 50 * s_});
    navButton("play", playGroup, {W_ / 2 - 50 * s_, 0}, 44, s_, "venue_select");

    ObjectId bottomRow = scene.create({}, staticLayer);
    scene.setPosition(bottomRow, {-W_ / 2, 0});
    // These offsets from the centre stay unscaled; only the buttons grow.
    navButton("btn_training", bottomRow, {W_ / 2 - 140, 0}, 48, s_, "minigame_select");
    navButton("btn_store", bottomRow, {W_ / 2 + 120, 0}, 48, s_, "shop_menu");

    if (PlayerAnim* player = game().CastToPlayerAnim(figure)) {
        player->remapPlayerAnim();
        scene.setScale(figure, {0.9f * s_, 0.9f * s_});
        scene.setPosition(figure, {0, 10 * s_});
    }

    // Entrance: groups start below their resting places (unscaled offsets) and the logo at no size.
    scene.move(topRow, 0, 150);
    scene.move(bottomRow, 0, 300);
    scene.move(playGroup, 0, 100);
    scene.setScale(logo, {0, 0});

    auto& actions = rt().actions;
    co_await sleepFor(0.4, root);
    actions.moveBy(topRow, 0, -150, 0.6, Ease::BackOut);
    co_await sleepFor(0.3, topRow);
    actions.moveBy(bottomRow, 0, -300, 0.6, Ease::BackOut);
    co_await sleepFor(0.3, bottomRow);
    actions.moveBy(playGroup, 0, -100, 0.4, Ease::BackOut);
    co_await ActionHelper::waitForAction(actions.scaleBy(logo, 1, 1, 0.5, Ease::BackOut));
}

void MainMenu::hide() {
    auto& scene = rt().scene;
    ObjectId root = scene.find("MainMenu");
    if (!root) {
        rt().console.print("Where'd options go?");
        return;
    }
    if (ObjectId staticLayer = scene.find("StaticObj")) {
        rt().console.print("destroy Static Layer");
        scene.destroy(staticLayer);
    }
    scene.destroy(root);
}

Task mainMenuModule(Args) {
    auto menu = std::make_shared<MainMenu>();
    co_await menu->show();
}

}  // namespace

KAP_SCREEN_MODULE(MainMenu, mainMenuModule);

}  // namespace kap
