#pragma once
// The time of day that rest and minigame waits are measured against: deadlines kept in the profile are
// compared with it, so they run on while the app is closed. The system's clock in the app; a clock that
// moves only when told in tests and recorded scripts, so that they replay exactly.
#include <chrono>
#include <cstdint>
#include <optional>

namespace kap {

class WallClock {
public:
    /// Milliseconds since the epoch.
    int64_t nowMs() const {
        if (manual_) return *manual_;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    double now() const { return double(nowMs()) / 1000.0; }
    /// From now on the clock shows `seconds` and moves only by `advance` and `set` (a jump either way).
    void set(double seconds) { manual_ = int64_t(seconds * 1000.0); }
    /// A manual clock moves on (the fixture moves it with each frame); the system's clock is left alone.
    void advance(double seconds) {
        if (manual_) carry_ += seconds * 1000.0, *manual_ += int64_t(carry_), carry_ -= double(int64_t(carry_));
    }
    bool manual() const { return manual_.has_value(); }

private:
    std::optional<int64_t> manual_;
    double carry_ = 0;  // fractions of a millisecond, so that 60 frames make exactly one second
};

}  // namespace kap
