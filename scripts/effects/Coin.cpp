// A coin the ball touched: the host starts it at that moment; it rings, flies off, and is reported.
#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task coin(ScreenContext ctx, Args args) {
    const ObjectId coin = args.object(0);
    removeBody(coin);
    ctx.runtime.sound().play(art::sound::collect_coin);
    co_await pickup::flyToOrigin(ctx.runtime, coin);
    ctx.host.sendPickupCollected("Coin", coin);
    ctx.runtime.scene.destroy(coin);
}

}  // namespace

KAP_MODULE(Coin, (ModuleSpec{.name = "Coin", .args = {{"pickup", ArgKind::Object}}, .sampleObject = true}), coin);

}  // namespace kap
