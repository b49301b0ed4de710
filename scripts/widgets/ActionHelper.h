#pragma once
// The wait operation screens use on tweens.
#include "runtime/runtime.h"

namespace kap::ActionHelper {

/// Returns when the started tween has completed.
inline Scheduler::WaitAwaiter waitForAction(ActionId tween) { return kap::waitForAction(tween); }

}  // namespace kap::ActionHelper
