// A power-up: reported the moment the ball or its magnet touches it, then it flies off or chases the ball.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task powerUpPickup(ScreenContext ctx, Args args) {
    const ObjectId pickup = args.object(0);
    pickup::Touch touch;
    co_await pickup::waitForBall(pickup, touch);
    removeBody(pickup);  // it takes part in no further contacts
    ctx.host.sendPickupCollected("PowerupPickup", pickup);
    if (touch.path == pickup::Path::Direct) {
        ctx.runtime.sound().play(art::sound::collect_powerup);
        co_await pickup::flyToOrigin(ctx.runtime, pickup);
    } else {
        co_await pickup::pursue(ctx.runtime, pickup, touch.attractor, 1, 1, art::sound::collect_powerup);
    }
    ctx.runtime.scene.destroy(pickup);
}

}  // namespace

KAP_MODULE(PowerUpPickup, (ModuleSpec{.name = "PowerUpPickup", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), powerUpPickup);

}  // namespace kap
