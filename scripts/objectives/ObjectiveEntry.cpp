#include "scripts/objectives/ObjectiveEntry.h"

#include "scripts/ui/Layout.h"

namespace kap {
namespace {
constexpr const char* kFont = "vorlan_font_description";
constexpr const char* kFailedFont = "vorlan_font_description_red";
}  // namespace

std::string objectiveName(GameHost& host, const Mission& mission) {
    return fillPlaceholders(host.getLocalizedText(mission.getDescription()), formatNumber(mission.getTargetOccurrences()),
                            formatNumber(mission.getEndTarget()));
}

// Right-hand side, by state (x in design units from the entry's centre):
//
//   complete             progress text, 0.5, centred at 125
//   not complete, play   reward amount ending at 145 above the coin at 158, progress text below, ending at 160
//   not complete, menu   reward amount ending at 145 beside the coin at 158; no progress text
//   failed, menu         as in play: a failed objective says so before play too, under its reward
ObjectiveEntry ObjectiveEntry::create(const ScreenContext& ctx, const ObjectiveEntrySpec& spec) {
    auto& scene = ctx.runtime.scene;
    const Units u = ctx.u;
    const int p = spec.priority;
    ObjectiveEntry e;
    e.layer = spec.layer;
    e.priority = p;
    e.gameobject = scene.create("Objective");

    e.box = addFrame(e.gameobject, spec.isMainObjective ? art::sprite_menu::box_small_important : art::sprite_menu::box_small,
                           {.layer = Layer::HUD, .priority = p, .scale = u.scale()});
    const Vec2 box = scene.naturalSize(e.box);
    e.height = box.y;
    const float boxLeft = -box.x * u.s / 2;

    addFrame(e.gameobject, spec.isComplete ? art::sprite_menu::objective_check : art::sprite_menu::objective_gray,
                   {.layer = Layer::HUD, .priority = p - 2, .scale = u.scale(), .offset = {boxLeft + u(3), u(-8)}, .anchor = {0, 0.5f}});

    // A completed objective keeps the normal font even when the host also reports it failed.
    const std::string font = spec.isFailed && !spec.isComplete ? kFailedFont : kFont;
    const TextStyle nameStyle{.font = font, .scale = 0.5f * u.s, .align = TextAlign::Left, .wrapWidth = u(180)};
    const float raise = raiseForLines(measureLines(spec.name, nameStyle));
    // Left-aligned in a box 180 wide centred 30 left of the entry's centre: its left edge at −120.
    e.name = scene.addText(e.gameobject, spec.name, nameStyle,
                           {.layer = spec.layer, .priority = p - 1, .offset = {u(-30 - 90), u(-raise)}, .anchor = {0, 0.5f}});

    scene.setParent(e.gameobject, spec.parent);
    scene.setPosition(e.gameobject, spec.at);

    auto rightAligned = [&](float centreX, float wrap) { return u(centreX + wrap / 2); };
    auto reward = [&](float y, float coinY) {
        const TextStyle amount{.font = kFont, .scale = 0.5f * u.s, .align = TextAlign::Right, .wrapWidth = u(100)};
        scene.addText(e.gameobject, formatNumber(spec.rewardValue), amount,
                      {.layer = Layer::HUD, .priority = p - 2, .offset = {rightAligned(95, 100), u(y)}, .anchor = {1, 0.5f}});
        addFrame(e.gameobject, spec.rewardType == 0 ? art::sprite_menu::coin_gold : art::sprite_menu::coin_platinum,
                       {.layer = Layer::HUD, .priority = p - 2, .scale = u.scale(0.7f), .offset = u(158, coinY)});
    };
    if (spec.isComplete) {
        const TextStyle progress{.font = font, .scale = 0.5f * u.s, .align = TextAlign::Centre, .wrapWidth = u(80)};
        scene.addText(e.gameobject, spec.progressText, progress, {.layer = spec.layer, .priority = p - 1, .offset = u(125, 0)});
    } else if (spec.inGame || spec.isFailed) {
        const TextStyle progress{.font = font, .scale = 0.4f * u.s, .align = TextAlign::Right, .wrapWidth = u(120)};
        scene.addText(e.gameobject, spec.progressText, progress,
                      {.layer = spec.layer, .priority = p - 1, .offset = {rightAligned(100, 120), u(12)}, .anchor = {1, 0.5f}});
        reward(-11, -12);
    } else {
        reward(1, 0);
    }
    return e;
}

}  // namespace kap
