// Mission progress: during play, a banner drops from the top with how many of the venue's main (of 5) or
// bonus (of 10) objectives are done, or its own text when all are, and goes up again two seconds later.
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task missionCompleteProgress(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId banner = args.object(0);
    const bool main = args.number(1) == 1;
    scene.setTag(banner, "NotificationMessage");
    scene.setPosition(banner, {W / 2, u(-64)});

    const int venue = host.getLevelId();
    const int done = host.getMissionControl().totalMissionsCompleted(venue, main);
    const int target = main ? 5 : 10;
    const char* key = main ? (done == 5 ? "MAIN_OBJECTIVES_COMPLETE" : "MAIN_OBJECTIVES_PROGRESS")
                           : (done == 10 ? "BONUS_OBJECTIVES_COMPLETE" : "BONUS_OBJECTIVES_PROGRESS");
    const std::string text = fillPlaceholders(host.getLocalizedText(key), formatNumber(done), formatNumber(target));
    const TextStyle style{.font = host.getDescriptionFont(), .scale = 0.6f * s, .wrapWidth = u(300)};
    const float raise = raiseForLines(measureLines(text, style));
    scene.addText(banner, text, style, {.layer = Layer::HUD, .priority = 120, .offset = {0, u(-raise)}});
    addFrame(banner, main ? art::sprite_menu::box_small_important : art::sprite_menu::box_small,
             {.layer = Layer::HUD, .priority = 125, .scale = u.scale()});

    co_await waitForAction(actions.moveBy(banner, 0, u(100), 0.5, Ease::BackOut));
    co_await sleepFor(1.0, banner);
    co_await waitForAction(actions.moveBy(banner, 0, u(-100), 0.5, Ease::BackIn));
    scene.destroy(banner);
}

}  // namespace

KAP_MODULE(MissionCompleteProgress,
           (ModuleSpec{.name = "MissionCompleteProgress",
                       .args = {{"banner", ArgKind::Object}, {"isMainObjective", ArgKind::Number, 0.0}},
                       .sample = {1.0},
                       .sampleObject = true, .openingPictureFrame = 30}),
           missionCompleteProgress);

}  // namespace kap
