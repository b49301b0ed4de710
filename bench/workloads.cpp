/*
 * Each run builds its own Runtime, puts a fixed load on it and returns time, heap cost and a check
 * string. Set-up happens between two heap readings, and the clock starts only after it, except in
 * createButtons, where building is the work timed. runButtons and runScreens step the scheduler by
 * hand in one order: send messages, advance actions, run ready tasks, reclaim. runTimers leaves
 * that to Runtime::frame. Handlers record what they saw in a log or state struct local to the run,
 * which is compared with the expected figures after the clock stops.
 */
#include "bench/workloads.h"

#include <chrono>
#include <vector>

#include "bench/heap_counter.h"
#include "host/messages.h"
#include "runtime/runtime.h"
#include "scripts/widgets/Button.h"

namespace kap::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

RuntimeConfig benchConfig() {
    RuntimeConfig c;
    c.assetRoots = {KAP_BENCH_ASSETS};
    return c;
}

double perItem(size_t before, int count) { return double(liveHeapBytes() - before) / double(count); }

// W1 --------------------------------------------------------------------------------------------------

struct PressLog {
    // Set by runButtons before it sends a frame's messages, so a press is stamped with the frame
    // it ran in.
    int frame = 0;
    int accepted = 0;
    std::vector<int> lastAccepted;  // frame of each button's last accepted press, -1 for none
};

Task countPress(PressLog* log, int button) {
    ++log->accepted;
    log->lastAccepted[size_t(button)] = log->frame;
    co_return;
}

// W2 --------------------------------------------------------------------------------------------------

struct ScreenSlot {
    int id = 0;
    int64_t value = 0;
};

struct ScreensState {
    // The frame's terms of (f * 7 + 100) * (1 + id % 97) + f % 13, worked out once per frame.
    int64_t frameFactor = 0, frameRest = 0;
    uint64_t deliveries = 0;
    int64_t endedValues = 0;  // last values of the screens that were killed
    std::vector<ScreenSlot> slots;
};

// A screen's listening wait: currency updates never end it, only a kill with its own name does.
Task screen(ScreensState* st, int slot, int id) {
    // Lives in the coroutine's frame, so the kill handler may hold a reference to it for as long
    // as the wait lasts.
    const std::string name = "Screen" + std::to_string(id);
    const int32_t idFactor = 1 + id % 97;  // 32 bits keep the capture within std::function's inline buffer
    co_await wait(on<MsgUpdateStoreCurrency>(kGameReceiver,
                                             [st, slot, idFactor](const MsgUpdateStoreCurrency&) {
                                                 ++st->deliveries;
                                                 // Overwrites rather than adds: in frame 30 the
                                                 // screen with id 5 stores 310 * 6 + 4 = 1864.
                                                 st->slots[size_t(slot)].value =
                                                     st->frameFactor * idFactor + st->frameRest;
                                             }),
                  on<MsgKillCoroutine>(kGameReceiver, [st, &name](const MsgKillCoroutine& m) {
                      // A kill reaches each listening screen and is counted by all of them, but
                      // only the one whose name matches returns true and stops waiting.
                      ++st->deliveries;
                      return m.menu == name;
                  }));
    // Reads the slot after the wait, so the slot must not be refilled until this task has resumed.
    st->endedValues += st->slots[size_t(slot)].value;
}

// W3 --------------------------------------------------------------------------------------------------

Task timer(uint64_t* wakeups, uint64_t seed) {
    // The seed must not be a multiple of 2147483647, or s would stay 0 and each sleep would last
    // 0.10 s.
    uint64_t s = seed;
    for (;;) {
        s = s * 48271 % 2147483647;
        // Seed 1 gives s = 48271, and 48271 % 191 = 139, so the first sleep is 1.49 s.
        co_await sleepFor(double(10 + s % 191) / 100.0);
        ++*wakeups;
    }
}

}  // namespace

RunResult runButtons(int n) {
    RunResult r;
    Runtime runtime(benchConfig());
    Scheduler& sched = runtime.sched;
    PressLog log;
    log.lastAccepted.assign(size_t(n), -1);
    std::vector<ButtonPtr> buttons;
    buttons.reserve(size_t(n));

    // Read after the log and the pointer vector have their storage, so neither counts towards the
    // bytes per button.
    size_t before = liveHeapBytes();
    for (int i = 0; i < n; ++i) {
        // Zones overlap heavily: button 500 sits at (20, 1), one unit from its neighbours. Taps
        // are therefore sent straight to a button's own receiver and not found by position.
        auto b = Button::zone({.layer = Layer::HUD, .priority = 50, .at = {float(i % 480), float(i / 480 % 320)}, .size = {40, 40}});
        b->setSpamDelay(30);
        b->onTouchUp = [&log, i] { return countPress(&log, i); };
        buttons.push_back(std::move(b));
    }
    r.bytesPerItem = perItem(before, n);

    Minstd rng;
    int target = 0, taps = 0;
    uint64_t touchDeliveries = 0;
    const MsgFrameUpdate update{kDt};
    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        log.frame = f;
        sched.send(kFrameReceiver, update);
        sched.broadcastToObjects(update);
        if (f % 10 == 0 || f % 10 == 1) {
            if (f % 10 == 0) {
                // Drawn only on the Down frame and kept for the next one, so the Up goes to the
                // same button. n must be at least 1 because rand takes a remainder by it.
                target = int(rng.rand(uint32_t(n)));
                ++taps;
            }
            const Button& b = *buttons[size_t(target)];
            // Counted before the send, so listeners that handling the touch adds or removes do not
            // alter the figure.
            touchDeliveries += sched.listenerCount(Receiver(b.gameobject), msgTypeId<MsgTouch>());
            Vec2 p = runtime.scene.worldPosition(b.gameobject);
            sched.send(Receiver(b.gameobject),
                       MsgTouch{f % 10 == 0 ? TouchEvent::Down : TouchEvent::Up, p.x, p.y, b.touch});
        }
        runtime.actions.advance(kDt);
        sched.runReady();
        sched.reclaim();
    }
    r.seconds = secondsSince(start);

    // Every button hears every frame update: its counter shows the updates since its last accepted press.
    for (int i = 0; i < n; ++i) {
        int last = log.lastAccepted[size_t(i)];
        // A button never pressed should show its starting 30 plus 600 updates, 630. One pressed in
        // frame 11 should show 600 - 1 - 11 = 588, as that frame's update went out before the
        // touch.
        int expected = last < 0 ? 30 + kFrames : kFrames - 1 - last;
        if (buttons[size_t(i)]->spamTicks != expected) r.consistent = false;
    }
    r.deliveries = uint64_t(n) * kFrames + touchDeliveries;
    r.check = std::to_string(taps) + "/" + std::to_string(log.accepted);
    return r;
}

RunResult runScreens(int m) {
    RunResult r;
    Runtime runtime(benchConfig());
    Scheduler& sched = runtime.sched;
    ScreensState st;
    st.slots.resize(size_t(m));

    size_t before = liveHeapBytes();
    for (int i = 0; i < m; ++i) {
        st.slots[size_t(i)].id = i + 1;
        sched.spawn(screen(&st, i, i + 1));
    }
    r.bytesPerItem = perItem(before, m);

    Minstd rng;
    int nextId = m + 1, kills = 0;
    const MsgFrameUpdate update{kDt};
    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        st.frameFactor = int64_t(f) * 7 + 100;
        st.frameRest = f % 13;
        sched.send(kFrameReceiver, update);
        sched.broadcastToObjects(update);
        sched.send(kGameReceiver, MsgUpdateStoreCurrency{});
        int killed = -1;
        // Kills fall in frames 30, 90 and so on to 570, ten in a run.
        if (f % 60 == 30) {
            killed = int(rng.rand(uint32_t(m)));
            sched.send(kGameReceiver, MsgKillCoroutine{"Screen" + std::to_string(st.slots[size_t(killed)].id)});
            ++kills;
        }
        runtime.actions.advance(kDt);
        sched.runReady();
        // The replacement starts after runReady, when the killed screen has banked its value, and
        // after this frame's sends, so it hears neither of them. That keeps the listeners at
        // exactly m for each send.
        if (killed >= 0) {
            int id = nextId++;
            st.slots[size_t(killed)] = {id, 0};
            sched.spawn(screen(&st, killed, id));
        }
        sched.reclaim();
    }
    r.seconds = secondsSince(start);

    int64_t sum = st.endedValues;
    for (const ScreenSlot& s : st.slots) sum += s.value;
    r.deliveries = st.deliveries;
    // Every live screen hears every currency update and every kill.
    r.consistent = st.deliveries == uint64_t(m) * kFrames + uint64_t(m) * uint64_t(kills) &&
                   sched.liveTaskCount() == size_t(m) && st.endedValues != 0;
    r.check = std::to_string(kills) + "/" + std::to_string(sum);
    return r;
}

RunResult runTimers(int t) {
    RunResult r;
    Runtime runtime(benchConfig());
    uint64_t wakeups = 0;
    Minstd rng;

    size_t before = liveHeapBytes();
    // Adding 1 puts the seeds in 1 to 2147483646, which keeps 0 out.
    for (int i = 0; i < t; ++i) runtime.sched.spawn(timer(&wakeups, 1 + rng.rand(2147483646)));
    r.bytesPerItem = perItem(before, t);

    auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f) runtime.frame(kDt);
    r.seconds = secondsSince(start);

    r.deliveries = wakeups;  // one completion handed to one waiting task per wake-up
    // Timers never return and each waits on one sleep at a time, so both counts must still equal
    // t.
    r.consistent = runtime.sched.liveTaskCount() == size_t(t) && runtime.actions.activeCount() == size_t(t);
    r.check = std::to_string(wakeups);
    return r;
}

RunResult createButtons(int count) {
    static const std::string kSheet = "xml_resources/sprite_main.xml";
    RunResult r;
    Runtime runtime(benchConfig());
    {
        // Loads the atlas once, so that the figure is the buttons' own.
        auto warm = Button::create({.sheet = kSheet, .frame = "play"});
        runtime.scene.destroy(warm->gameobject);
        runtime.sched.reclaim();
    }
    std::vector<ButtonPtr> buttons;
    buttons.reserve(size_t(count));

    size_t before = liveHeapBytes();
    auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        buttons.push_back(Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 50, .at = {float(i % 480), float(i / 480 % 320)}}));
    r.seconds = secondsSince(start);
    r.bytesPerItem = perItem(before, count);

    // Needs a count of at least 1. Only the last button is examined, for its up graphic's size and
    // for having a down graphic.
    Vec2 size = runtime.scene.naturalSize(buttons.back()->upSprite);
    r.consistent = size.x == 90 && size.y == 90 && runtime.scene.graphic(buttons.back()->downSprite) &&
                   runtime.console.lines().empty();
    r.check = std::to_string(runtime.scene.objectCount());
    return r;
}

}  // namespace kap::bench
