// Results menu: when a round is over it banks the round's coins at once, then tells the round's story:
// the box drops in with the totals, the score slides in, the round's gold and then platinum count down
// into the totals with a coin sound each step, and only then do the tabs slide in (restart, objectives,
// venues, main menu, store and, once challenges are open, challenge).
#include "scripts/ui/CurrencyRow.h"
#include "scripts/ui/Screen.h"
#include "scripts/ui/SideTab.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;
namespace icons = art::kp_icons;

constexpr int kBase = 100;

/// How much one step of the gold count takes: big rounds count fast, the last ten coins one by one.
double goldStep(double remaining) {
    return remaining > 1000 ? 500 : remaining > 100 ? 25 : remaining > 10 ? 5 : 1;
}

class ResultsMenu final : public Screen {
public:
    static ModuleSpec spec() {
        return {.name = "ResultsMenu", .openedBy = {"results_menu"}, .args = {{"challengeUnlocked", ArgKind::Number, 0.0}},
                .sample = {0.0}, .openingPictureFrame = 45, .restPictureFrame = 240};
    }
    // Read and banked as the screen loads, before anything is drawn: the balance is safe whatever the
    // player does while the count runs.
    explicit ResultsMenu(const Args& a)
        : challenges_(a.number(0) == 1),
          gold_(CurrencyRow::shownGold(host)),
          platinum_(CurrencyRow::shownPlatinum(host)),
          roundGold_(host.getGoldCoinsEarned()),
          roundPlatinum_(host.getPlatinumCoinsEarned()) {
        // Objective rewards were credited when they were won; only what play collected is added now.
        host.addGoldCoins(roundGold_ - host.getGoldRewardCoinsEarned());
        host.addPlatinumCoins(roundPlatinum_ - host.getPlatinumRewardCoinsEarned());
    }

    Task show() override;
    Task hide() override;

private:
    void addTabs(ObjectId column);
    Task countGold(GraphicId value);
    Task countPlatinum(GraphicId value);

    bool challenges_;
    double gold_, platinum_, roundGold_, roundPlatinum_;
    CurrencyRow row_;
    ObjectId root_;
};

void ResultsMenu::addTabs(ObjectId column) {
    struct Tab {
        const char* tag;
        const char* labelKey;
        art::Frame icon;
        int priority;
    };
    static const Tab tabs[] = {
        {"buttonReplay", "RESTART", menu::btn_replay, 98},        {"buttonObjectives", "OBJECTIVES", menu::btn_objectives, 97},
        {"buttonVenues", "MENU_VENUE_SELECT", menu::btn_venue, 96}, {"buttonMainMenu", "MAIN_MENU", menu::btn_home_small, 95},
        {"buttonStoreMenu", "STORE_TITLE", menu::btn_shop, 95},    {"buttonContinue", "CHALLENGE", menu::btn_play, 95},
    };
    const int count = challenges_ ? 6 : 5;
    // Six tabs sit edge to edge, like the pause menu's, to keep 10 units clear above and below them.
    const float top = challenges_ ? u(-125) : u(-110), gap = challenges_ ? u(50) : u(55);
    for (int k = 0; k < count; ++k) {
        const Tab& tab = tabs[k];
        auto b = sideTab(context(), column, {tab.tag, text(tab.labelKey), tab.icon, tab.priority, top + k * gap, k == 0 || k == 5, 50});
        // Leaving play ends the round's session: one quitGame, whichever tab is tapped first.
        auto quitTo = [this](const char* menu) { return wayOut([this, menu] { host.quitGame(menu); }); };
        switch (k) {
            case 0:
                b->onTap([&host = host] {
                    host.refreshPowerupList();
                    if (host.getPlayerItems(int(ItemCategory::POWERUP), false).size() > 0) host.showPowerUpSummary({false, true});
                    else host.restartGame();
                });
                break;
            case 1: b->onTap([&host = host] { host.showObjectiveSummary({true}); }); break;
            case 2: b->onTouchUp = quitTo("venue_select"); break;
            case 3: b->onTouchUp = quitTo("main_menu"); break;
            case 4: b->onTouchUp = quitTo("shop_menu"); break;
            case 5: b->onTap([&host = host] { host.startChallenge(); }); break;
        }
    }
}

Task ResultsMenu::countGold(GraphicId value) {
    auto& scene = runtime.scene;
    for (double r = roundGold_; r >= 0;) {
        scene.setText(value, formatNumber(r));
        co_await sleepFor(0.02, row_.object);
        const double step = goldStep(r);
        if (r > 0) {
            gold_ += step;
            row_.show(gold_, platinum_);
            runtime.sound().play(art::sound::collect_coin);
        }
        r -= step;
    }
}

Task ResultsMenu::countPlatinum(GraphicId value) {
    auto& scene = runtime.scene;
    for (double p = roundPlatinum_; p >= 0; p -= 1) {
        scene.setText(value, formatNumber(p));
        co_await sleepFor(0.03, row_.object);
        if (p > 0) {
            platinum_ += 1;
            row_.show(gold_, platinum_);
            runtime.sound().play(art::sound::collect_coin);
        }
    }
}

Task ResultsMenu::show() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId root = root_ = scene.create("GameOverMenu");
    const AtlasFrame* frame = runtime.assets.frame(menu::box_large.sheet, menu::box_large.name);
    const float boxH = frame ? float(frame->frameH) : 0;
    const ObjectId box = scene.create("bgObj", root);
    scene.setPosition(box, {0.4f * W, -boxH * s});
    const ObjectId column = scene.create("buttonObj", root);
    scene.setPosition(column, {W + u(70), H / 2});
    addTabs(column);

    addFrame(box, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    scene.addText(box, text("RESULTS"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2 + u(10)}, .anchor = {0.5f, 0}});
    row_ = CurrencyRow::create(root, {-W / 2, H - u(30)}, Layer::HUD, kBase - 2, s, host.getDescriptionFont(), gold_, platinum_);

    // The box drops in and the totals slide in together.
    for (int i = 0; i < 2; ++i) runtime.sound().play(art::sound::woosh2);
    const ActionId drop = actions.moveBy(box, 0, H / 2 + boxH * s, 0.5, Ease::BackOut);
    const ActionId slide = actions.moveBy(row_.object, W / 2 + u(30), 0, 0.5, Ease::BackOut);
    co_await waitForAction(drop);
    co_await waitForAction(slide);

    const TextStyle label{.font = host.getDescriptionFont(), .scale = 0.7f * s, .align = TextAlign::Right};
    const TextStyle number{.font = host.getDescriptionFont(), .scale = 0.7f * s, .align = TextAlign::Left};
    auto row = [&](const char* tag) {
        ObjectId o = scene.create(tag, root);
        scene.setPosition(o, {0, H / 2});
        return o;
    };
    auto slideIn = [&](ObjectId o) {
        runtime.sound().play(art::sound::woosh2);
        return actions.moveBy(o, 0.4f * W, 0, 0.7, Ease::BackOut);
    };
    // Ending 15 units left of the row's origin, or starting 15 units right of it.
    auto before = [&](float dy) { return GraphicStyle{.layer = Layer::HUD, .priority = kBase - 2, .offset = u(-15, dy), .anchor = {1, 0.5f}}; };
    auto after = [&](float dy) { return GraphicStyle{.layer = Layer::HUD, .priority = kBase - 2, .offset = u(15, dy), .anchor = {0, 0.5f}}; };

    const ObjectId score = row("scoreObj");
    scene.addText(score, text("TOTAL_SCORE"), label, before(-30));
    scene.addText(score, formatNumber(host.getScore()), number, after(-30));
    co_await waitForAction(slideIn(score));

    const ObjectId gold = row("coinObj");
    GraphicStyle coin = before(5);
    coin.scale = u.scale(0.45f);
    addFrame(gold, icons::basic_currency_gold_coin_b, coin);
    const GraphicId goldValue = scene.addText(gold, formatNumber(roundGold_), number, after(5));
    co_await waitForAction(slideIn(gold));
    co_await countGold(goldValue);

    const ObjectId platinum = row("platinumObj");
    coin = before(45);
    coin.scale = u.scale(0.45f);
    addFrame(platinum, icons::premium_currency_platinum_coin, coin);
    const GraphicId platinumValue = scene.addText(platinum, formatNumber(roundPlatinum_), number, after(45));
    co_await waitForAction(slideIn(platinum));
    co_await countPlatinum(platinumValue);

    // The tabs rest off screen until now, so none can be pressed before the tally is over.
    runtime.sound().play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(column, u(-120), 0, 0.5, Ease::QuadInOut));
}

Task ResultsMenu::hide() {
    auto& scene = runtime.scene;
    if (!scene.alive(root_)) co_return;
    runtime.sound().play(art::sound::woosh1);
    co_await waitForAction(runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn));
    scene.destroy(root_);
}

}  // namespace

KAP_SCREEN(ResultsMenu);

}  // namespace kap
