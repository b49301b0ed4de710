/*
 * Builds the pause menu beyond the screen's edges and slides it in, and on closing slides it out
 * and destroys it. The root carries box, tabs and coin row, while the darkening image is a
 * separate object, so it fades in place as the root moves. Subclasses fill the column and box
 * through two hooks, called before anything moves.
 */
#include "scripts/play/PauseMenuFrame.h"

#include "scripts/ui/CurrencyRow.h"

namespace kap {

namespace menu = art::sprite_menu;

Task PauseMenuFrame::show() {
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    root_ = scene.create("PauseMenu");
    const AtlasFrame* frame = runtime.assets.frame(menu::box_large.sheet, menu::box_large.name);
    const float boxH = frame ? float(frame->frameH) : 0;
    const ObjectId box = scene.create("bgObj", root_);
    scene.setPosition(box, {0.4f * W, -boxH * s});
    faded_ = scene.create("FadedBG_pause");
    scene.setPosition(faded_, {W / 2, H / 2});
    const ObjectId column = scene.create("buttonObj", root_);
    scene.setPosition(column, {W, H / 2});

    // Lower priorities draw in front, so kBase keeps this image behind the rest.
    const GraphicId image = scene.addImage(faded_, art::image::menu_bg_background, {.layer = Layer::HUD, .priority = kBase, .alpha = 200});
    // Each axis on its own, so that the image covers a screen of any aspect.
    if (Vec2 size = scene.naturalSize(image); size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});

    addTabs(column);

    addFrame(box, menu::box_large, {.layer = Layer::HUD, .priority = kBase - 1, .scale = u.scale()});
    addStats(box);
    scene.addText(box, text("PAUSE"), {.font = host.getMidSizeFont(), .scale = s},
                  {.layer = Layer::HUD, .priority = kBase - 2, .offset = {0, -boxH * s / 2 + u(10)}, .anchor = {0.5f, 0}});

    // Starts at -W / 2; the slide of W / 2 + u(30) leaves it at u(30).
    CurrencyRow row = CurrencyRow::create(root_, {-W / 2, H - u(30)}, Layer::HUD, kBase - 2, s, host.getDescriptionFont(), gold_, platinum_);

    for (int i = 0; i < 3; ++i) runtime.sound().play(art::sound::woosh2);
    // Cancels the starting height of -boxH * s, so the box's centre lands on H / 2. All three
    // moves start before the first wait and so run together.
    const ActionId drop = actions.moveBy(box, 0, H / 2 + boxH * s, 0.5, Ease::BackOut);
    const ActionId slide = actions.moveBy(row.object, W / 2 + u(30), 0, 0.5, Ease::BackOut);
    const ActionId tabsIn = actions.moveBy(column, -u(tabsIn_), 0, 0.5, Ease::QuadInOut);
    co_await waitForAction(drop);
    co_await waitForAction(slide);
    co_await waitForAction(tabsIn);
}

Task PauseMenuFrame::hide() {
    auto& scene = runtime.scene;
    if (scene.alive(root_)) {
        runtime.sound().play(art::sound::woosh1);
        runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn);
        // Only the fade is awaited: the slide must not outlast it, or the root is destroyed
        // midway.
        co_await waitForAction(runtime.actions.alphaBy(faded_, -1, 0.5, Ease::QuadIn));
        scene.destroy(root_);
        scene.destroy(faded_);
    } else if (!goneLine_.empty()) {
        runtime.console.print(goneLine_);
    }
    // Reached even when the menu was already gone.
    host.killStoreRoutine();
}

}  // namespace kap
