/*
 * Assembles a list row as one scene object that carries the box, picture and name, with the
 * checkbox and details button as children. create() does this in one pass and returns the row
 * holding handles to its parts. Taps go straight to the host from handlers that capture the host
 * and item values, not the row. updateToggle() works the other way, for a caller that sets the
 * tick itself.
 */
#include "scripts/powerups/PowerUpItem.h"

#include "scripts/ui/Layout.h"

namespace kap {
namespace {
constexpr const char* kHotTub = "POWER_UP_HOT_TUB";
constexpr int kDimmed = 100;  // of 255: the hot tub while the player has no fatigue
}  // namespace

std::shared_ptr<PowerUpItem> PowerUpItem::create(const ScreenContext& ctx, const PowerUpItemSpec& spec) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    // Parts laid over the box take lower numbers: at the default 43 the box has 43, picture and
    // name 42, checkbox and button 41.
    const int p = spec.priority;
    auto row = std::make_shared<PowerUpItem>();
    row->data = spec.data;
    row->gameobject = scene.create("PowerUpItem");
    GraphicId box = addFrame(row->gameobject, art::sprite_menu::box_small, {.layer = Layer::HUD, .priority = p, .scale = u.scale()});
    const Vec2 boxSize = scene.naturalSize(box);
    row->height = boxSize.y;
    const float boxLeft = -boxSize.x * s / 2;

    const bool hotTub = spec.data.name_ == kHotTub;
    // True for every other power-up, so fatigue 0 takes the checkbox from the hot tub alone.
    const bool tired = !hotTub || host.getContactStatInfo().fatigue_ > 0;
    if (!spec.inGame && tired) {
        row->checkbox = ToggleButton::create({.sheet = art::sprite_menu::sheet, .offFrame = art::sprite_menu::btn_checkbox_unchecked.name,
                                              .onFrame = art::sprite_menu::btn_checkbox_checked.name, .layer = Layer::HUD, .priority = p - 2,
                                              .scale = s});
        scene.setParent(row->checkbox->gameobject, row->gameobject);
        scene.setPosition(row->checkbox->gameobject, {boxLeft + u(26), u(-4)});
        // Shown before the handler is set, so the host hears nothing while the row is built.
        if (host.isPowerupActivated(spec.data) == 1) row->checkbox->toggle();
        const bool newStart = !spec.restartLevel;
        row->checkbox->onToggle = [&host = ctx.host, item = spec.data, newStart](ToggleButton&) { host.togglePowerUp(item, newStart); };
    }

    // Play does not matter here: a hot tub at fatigue 0 is dimmed in both kinds of list.
    const bool dimmed = hotTub && !tired;
    row->picture = scene.addFrame(row->gameobject, spec.data.spriteSheetFile_, spec.data.spriteName_,
                                  {.layer = Layer::HUD, .priority = p - 1, .scale = u.scale(0.5f), .offset = {boxLeft + u(80), u(-4)},
                                   .alpha = dimmed ? kDimmed : 255});
    const std::string label = host.getLocalizedText(spec.data.name_);
    const TextStyle style{.font = "vorlan_font_description", .scale = 0.5f * s, .align = TextAlign::Centre, .wrapWidth = u(150)};
    // Measured with the same text and style that are drawn, so the raise matches the wrapped line
    // count.
    row->name = scene.addText(row->gameobject, label, style,
                              {.layer = spec.layer, .priority = p - 1, .offset = u(-12, -raiseForLines(measureLines(label, style))),
                               .alpha = dimmed ? kDimmed : 255});

    scene.setParent(row->gameobject, spec.parent);
    scene.setPosition(row->gameobject, spec.at);

    row->moreInfoButton = Button::create(art::sprite_menu::btn_yellow, {.layer = Layer::HUD, .priority = p - 2,
                                          .parent = row->gameobject, .at = u(120, 0), .scale = s});
    scene.setTag(row->moreInfoButton->gameobject, "MoreInfoButton");
    row->moreInfoButton->setText(host.getLocalizedText("MORE_INFO"));
    row->moreInfoButton->onTap([&host = ctx.host, id = spec.data.id_, inGame = spec.inGame] { host.showPowerUpInfo({double(id), inGame}); });
    return row;
}

// The summary calls this without looking for a checkbox first, so the test keeps a row without one
// from dereferencing null.
void PowerUpItem::updateToggle(bool on) {
    if (checkbox) checkbox->updateToggle(on);
}

}  // namespace kap
