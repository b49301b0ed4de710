#pragma once
// What the pickup effects share: waiting for the ball to touch a pickup, the flight to the origin, and
// the magnet's pursuit of the moving ball with a step that grows every frame.
#include <cmath>
#include <cstring>

#include "runtime/runtime.h"

namespace kap::pickup {

enum class Path : uint8_t { Direct, Magnet };

/// Which contact ended the wait, and the attracting object of a magnet contact.
struct Touch {
    Path path = Path::Direct;
    ObjectId attractor;
    bool onContact(const MsgContact& m) {
        if (std::strcmp(m.shapeB, "BALL") == 0) return path = Path::Direct, true;
        if (std::strcmp(m.shapeB, "BALL_MAGNET") == 0) return path = Path::Magnet, attractor = m.other, true;
        return false;  // any other shape leaves the pickup waiting
    }
};

/// Waits until the ball or its magnet touches the pickup; ends with the pickup's object.
inline Task waitForBall(ObjectId pickup, Touch& touch) {
    co_await wait(on<&Touch::onContact>(Receiver(pickup), &touch));
}

/// Flies the pickup to the origin over 1 s, back ease-in-out.
inline Task flyToOrigin(Runtime& runtime, ObjectId pickup) {
    const Vec2 at = runtime.scene.position(pickup);
    co_await waitForAction(runtime.actions.moveBy(pickup, -at.x, -at.y, 1.0, Ease::BackInOut));
}

/// The pursuit's state, stepped once per frame update (the elapsed time is not used).
struct Pursuit {
    Scene& scene;
    ObjectId pickup, attractor;
    float x = 0, y = 0, bx = 0, by = 0;
    float step, growth;

    static float towards(float v, float target, float step) {
        return v < target ? std::min(v + step, target) : v > target ? std::max(v - step, target) : v;
    }
    void read() {
        const Vec2 p = scene.position(pickup), b = scene.position(attractor);
        x = std::floor(p.x), y = std::floor(p.y), bx = std::floor(b.x), by = std::floor(b.y);
    }
    bool onFrame(const MsgFrameUpdate&) {
        if (x == bx && y == by) return true;
        x = towards(x, bx, step);
        y = towards(y, by, step);
        if (x == bx && y == by) return true;  // arrived: this last step is not drawn
        scene.setPosition(pickup, {x, y});
        read();
        step += growth;
        return false;
    }
};

/// Chases the attracting object until the pickup reaches its (rounded) position; then plays `sound`.
/// One wait for the whole pursuit: each frame's step runs in its handler.
inline Task pursue(Runtime& runtime, ObjectId pickup, ObjectId attractor, float firstStep, float growth, const char* sound) {
    Pursuit p{runtime.scene, pickup, attractor, 0, 0, 0, 0, firstStep, growth};
    p.read();
    co_await wait(on<&Pursuit::onFrame>(kFrameReceiver, &p));
    runtime.sound().play(sound);
}

}  // namespace kap::pickup
