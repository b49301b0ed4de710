// Not-enough-gold prompt: offers to convert the host's platinum amount into its gold amount on one
// button; when the player lacks that platinum too, it gives way to the not-enough-platinum prompt.
#include "scripts/module.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

constexpr const char* kCashSound = "audio/sfx/cash_register.wav";

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class NoGoldMoneyPrompt final : public PopupFrame {
public:
    explicit NoGoldMoneyPrompt(const Args& args)
        : PopupFrame(frameParams()), platinum_(args.number(0)), gold_(args.number(1)) {}

private:
    static PopupParams frameParams() {
        const float s = float(game().menuScale());
        PopupParams p;
        p.rootTag = "NoGoldMoneyPrompt";
        p.created = Created::AtLoad;
        p.textTag = "NoGoldMoneyPromptText";
        p.textPlacement = TextPlacement::OnRoot;
        p.fadedTag = "FadedBG_nomoney";
        p.base = 30;
        p.box.frame = "box_medium";
        p.box.scale = Vec2{s, 1.25f * s};  // a taller box
        p.closeButton = PopupCloseButton::at({-175 * s, -0.75f * frameHeight("box_medium") * s + 20 * s}, s);
        p.tapOutside.present = true;  // priority 29: a tap beside the box closes it
        p.closing = Closing::Shrink;
        p.resumeFlag = true;  // never set: closing never resumes play
        return p;
    }

    void content() override {
        std::string message = replaceAll(text("NOT_ENOUGH_GOLD_MONEY"), "XXX", formatNumber(platinum_));
        message = replaceAll(message, "YYY", formatNumber(gold_));
        addText(message, {0, -35 * s}, descriptionStyle(0.5f * s, 335 * s), 28);

        addPicture(kMenuSheet, "coin_platinum", {-45 * s, 43 * s}, s, 26);
        auto ok = addButton("btn_green", {0, 43 * s}, 28, "buttonOK", formatNumber(platinum_), s);
        ok->onTouchUp = [self = self<NoGoldMoneyPrompt>()]() -> Task {
            if (game().convertPlatinumToGold(self->platinum_, self->gold_)) {
                rt().sound().play(kCashSound);
                co_await self->hide();
            } else {
                // This prompt is gone before the other, which shares its background's tag, opens.
                co_await self->hide();
                game().showNoMoneyPrompt(Args{1.0});
            }
        };
    }

    double platinum_, gold_;
};

Task noGoldMoneyPromptModule(Args args) {
    auto prompt = std::make_shared<NoGoldMoneyPrompt>(args);
    co_await prompt->show();
}

}  // namespace

KAP_SCREEN_MODULE(NoGoldMoneyPrompt, noGoldMoneyPromptModule);

}  // namespace kap
