// Message dispatch: the order in which listeners hear a pass while waits begin and end during it, wait
// sets awaited again, and handlers that grow the list they sit in.
#include <gtest/gtest.h>

#include "host/messages.h"
#include "runtime/runtime.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class DispatchTest : public ScreenTest {
protected:
    std::vector<std::string> trace;
    Scheduler& sched() { return h.runtime.sched; }
    Scene& scene() { return h.runtime.scene; }
    void frame() {
        trace.push_back("|");
        h.runFrames(1);
    }
};

// Hears `limit` frame updates on `obj`, then ends (its listener goes outside the pass).
Task frameListener(std::vector<std::string>& trace, std::string name, ObjectId obj, int limit) {
    struct {
        std::vector<std::string>& trace;
        std::string name;
        int limit, heard = 0;
    } st{trace, name, limit};
    co_await wait(on<MsgFrameUpdate>(obj, [&st](const MsgFrameUpdate&) {
        st.trace.push_back(st.name);
        return ++st.heard >= st.limit;
    }));
    trace.push_back(name + " ends");
}

TEST_F(DispatchTest, FrameUpdatesKeepTheirOrderAsListenersComeAndGoDuringAPass) {
    ObjectId a = scene().create("a"), b = scene().create("b"), c = scene().create("c"), d = scene().create("d");
    sched().spawn(frameListener(trace, "a1", a, 4));
    sched().spawn(frameListener(trace, "b", b, 1));
    sched().spawn(frameListener(trace, "c", c, 9));
    sched().spawn(frameListener(trace, "a2", a, 2));
    // On its second update this one starts listeners on an object later in the order (heard in this
    // very pass), on one not in it (heard from the next pass), and on its own object.
    sched().spawn([](std::vector<std::string>& t, ObjectId a, ObjectId c, ObjectId d) -> Task {
        struct {
            std::vector<std::string>& t;
            ObjectId a, c, d;
            int heard = 0;
        } st{t, a, c, d};
        co_await wait(on<MsgFrameUpdate>(a, [&st](const MsgFrameUpdate&) {
            st.t.push_back("a3");
            if (++st.heard == 2) {
                rt().sched.spawn(frameListener(st.t, "c2", st.c, 2));
                rt().sched.spawn(frameListener(st.t, "d", st.d, 3));
                rt().sched.spawn(frameListener(st.t, "a4", st.a, 1));
            }
            return st.heard == 3;
        }));
    }(trace, a, c, d));
    for (int i = 0; i < 5; ++i) frame();
    scene().destroy(c);  // c goes with its object, never ending its wait
    frame();
    frame();
    std::string joined;
    for (const std::string& s : trace) joined += (joined.empty() ? "" : ", ") + s;
    // a4 joins a's group while a is being heard: from the next pass. a's group leaving in frame 4
    // moves the last one (d) into its place, ahead of c.
    EXPECT_EQ(joined,
              "|, a1, a2, a3, b, c, b ends, "
              "|, a1, a2, a3, c, c2, a2 ends, "
              "|, a1, a3, a4, c, c2, d, a4 ends, c2 ends, "
              "|, a1, c, d, a1 ends, "
              "|, d, c, d ends, "
              "|, |");
    EXPECT_EQ(sched().liveTaskCount(), 0u);
}

// A listener that keeps its state in its object, as screens do.
struct Counter {
    std::vector<std::string>* trace;
    int n = 0;
    bool onCurrency(const MsgUpdateStoreCurrency&) {
        trace->push_back("n" + std::to_string(++n));
        return n % 3 == 0;
    }
};

TEST_F(DispatchTest, AWaitSetAwaitedAgainKeepsEveryHandler) {
    // The same named set awaited twice: the second wait still runs the counting handler (it does not
    // turn into "any message ends it"), and a member-function listener keeps its state in its object.
    Counter counter{&trace};
    sched().spawn([](Counter& c, std::vector<std::string>& t) -> Task {
        auto w = wait(on<&Counter::onCurrency>(kGameReceiver, &c),
                      on<MsgKillCoroutine>(kGameReceiver, [&t](const MsgKillCoroutine& m) {
                          t.push_back("kill " + m.menu);
                          return m.menu == "Me";
                      }));
        co_await w;
        t.push_back("woke");
        co_await w;
        t.push_back("woke again");
    }(counter, trace));
    for (int i = 0; i < 4; ++i) sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    h.runFrames(1);
    sched().send(kGameReceiver, MsgKillCoroutine{"Other"});
    h.runFrames(1);
    sched().send(kGameReceiver, MsgKillCoroutine{"Me"});
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"n1", "n2", "n3", "n4", "woke", "kill Other", "kill Me", "woke again"}))
        << "the first wait ends on the third update; the fourth reaches it before it resumes";
    EXPECT_EQ(sched().liveTaskCount(), 0u);
}

TEST_F(DispatchTest, AHandlerThatGrowsItsOwnListStillReadsItsCaptures) {
    // Starting many listeners on its own receiver moves the list the running handler sits in.
    int spawned = 0;
    sched().spawn([](std::vector<std::string>& t, int& spawned) -> Task {
        co_await wait(on<MsgKillCoroutine>(kGameReceiver, [&t, &spawned](const MsgKillCoroutine& m) {
            for (int i = 0; i < 64; ++i, ++spawned) {
                rt().sched.spawn([]() -> Task {
                    co_await wait(on<MsgKillCoroutine>(kGameReceiver, [](const MsgKillCoroutine&) { return true; }));
                }());
            }
            t.push_back("grown for " + m.menu);
            return true;
        }));
        t.push_back("done");
    }(trace, spawned));
    sched().send(kGameReceiver, MsgKillCoroutine{"Menu"});
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"grown for Menu", "done"}));
    EXPECT_EQ(spawned, 64);
    sched().send(kGameReceiver, MsgKillCoroutine{"Again"});
    h.runFrames(1);
    EXPECT_EQ(sched().liveTaskCount(), 0u);
}

// Random churn: waits on objects and the game receiver whose handlers start waits, destroy objects,
// cancel tasks and send messages in the middle of a pass. The scheduler's own bookkeeping must hold
// after every step, and everything must go when the objects and the waits do.
struct Churn {
    std::vector<ObjectId> objects;
    std::vector<uint64_t> tasks;
    uint64_t seed = 12345;
    int heard = 0;
    uint32_t next(uint32_t n) {
        seed = seed * 48271 % 2147483647;
        return uint32_t(seed % n);
    }
    ObjectId anyObject() { return objects[next(uint32_t(objects.size()))]; }
    int depth = 0;  // messages sent from handlers, nested: a few deep, as a host operation's would be
    // What a handler does besides counting; true ends its wait.
    bool act() {
        ++heard;
        struct Nest {
            int& d;
            ~Nest() { --d; }
        } nest{++depth};
        switch (next(depth > 2 ? 3 : 12)) {
            case 0:
                if (rt().sched.liveTaskCount() < 150) tasks.push_back(rt().sched.spawn(waiter(this, next(4))));
                return false;
            case 1: rt().scene.destroy(anyObject()); return false;
            case 2: if (!tasks.empty()) rt().sched.cancel(tasks[next(uint32_t(tasks.size()))]); return false;
            case 3: rt().sched.send(anyObject(), MsgTouch{}); return false;
            case 4: rt().sched.send(kGameReceiver, MsgUpdateStoreCurrency{}); return false;
            case 5: case 6: return true;
            default: return false;
        }
    }
    static Task waiter(Churn* c, uint32_t shape) {
        ObjectId a = c->anyObject(), b = c->anyObject();
        auto w = wait(on<MsgFrameUpdate>(a, [c](const MsgFrameUpdate&) { return c->act(); }),
                      on<MsgTouch>(b, [c](const MsgTouch&) { return c->act(); }));
        auto g = wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [c](const MsgUpdateStoreCurrency&) { return c->act(); }),
                      onAny<MsgTouch>(a), on<MsgFrameUpdate>(b, [c](const MsgFrameUpdate&) { return c->act(); }));
        for (int round = 0; round < 3; ++round) {
            if (shape % 2) co_await w;
            else co_await g;
            if (shape >= 2) co_await sleepFor(0.05 * (shape - 1));
        }
    }
};

TEST_F(DispatchTest, RandomChurnKeepsTheBookkeepingSound) {
    Churn c;
    for (int i = 0; i < 40; ++i) c.objects.push_back(scene().create());
    for (int i = 0; i < 60; ++i) c.tasks.push_back(sched().spawn(Churn::waiter(&c, c.next(4))));
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 7 == 0) sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
        if (frame % 5 == 0) sched().send(c.anyObject(), MsgTouch{});
        if (frame % 3 == 0) c.objects[c.next(uint32_t(c.objects.size()))] = scene().create();
        if (frame % 4 == 0 && sched().liveTaskCount() < 150) c.tasks.push_back(sched().spawn(Churn::waiter(&c, c.next(4))));
        h.runFrames(1);
        ASSERT_EQ(sched().checkInvariants(), "") << "frame " << frame;
    }
    EXPECT_GT(c.heard, 1000);
    scene().clear();
    h.runSeconds(0.5);
    EXPECT_EQ(sched().checkInvariants(), "");
    // Only waits on the game receiver alone could still be waiting; a kill-free receiver keeps them, so
    // end them the way a screen would, by its object going: none is left.
    sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    h.runSeconds(0.5);
    for (uint64_t id : c.tasks) sched().cancel(id);
    EXPECT_EQ(sched().liveTaskCount(), 0u);
    EXPECT_EQ(sched().waitingCount(), 0u);
    EXPECT_EQ(sched().checkInvariants(), "");
}

}  // namespace
}  // namespace kap::test
