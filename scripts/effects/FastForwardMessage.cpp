// Fast-forward label: while the host runs a long flight faster, a small label rises from the bottom edge,
// stays a second and drops away again. It holds nothing up.
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task fastForward(Args args) {
    auto& scene = rt().scene;
    auto& actions = rt().actions;
    GameHost& host = game();
    const float s = float(host.menuScale()), W = float(rt().width()), H = float(rt().height());
    const ObjectId label = args.object(0);
    scene.setPosition(label, {W / 2, H});
    scene.addText(label, host.getLocalizedText("FAST_FORWARD"), {.font = host.getDescriptionFont(), .scale = 0.5f * s},
                  {.layer = Layer::HUD, .priority = 150});
    co_await waitForAction(actions.moveBy(label, 0, -20 * s, 0.5, Ease::BackOut));
    co_await sleepFor(1.0, label);
    co_await waitForAction(actions.moveBy(label, 0, H / 2, 0.5, Ease::BackIn));
}

}  // namespace

KAP_MODULE(FastForwardMessage, (ModuleSpec{.name = "FastForwardMessage", .args = {{"label", ArgKind::Object}}, .sampleObject = true}),
           fastForward);

}  // namespace kap
