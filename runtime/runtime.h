#pragma once
// The runtime: every service a screen uses, and the per-frame order that drives them.
#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/actions.h"
#include "runtime/assets.h"
#include "runtime/console.h"
#include "runtime/messages.h"
#include "runtime/modules.h"
#include "runtime/scene.h"
#include "runtime/scheduler.h"
#include "runtime/text_format.h"
#include "runtime/text_layout.h"

namespace kap {

/// Raw pointer input from a backend, routed to touch zones at the start of the next frame.
struct TouchInput {
    enum class Kind : uint8_t { Press, Move, Release, Cancel } kind;
    float x = 0, y = 0;
    int finger = 0;  // which finger: 0 for the mouse and the first finger, each other finger its own
};

struct RuntimeConfig {
    int width = 480, height = 320;
    std::vector<std::string> assetRoots;
    std::string fontList;  // "name file pixelSize" lines; empty: none
};

class Runtime {
public:
    explicit Runtime(const RuntimeConfig& config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime that scripts talk to (the most recently constructed live one).
    static Runtime& current() {
        assert(current_ && "no runtime");
        return *current_;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int w, int h) { width_ = w, height_ = h; }

    /// One frame: touches, frame update, actions, service messages, ready tasks, reclaiming.
    void frame(double dt);
    void pushTouch(TouchInput t) { touches_.push_back(t); }
    uint64_t frameNumber() const { return frameNumber_; }

    /// Step 4: the host delivers platform-service messages that fell due.
    std::function<void(double dt)> deliverServices;
    /// Removes the physics body of a play object, so that it meets nothing more; play installs it.
    std::function<void(ObjectId)> removePhysicsBody;

    void setSoundPlayer(SoundPlayer* player) { sound_ = player ? player : &recorder_; }
    SoundPlayer& sound() { return *sound_; }

    Console console;
    Assets assets;
    TextEngine text;
    Scene scene;
    Scheduler sched;
    Actions actions;
    ModuleRegistry modules;

private:
    static inline Runtime* current_ = nullptr;
    void routeTouch(const TouchInput& t);

    int width_, height_;
    std::vector<TouchInput> touches_;
    // Each finger down (or lost without its release), and the zone that took it.
    struct Finger {
        int id = 0;
        ZoneId captured;
        bool pressed = false;
    };
    std::vector<Finger> fingers_;
    Finger& finger(int id);
    /// Whether another finger than `id` holds zone `z`.
    bool heldByAnother(ZoneId z, int id) const;
    uint64_t frameNumber_ = 0;
    SoundPlayer recorder_;
    SoundPlayer* sound_ = &recorder_;
    Runtime* previous_ = nullptr;
};

inline Runtime& rt() { return Runtime::current(); }

/// Suspends on a wait set built from `on<Msg>(receiver, handler)` and `on<&Screen::method>(receiver,
/// this)` entries. Handlers capture only pointers, references and numbers (an owning capture does not
/// compile), so the set may be written inside the co_await or named and awaited again, each time with
/// every handler.
template <class... E>
Scheduler::WaitAwaiter wait(E&&... entries) {
    return rt().sched.wait(std::forward<E>(entries)...);
}

/// Removes an object's physics body (a collected pickup); nothing when it has none or nothing plays.
inline void removeBody(ObjectId object) {
    if (rt().removePhysicsBody) rt().removePhysicsBody(object);
}

/// Suspends until an action completes; returns at once when it already has (or never started).
Scheduler::WaitAwaiter waitForAction(ActionId action);
/// Awaitable returned by `sleepFor(seconds)`: the action slot that times the sleep holds it and wakes
/// the task; nothing else can hear it. It stays where it is built (in the coroutine frame).
class SleepAwaiter {
public:
    SleepAwaiter(Runtime& runtime, double seconds) : runtime_(&runtime), seconds_(seconds) { s_.sleep = true; }
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;
    ~SleepAwaiter() {
        if (!s_.registered) return;
        // The task ended while it slept (or before it resumed, once woken).
        runtime_->actions.cancelSleep(id_);
        runtime_->sched.release(&s_);
    }
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        s_.handle = h;
        s_.root = h.promise().root;
        id_ = runtime_->actions.sleep(seconds_, &s_);
        runtime_->sched.hold(&s_);
    }
    void await_resume() const noexcept {}

private:
    Runtime* runtime_;
    double seconds_;
    ActionId id_;
    Suspension s_;
};

/// A plain wait of `seconds`. Inline: every sleep of every task comes here.
inline SleepAwaiter sleepFor(double seconds) { return {rt(), seconds}; }
/// A plain wait of `seconds` on `obj`: it ends with the object, and the task with it.
inline Scheduler::WaitAwaiter sleepFor(double seconds, ObjectId obj) {
    return waitForAction(rt().actions.delay(seconds, obj));
}

}  // namespace kap
