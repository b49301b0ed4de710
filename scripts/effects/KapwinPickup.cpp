// A letter of the hero's name: caught by the ball it flies off, caught by the magnet it chases the ball;
// reported once it has arrived.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task kapwinPickup(Args args) {
    const ObjectId pickup = args.object(0);
    pickup::Touch touch;
    co_await pickup::waitForBall(pickup, touch);
    removeBody(pickup);  // it takes part in no further contacts
    if (touch.path == pickup::Path::Direct) {
        rt().sound().play(art::sound::collect_powerup);
        co_await pickup::flyToOrigin(pickup);
    } else {
        co_await pickup::pursue(pickup, touch.attractor, 1, 1, art::sound::collect_powerup);
    }
    game().sendPickupCollected("KapwinPickup", pickup);
    rt().scene.destroy(pickup);
}

}  // namespace

KAP_MODULE(KapwinPickup, (ModuleSpec{.name = "KapwinPickup", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), kapwinPickup);

}  // namespace kap
