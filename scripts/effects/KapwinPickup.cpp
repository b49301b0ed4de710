// A letter of the hero's name: caught by the ball it flies off, caught by the magnet it chases the ball;
// reported once it has arrived.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task kapwinPickup(ScreenContext ctx, Args args) {
    const ObjectId pickup = args.object(0);
    pickup::Touch touch;
    co_await pickup::waitForBall(pickup, touch);
    removeBody(pickup);  // it takes part in no further contacts
    if (touch.path == pickup::Path::Direct) {
        ctx.runtime.sound().play(art::sound::collect_powerup);
        co_await pickup::flyToOrigin(ctx.runtime, pickup);
    } else {
        co_await pickup::pursue(ctx.runtime, pickup, touch.attractor, 1, 1, art::sound::collect_powerup);
    }
    ctx.host.sendPickupCollected("KapwinPickup", pickup);
    ctx.runtime.scene.destroy(pickup);
}

}  // namespace

KAP_MODULE(KapwinPickup, (ModuleSpec{.name = "KapwinPickup", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), kapwinPickup);

}  // namespace kap
