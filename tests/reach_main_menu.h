#pragma once
// Whether the main menu can still be reached by taps, as a player would try: what leads home first (a
// main-menu tab, Home, Yes on a leave-play question, Close, No, the pause button), anything else that
// can be tapped when none of those is there. Used after every screen's two-exits row and after each
// monkey pass, to find soft locks: a screen left on display whose controls no longer lead anywhere.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace kap::test {

struct Tappable {
    ZoneId zone;
    Vec2 at;  // the zone's centre, where it is the front-most zone
    int rank;  // lower leads home sooner
};

/// The controls a tap would reach now: each enabled zone whose centre is on screen and not covered.
std::vector<Tappable> tappables(const Runtime& runtime);

enum class Reached : uint8_t {
    MainMenu,     // the main menu is on display
    NothingLeft,  // nothing is left to tap: a screen started alone went back to what would have opened it
    Stuck,        // taps no longer change anything: a soft lock
};
const char* reachedName(Reached r);

/// Taps towards the main menu, at most `maxTaps` times; `tap` puts a tap down and runs its frames.
Reached reachMainMenu(Runtime& runtime, const std::function<void(Vec2)>& tap, const std::function<void(double)>& run,
                      int maxTaps = 40);

}  // namespace kap::test
