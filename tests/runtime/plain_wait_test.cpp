// Plain waits: when they end, in which order their tasks resume, and what stopping or cancelling does.
#include <gtest/gtest.h>

#include "host/messages.h"
#include "runtime/runtime.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class PlainWaitTest : public ScreenTest {
protected:
    std::vector<std::string> trace;
    Scheduler& sched() { return h.runtime.sched; }
    Actions& actions() { return h.runtime.actions; }
    /// The id the next action will get: a stopped one frees its slot for it, one generation on.
    ActionId nextActionId() {
        ActionId probe = actions().delay(0);
        actions().stop(probe);
        h.runFrames(1);  // a stopped wait's slot is free once the frame loop has passed it
        return {probe.index, probe.gen + 1};
    }
};

Task sleeper(std::vector<std::string>& trace, std::string name, double seconds) {
    co_await sleepFor(seconds);
    trace.push_back(name + "@" + std::to_string(rt().frameNumber()));
}

Task waiter(std::vector<std::string>& trace, std::string name, ActionId action) {
    co_await waitForAction(action);
    trace.push_back(name);
}

TEST_F(PlainWaitTest, StoppedSleepEndsItsTaskCancelledTaskEndsItsSleep) {
    ActionId next = nextActionId();
    uint64_t task = sched().spawn(sleeper(trace, "stopped", 1.0));
    ASSERT_TRUE(actions().alive(next));
    h.runFrames(2);
    actions().stop(next);
    EXPECT_FALSE(actions().alive(next));
    h.runFrames(1);
    EXPECT_FALSE(sched().taskAlive(task));  // reclaimed: its only entry can never end
    h.runSeconds(2);
    EXPECT_TRUE(trace.empty());

    next = nextActionId();
    task = sched().spawn(sleeper(trace, "cancelled", 0.5));
    EXPECT_TRUE(sched().cancel(task));
    EXPECT_FALSE(actions().alive(next));  // the sleep ends with its task: nobody is left to wake
    h.runSeconds(0.5);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(sched().liveTaskCount(), 0u);
}

TEST_F(PlainWaitTest, TasksWakeInDueOrderThenStartOrderNearOrFar) {
    // Started in one frame: equal due times wake in start order, an earlier one before them.
    sched().spawn(sleeper(trace, "a", 0.5));
    sched().spawn(sleeper(trace, "b", 0.5));
    sched().spawn(sleeper(trace, "far", 10.0));  // beyond what the frame loop keeps close at hand
    sched().spawn(sleeper(trace, "c", 0.5));
    sched().spawn(sleeper(trace, "d", 0.25));
    h.runSeconds(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"d@15", "a@30", "b@30", "c@30"}));
    trace.clear();
    h.runSeconds(9.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"far@600"}));
    trace.clear();

    // One long frame ends everything that fell due in it, still by due time and then start order.
    sched().spawn(sleeper(trace, "late", 30.0));
    sched().spawn(sleeper(trace, "early", 3.0));
    sched().spawn(sleeper(trace, "mid", 20.0));
    sched().spawn(sleeper(trace, "early2", 3.0));
    h.runtime.frame(60.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"early@601", "early2@601", "mid@601", "late@601"}));
}

TEST_F(PlainWaitTest, WaitDueAlreadyWhenStartedByACompletionEndsInTheSameFrameInDueOrder) {
    ActionId a = actions().delay(kDt);
    ActionId b = actions().delay(kDt + 5e-8);  // due a hair later, within the same frame
    sched().spawn([](std::vector<std::string>& trace, ActionId a) -> Task {
        co_await wait(on<MsgActionCompleted>(a, [&trace](const MsgActionCompleted&) {
            // Due at once: it ends in this frame, before b.
            rt().sched.spawn(waiter(trace, "c", rt().actions.delay(0)));
            return true;
        }));
        trace.push_back("a");
    }(trace, a));
    sched().spawn(waiter(trace, "b", b));
    h.runFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(actions().activeCount(), 0u);
}


TEST_F(PlainWaitTest, StoppingWaitsAmongOthersLeavesTheRestOnTimeAndReusesTheirSlots) {
    // Waits share buckets with stopped ones, and new waits take freed slots while stopped ones are
    // still linked: every wait left must end in its own frame, and every stopped one never.
    std::vector<ActionId> ids;
    std::vector<int> dueFrame, endedFrame;
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    for (int frame = 0; frame < 240; ++frame) {
        for (int k = 0; k < 4; ++k) {
            int frames = 1 + int(next(90));
            ids.push_back(actions().delay(frames * kDt));
            dueFrame.push_back(h.runtime.frameNumber() + frames);
            endedFrame.push_back(-1);
            sched().spawn([](std::vector<int>& ended, size_t i, ActionId a) -> Task {
                co_await waitForAction(a);
                ended[i] = rt().frameNumber();
            }(endedFrame, ids.size() - 1, ids.back()));
        }
        for (int k = 0; k < 2; ++k) {
            size_t victim = next(uint32_t(ids.size()));
            if (actions().alive(ids[victim])) actions().stop(ids[victim]), dueFrame[victim] = -2;
        }
        h.runFrames(1);
    }
    h.runFrames(100);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (dueFrame[i] == -2) EXPECT_EQ(endedFrame[i], -1) << "stopped wait " << i << " ended";
        else EXPECT_EQ(endedFrame[i], dueFrame[i]) << "wait " << i;
    }
    EXPECT_EQ(actions().activeCount(), 0u);
}

TEST_F(PlainWaitTest, SleepingTasksCancelledAsleepOrAlreadyWokenNeverResume) {
    // Tasks sleep again and again; some are cancelled while asleep, and some by a task that woke in the
    // same frame after their sleep ended but before they resumed. Every other one wakes on time.
    constexpr int kTasks = 64;
    std::vector<uint64_t> ids(kTasks);
    std::vector<int> due(kTasks, -1), wakes(kTasks, 0), late(kTasks, 0);
    std::vector<bool> cancelled(kTasks, false);
    std::vector<int> wakesWhenCancelled(kTasks, 0);
    uint32_t seed = 11;
    auto next = [&seed](uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    auto body = [&](int i) -> Task {
        for (;;) {
            const int frames = 1 + int(next(6));
            due[size_t(i)] = int(rt().frameNumber()) + frames;
            co_await sleepFor(frames * kDt);
            ++wakes[size_t(i)];
            if (int(rt().frameNumber()) != due[size_t(i)]) ++late[size_t(i)];
            // Now and then cancel another task, which may have woken in this frame too.
            if (next(4) == 0) {
                const size_t victim = next(kTasks);
                if (!cancelled[victim] && sched().cancel(ids[victim])) cancelled[victim] = true, wakesWhenCancelled[victim] = wakes[victim];
            }
        }
    };
    for (int i = 0; i < kTasks; ++i) ids[size_t(i)] = sched().spawn(body(i));
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 7 == 0) {
            const size_t victim = next(kTasks);
            if (!cancelled[victim] && sched().cancel(ids[victim])) cancelled[victim] = true, wakesWhenCancelled[victim] = wakes[victim];
        }
        h.runFrames(1);
    }
    size_t left = 0;
    for (size_t i = 0; i < size_t(kTasks); ++i) {
        EXPECT_EQ(late[i], 0) << "task " << i;
        if (cancelled[i]) {
            EXPECT_EQ(wakes[i], wakesWhenCancelled[i]) << "cancelled task " << i << " resumed";
        }
        left += !cancelled[i];
    }
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, size_t(kTasks));
    EXPECT_EQ(sched().liveTaskCount(), left);
    EXPECT_EQ(sched().waitingCount(), left);
    EXPECT_EQ(actions().activeCount(), left);
}

}  // namespace
}  // namespace kap::test
