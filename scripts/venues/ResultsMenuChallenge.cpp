// Challenge results menu: when a challenge is over, the box drops in saying whether it was won, the
// player's score slides in and, after a win, the reward: the reward items on the first win, else the
// coins collected, which are then counted into the gold total on screen. The tabs replay the challenge,
// leave for the venue map, the main menu or the store, and after a win that opened a venue, go on to it.
#include "scripts/ui/CurrencyRow.h"
#include "scripts/ui/Screen.h"
#include "scripts/ui/SideTab.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;
namespace icons = art::kp_icons;

constexpr int kBase = 100;

/// How much one step of the coin count takes: each step is smaller than the way to the next threshold,
/// so the total rises by exactly the coins counted.
double coinStep(double remaining) { return remaining > 1000 ? 500 : remaining > 100 ? 25 : remaining > 10 ? 5 : 1; }

class ResultsMenuChallenge final : public Screen {
public:
    static ModuleSpec spec() {
        return {.name = "ResultsMenuChallenge", .openedBy = {"challenge_results_menu"},
                .args = {{"result", ArgKind::Number, 0.0}, {"alreadyCompleted", ArgKind::Number, 0.0}, {"nextVenue", ArgKind::Number, -1.0}},
                .sample = {1.0, 0.0, 4.0}, .openingPictureFrame = 45,
                .restPictureFrame = 300};
    }
    // Read as the menu loads; the host has credited what the challenge gave, and this menu only shows it.
    explicit ResultsMenuChallenge(const Args& a)
        : won_(a.number(0) == 1),
          firstWin_(a.number(1) == 0),
          nextVenue_(int(a.number(2, -1))),
          gold_(CurrencyRow::shownGold(host)),
          platinum_(CurrencyRow::shownPlatinum(host)),
          coins_(host.getGoldCoinsEarned()) {}

    Task show() override;
    Task hide() override;

private:
    bool continues() const { return won_ && nextVenue_ != -1; }
    void addTabs(ObjectId column);
    void goOn();
    Task countCoins(GraphicId value);

    bool won_, firstWin_;
    int nextVenue_;
    double gold_, platinum_, coins_;
    CurrencyRow row_;
    ObjectId root_;
};

void ResultsMenuChallenge::addTabs(ObjectId column) {
    struct Tab {
        const char* tag;
        const char* labelKey;
        art::Frame icon;
        int priority;
    };
    static const Tab tabs[] = {
        {"buttonReplay", "RESTART", menu::btn_replay, 98},    {"buttonVenue", "MENU_VENUE_SELECT", menu::btn_venue, 97},
        {"buttonMain", "MAIN_MENU", menu::btn_home_small, 96}, {"buttonStoreMenu", "STORE_TITLE", menu::btn_shop, 95},
        {"buttonContinue", "NEXT_VENUE", menu::btn_play, 95},
    };
    const int count = continues() ? 5 : 4;
    const float top = continues() ? u(-110) : u(-80);
    // Leaving play ends the challenge's session: one quitGame, whichever tab is tapped first.
    auto quitTo = [this](const char* menu) { return wayOut([this, menu] { host.quitGame(menu); }); };
    for (int k = 0; k < count; ++k) {
        auto b = sideTab(context(), column, {tabs[k].tag, text(tabs[k].labelKey), tabs[k].icon, tabs[k].priority, top + float(k) * u(55), false, 50});
        switch (k) {
            case 0: b->onTap([&host = host] { host.restartGame(); }); break;
            case 1: b->onTouchUp = quitTo("venue_select"); break;
            case 2: b->onTouchUp = quitTo("main_menu"); break;
            case 3: b->onTouchUp = quitTo("shop_menu"); break;
            case 4: b->onTap([self = self<ResultsMenuChallenge>()] { self->goOn(); }); break;
        }
    }
}

// On to the next venue as far as the player may go: one still to buy opens its popup over the map.
void ResultsMenuChallenge::goOn() {
    if (needsBuying(host.getVenueInfo(nextVenue_))) {
        host.quitGame("venue_select");
        host.showVenuePopup({double(nextVenue_)});
        return;
    }
    host.setCurrentVenue(nextVenue_);
    host.refreshPowerupList();
    if (!host.getPlayerItems(int(ItemCategory::POWERUP), false).empty()) host.showPowerUpSummary({false, false});
    else host.startKapwinDada();
}

Task ResultsMenuChallenge::countCoins(GraphicId value) {
    auto& scene = runtime.scene;
    for (double c = coins_; c >= 0;) {
        scene.setText(value, formatNumber(c));
        co_await sleepFor(0.02, row_.object);
        const double step = coinStep(c);
        if (c > 0) {
            gold_ += step;
            row_.show(gold_, platinum_);
            runtime.sound().play(art::sound::collect_coin);
        }
        c -= step;
    }
}

Task ResultsMenuChallenge::show() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId root = root_ = scene.create("GameOverMenu");
    const AtlasFrame* frame = runtime.assets.frame(menu::box_large.sheet, menu::box_large.name);
    const float boxH = frame ? float(frame->frameH) : 0;
    const ObjectId box = scene.create("bgObj", root);
    scene.setPosition(box, {0.4f * W, -boxH * s});
    const ObjectId column = scene.create("buttonObj", root);
    scene.setPosition(column, {W + u(70), H / 2});
    const ObjectId score = scene.create("scoreObj", root), reward = scene.create("rewardObj", root),
                   rewardItems = scene.create("rewardItemObj", root);
    scene.create("coinObj", root);
    scene.create("platinumObj", root);
    addTabs(column);

    addFrame(box, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    scene.addText(box, text(won_ ? "RESULTS_YOU_WIN" : "RESULTS_YOU_LOSE"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2 + u(10)}, .anchor = {0.5f, 0}});
    row_ = CurrencyRow::create(root, {-W / 2, H - u(30)}, Layer::HUD, kBase - 2, s, host.getDescriptionFont(), gold_, platinum_);

    for (int i = 0; i < 2; ++i) runtime.sound().play(art::sound::woosh2);
    const ActionId drop = actions.moveBy(box, 0, H / 2 + boxH * s, 0.5, Ease::BackOut);
    const ActionId slide = actions.moveBy(row_.object, W / 2 + u(30), 0, 0.5, Ease::BackOut);
    co_await waitForAction(drop);
    co_await waitForAction(slide);

    const TextStyle small{.font = host.getDescriptionFont(), .scale = 0.7f * s};
    const GraphicStyle style{.layer = Layer::HUD, .priority = kBase - 2};
    TextStyle label = small, number = small;
    label.align = TextAlign::Right;
    number.align = TextAlign::Left;
    scene.addText(score, text("TOTAL_SCORE"), label, {.layer = Layer::HUD, .priority = kBase - 2, .offset = u(-15, -30), .anchor = {1, 0.5f}});
    scene.addText(score, formatNumber(host.getScore()), number, {.layer = Layer::HUD, .priority = kBase - 2, .offset = u(15, -30), .anchor = {0, 0.5f}});
    scene.setPosition(score, {0, H / 2});
    runtime.sound().play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(score, 0.4f * W, 0, 1.0, Ease::BackOut));

    GraphicId coinValue;
    if (won_) {
        scene.addText(reward, text("RESULTS_REWARD"), small, style);
        scene.setPosition(reward, {0.4f * W, 0});
        runtime.sound().play(art::sound::woosh2);
        co_await waitForAction(actions.moveBy(reward, 0, H / 2, 0.7, Ease::BackOut));
        if (firstWin_) {
            const std::vector<StoreItem> items = host.getRewardItems();
            const float m = float(items.size());
            for (size_t k = 0; k < items.size(); ++k)
                // The icons are named by the host's records, so they are looked up by name.
                scene.addFrame(rewardItems, items[k].iconSpriteSheetFile_, items[k].iconSpriteName_,
                               {.layer = Layer::HUD, .priority = kBase - 2, .scale = u.scale(0.6f),
                                .offset = {-(m - 1) * u(35) + float(k) * u(70), u(40)}});
            scene.setPosition(rewardItems, {0.4f * W, H / 2});
        } else {
            addFrame(rewardItems, icons::basic_currency_gold_coin_b, {.layer = Layer::HUD, .priority = kBase - 2, .scale = u.scale(0.6f), .offset = u(0, 40)});
            TextStyle coins{.font = host.getDescriptionFont(), .scale = s, .align = TextAlign::Right};
            coinValue = scene.addText(rewardItems, formatNumber(coins_), coins,
                                      {.layer = Layer::HUD, .priority = kBase - 2, .offset = u(-30, 40), .anchor = {1, 0.5f}});
            scene.setPosition(rewardItems, {0.5f * W, H / 2});
        }
        scene.setAlpha(rewardItems, 0);
        co_await waitForAction(actions.alphaBy(rewardItems, 1, 0.5, Ease::BackIn));
        runtime.sound().play(art::sound::collect_powerup);
    }

    runtime.sound().play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(column, u(-120), 0, 0.5, Ease::QuadInOut));
    if (won_ && !firstWin_) co_await countCoins(coinValue);
}

// Closing only: the menu a tab leaves for is its way out, taken once the slide has ended.
Task ResultsMenuChallenge::hide() {
    auto& scene = runtime.scene;
    if (!scene.alive(root_)) {
        runtime.console.print("ResultsMenuChallenge: the menu is gone already; no menu is loaded");
        co_return;
    }
    co_await waitForAction(runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn));
    scene.destroy(root_);
}

}  // namespace

KAP_SCREEN(ResultsMenuChallenge);

}  // namespace kap
