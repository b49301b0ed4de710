// Message dispatch: the order in which listeners hear a pass while waits begin and end during it, and
// handlers whose captures live inline, on the heap, or are copied with their entry.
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
    int heard = 0;
    co_await wait(on<MsgFrameUpdate>(obj, [&](const MsgFrameUpdate&) {
        trace.push_back(name);
        return ++heard >= limit;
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
        int heard = 0;
        co_await wait(on<MsgFrameUpdate>(a, [&](const MsgFrameUpdate&) {
            t.push_back("a3");
            if (++heard == 2) {
                rt().sched.spawn(frameListener(t, "c2", c, 2));
                rt().sched.spawn(frameListener(t, "d", d, 3));
                rt().sched.spawn(frameListener(t, "a4", a, 1));
            }
            return heard == 3;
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

TEST_F(DispatchTest, HandlersKeepTheirStateWhereverTheirCapturesLive) {
    // A mutable handler keeps its count from one delivery to the next; a large capture and a copied
    // entry each hold their own string; an inline handler that starts many listeners on its own
    // receiver (moving the list it sits in) still reads its captures afterwards.
    std::string longName(64, 'x');
    WaitEntry copied = on<MsgUpdateStoreCurrency>(kGameReceiver, [&t = trace, name = std::string("copy")](
                                                                     const MsgUpdateStoreCurrency&) { t.push_back(name); });
    std::vector<WaitEntry> twice;
    twice.push_back(copied);
    twice.push_back(copied);
    sched().spawn([](std::vector<WaitEntry> entries) -> Task { co_await rt().sched.waitList(std::move(entries)); }(
        std::move(twice)));
    sched().spawn([](std::vector<std::string>& t, const std::string& name) -> Task {
        // In its own statement: a temporary with a string inside a co_await expression is not safe here.
        auto counting = wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [&t, name, n = 0](const MsgUpdateStoreCurrency&) mutable {
            t.push_back(name.substr(0, 2) + std::to_string(++n));
            return n == 3;
        }));
        co_await counting;
        t.push_back("counted");
    }(trace, longName));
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
    }(trace, spawned));
    for (int i = 0; i < 3; ++i) sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    sched().send(kGameReceiver, MsgKillCoroutine{"Menu"});
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"copy", "copy", "xx1", "copy", "copy", "xx2", "copy", "copy", "xx3",
                                               "grown for Menu", "counted"}));
    EXPECT_EQ(spawned, 64);
    sched().send(kGameReceiver, MsgKillCoroutine{"Again"});
    h.runFrames(1);
    EXPECT_EQ(sched().liveTaskCount(), 1u);  // only the copied entries' task still listens
}

}  // namespace
}  // namespace kap::test
