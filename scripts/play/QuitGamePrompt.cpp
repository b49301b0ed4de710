// Quit game prompt: a yes/no popup over a pause menu that confirms leaving play for a named menu, or
// restarting the round. It closes itself before asking the host for anything, and never resumes play.
#include "scripts/module.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class QuitGamePrompt final : public PopupFrame {
public:
    explicit QuitGamePrompt(const Args& args)
        : PopupFrame(frameParams()),
          menuToLoad_(args.text(0)),
          inGame_(args.number(1) == 1),
          restartLevel_(args.number(2) == 1) {}

private:
    static PopupParams frameParams() {
        PopupParams p;
        p.rootTag = "QuitGamePrompt";
        p.created = Created::AtLoad;
        p.textTag = "QuitGamePromptText";
        p.textPlacement = TextPlacement::OnRoot;
        p.fadedTag = "FadedBG_p";
        p.base = 30;
        p.box.frame = "box_medium";
        p.closeButton = PopupCloseButton::none();  // only yes and no leave it
        p.swallow.enableAfterOpening = true;
        p.closing = Closing::Own;
        p.resumeFlag = true;  // never set: the prompt leaves play paused
        p.storeKill = true;
        return p;
    }

    void content() override {
        addText(text(inGame_ ? "QUIT_MAIN_GAME" : "QUIT_GAME"), {0, -35 * s}, descriptionStyle(0.5f * s, 355 * s), 28);

        auto yes = addButton("btn_green", {-60 * s, 25 * s}, 28, "buttonYes", "MAIN_YES", s);
        yes->onTouchUp = [self = self<QuitGamePrompt>()]() -> Task {
            co_await self->hide();  // the prompt is gone before the host is asked anything
            self->confirm();
        };
        auto no = addButton("btn_red", {60 * s, 25 * s}, 28, "buttonNo", "MAIN_NO", s);
        no->onTouchUp = [self = self<QuitGamePrompt>()]() -> Task { co_await self->hide(); };
    }

    void confirm() {
        if (inGame_ && restartLevel_) {
            game().refreshPowerupList();
            // With power-ups to choose, the summary restarts the round when the player goes on.
            if (game().getPlayerItems(int(ItemCategory::POWERUP), false).size() > 0) {
                game().showPowerUpSummary({false, true});
            } else {
                game().restartGame();
            }
        } else {
            game().quitGame(menuToLoad_);
        }
    }

    // Background, box and text go together; the objects stay until the fold has surely ended.
    Task closeOwn(const PopupObjects& found, bool /*always animated*/) override {
        auto& actions = rt().actions;
        actions.alphaBy(found.faded, -1, 0.1, Ease::QuadIn);
        actions.scaleBy(found.root, -1, 0, 0.25, Ease::QuadIn);
        co_await ActionHelper::waitForAction(actions.alphaBy(found.text, -1, 0.1, Ease::QuadIn));
        co_await sleepFor(0.5, found.root);
        destroy({found.text, found.faded, found.root});
    }

    std::string menuToLoad_;
    bool inGame_;
    bool restartLevel_;
};

Task quitGamePromptModule(Args args) {
    auto prompt = std::make_shared<QuitGamePrompt>(args);
    co_await prompt->show();
}

}  // namespace

KAP_SCREEN_MODULE(QuitGamePrompt, quitGamePromptModule);

}  // namespace kap
