#pragma once
// Fatigue: the rest the player still needs, kept in the profile as a deadline ("rest" clock), so that
// it runs on while the app is closed. Nothing counts frames: every answer is the deadline against the
// wall clock.
//
//   | what                          | rest it adds or takes                                   |
//   |-------------------------------|---------------------------------------------------------|
//   | a pitch swung at in play      | + kRule.perSwing (a pitch let go by tires nobody)        |
//   | resting                       | the deadline comes closer with the clock                |
//   | a hot tub (useFatiguePowerUp) | − kRule.hotTub, one hot tub taken in the same write     |
//   | rejuvenating (platinum)       | all of it, at the price below, one keyed ledger row     |
//
// Fatigue is the rest left over its full length (kRule.fullRest): 0 rested, 1 worn out; a stat is
// lowered by it as the stat bars show. The rest never exceeds its full length: a clock set backwards
// (which would leave the deadline further away than a full rest) counts as a full rest from now and
// the deadline is written so; a clock set forwards past the deadline has ended the rest.
//
// Price of rejuvenating: one platinum coin for each quarter hour of rest left, counting a started one
// (at most 8). The host prices it when it charges, from the rest left then; the cost a screen shows is
// only the host's own earlier answer. Asked for once the rest has ended, it charges nothing and
// succeeds. The charge is keyed by the rest's deadline ("rejuvenate:<ms>"), so a second ask for the same
// rest takes nothing.
#include <cstdint>
#include <functional>

#include "host/reference/host_core.h"
#include "host/reference/wall_clock.h"

namespace kap {

class PowerupService;

class FatigueService {
public:
    struct Rule {
        double fullRest = 2 * 3600;  // seconds from worn out to rested
        double perSwing = 3 * 60;    // a round of ten swings: half an hour
        double hotTub = 2 * 3600;    // a hot tub soaks it all away
        double pricedPer = 15 * 60;  // one platinum coin per started quarter hour
    };
    static constexpr const char* kClock = "rest";

    FatigueService(HostCore& core, WallClock& clock, PowerupService& powerups);

    Rule rule;

    /// Seconds of rest still needed (0 when rested).
    double timeLeft();
    /// The rest left over a full rest: 0 rested to 1.
    double fatigue() { return rule.fullRest > 0 ? timeLeft() / rule.fullRest : 0.0; }
    /// A pitch was swung at.
    void swung();
    /// Tires the player to `fraction` of a full rest from now (the host's tools and tests).
    ProfileStore::Write setFatigue(double fraction);
    /// Fully rested.
    ProfileStore::Write rest();
    /// Uses one hot tub on the rest: 1 when one is still owned afterwards, else 0. None owned takes nothing.
    int useHotTub();
    /// Platinum it takes to end the rest now (0 when rested).
    int64_t rejuvenateCost();
    /// Ends the rest for its price now. True when rested afterwards (also when it had already ended).
    bool rejuvenate();
    /// The id of the hot-tub power-up, or -1 when the table has none.
    int hotTubId() const;

private:
    /// The deadline as it stands, a backward jump of the clock folded in (and written).
    std::optional<int64_t> deadline();
    int64_t fullRestMs() const { return int64_t(rule.fullRest * 1000.0); }

    HostCore& core_;
    WallClock& clock_;
    PowerupService& powerups_;
};

}  // namespace kap
