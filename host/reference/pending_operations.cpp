#include "host/reference/reference_host.h"

#include "runtime/runtime.h"

// Operations whose screens are not built yet: each says so once per call and answers neutrally.
// A screen that needs one moves it to the file of its area and implements it for real.

namespace kap {

MinigameInfo ReferenceHost::getMinigameInfo(int /*minigameId*/) {
    pending("getMinigameInfo");
    return {};
}
bool ReferenceHost::purchaseMinigame(int /*minigameId*/) {
    pending("purchaseMinigame");
    return false;
}
bool ReferenceHost::skipWaitTime(int /*minigameId*/, double /*cost*/) {
    pending("skipWaitTime");
    return false;
}

}  // namespace kap
