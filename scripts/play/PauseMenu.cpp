// Pause menu: over a paused round, a box titled "PAUSE" with the player's three stats drops in from the
// top, the currency row slides in from the left and a column of six tabs from the right edge. Resume
// closes it and lets play go on; the other tabs open a screen over it and leave it in place.
#include "scripts/ui/CurrencyRow.h"
#include "scripts/play/PauseMenuFrame.h"
#include "scripts/ui/SideTab.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

class PauseMenu final : public PauseMenuFrame {
public:
    static ModuleSpec spec() { return {.name = "PauseMenu", .openedBy = {"pause_menu"}}; }
    // The totals are read once, as the menu loads: they leave out this round's objective rewards.
    // The totals are read before the base exists, so from game(): this menu's host.
    explicit PauseMenu(const Args&) : PauseMenuFrame(CurrencyRow::shownGold(game()), CurrencyRow::shownPlatinum(game()), 45) {}

private:
    struct Tab {
        const char* tag;
        const char* labelKey;
        art::Frame icon;
        bool iconOffsetInPixels;  // the resume and restart icons sit 1 pixel right at any scale
    };
    void addTabs(ObjectId column) override;
    void addStats(ObjectId box) override;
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

void PauseMenu::addStats(ObjectId box) {
    const StatInfo stats[] = {host.getContactStatInfo(true), host.getVisionStatInfo(true), host.getPowerStatInfo(true)};
    const float rows[] = {-20, 5, 30};
    for (int k = 0; k < 3; ++k) StatBar::create(context(), stats[k], true, Layer::HUD, kBase - 3, box, 0, u(rows[k]));
}

}  // namespace

KAP_SCREEN(PauseMenu);

}  // namespace kap
