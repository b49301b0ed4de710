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
        if (captured_.gen && !scene.zone(captured_)) captured_ = {};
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

void Runtime::routeTouch(const TouchInput& t) {
    auto send = [&](ZoneId z, TouchEvent ev) {
        if (const Zone* zone = scene.zone(z)) sched.send(Receiver(zone->owner), MsgTouch{ev, t.x, t.y, z});
    };
    switch (t.kind) {
        case TouchInput::Kind::Press: {
            // A press with no release before it (a lost one): the touch it began is over.
            if (pressed_ && captured_.gen) send(std::exchange(captured_, ZoneId{}), TouchEvent::Cancel);
            pressed_ = true;
            captured_ = scene.zoneAt(t.x, t.y);
            send(captured_, TouchEvent::Down);
            break;
        }
        case TouchInput::Kind::Move: {
            if (!pressed_ || !scene.zone(captured_)) break;
            const Zone* z = scene.zone(captured_);
            if (z->enabled && scene.zoneRect(captured_).contains(t.x, t.y)) {
                send(captured_, TouchEvent::Drag);
            } else {
                ZoneId lost = captured_;
                captured_ = {};
                send(lost, TouchEvent::Cancel);
            }
            break;
        }
        case TouchInput::Kind::Release: {
            pressed_ = false;
            const ZoneId held = std::exchange(captured_, ZoneId{});
            const ZoneId under = scene.zoneAt(t.x, t.y);
            // The zone that took the touch hears how it ended even when the finger lifts elsewhere (no
            // drag in between, or a zone that appeared under the finger): it must never stay pressed.
            if (held.gen && held != under) send(held, TouchEvent::Cancel);
            // Up goes to the frontmost zone under the finger, whether or not the touch began there.
            send(under, TouchEvent::Up);
            break;
        }
        case TouchInput::Kind::Cancel: {
            pressed_ = false;
            ZoneId lost = captured_;
            captured_ = {};
            send(lost, TouchEvent::Cancel);
            break;
        }
    }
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
