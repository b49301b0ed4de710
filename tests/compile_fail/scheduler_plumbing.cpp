// Each KAP_CASE must fail to compile: the scheduler's plumbing belongs to the runtime's own awaiters,
// actions and frame, and a screen or the host that called it would break a wait's bookkeeping.
#include "runtime/scheduler.h"

namespace kap {
void outsider(Scheduler& sched, Suspension* s, WaitRecord* rec) {
#if KAP_CASE == 1
    sched.hold(s);
#elif KAP_CASE == 2
    sched.release(s);
#elif KAP_CASE == 3
    sched.wake(s);
#elif KAP_CASE == 4
    sched.strand(s);
#elif KAP_CASE == 5
    sched.registerWait(rec);
#elif KAP_CASE == 6
    sched.unregisterWait(rec);
#elif KAP_CASE == 7
    sched.dropReceiver(Receiver(ObjectId{}));
#elif KAP_CASE == 8
    sched.shutdown();
#else
    // The control case compiles: what screens and the host use stays open.
    (void)s, (void)rec;
    sched.send(kGameReceiver, 1);
    sched.runReady();
    sched.reclaim();
    (void)sched.cancel(sched.spawn([]() -> Task { co_return; }()));
#endif
}
}  // namespace kap
