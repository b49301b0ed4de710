#pragma once
// A store tip: one text over the store in a large box with OK, in front of every other popup of the store.
#include "scripts/widgets/PopupFrame.h"

namespace kap {

class TipPopup : public PopupFrame {
protected:
    TipPopup(const char* tag, const char* textKey) : PopupFrame(look(tag)), textKey_(textKey) {}

private:
    static PopupLook look(const char* tag) {
        PopupLook l = looks::panel(tag, 10);
        l.faded = "FadedBG2";
        l.box.frame = art::sprite_menu::box_large;
        l.closing = closings::fadeThenShrink;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);
        // 30 units clear of each side of the box: its border and room to breathe.
        TextStyle style = descriptionStyle(0.45f * s, box.x * s - u(60));
        style.align = TextAlign::Left;
        addText(text(textKey_), u(0, -50), style);
        addButton(art::sprite_menu::btn_green, {0, 0.30f * box.y * s}, "buttonOK", "OK")->onTouchUp =
            [self = self<TipPopup>()]() -> Task { co_await self->hide(); };
    }

    const char* textKey_;
};

}  // namespace kap
