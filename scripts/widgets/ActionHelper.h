#pragma once
// The two wait operations screens use on tweens and objects.
#include "runtime/runtime.h"

namespace kap::ActionHelper {

/// Returns when the started tween has completed.
inline Scheduler::WaitAwaiter waitForAction(ActionId tween) { return kap::waitForAction(tween); }

/// Returns on the next object event of `object`; the kind is not used.
inline Scheduler::WaitAwaiter waitForEvent(ObjectId object, int /*kind*/ = 0) {
    return rt().sched.wait(onAny<MsgObjectEvent>(Receiver(object)));
}

}  // namespace kap::ActionHelper
