// Tutorial list: over the options, a large box of buttons in rows of three, one per tutorial the host
// lists; a tap shows that tutorial's help page in front of the list, which stays until its close button.
#include "scripts/widgets/HelpScreen.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

namespace menu = art::sprite_menu;

class TutorialSelect final : public PopupFrame {
public:
    static ModuleSpec spec() { return {.name = "TutorialSelect", .openedBy = {"showTutorialSelect"}, .popup = true,
                                 .closedBy = CloseControl::frame("btn_close")}; }
    explicit TutorialSelect(const Args&) : PopupFrame(look()) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("TutorialSelect", 30);
        l.faded = "FadedBG2";
        l.box.frame = menu::box_large;
        l.close = PopupClose::fromTop(3);
        l.closing = closings::fadeThenShrink;
        // Killed by name as it closes, though it does not listen.
        l.routine = "TutorialSelect";
        l.listens = false;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(menu::box_large);
        TextStyle title = descriptionStyle(0.8f * s, 355);
        // On the box's top edge at any scale: half the unscaled height sank it behind the first row at scale 2.
        addText(text("HELP_TUTORIALS"), {0, -box.y * s / 2}, title, 28);

        const float x0 = -0.3f * box.x * s, y0 = -0.2f * box.y * s;
        Vec2 at{x0, y0};
        int n = 0;
        for (const TutorialInfo& tutorial : host.getTutorials()) {
            auto b = addButton(menu::btn_green, at, "TutorialButton", tutorial.name_, 28);
            // The page comes in front of the list (its base 20 is in front of 30) and starts nothing on close.
            b->onTap([id = tutorial.spriteId_] { HelpScreen::load()->show(id, true); });
            at.x += u(110);
            if (++n % 3 == 0) at = {x0, at.y + u(55)};
        }
    }
};

}  // namespace

KAP_SCREEN(TutorialSelect);

}  // namespace kap
