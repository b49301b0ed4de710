// Challenge pause menu: over a paused challenge, a box titled "PAUSE" with the player's three stats drops
// in, the coin totals as they stand slide in from the left and four tabs from the right edge. Resume and
// Restart close it and hand play back to the host; Venues and Main menu ask through the quit prompt,
// leaving the menu in place under it.
#include "scripts/ui/CurrencyRow.h"
#include "scripts/ui/Screen.h"
#include "scripts/ui/SideTab.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

constexpr int kBase = 100;

class PauseMenuChallenge final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "PauseMenuChallenge", .openedBy = {"challenge_pause_menu"}, .openingPictureFrame = 15}; }
    // The totals as the menu loads, with nothing subtracted: a challenge's rewards come only at its end.
    explicit PauseMenuChallenge(const Args&) : gold_(host.getGoldCoins()), platinum_(host.getPlatinumCoins()) {}

    Task show() override;
    Task hide() override;

private:
    void addTabs(ObjectId column);

    double gold_, platinum_;
    ObjectId root_, faded_;
};

void PauseMenuChallenge::addTabs(ObjectId column) {
    struct Tab {
        const char* tag;
        const char* labelKey;
        art::Frame icon;
    };
    static const Tab tabs[] = {
        {"buttonResume", "RESUME", menu::btn_play},
        {"buttonReplay", "RESTART", menu::btn_replay},
        {"buttonVenue", "MENU_VENUE_SELECT", menu::btn_venue},
        {"buttonMainMenu", "MAIN_MENU", menu::btn_home_small},
    };
    for (int k = 0; k < 4; ++k) {
        auto b = sideTab(context(), column, {tabs[k].tag, text(tabs[k].labelKey), tabs[k].icon, kBase - 2 - k, u(-80) + k * u(55), false, 50});
        switch (k) {
            case 0: b->onTouchUp = wayOut([this] { host.resumeGame(); }); break;
            // A restart asks nothing: the challenge starts again at once.
            case 1: b->onTouchUp = wayOut([this] { host.restartGame(); }); break;
            case 2: b->onTap([&host = host] { host.showQuitGamePrompt({std::string("venue_select")}); }); break;
            case 3: b->onTap([&host = host] { host.showQuitGamePrompt({std::string("main_menu")}); }); break;
        }
    }
}

Task PauseMenuChallenge::show() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    root_ = scene.create("PauseMenu");
    const AtlasFrame* frame = runtime.assets.frame(menu::box_large.sheet, menu::box_large.name);
    const float boxH = frame ? float(frame->frameH) : 0;
    const ObjectId box = scene.create("bgObj", root_);
    scene.setPosition(box, {0.4f * W, -boxH * s});
    faded_ = scene.create("FadedBG_pause");
    scene.setPosition(faded_, {W / 2, H / 2});
    const ObjectId column = scene.create("buttonObj", root_);
    scene.setPosition(column, {W, H / 2});

    const GraphicId image = scene.addImage(faded_, art::image::menu_bg_background, {.layer = Layer::HUD, .priority = kBase, .alpha = 200});
    // Each axis on its own, so that the image covers a screen of any aspect.
    if (Vec2 size = scene.naturalSize(image); size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});

    addTabs(column);

    addFrame(box, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    const StatInfo stats[] = {host.getContactStatInfo(), host.getVisionStatInfo(), host.getPowerStatInfo()};
    for (int k = 1; k <= 3; ++k) StatBar::create(context(), stats[k - 1], false, Layer::HUD, kBase - 3, box, 0, u(-45) + float(k) * u(25));
    scene.addText(box, text("PAUSE"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2 + u(10)}, .anchor = {0.5f, 0}});

    CurrencyRow row = CurrencyRow::create(root_, {-W / 2, H - u(30)}, Layer::HUD, kBase - 2, s, host.getDescriptionFont(), gold_, platinum_);

    for (int i = 0; i < 3; ++i) runtime.sound().play(art::sound::woosh2);
    const ActionId drop = actions.moveBy(box, 0, H / 2 + boxH * s, 0.5, Ease::BackOut);
    const ActionId slide = actions.moveBy(row.object, W / 2 + u(30), 0, 0.5, Ease::BackOut);
    const ActionId tabsIn = actions.moveBy(column, u(-50), 0, 0.5, Ease::QuadInOut);
    co_await waitForAction(drop);
    co_await waitForAction(slide);
    co_await waitForAction(tabsIn);
}

Task PauseMenuChallenge::hide() {
    auto& scene = runtime.scene;
    if (scene.alive(root_)) {
        runtime.sound().play(art::sound::woosh1);
        runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn);
        co_await waitForAction(runtime.actions.alphaBy(faded_, -1, 0.5, Ease::QuadIn));
        scene.destroy(root_);
        scene.destroy(faded_);
    } else {
        runtime.console.print("PauseMenuChallenge: the menu is gone already");
    }
    host.killStoreRoutine();
}

}  // namespace

KAP_SCREEN(PauseMenuChallenge);

}  // namespace kap
