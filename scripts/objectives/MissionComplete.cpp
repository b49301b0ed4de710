// Mission complete: during play, a banner drops from the top with the objective just completed and its
// reward; after a second the reward flies off down and to the left with a cash sound as the host credits
// it, and the banner goes up again.
#include "scripts/objectives/ObjectiveEntry.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task missionComplete(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId banner = args.object(0);
    const Mission* found = host.getMissionControl().getMissionById(int(args.number(2)), int(args.number(1)));
    if (!found) {
        runtime.console.print("MissionComplete: there is no mission " + formatNumber(args.number(2)) + " at venue " +
                           formatNumber(args.number(1)));
        scene.destroy(banner);
        co_return;
    }
    const Mission mission = *found;  // a copy: the host's records may change while the banner shows
    scene.setTag(banner, "NotificationMessage");
    scene.setPosition(banner, {W / 2, u(-64)});
    const ObjectId reward = scene.create({}, banner);

    const TextStyle name{.font = host.getDescriptionFont(), .scale = 0.5f * s, .align = TextAlign::Left, .wrapWidth = u(180)};
    const std::string text = objectiveName(host, mission);
    // Placed by its line count: one line on the centre line, two raised by 8, more by 14.
    const float raise = raiseForLines(measureLines(text, name));
    // Left-aligned in a box 180 wide centred 30 left of the banner's centre: its left edge at −120.
    scene.addText(banner, text, name, {.layer = Layer::HUD, .priority = 125, .offset = u(-120, -raise), .anchor = {0, 0.5f}});
    addFrame(banner, mission.isMainObjective() ? art::sprite_menu::box_small_important : art::sprite_menu::box_small,
             {.layer = Layer::HUD, .priority = 130, .scale = u.scale()});
    // The reward sits in the upper half of the right-hand side and the banner says the objective is
    // complete under it, as a row of the summary in play does; the word stays when the reward flies.
    const TextStyle amount{.font = host.getDescriptionFont(), .scale = 0.5f * s, .align = TextAlign::Right, .wrapWidth = u(335)};
    // Right-aligned in a box 335 wide centred at −30: it ends just left of the coin.
    scene.addText(reward, formatNumber(mission.getRewardValue()), amount,
                  {.layer = Layer::HUD, .priority = 125, .offset = u(-30 + 167.5f, -9), .anchor = {1, 0.5f}});
    const bool gold = mission.getRewardType() == 0;
    addFrame(reward, gold ? art::sprite_menu::coin_gold : art::sprite_menu::coin_platinum,
             {.layer = Layer::HUD, .priority = 125, .scale = u.scale(0.7f), .offset = u(153, -11)});
    const TextStyle done{.font = host.getDescriptionFont(), .scale = 0.4f * s, .align = TextAlign::Right, .wrapWidth = u(120)};
    scene.addText(banner, host.getLocalizedText("OBJECTIVE_COMPLETE"), done,
                  {.layer = Layer::HUD, .priority = 125, .offset = u(155, 12), .anchor = {1, 0.5f}});

    co_await waitForAction(actions.moveBy(banner, 0, u(100), 0.5, Ease::BackOut));
    co_await sleepFor(1.0, banner);
    // A platinum reward flies 30 units lower than a gold one.
    co_await waitForAction(actions.moveBy(reward, u(-350), gold ? u(50) : u(80), 0.5, Ease::BackOut));
    runtime.sound().play(art::sound::cash_register);
    if (gold) host.updateGoldRewardCoins(mission.getRewardValue());
    else host.updatePlatinumRewardCoins(mission.getRewardValue());
    scene.destroy(reward);
    co_await sleepFor(0.5, banner);
    co_await waitForAction(actions.moveBy(banner, 0, u(-100), 0.5, Ease::BackIn));
    scene.destroy(banner);
}

}  // namespace

// The host gives the banner's object and names the mission by venue and number (the record is the host's).
KAP_MODULE(MissionComplete,
           (ModuleSpec{.name = "MissionComplete",
                       .args = {{"banner", ArgKind::Object}, {"venueId", ArgKind::Number, 0.0}, {"missionId", ArgKind::Number, 0.0}},
                       .sample = {0.0, 0.0},
                       .sampleObject = true, .openingPictureFrame = 30}),
           missionComplete);

}  // namespace kap
