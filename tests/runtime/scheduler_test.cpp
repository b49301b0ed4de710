// Tasks and waits as screens rely on them: interleaving, handler results, kill by name, reclaiming.
#include <gtest/gtest.h>

#include "host/messages.h"
#include "runtime/runtime.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class SchedulerTest : public ScreenTest {
protected:
    std::vector<std::string> trace;
    Scheduler& sched() { return h.runtime.sched; }
};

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

// A screen that tidies up after itself from its destructor, as a screen held by its task at exit does.
struct TidyScreen {
    TidyScreen(ObjectId o, std::vector<std::string>* l) : obj(o), log(l) {}
    ObjectId obj;
    std::vector<std::string>* log;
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
            co_await wait(onAny<MsgKillCoroutine>(kGameReceiver));
            (void)s;
        }(std::move(screen)));
        h.runFrames(2);
    }
    EXPECT_EQ(log, std::vector<std::string>{"tidied"});
}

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
