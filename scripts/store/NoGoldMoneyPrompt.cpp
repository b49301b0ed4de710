// Not-enough-gold prompt: offers to convert the host's platinum amount into its gold amount on one
// button; when the player lacks that platinum too, it gives way to the not-enough-platinum prompt.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class NoGoldMoneyPrompt final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "NoGoldMoneyPrompt", .openedBy = {"showNoGoldMoneyPrompt"},
                .args = {{"platinum", ArgKind::Number, 0.0}, {"gold", ArgKind::Number, 0.0}}, .sample = {5.0, 500.0},
                .popup = true, .closedBy = CloseControl::besideTheBox()};
    }
    explicit NoGoldMoneyPrompt(const Args& args) : PopupFrame(&look), platinum_(args.number(0)), gold_(args.number(1)) {}

private:
    static PopupLook look(const ScreenContext& ctx) {
        const float s = ctx.s;
        PopupLook l = looks::prompt("NoGoldMoneyPrompt");
        l.faded = "FadedBG_nomoney";
        l.box.scale = Vec2{s, 1.25f * s};  // a taller box
        l.close = PopupClose::at({-175 * s, -0.75f * frameSize(art::sprite_menu::box_medium).y * s + 20 * s});
        l.tapOutside = PopupTapOutside{};  // priority 29: a tap beside the box closes it
        return l;  // the resume flag is never set: closing never resumes play
    }

    void content() override {
        addText(fillPlaceholders(text("NOT_ENOUGH_GOLD_MONEY"), formatNumber(platinum_), formatNumber(gold_)), u(0, -35),
                descriptionStyle(0.5f * s, u(300)));  // clear of the box's sides, like every prompt's message
        auto ok = priceButton(true, platinum_, u(0, 43), "buttonOK");
        ok->onTouchUp = [self = self<NoGoldMoneyPrompt>()]() -> Task { co_await self->convert(); };
    }

    Task convert() {
        if (host.convertPlatinumToGold(platinum_, gold_)) {
            runtime.sound().play(art::sound::cash_register);
            co_await hide();
        } else {
            // This prompt is gone before the other, which shares its background's tag, opens.
            co_await hide();
            host.showNoMoneyPrompt(Args{1.0});
        }
    }

    double platinum_, gold_;
};

}  // namespace

KAP_SCREEN(NoGoldMoneyPrompt);

}  // namespace kap
