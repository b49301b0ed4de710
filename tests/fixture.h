#pragma once
// The screen test fixture: the real runtime, headless frames at a fixed dt, the reference host with an
// in-memory profile, and input through the real touch router.
#include <gtest/gtest.h>

#include <string>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"
#include "scripts/ui/Screen.h"

namespace kap::test {

inline constexpr double kDt = 1.0 / 60.0;

RuntimeConfig testRuntimeConfig(int width, int height);
HostConfig testHostConfig();

/// Runtime, host and registered modules for one test; frames advance only when asked.
class Harness {
public:
    explicit Harness(int width = 480, int height = 320, HostConfig hostConfig = testHostConfig());
    ~Harness();

    void runFrames(int n = 1);
    void runSeconds(double seconds);
    /// Down and Up at a point, one frame apart; then one more frame so the handler has run.
    void tapAt(float x, float y);
    /// Taps the centre of an object's first touch zone (or its position when it has none).
    void tap(ObjectId object);
    bool tapTag(const std::string& tag);
    void press(float x, float y) { runtime.pushTouch({TouchInput::Kind::Press, x, y}); }
    void moveTo(float x, float y) { runtime.pushTouch({TouchInput::Kind::Move, x, y}); }
    void release(float x, float y) { runtime.pushTouch({TouchInput::Kind::Release, x, y}); }
    void cancel() { runtime.pushTouch({TouchInput::Kind::Cancel, 0, 0}); }
    /// Puts a finger down at `from` and moves it to `to` in `steps` even moves, a frame each; the
    /// finger stays down (the caller releases it).
    void slide(Vec2 from, Vec2 to, int steps) {
        press(from.x, from.y);
        runFrames(1);
        for (int i = 1; i <= steps; ++i) {
            const float k = float(i) / float(steps);
            moveTo(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k);
            runFrames(1);
        }
    }

    Vec2 screenPos(ObjectId object) const { return runtime.scene.worldPosition(object); }
    ObjectId find(const std::string& tag) const { return runtime.scene.find(tag); }
    bool start(const std::string& module, Args args = {});
    int clicks() const;  // click sounds played so far

    Runtime runtime;
    ReferenceHost host;

private:
    GameHost* previousGame_;  // a harness made inside another's lifetime gives the host back to it
};

/// gtest fixture around a Harness at 480 x 320.
class ScreenTest : public ::testing::Test {
protected:
    Harness h;
    Scene& scene() { return h.runtime.scene; }
};

}  // namespace kap::test
