#pragma once
// A tab of the column that pause and results menus stick out of the right edge: the blue tab frame at
// the menu scale with its label 15 units below its centre and an icon 10 units above.
#include "scripts/ui/Context.h"
#include "scripts/widgets/Button.h"

namespace kap {

struct SideTabSpec {
    const char* tag;
    std::string label;        // the shown text
    art::Frame icon;
    int priority;
    float y;                  // on the column, in pixels
    bool iconOffsetInPixels;  // the icon sits 1 pixel right at any scale (play and replay icons)
    float edgeRoom = 0;       // design units from the tab's centre at rest to the screen's right edge: the
                              // label narrows to stay on the part that shows (0: the whole tab shows)
};

inline ButtonPtr sideTab(const ScreenContext& ctx, ObjectId column, const SideTabSpec& tab) {
    const float s = ctx.s;
    auto b = Button::create(art::sprite_menu::tab_blue, {.layer = Layer::HUD, .priority = tab.priority, .parent = column,
                                                         .at = {0, tab.y}, .scale = s});
    ctx.runtime.scene.setTag(b->gameobject, tab.tag);
    b->setText(tab.label, {}, 0.4f, 0, 15 * s);
    // A long label ("Objectives") would run off the screen's edge with the part of the tab beyond it.
    if (tab.edgeRoom > 0) {
        const float width = ctx.runtime.scene.naturalSize(b->text()).x * 0.4f * s, room = 2 * (tab.edgeRoom - 4) * s;
        if (width > room) b->setText(tab.label, {}, 0.4f * room / width, 0, 15 * s);
    }
    b->addOverlaySprite(tab.icon.sheet, tab.icon.name, 1.0f, tab.iconOffsetInPixels ? 1.0f : s, -10 * s);
    return b;
}

}  // namespace kap
