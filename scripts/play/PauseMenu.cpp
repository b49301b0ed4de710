// Pause menu: over a paused round, a box titled "PAUSE" with the player's three stats drops in from the
// top, the currency row slides in from the left and a column of six tabs from the right edge. Resume
// closes it and lets play go on; the other tabs open a screen over it and leave it in place.
#include "scripts/ui/CurrencyRow.h"
#include "scripts/ui/Screen.h"
#include "scripts/ui/SideTab.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

constexpr int kBase = 100;

class PauseMenu final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "PauseMenu", .openedBy = {"pause_menu"}}; }
    // The totals are read once, as the menu loads: they leave out this round's objective rewards.
    explicit PauseMenu(const Args&) : gold_(CurrencyRow::shownGold(host)), platinum_(CurrencyRow::shownPlatinum(host)) {}

    Task show() override;
    Task hide() override;

private:
    struct Tab {
        const char* tag;
        const char* labelKey;
        art::Frame icon;
        bool iconOffsetInPixels;  // the resume and restart icons sit 1 pixel right at any scale
    };
    void addTabs(ObjectId column);

    double gold_, platinum_;
    ObjectId root_, faded_;
};

void PauseMenu::addTabs(ObjectId column) {
    static const Tab tabs[] = {
        {"buttonResume", "RESUME", menu::btn_play, true},
        {"buttonReplay", "RESTART", menu::btn_replay, true},
        {"buttonObjectives", "OBJECTIVES", menu::btn_objectives, false},
        {"buttonPowerups", "POWER_UPS", menu::btn_powerups, false},
        {"buttonVenues", "MENU_VENUE_SELECT", menu::btn_venue, false},
        {"buttonMainMenu", "MAIN_MENU", menu::btn_home_small, false},
    };
    for (int k = 0; k < 6; ++k) {
        const Tab& tab = tabs[k];
        // Each tab draws in front of the one above it. Six tabs 50 units tall, edge to edge, leave 10 units
        // above the first and below the last on a screen 320 units tall.
        auto b = sideTab(context(), column, {tab.tag, text(tab.labelKey), tab.icon, kBase - 2 - k, u(-125) + k * u(50), tab.iconOffsetInPixels, 45});
        switch (k) {
            case 0: b->onTouchUp = wayOut([this] { host.resumeGame(); }); break;
            case 1: b->onTap([&host = host] { host.showQuitGamePrompt({std::string(), true, true}); }); break;
            case 2: b->onTap([&host = host] { host.showObjectiveSummary({true}); }); break;
            case 3: b->onTap([&host = host] { host.showPowerUpSummary({true}); }); break;
            case 4: b->onTap([&host = host] { host.showQuitGamePrompt({std::string("venue_select"), true}); }); break;
            case 5: b->onTap([&host = host] { host.showQuitGamePrompt({std::string("main_menu"), true}); }); break;
        }
    }
}

Task PauseMenu::show() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    root_ = scene.create("PauseMenu");
    const AtlasFrame* frame = runtime.assets.frame(menu::box_large.sheet, menu::box_large.name);
    const float boxH = frame ? float(frame->frameH) : 0;
    ObjectId box = scene.create("bgObj", root_);
    scene.setPosition(box, {0.4f * W, -boxH * s});
    faded_ = scene.create("FadedBG_pause");
    scene.setPosition(faded_, {W / 2, H / 2});
    ObjectId column = scene.create("buttonObj", root_);
    scene.setPosition(column, {W, H / 2});

    GraphicId image = scene.addImage(faded_, art::image::menu_bg_background, {.layer = Layer::HUD, .priority = kBase, .alpha = 200});
    // Each axis on its own, so that the image covers a screen of any aspect.
    if (Vec2 size = scene.naturalSize(image); size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});

    addTabs(column);

    addFrame(box, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    const StatInfo stats[] = {host.getContactStatInfo(true), host.getVisionStatInfo(true), host.getPowerStatInfo(true)};
    const float rows[] = {-20, 5, 30};
    for (int k = 0; k < 3; ++k) StatBar::create(context(), stats[k], true, Layer::HUD, kBase - 3, box, 0, u(rows[k]));
    scene.addText(box, text("PAUSE"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2 + u(10)}, .anchor = {0.5f, 0}});

    CurrencyRow row = CurrencyRow::create(root_, {-W / 2, H - u(30)}, Layer::HUD, kBase - 2, s, host.getDescriptionFont(), gold_, platinum_);

    for (int i = 0; i < 3; ++i) runtime.sound().play(art::sound::woosh2);
    const ActionId drop = actions.moveBy(box, 0, H / 2 + boxH * s, 0.5, Ease::BackOut);
    const ActionId slide = actions.moveBy(row.object, W / 2 + u(30), 0, 0.5, Ease::BackOut);
    const ActionId tabsIn = actions.moveBy(column, u(-45), 0, 0.5, Ease::QuadInOut);
    co_await waitForAction(drop);
    co_await waitForAction(slide);
    co_await waitForAction(tabsIn);
}

Task PauseMenu::hide() {
    auto& scene = runtime.scene;
    if (scene.alive(root_)) {
        runtime.sound().play(art::sound::woosh1);
        runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn);
        co_await waitForAction(runtime.actions.alphaBy(faded_, -1, 0.5, Ease::QuadIn));
        scene.destroy(root_);
        scene.destroy(faded_);
    }
    host.killStoreRoutine();
}

}  // namespace

KAP_SCREEN(PauseMenu);

}  // namespace kap
