// Fast-forward label: while the host runs a long flight faster, a small label rises from the bottom edge,
// stays a second and drops away again. It holds nothing up.
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task fastForward(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    const ObjectId label = args.object(0);
    scene.setPosition(label, {W / 2, H});
    scene.addText(label, host.getLocalizedText("FAST_FORWARD"), {.font = host.getDescriptionFont(), .scale = 0.5f * s},
                  {.layer = Layer::HUD, .priority = 150});
    co_await waitForAction(runtime.actions.moveBy(label, 0, u(-20), 0.5, Ease::BackOut));
    co_await sleepFor(1.0, label);
    co_await waitForAction(runtime.actions.moveBy(label, 0, H / 2, 0.5, Ease::BackIn));
}

}  // namespace

KAP_MODULE(FastForwardMessage, (ModuleSpec{.name = "FastForwardMessage", .args = {{"label", ArgKind::Object}}, .sampleObject = true}),
           fastForward);

}  // namespace kap
