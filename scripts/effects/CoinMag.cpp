// A coin the magnet caught: unless it is already near the ball, it chases the ball with a step that grows
// faster than the letters', and rings on arrival; then it is reported.
#include <cmath>

#include "scripts/effects/PickupPaths.h"
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task coinMag(ScreenContext ctx, Args args) {
    const ObjectId coin = args.object(0), ball = args.object(1);
    removeBody(coin);
    const Vec2 c = ctx.runtime.scene.position(coin), b = ctx.runtime.scene.position(ball);
    const float x = std::floor(c.x), y = std::floor(c.y), bx = std::floor(b.x), by = std::floor(b.y);
    // Within 75 pixels of the ball on either axis the coin is collected where it is, silently.
    constexpr float kMargin = 75;
    if ((x < bx - kMargin || x > bx + kMargin) && (y < by - kMargin || y > by + kMargin))
        co_await pickup::pursue(ctx.runtime, coin, ball, 2, 2, art::sound::collect_coin);
    ctx.host.sendPickupCollected("Coin", coin);
    ctx.runtime.scene.destroy(coin);
}

}  // namespace

KAP_MODULE(CoinMag, (ModuleSpec{.name = "CoinMag", .args = {{"pickup", ArgKind::Object}, {"attractor", ArgKind::Object}}, .sampleObject = true}), coinMag);

}  // namespace kap
