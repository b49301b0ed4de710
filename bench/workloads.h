#pragma once
// Three fixed runtime workloads whose figures can be compared with other implementations of the same
// work: W1 zone buttons, W2 listening screens, W3 timers. Each run is 600 frames at dt = 1/60.
#include <cstdint>
#include <string>

namespace kap::bench {

inline constexpr int kFrames = 600;
inline constexpr double kDt = 1.0 / 60.0;

/// MINSTD: s = s * 48271 mod 2147483647.
struct Minstd {
    uint64_t s = 12345;
    uint32_t next() {
        s = s * 48271 % 2147483647;
        return uint32_t(s);
    }
    uint32_t rand(uint32_t n) { return next() % n; }
};

struct RunResult {
    double seconds = 0;       // the 600 frames only, set-up and tear-down excluded
    uint64_t deliveries = 0;  // messages handed to one live handler
    double bytesPerItem = 0;  // live heap bytes added by set-up, per item
    std::string check;        // the workload's checksum
    bool consistent = true;   // the deliveries cross-checked against the handlers' own state
};

/// W1: n zone buttons (spam delay 30), one tap every 10 frames on a random one. Check: taps/presses.
RunResult runButtons(int n);
/// W2: m screens listening on the game receiver, one killed by name every 60 frames. Check: kills/value sum.
RunResult runScreens(int m);
/// W3: t tasks in plain timed waits of 0.10 to 2.00 s. Check: wake-ups.
RunResult runTimers(int t);

/// Heap bytes per `Button::create` with both graphics, averaged over `count` buttons.
RunResult createButtons(int count);

}  // namespace kap::bench
