// Quit game prompt: a yes/no popup over a pause menu that confirms leaving play for a named menu, or
// restarting the round. It closes itself before asking the host for anything, and never resumes play.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

// Background, box and text go together; the objects stay until the fold has surely ended.
Task fadeAllThenWait(const PopupObjects& found, bool /*always animated*/) {
    auto& actions = rt().actions;  // a closing is a plain function: no screen at hand
    actions.alphaBy(found.faded, -1, 0.1, Ease::QuadIn);
    actions.scaleBy(found.root, -1, 0, 0.25, Ease::QuadIn);
    co_await waitForAction(actions.alphaBy(found.text, -1, 0.1, Ease::QuadIn));
    co_await sleepFor(0.5, found.root);
    closings::destroy({found.text, found.faded, found.root});
}

class QuitGamePrompt final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "QuitGamePrompt",
                .openedBy = {"showQuitGamePrompt"},
                .args = {{"menuToLoad", ArgKind::Text, std::string()}, {"inGame", ArgKind::Flag}, {"restartLevel", ArgKind::Flag}},
                .sample = {std::string("main_menu"), 1.0, 0.0},
                .popup = true, .closedBy = CloseControl::tag("buttonNo")};
    }
    explicit QuitGamePrompt(const Args& args)
        : PopupFrame(look()), menuToLoad_(args.text(0)), inGame_(args.number(1) == 1), restartLevel_(args.number(2) == 1) {}

private:
    static PopupLook look() {
        PopupLook l = looks::prompt("QuitGamePrompt");
        l.faded = "FadedBG_p";
        l.swallow.when = PopupSwallow::When::ReEnabledAfterOpening;  // only yes and no leave it
        l.closing = fadeAllThenWait;
        l.after.storeKill = true;
        return l;  // the resume flag is never set: the prompt leaves play paused
    }

    void content() override {
        message(inGame_ ? "QUIT_MAIN_GAME" : "QUIT_GAME");
        yesNo([self = self<QuitGamePrompt>()]() -> Task {
            co_await self->hide();  // the prompt is gone before the host is asked anything
            self->confirm();
        });
    }

    void confirm() {
        if (inGame_ && restartLevel_) {
            host.refreshPowerupList();
            // With power-ups to choose, the summary restarts the round when the player goes on.
            if (host.getPlayerItems(int(ItemCategory::POWERUP), false).size() > 0) {
                host.showPowerUpSummary({false, true});
            } else {
                host.restartGame();
            }
        } else {
            host.quitGame(menuToLoad_);
        }
    }

    std::string menuToLoad_;
    bool inGame_;
    bool restartLevel_;
};

}  // namespace

KAP_SCREEN(QuitGamePrompt);

}  // namespace kap
