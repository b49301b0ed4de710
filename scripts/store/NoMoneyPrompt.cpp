// Not-enough-platinum prompt: tells the player a purchase failed for lack of coins and offers the
// premium store, handing it the in-store flag that later decides who credits bought platinum.
#include "scripts/module.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class NoMoneyPrompt final : public PopupFrame {
public:
    explicit NoMoneyPrompt(const Args& args) : PopupFrame(frameParams()), inStore_(args.number(0) == 1 ? 1 : 0) {}

private:
    static PopupParams frameParams() {
        PopupParams p;
        p.rootTag = "NoMoneyPrompt";
        p.created = Created::AtLoad;
        p.textTag = "NoMoneyPromptText";
        p.textPlacement = TextPlacement::OnRoot;
        p.fadedTag = "FadedBG_nomoney";
        p.base = 30;
        p.box.frame = "box_medium";
        p.closeButton = PopupCloseButton::fromTop(10, 1.0f);
        p.closing = Closing::Shrink;
        p.resumeFlag = true;  // never set: closing never resumes play
        return p;
    }

    void content() override {
        addText(text("NOT_ENOUGH_MONEY"), {0, -35 * s}, descriptionStyle(0.5f * s, 355 * s), 28);

        auto yes = addButton("btn_green", {-60 * s, 25 * s}, 28, "buttonYes", "MAIN_YES", s);
        yes->onTouchUp = [self = self<NoMoneyPrompt>()]() -> Task {
            co_await self->hide(false);  // gone at once: the premium store takes its place
            game().showBuyPremiumPopup(Args{double(self->inStore_)});
        };
        auto no = addButton("btn_red", {60 * s, 25 * s}, 28, "buttonNo", "MAIN_NO", s);
        no->onTouchUp = [self = self<NoMoneyPrompt>()]() -> Task { co_await self->hide(); };
    }

    int inStore_;  // 1 when the chain of screens began in the store
};

Task noMoneyPromptModule(Args args) {
    auto prompt = std::make_shared<NoMoneyPrompt>(args);
    co_await prompt->show();
}

}  // namespace

KAP_SCREEN_MODULE(NoMoneyPrompt, noMoneyPromptModule);

}  // namespace kap
