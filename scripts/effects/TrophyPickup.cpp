// A trophy: flies off silently when the ball touches it, or chases the ball and rings when the magnet
// catches it; reported once it has arrived.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task trophyPickup(ScreenContext ctx, Args args) {
    const ObjectId pickup = args.object(0);
    pickup::Touch touch;
    co_await pickup::waitForBall(pickup, touch);
    removeBody(pickup);  // it takes part in no further contacts
    if (touch.path == pickup::Path::Direct) {
        co_await pickup::flyToOrigin(ctx.runtime, pickup);
    } else {
        co_await pickup::pursue(ctx.runtime, pickup, touch.attractor, 1, 1, art::sound::collect_powerup);
    }
    ctx.host.sendPickupCollected("TrophyPickup", pickup);
    ctx.runtime.scene.destroy(pickup);
}

}  // namespace

KAP_MODULE(TrophyPickup, (ModuleSpec{.name = "TrophyPickup", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), trophyPickup);

}  // namespace kap
