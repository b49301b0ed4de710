// Power-up summary: the player's power-ups as a scrolling list. Before play each row has a checkbox and
// "Play Ball" starts the round (or restarts the level, when there is no way back); during play, opened
// from the pause menu, it only lists the active power-ups. Switching the clover either way clears the
// rare power-ups' checkboxes.
#include <vector>

#include "scripts/powerups/PowerUpItem.h"
#include "scripts/ui/ListScreen.h"
#include "scripts/widgets/HelpScreen.h"

namespace kap {
namespace {

constexpr const char* kRoutine = "PowerupSummary";

class PowerUpSummary final : public ListScreen {
public:
    static ModuleSpec spec() {
        return {.name = "PowerUpSummary", .openedBy = {"showPowerUpSummary"},
                .args = {{"inGame", ArgKind::Number, 0.0}, {"restartLevel", ArgKind::Number, 0.0}}, .sample = {0.0, 0.0}};
    }
    explicit PowerUpSummary(const Args& a) : ListScreen("PowerUpSummary", kRoutine), inGame_(a.number(0) == 1), restartLevel_(a.number(1) == 1) {}

    Task show() override;
    Task hide() override;
    /// Clears the checkbox of every rare power-up but `itemId`'s, without telling the host.
    void updateToggle(int itemId);

private:
    void listeners(Listeners& add) override { add.push_back(on<&PowerUpSummary::onToggled>(host.gameReceiver(), this)); }
    void onToggled(const MsgPlayerTogglePowerup& m) {
        if (m.isClover) updateToggle(m.itemId);
    }
    void build();
    Scheduler::WaitAwaiter slideInListening();
    Task start();

    bool inGame_, restartLevel_;
    bool playBall_ = false;
    float totalListHeight_ = 0;
    std::vector<PowerUpItemPtr> rows_;
};

void PowerUpSummary::build() {
    auto& scene = runtime.scene;
    createBackgroundAndRoot();
    const TextStyle title{.font = host.getMidSizeFont(), .scale = 0.6f * s, .align = TextAlign::Centre};
    scene.addText(root_, text(inGame_ ? "ACTIVE_POWER_UPS" : "POWER_UPS"), title,
                  {.layer = Layer::HUD, .priority = 44, .offset = {0, -H / 2 + u(20)}});

    if (!inGame_) host.refreshPowerupList();
    float y = -H / 2 + u(80);
    for (const StoreItem& item : host.getPlayerItems(int(ItemCategory::POWERUP), inGame_)) {
        // During play the active ones; before play every one that is listed before play.
        if (inGame_ ? !item.activated_ : item.id_ < 0) continue;
        rows_.push_back(PowerUpItem::create({.data = item, .layer = Layer::HUD, .priority = 43, .parent = root_, .at = {0, y},
                                             .inGame = inGame_, .restartLevel = restartLevel_}));
        y += u(60);
        totalListHeight_ += u(60);
    }
    // Room below the last row, scaled like the rows.
    totalListHeight_ += u(150);
    addSwipeList(totalListHeight_);

    // Before a restart there is no way back: only "Play Ball" leads on.
    if (!restartLevel_) {
        addCloseButton()->onTouchUp = [self = self<PowerUpSummary>()]() -> Task {
            self->playBall_ = false;
            co_await self->hide();
        };
    }
    if (!inGame_) {
        addContinueButton("Play Ball")->onTouchUp = [self = self<PowerUpSummary>()]() -> Task {
            self->playBall_ = true;
            co_await self->hide();
        };
    }
    addGradient();
}

Task PowerUpSummary::show() {
    build();
    co_await slideInListening();
}

Scheduler::WaitAwaiter PowerUpSummary::slideInListening() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    for (ObjectId o : {root_, static_}) scene.setPosition(o, {-W, H / 2});
    ActionId slide = actions.moveBy(root_, W / 2 + W, 0, 1.0, Ease::BackOut);
    actions.moveBy(static_, W / 2 + W, 0, 1.0, Ease::BackOut);
    // The slide-in hears toggles and the kill too: a clover ticked meanwhile still clears its rows.
    if (!actions.alive(slide)) return waitForAction(slide);
    return listeningWait({onAny<MsgActionCompleted>(Receiver(slide))});
}

void PowerUpSummary::updateToggle(int itemId) {
    for (const auto& row : rows_)
        if (row->data.id_ != itemId && row->data.rareItems_ > 0) row->updateToggle(false);
}

Task PowerUpSummary::start() {
    if (restartLevel_) host.restartGame();
    else host.startKapwinDada();
    co_return;
}

Task PowerUpSummary::hide() {
    if (!beginClosing()) co_return;
    auto keep = self<PowerUpSummary>();
    if (rootAlive()) {
        co_await slideOut();
        destroyAll();
        if (playBall_) {
            // The first-play help comes first while the tutorial option is on or until it has been seen;
            // the round starts when it is closed.
            if (host.isTutorialOn() || !host.tutorialComplete("main_01")) {
                auto help = HelpScreen::load();
                help->show("main_01");
                help->onClose = [restart = restartLevel_]() -> Task {
                    game().setTutorialComplete("main_01");
                    if (restart) game().restartGame();
                    else game().startKapwinDada();
                    co_return;
                };
            } else {
                co_await start();
            }
        }
    } else {
        runtime.console.print("Where'd the power-up summary go?");
    }
    host.killCoroutine(kRoutine);
}

}  // namespace

KAP_SCREEN(PowerUpSummary);

}  // namespace kap
