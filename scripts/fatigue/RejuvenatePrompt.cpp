// Rejuvenate prompt: restore the character's energy now for platinum. Yes pays (or, short of platinum,
// offers more over this prompt, whose coin totals follow the purchase) and lets play go on; No and the
// close button go back to the fatigue information, play still paused.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class RejuvenatePrompt final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "RejuvenatePrompt", .openedBy = {"showRejuvenatePrompt"}, .args = {{"cost", ArgKind::Number, 0.0}},
                // No and the close button lead back to the fatigue meter: no way out only closes it.
                .sample = {4.0}, .popup = true, .openingPictureFrame = 25,
                .closedBy = CloseControl::tag("buttonPurchase").then("FatigueMeterInfo")};
    }
    explicit RejuvenatePrompt(const Args& args) : PopupFrame(look()), cost_(args.number(0)) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("RejuvenatePrompt", 50);
        l.box.frame = art::sprite_menu::box_medium;
        l.close = PopupClose::fromTop(10);
        l.opening.unfold = 0.7;
        l.opening.textFade = 0.45;
        l.after.resumeFlag = true;
        l.routine = "RejuvenatePrompt";
        l.currencyRow = true;
        return l;
    }

    void content() override {
        const std::string name = text(host.getSelectedCharacter() == 0 ? "PLAYER_KAPWIN" : "PLAYER_DUDUVEDA");
        addText(fillPlaceholders(text("REJUVENATE_MESSAGE"), formatNumber(cost_), name), u(0, -20),
                descriptionStyle(0.5f * s, u(340)), 48);
        addPicture(art::sprite_menu::coin_platinum, u(-105, 24), s, 47);
        addButton(art::sprite_menu::btn_green, u(-60, 25), "buttonHotTub", "MAIN_YES", 48)->onTouchUp =
            [self = self<RejuvenatePrompt>()]() -> Task { co_await self->yes(); };
        addButton(art::sprite_menu::btn_red, u(60, 25), "buttonPurchase", "MAIN_NO", 48)->onTouchUp = backToFatigueInfo();
        if (ButtonPtr close = closeButton()) close->onTouchUp = backToFatigueInfo();
    }

    std::function<Task()> backToFatigueInfo() {
        return [self = self<RejuvenatePrompt>()]() -> Task {
            co_await self->hide();
            self->host.showFatigueInfo({});
        };
    }

    Task yes() {
        if (host.rejuvenatePlayer(cost_)) {
            runtime.sound().play(art::sound::cash_register);
            resume = true;
            co_await hide();
        } else {
            host.showNoMoneyPrompt({});  // over this prompt, which stays open
        }
    }

    double cost_;
};

}  // namespace

KAP_SCREEN(RejuvenatePrompt);

}  // namespace kap
