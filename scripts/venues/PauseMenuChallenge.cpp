// Challenge pause menu: over a paused challenge, a box titled "PAUSE" with the player's three stats drops
// in, the coin totals as they stand slide in from the left and four tabs from the right edge. Resume and
// Restart close it and hand play back to the host; Venues and Main menu ask through the quit prompt,
// leaving the menu in place under it.
#include "scripts/ui/CurrencyRow.h"
#include "scripts/play/PauseMenuFrame.h"
#include "scripts/ui/SideTab.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

class PauseMenuChallenge final : public PauseMenuFrame {
public:
    static ModuleSpec spec() { return {.name = "PauseMenuChallenge", .openedBy = {"challenge_pause_menu"}, .openingPictureFrame = 15}; }
    // The totals as the menu loads, with nothing subtracted: a challenge's rewards come only at its end.
    explicit PauseMenuChallenge(const Args&)
        : PauseMenuFrame(game().getGoldCoins(), game().getPlatinumCoins(), 50, "PauseMenuChallenge: the menu is gone already") {}

private:
    void addTabs(ObjectId column) override;
    void addStats(ObjectId box) override;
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

void PauseMenuChallenge::addStats(ObjectId box) {
    const StatInfo stats[] = {host.getContactStatInfo(), host.getVisionStatInfo(), host.getPowerStatInfo()};
    for (int k = 1; k <= 3; ++k) StatBar::create(context(), stats[k - 1], false, Layer::HUD, kBase - 3, box, 0, u(-45) + float(k) * u(25));
}

}  // namespace

KAP_SCREEN(PauseMenuChallenge);

}  // namespace kap
