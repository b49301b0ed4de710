#include "runtime/runtime.h"

#include <cassert>

namespace kap {

Runtime::Runtime(const RuntimeConfig& config)
    : assets(console),
      text(console),
      scene(assets, text, console),
      actions(scene, sched),
      modules(sched, console),
      width_(config.width),
      height_(config.height),
      previous_(current_) {
    for (auto& root : config.assetRoots) assets.addRoot(root);
    if (!config.fontList.empty()) text.loadFontList(config.fontList);
    scene.onDestroyed = [this](ObjectId id) {
        sched.dropReceiver(Receiver(id));
        for (Finger& f : fingers_)
            if (f.captured.gen && !scene.zone(f.captured)) f.captured = {};
    };
    sched.setLiveness([this](Receiver r) {
        if (r.kind() == Receiver::Kind::Object) return scene.alive(ObjectId{r.index(), r.gen()});
        return actions.alive(ActionId{r.index(), r.gen()});
    });
    current_ = this;
}

Runtime::~Runtime() {
    // Tasks end first, while this is still the current runtime and every member is alive: a screen
    // held by a task may call into the scene, the actions or the console from its destructor.
    sched.shutdown();
    scene.onDestroyed = nullptr;
    current_ = previous_;
}

Runtime::Finger& Runtime::finger(int id) {
    for (Finger& f : fingers_)
        if (f.id == id) return f;
    fingers_.push_back({id, {}, false});
    return fingers_.back();
}

bool Runtime::heldByAnother(ZoneId z, int id) const {
    for (const Finger& f : fingers_)
        if (f.id != id && f.pressed && f.captured == z) return true;
    return false;
}

// Each finger is a touch of its own. A zone that took one finger ignores the others: a second finger
// never presses, drags or releases a button (or a list) the first one holds.
void Runtime::routeTouch(const TouchInput& t) {
    auto send = [&](ZoneId z, TouchEvent ev) {
        if (const Zone* zone = scene.zone(z)) sched.send(Receiver(zone->owner), MsgTouch{ev, t.x, t.y, z, t.finger});
    };
    Finger& f = finger(t.finger);
    switch (t.kind) {
        case TouchInput::Kind::Press: {
            // A press with no release before it (a lost one): the touch it began is over.
            if (f.pressed && f.captured.gen) send(std::exchange(f.captured, ZoneId{}), TouchEvent::Cancel);
            f.pressed = true;
            const ZoneId under = scene.zoneAt(t.x, t.y);
            f.captured = heldByAnother(under, t.finger) ? ZoneId{} : under;
            send(f.captured, TouchEvent::Down);
            break;
        }
        case TouchInput::Kind::Move: {
            if (!f.pressed || !scene.zone(f.captured)) break;
            const Zone* z = scene.zone(f.captured);
            if (z->enabled && scene.zoneRect(f.captured).contains(t.x, t.y)) {
                send(f.captured, TouchEvent::Drag);
            } else {
                send(std::exchange(f.captured, ZoneId{}), TouchEvent::Cancel);
            }
            break;
        }
        case TouchInput::Kind::Release: {
            f.pressed = false;
            const ZoneId held = std::exchange(f.captured, ZoneId{});
            const ZoneId under = scene.zoneAt(t.x, t.y);
            // The zone that took the touch hears how it ended even when the finger lifts elsewhere (no
            // drag in between, or a zone that appeared under the finger): it must never stay pressed.
            if (held.gen && held != under) send(held, TouchEvent::Cancel);
            // Up goes to the frontmost zone under the finger, whether or not the touch began there,
            // unless another finger holds it.
            if (!heldByAnother(under, t.finger)) send(under, TouchEvent::Up);
            break;
        }
        case TouchInput::Kind::Cancel: {
            f.pressed = false;
            send(std::exchange(f.captured, ZoneId{}), TouchEvent::Cancel);
            break;
        }
    }
    // Fingers lifted and holding nothing are forgotten, so the list stays as short as the fingers down.
    std::erase_if(fingers_, [](const Finger& g) { return !g.pressed && !g.captured.gen; });
}

void Runtime::frame(double dt) {
    ++frameNumber_;
    // 1. touches
    // At most one press or release per frame: a widget's input loop sees one touch event per
    // resumption, so a quick click's release waits for the next frame instead of being lost.
    size_t routed = 0;
    bool edge = false;
    for (; routed < touches_.size(); ++routed) {
        bool isEdge = touches_[routed].kind != TouchInput::Kind::Move;
        if (isEdge && edge) break;
        edge |= isEdge;
        routeTouch(touches_[routed]);
    }
    touches_.erase(touches_.begin(), touches_.begin() + long(routed));
    // 2. frame update
    MsgFrameUpdate update{dt};
    sched.send(kFrameReceiver, update);
    sched.broadcastToObjects(update);
    // 3. tweens and plain waits
    actions.advance(dt);
    // 4. platform-service messages
    if (deliverServices) deliverServices(dt);
    // 5. ready tasks
    sched.runReady();
    // 6. reclaim
    sched.reclaim();
}

Scheduler::WaitAwaiter waitForAction(ActionId action) {
    auto& r = rt();
    if (!r.actions.alive(action)) {
        auto a = r.sched.wait();
        a.rec.skip = true;
        return a;
    }
    return r.sched.wait(onAny<MsgActionCompleted>(Receiver(action)));
}

}  // namespace kap
