// A ticket rolls in along the ground: the hero collects it (reported), or it rolls off the left of the
// world and is lost (not reported). The ball does not collect tickets.
#include <cstring>

#include "scripts/ui/Screen.h"

namespace kap {
namespace {

bool onHero(const MsgContact& m) { return std::strcmp(m.shapeB, "HERO") == 0; }
bool onWorldLeft(const MsgContact& m) { return std::strcmp(m.shapeB, "WORLD_LEFT") == 0; }

// Lost at the left bound: gone, and nothing sent. Ends with the object when the hero got it first.
Task loseAtTheLeftBound(Scene& scene, ObjectId ticket) {
    co_await wait(on<MsgContact>(Receiver(ticket), &onWorldLeft));
    scene.destroy(ticket);
}

Task ticket(ScreenContext ctx, Args args) {
    const ObjectId ticket = args.object(0);
    ctx.runtime.scene.addAnimated(ticket, "xml_bin/anim_pickup.bin", "pickup_ticket", {.layer = Layer::OBJECTS, .priority = 46});
    ctx.runtime.sched.spawn(loseAtTheLeftBound(ctx.runtime.scene, ticket));
    co_await wait(on<MsgContact>(Receiver(ticket), &onHero));
    ctx.host.sendPickupCollected("Ticket", ticket);
    ctx.runtime.scene.destroy(ticket);
}

}  // namespace

KAP_MODULE(Ticket, (ModuleSpec{.name = "Ticket", .args = {{"ticket", ArgKind::Object}}, .sampleObject = true}), ticket);

}  // namespace kap
