// A coin the ball touched: the host starts it at that moment; it rings, flies off, and is reported.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task coin(Args args) {
    const ObjectId coin = args.object(0);
    removeBody(coin);
    rt().sound().play(art::sound::collect_coin);
    co_await pickup::flyToOrigin(coin);
    game().sendPickupCollected("Coin", coin);
    rt().scene.destroy(coin);
}

}  // namespace

KAP_MODULE(Coin, (ModuleSpec{.name = "Coin", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), coin);

}  // namespace kap
