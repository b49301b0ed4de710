// Countdown: "3", "2", "1" at the screen centre on an object the host gives, each growing to three times
// its size as it fades out, then MsgContinueGame so that the host lets play go on. 2.1 s in all.
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task countdown(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId object = args.object(0);
    runtime.console.print("Count Down Timer");
    scene.setPosition(object, {W / 2, H / 2});
    for (int counter = 3; counter > 0; --counter) {
        const GraphicId number = scene.addText(object, std::to_string(counter), {.font = host.getMidSizeFont(), .scale = s},
                                               {.layer = Layer::HUD, .priority = 150});
        const ActionId fade = actions.alphaBy(object, -1, 0.5, Ease::QuadOut);
        const ActionId grow = actions.scaleBy(object, 2, 2, 0.7, Ease::QuadOut);
        co_await waitForAction(fade);
        co_await waitForAction(grow);
        scene.removeGraphic(number);
        scene.setAlpha(object, 1);
        scene.setScale(object, {1, 1});
    }
    host.sendContinueGame();
}

}  // namespace

KAP_MODULE(timer, (ModuleSpec{.name = "timer", .args = {{"object", ArgKind::Object}}, .sampleObject = true, .openingPictureFrame = 20}), countdown);

}  // namespace kap
