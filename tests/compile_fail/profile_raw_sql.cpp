// Each KAP_CASE must fail to compile: raw SQL is the profile's own, and an area of the host that ran it
// would step around the one write path (pending writes, keys, the outcomes).
#include "host/reference/profile_store.h"

namespace kap {
void outsider(ProfileStore& p) {
#if KAP_CASE == 1
    p.exec("DELETE FROM ledger");
#elif KAP_CASE == 2
    (void)p.queryInt("SELECT 1");
#elif KAP_CASE == 3
    (void)p.transaction([] { return true; });
#else
    // The control case compiles: the typed calls stay open.
    (void)p.addCoins(1, 0, "test");
    (void)p.powerup(1);
    (void)p.missions();
#endif
}
}  // namespace kap
