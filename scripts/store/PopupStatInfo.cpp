// Stats tutorial: explains the player's stats once, after the first purchase of an item with a stat
// boost (the host opens it); its OK closes it.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class PopupStatInfo final : public PopupFrame {
public:
    static ModuleSpec spec() { return {.name = "PopupStatInfo", .openedBy = {"showPopupStatInfo"}, .popup = true}; }
    explicit PopupStatInfo(const Args&) : PopupFrame(look()) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("PopupStatInfo", 10);  // in front of every other popup of the store
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.closing = closings::fadeThenShrink;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        TextStyle style = descriptionStyle(0.45f * s, box.x * s - u(20));
        style.align = TextAlign::Left;
        // Centred in the box: 10 units to the right, the widest line touched the box's right border.
        addText(text("TUTORIAL_STATS"), u(0, -50), style);
        addButton(art::sprite_menu::btn_green, {0, 0.30f * box.y * s}, "buttonOK", "OK")->onTouchUp =
            [self = self<PopupStatInfo>()]() -> Task { co_await self->hide(); };
    }
};

}  // namespace

KAP_SCREEN(PopupStatInfo);

}  // namespace kap
