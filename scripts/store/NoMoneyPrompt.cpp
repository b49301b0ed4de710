// Not-enough-platinum prompt: tells the player a purchase failed for lack of coins and offers the
// premium store, handing it the in-store flag that later decides who credits bought platinum.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class NoMoneyPrompt final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "NoMoneyPrompt", .openedBy = {"showNoMoneyPrompt"}, .args = {{"inStore", ArgKind::Flag}},
                .sample = {0.0}, .popup = true, .closedBy = CloseControl::tag("buttonNo")};
    }
    explicit NoMoneyPrompt(const Args& args) : PopupFrame(look()), inStore_(args.number(0) == 1 ? 1 : 0) {}

private:
    static PopupLook look() {
        PopupLook l = looks::prompt("NoMoneyPrompt");
        l.faded = "FadedBG_nomoney";
        l.close = PopupClose::fromTop(10, 1.0f);
        return l;  // the resume flag is never set: closing never resumes play
    }

    void content() override {
        message("NOT_ENOUGH_MONEY");
        yesNo([self = self<NoMoneyPrompt>()]() -> Task {
            co_await self->close(false);  // gone at once: the premium store takes its place
            self->host.showBuyPremiumPopup(Args{double(self->inStore_)});
        });
    }

    int inStore_;  // 1 when the chain of screens began in the store
};

}  // namespace

KAP_SCREEN(NoMoneyPrompt);

}  // namespace kap
