// Tasks and waits as screens rely on them: interleaving, handler results, kill by name, reclaiming.
#include <gtest/gtest.h>

#include "host/messages.h"
#include "runtime/runtime.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

// Checks the scheduler through small coroutines that write what they saw to trace. spawn runs a
// task up to its first suspension; send calls the matching handlers at once, and a handler that
// returns true ends its wait, but the task itself goes on only when a frame runs. That is why the
// tests run frames before they read what a resumed task wrote. Time comes from those frames, so
// due moments can be counted in them. Other tests cover slot reuse, reclaiming, tweens, easing and
// teardown.
class SchedulerTest : public ScreenTest {
protected:
    std::vector<std::string> trace;
    Scheduler& sched() { return h.runtime.sched; }
};

// Two listeners share one wait. The currency handler returns nothing and so can only count; the
// kill handler ends the wait when the name matches. Both capture locals by reference, which holds
// because the coroutine frame keeps them while the task is suspended.
Task listeningScreen(std::vector<std::string>& trace, std::string routine) {
    int updates = 0;
    co_await wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [&](const MsgUpdateStoreCurrency&) { ++updates; }),
                  on<MsgKillCoroutine>(kGameReceiver, [&](const MsgKillCoroutine& m) {
                      if (m.menu != routine) return false;
                      rt().console.print("Killing " + routine + " Routine...");
                      return true;
                  }));
    trace.push_back(routine + " ended after " + std::to_string(updates) + " updates");
}

TEST_F(SchedulerTest, KillByNameEndsOnlyTheMatchingWait) {
    sched().spawn(listeningScreen(trace, "Options"));
    sched().spawn(listeningScreen(trace, "VenueSelect"));
    for (int i = 0; i < 5; ++i) sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    h.host.killCoroutine("Nothing");
    h.runFrames(2);
    EXPECT_TRUE(trace.empty());
    h.host.killCoroutine("Options");
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Options ended after 5 updates"}));
    EXPECT_TRUE(h.runtime.console.contains("Killing Options Routine..."));
    EXPECT_EQ(sched().liveTaskCount(), 1u);
    h.host.killCoroutine("Options");  // a second kill finds nobody
    h.runFrames(1);
    EXPECT_EQ(trace.size(), 1u);
}

// With a limit of 3 the handler returns false at n = 1 and n = 2 and true at n = 3, so the task
// wakes in the third frame.
Task countUntil(std::vector<std::string>& trace, int limit) {
    int n = 0;
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [&](const MsgFrameUpdate&) { return ++n >= limit; }));
    trace.push_back("woke at " + std::to_string(n));
}

TEST_F(SchedulerTest, HandlerReturningFalseKeepsWaitingLikeOneReturningNothing) {
    sched().spawn(countUntil(trace, 3));
    h.runFrames(2);
    EXPECT_TRUE(trace.empty());
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"woke at 3"}));
}

Task child(std::vector<std::string>& trace, ObjectId obj) {
    trace.push_back("child starts");
    co_await sleepFor(0.1, obj);
    trace.push_back("child ends");
}

// Awaiting the child starts it right here and holds this task until it ends, so one spawn gets as
// far as the child's sleep before it returns.
Task parent(std::vector<std::string>& trace, ObjectId obj) {
    trace.push_back("parent starts");
    co_await child(trace, obj);
    trace.push_back("parent resumes");
}

TEST_F(SchedulerTest, AwaitedTaskRunsInsideItsCallerAndSpawnRunsToFirstSuspension) {
    ObjectId obj = scene().create("holder");
    sched().spawn(parent(trace, obj));
    trace.push_back("spawn returned");
    h.runSeconds(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent starts", "child starts", "spawn returned", "child ends",
                                               "parent resumes"}));
    EXPECT_EQ(sched().liveTaskCount(), 0u);
}

TEST_F(SchedulerTest, TaskWaitingOnADestroyedObjectIsReclaimed) {
    ObjectId obj = scene().create("holder");
    auto owned = std::make_shared<int>(7);
    // Only the weak pointer stays behind after the move below. A second shared_ptr kept here would
    // hold the int alive and hide whether the coroutine frame was freed.
    std::weak_ptr<int> watch = owned;
    sched().spawn([](ObjectId o, std::shared_ptr<int> keep) -> Task {
        co_await wait(on<MsgTouch>(o, [](const MsgTouch&) { return true; }));
        (void)keep;
    }(obj, std::move(owned)));
    EXPECT_EQ(sched().liveTaskCount(), 1u);
    scene().destroy(obj);
    h.runFrames(1);
    EXPECT_EQ(sched().liveTaskCount(), 0u);
    EXPECT_TRUE(watch.expired());  // what the task captured went with it
}

// The touch ends the wait, yet the frame update of the same pass is still counted before the task
// reads both values. Resuming straight from the touch handler could leave updates at 0.
TEST_F(SchedulerTest, OneResumptionSeesEverythingItsHandlersRecordedInThePass) {
    ObjectId obj = scene().create("pad");
    scene().addZone(obj, 100, 100, 10);
    scene().setPosition(obj, {50, 50});
    sched().spawn([](ObjectId o, std::vector<std::string>& t) -> Task {
        TouchEvent last = TouchEvent::None;
        int updates = 0;
        co_await wait(on<MsgTouch>(o, [&](const MsgTouch& m) { last = m.event, (void)0; return true; }),
                      on<MsgFrameUpdate>(o, [&](const MsgFrameUpdate&) { ++updates; }));
        t.push_back(std::string(last == TouchEvent::Down ? "down" : "other") + " with " + std::to_string(updates));
    }(obj, trace));
    h.press(50, 50);
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"down with 1"}));
}

TEST_F(SchedulerTest, TweensComposeAndLandOnTheirExactEndValue) {
    ObjectId obj = scene().create("mover");
    auto& actions = h.runtime.actions;
    actions.moveBy(obj, 100, 0, 0.5, Ease::BackOut);
    actions.moveBy(obj, 0, -30, 0.25, Ease::QuadIn);
    actions.scaleBy(obj, 1, 2, 0.3, Ease::QuadInOut);
    actions.alphaBy(obj, -1, 0.2, Ease::Linear);
    h.runSeconds(0.6);
    EXPECT_EQ(scene().position(obj), (Vec2{100, -30}));
    EXPECT_EQ(scene().scale(obj), (Vec2{2, 3}));
    EXPECT_FLOAT_EQ(scene().alpha(obj), 0);
}

Task waitForTouch(std::vector<std::string>& trace, std::string name, ObjectId obj) {
    co_await wait(on<MsgTouch>(obj, [](const MsgTouch&) { return true; }));
    trace.push_back(name + " touched");
}

// The low 32 bits of a task id name the slot, and the rest must differ each time the slot is
// taken. The asserts on the low half make sure the slot really is reused; without that the stale
// checks would prove nothing.
TEST_F(SchedulerTest, AnEndedTasksIdNamesNoneOfTheTasksThatReuseItsSlot) {
    ObjectId obj = scene().create("holder");
    const uint64_t cancelled = sched().spawn(waitForTouch(trace, "cancelled", obj));
    ASSERT_TRUE(sched().cancel(cancelled));
    const uint64_t ended = sched().spawn(waitForTouch(trace, "ended", obj));
    ASSERT_EQ(uint32_t(ended), uint32_t(cancelled)) << "the freed slot is taken again";
    sched().send(obj, MsgTouch{});
    h.runFrames(1);
    ASSERT_EQ(trace, (std::vector<std::string>{"ended touched"}));
    const uint64_t current = sched().spawn(waitForTouch(trace, "current", obj));
    ASSERT_EQ(uint32_t(current), uint32_t(cancelled));
    // Neither old id reaches the task now in the slot.
    for (const uint64_t stale : {cancelled, ended}) {
        EXPECT_NE(stale, current);
        EXPECT_FALSE(sched().taskAlive(stale));
        EXPECT_FALSE(sched().cancel(stale));
    }
    EXPECT_FALSE(sched().cancel(0)) << "the id of a task that ended before suspending";
    EXPECT_TRUE(sched().taskAlive(current));
    sched().send(obj, MsgTouch{});
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"ended touched", "current touched"}));
}

TEST_F(SchedulerTest, AListenerAddedDuringADeliveryHearsTheNextMessageAndWhatIsSentToItsOwnListNow) {
    // On the first update the handler starts a second listener on its own list and one on a list of
    // another type, and then sends to that one: the first is heard from the next update on, the second
    // hears what is sent to it at once.
    struct State {
        std::vector<std::string>& trace;
        int heard = 0;
    } st{trace};
    sched().spawn([](State& st) -> Task {
        co_await wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [&st](const MsgUpdateStoreCurrency&) {
            st.trace.push_back("first " + std::to_string(++st.heard));
            if (st.heard != 1) return;
            rt().sched.spawn([](std::vector<std::string>& t) -> Task {
                int n = 0;
                co_await wait(on<MsgUpdateStoreCurrency>(kGameReceiver, [&t, &n](const MsgUpdateStoreCurrency&) {
                    t.push_back("second " + std::to_string(++n));
                }));
            }(st.trace));
            // The handler still reads its capture after the spawn above added to the list it is
            // being called from, so that growth must leave the running handler intact.
            rt().sched.spawn([](std::vector<std::string>& t) -> Task {
                co_await wait(on<MsgKillCoroutine>(kGameReceiver, [&t](const MsgKillCoroutine& m) {
                    t.push_back("kill " + m.menu);
                    return true;
                }));
                t.push_back("kill listener ends");
            }(st.trace));
            rt().sched.send(kGameReceiver, MsgKillCoroutine{"Now"});
        }));
    }(st));
    sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    // The kill handler has already run inside the send, but its task has not resumed: its last
    // line appears only after a frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "kill Now"}));
    sched().send(kGameReceiver, MsgUpdateStoreCurrency{});
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"first 1", "kill Now", "first 2", "second 1", "kill listener ends"}));
    EXPECT_EQ(sched().listenerCount(kGameReceiver, msgTypeId<MsgUpdateStoreCurrency>()), 2u);
}

Task sleepNamed(std::vector<std::string>& trace, std::string name, double seconds) {
    co_await sleepFor(seconds);
    trace.push_back(name + "@" + std::to_string(rt().frameNumber()));
}

// In doubles 0.1 + 0.2 is slightly more than 0.3, so due times compared as raw sums could put a, b
// and c in different frames. They must count as one instant, and a difference of one microsecond
// must still count as later.
TEST_F(SchedulerTest, SleepsDueAtOneInstantByDifferentSumsOfFrameTimesWakeTogetherInStartOrder) {
    // Frames of 0.1, 0.05, 0.05 and 0.1 s: three sleeps started after different sums all fall due at
    // 0.3 s, the end of the fourth frame; one a microsecond later waits for the next frame.
    Runtime& r = h.runtime;
    const int start = r.frameNumber();
    sched().spawn(sleepNamed(trace, "a", 0.3));
    sched().spawn(sleepNamed(trace, "late", 0.3 + 1e-6));
    r.frame(0.1);
    sched().spawn(sleepNamed(trace, "b", 0.2));
    r.frame(0.05);
    r.frame(0.05);
    sched().spawn(sleepNamed(trace, "c", 0.1));
    r.frame(0.1);
    r.frame(0.1);
    auto at = [&](const char* name, int frame) { return std::string(name) + "@" + std::to_string(start + frame); };
    EXPECT_EQ(trace, (std::vector<std::string>{at("a", 4), at("b", 4), at("c", 4), at("late", 5)}));

    // Frames of 1/60 s: a half-second sleep, and a quarter-second one started fifteen frames later.
    trace.clear();
    const int then = r.frameNumber();
    sched().spawn(sleepNamed(trace, "half", 0.5));
    for (int i = 0; i < 15; ++i) r.frame(kDt);
    sched().spawn(sleepNamed(trace, "quarter", 0.25));
    // Twenty frames less ten leaves ten, so it is due at 15 + 10 = 25, ahead of the two that were
    // started before it.
    sched().spawn(sleepNamed(trace, "third", 1.0 / 3.0 - 10 * kDt));
    for (int i = 0; i < 5; ++i) r.frame(kDt);
    sched().spawn(sleepNamed(trace, "sixth", 1.0 / 6.0));  // 20 frames in, due at 30 too
    for (int i = 0; i < 15; ++i) r.frame(kDt);
    const std::string f30 = "@" + std::to_string(then + 30);
    EXPECT_EQ(trace, (std::vector<std::string>{"third@" + std::to_string(then + 25), "half" + f30, "quarter" + f30, "sixth" + f30}));
}

// A screen that tidies up after itself from its destructor, as a screen held by its task at exit does.
struct TidyScreen {
    TidyScreen(ObjectId o, std::vector<std::string>* l) : obj(o), log(l) {}
    ObjectId obj;
    std::vector<std::string>* log;
    // Uses actions, scene and console through rt, so all of them must still work when the task's
    // frame is destroyed. The line is read back from the console to show that the print arrived;
    // log belongs to the test and outlives the harness.
    ~TidyScreen() {
        rt().actions.alphaBy(obj, -1, 0.1, Ease::Linear);
        rt().scene.destroy(obj);
        rt().console.print("tidied");
        log->push_back(rt().console.lines().back());
    }
};

TEST(RuntimeTeardown, TasksEndWhileEveryServiceIsAlive) {
    std::vector<std::string> log;
    {
        Harness h;
        auto screen = std::make_shared<TidyScreen>(h.runtime.scene.create("Tidy"), &log);
        h.runtime.sched.spawn([](std::shared_ptr<TidyScreen> s) -> Task {
            // No kill is sent, so the task is still suspended when the harness goes away, and its
            // frame holds the only shared_ptr to the screen.
            co_await wait(onAny<MsgKillCoroutine>(kGameReceiver));
            (void)s;
        }(std::move(screen)));
        h.runFrames(2);
    }
    EXPECT_EQ(log, std::vector<std::string>{"tidied"});
}

// The Back curves leave the range 0 to 1 on the way, so what is checked for every curve is just
// its two ends. QuadOut at 0.5 is 1 - 0.5 * 0.5 = 0.75.
TEST(Easing, EndsAndOvershoot) {
    for (Ease e : {Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::BackIn, Ease::BackOut, Ease::BackInOut}) {
        EXPECT_NEAR(ease(e, 0), 0, 1e-6);
        EXPECT_NEAR(ease(e, 1), 1, 1e-6);
    }
    EXPECT_GT(ease(Ease::BackOut, 0.7f), 1.0f);  // overshoots before settling
    EXPECT_LT(ease(Ease::BackIn, 0.2f), 0.0f);
    EXPECT_NEAR(ease(Ease::QuadOut, 0.5f), 0.75f, 1e-6);
}

}  // namespace
}  // namespace kap::test
