// Fatigue meter info: the rest still needed, counted down live, and the two cures: a hot tub (while the
// player owns one) and rejuvenating for platinum; or, when rested, that the player has full energy.
// Play is paused while it is open; its close button lets play go on.
#include <algorithm>
#include <cmath>

#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class FatigueMeterInfo final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "FatigueMeterInfo", .openedBy = {"showFatigueInfo"},
                .args = {{"timeLeft", ArgKind::Number, 0.0}, {"hotTubOwned", ArgKind::Flag}},
                .sample = {3725.0, 1.0}, .popup = true, .openingPictureFrame = 25,
                .closedBy = CloseControl::frame("btn_close")};
    }
    explicit FatigueMeterInfo(const Args& args)
        : PopupFrame(look()), timeLeft_(args.number(0)), hotTubOwned_(args.number(1) == 1 ? 1 : 0) {}

    Task run() override {
        co_await show();
        host.pauseGame();
        co_await countDown();
    }

private:
    static PopupLook look() {
        PopupLook l = looks::panel("FatigueMeterInfo", 40);
        l.faded = "FadedBG_p";
        l.box.frame = art::sprite_menu::box_medium;
        l.close = PopupClose::fromTop(10);
        l.close.resumes = true;
        l.opening.unfold = 0.7;
        l.after.resumeFlag = true;
        return l;
    }

    void content() override {
        runtime.scene.setTag(textObject(), "FatigueMeterTimerText");
        if (!(timeLeft_ > 0)) {
            addText(text("FULL_ENERGY"), {0, 0}, descriptionStyle(0.5f * s, u(355)));
            return;
        }
        addText(text("TIMER_MESSAGE"), u(10, -35), descriptionStyle(0.5f * s, u(355)));
        timeText_ = addText(clockText(timeLeft_), u(10, -10), descriptionStyle(0.6f * s, u(355)));
        if (hotTubOwned_) {
            auto hotTub = addButton(art::sprite_menu::btn_green, u(-60, 25), "buttonHotTub", "USE_POWERUP");
            hotTub->onTouchUp = [self = self<FatigueMeterInfo>()]() -> Task { co_await self->useHotTub(); };
            hotTub_ = hotTub;
        }
        auto rejuvenate = addButton(art::sprite_menu::btn_green, u(hotTubOwned_ ? 60 : 0, 25), "buttonPurchase", "FATIGUE_REJUVENATE");
        rejuvenate->onTouchUp = [self = self<FatigueMeterInfo>()]() -> Task {
            co_await self->hide();  // the resume flag is still clear: play stays paused for the prompt
            self->host.showRejuvenatePrompt({});
        };
        rejuvenate_ = rejuvenate;
    }

    std::string clockText(double seconds) const { return fillClock(text("FATIGUE_TIMER"), seconds); }

    // The text changes once per whole second. Between whole seconds the frames are counted; at each the
    // host's deadline is taken, so the countdown is the rest's own, however long the frames took.
    Task countDown() {
        while (timeLeft_ > 0) {
            double dt = 0;
            co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [&dt](const MsgFrameUpdate& m) {
                dt = m.time;
                return true;
            }));
            if (!runtime.scene.alive(textObject())) continue;
            const double whole = std::floor(timeLeft_);
            timeLeft_ -= dt;
            if (timeLeft_ > whole) continue;
            timeLeft_ = std::min(timeLeft_, host.getFatigueTime());
            runtime.scene.setText(timeText_, clockText(timeLeft_));
        }
    }

    Task useHotTub() {
        hotTubOwned_ = host.useFatiguePowerUp();
        const double left = host.getFatigueTime();
        if (left <= 0) {
            resume = true;
            co_await hide();
            co_return;
        }
        timeLeft_ = left;
        co_await refresh();
    }

    Task refresh() {
        auto& actions = runtime.actions;
        auto& scene = runtime.scene;
        co_await waitForAction(actions.alphaBy(textObject(), -1, 0.1, Ease::QuadIn));
        co_await waitForAction(actions.scaleBy(root(), -1, 0, 0.25, Ease::QuadIn));
        if (!hotTubOwned_) {
            if (ButtonPtr hotTub = hotTub_.lock()) hotTub->hide();
            if (ButtonPtr rejuvenate = rejuvenate_.lock())
                scene.setPosition(rejuvenate->gameobject, {0, scene.position(rejuvenate->gameobject).y});
        }
        scene.setPosition(textObject(), {W / 2, H / 2});
        scene.setAlpha(textObject(), 0);
        scene.setPosition(root(), {W / 2, H / 2});
        scene.setScale(root(), {0, 1});
        co_await waitForAction(actions.scaleBy(root(), 1, 0, 0.45, Ease::BackOut));
        co_await waitForAction(actions.alphaBy(textObject(), 1, 0.15, Ease::QuadOut));
    }

    Task closed() override {
        timeLeft_ = 0;  // the countdown ends at its next test
        co_return;
    }

    double timeLeft_;
    int hotTubOwned_;
    GraphicId timeText_;
    // Weak: each button lives in its input task, and its handler holds this popup.
    std::weak_ptr<Button> hotTub_, rejuvenate_;
};

}  // namespace

KAP_SCREEN(FatigueMeterInfo);

}  // namespace kap
