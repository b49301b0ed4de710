// Power-up summary: the player's power-ups as a scrolling list. Before play each row has a checkbox and
// "Play Ball" starts the round (or restarts the level, when there is no way back); during play, opened
// from the pause menu, it only lists the active power-ups. Switching the clover either way clears the
// rare power-ups' checkboxes.
#include <vector>

#include "scripts/powerups/PowerUpItem.h"
#include "scripts/ui/ListScreen.h"

namespace kap {
namespace {

constexpr const char* kRoutine = "PowerupSummary";

class PowerUpSummary final : public ListScreen {
public:
    static ModuleSpec spec() {
        return {.name = "PowerUpSummary", .openedBy = {"showPowerUpSummary"},
                .args = {{"inGame", ArgKind::Number, 0.0}, {"restartLevel", ArgKind::Number, 0.0}}, .sample = {0.0, 0.0}, .openingPictureFrame = 30};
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
    /// The way out: with `playBall` the round (or the restart) starts, after the first-play help when due.
    Way leaveTo(bool playBall);

    bool inGame_, restartLevel_;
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
        rows_.push_back(PowerUpItem::create(context(), {.data = item, .layer = Layer::HUD, .priority = 43, .parent = root_, .at = {0, y},
                                             .inGame = inGame_, .restartLevel = restartLevel_}));
        y += u(60);
        totalListHeight_ += u(60);
    }
    // Room below the last row, scaled like the rows.
    totalListHeight_ += u(150);
    addSwipeList(totalListHeight_);

    // Before a restart there is no way back: only "Play Ball" leads on.
    if (!restartLevel_) {
        addCloseButton()->onTouchUp = wayOut(leaveTo(false));
    }
    if (!inGame_) addContinueButton("Play Ball")->onTouchUp = wayOut(leaveTo(true));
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

Screen::Way PowerUpSummary::leaveTo(bool playBall) {
    return [this, playBall] {
        if (playBall) startPlay(restartLevel_ ? PlayStart::Restart : PlayStart::NewRound);
        host.killCoroutine(kRoutine);
    };
}

Task PowerUpSummary::hide() {
    if (!rootAlive()) {
        runtime.console.print("Where'd the power-up summary go?");
        co_return;
    }
    co_await slideOut();
    destroyAll();
}

}  // namespace

KAP_SCREEN(PowerUpSummary);

}  // namespace kap
