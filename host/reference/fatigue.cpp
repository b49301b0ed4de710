/*
 * Works out how tired the player is from one end time kept in the profile. Reads go through
 * deadline(), which ignores a time already passed and pulls back one that lies too far ahead.
 * Using a hot tub or paying hands the profile the clock change and its cost in a single call, so
 * neither is asked for without the other. The ReferenceHost methods at the end log the request or
 * start a screen and leave the rules to the service.
 */
#include "host/reference/fatigue.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "host/reference/powerups.h"
#include "host/reference/reference_host.h"

namespace kap {

FatigueService::FatigueService(HostCore& core, WallClock& clock, PowerupService& powerups)
    : core_(core), clock_(clock), powerups_(powerups) {}

std::optional<int64_t> FatigueService::deadline() {
    auto end = core_.profile.clockEnd(kClock);
    if (!end) return std::nullopt;
    const int64_t now = clock_.nowMs();
    // A passed end time stays stored and merely reads as none.
    if (*end <= now) return std::nullopt;
    if (*end - now > fullRestMs()) {
        // The clock went back (or the file holds a deadline no rest could reach): a full rest from now.
        *end = now + fullRestMs();
        // The shortened time is returned whatever the write reports.
        core_.write("rest", core_.profile.setClockEnd(kClock, *end));
    }
    return end;
}

double FatigueService::timeLeft() {
    auto end = deadline();
    return end ? double(*end - clock_.nowMs()) / 1000.0 : 0.0;
}

void FatigueService::swung() {
    const int64_t now = clock_.nowMs();
    // A swing adds to rest still owed, or starts from now if there is none. With the default rule,
    // 10 minutes left become 13, and 1 h 59 min stops at 2 h.
    const int64_t from = std::max(now, deadline().value_or(now));
    const int64_t end = std::min(from + int64_t(rule.perSwing * 1000.0), now + fullRestMs());
    core_.write("fatigue", core_.profile.setClockEnd(kClock, end));
}

ProfileStore::Write FatigueService::setFatigue(double fraction) {
    // NaN would slip through the comparison alone, so non-finite values are caught first and count
    // as rested.
    if (!std::isfinite(fraction) || fraction <= 0) return rest();
    return core_.profile.setClockEnd(kClock, clock_.nowMs() + int64_t(std::min(fraction, 1.0) * double(fullRestMs())));
}

ProfileStore::Write FatigueService::rest() { return core_.profile.setClockEnd(kClock, std::nullopt); }

int FatigueService::hotTubId() const {
    for (const PowerupData& d : powerups_.table())
        if (PowerupService::isHotTub(d)) return d.id;
    return -1;
}

int FatigueService::useHotTub() {
    const int id = hotTubId();
    if (id < 0) return 0;
    std::optional<int64_t> end;
    // The end stays empty, which clears the clock, unless rest remains after the soak. With hotTub
    // at 3600 s, 90 minutes left would become 30.
    if (auto was = deadline()) {
        const int64_t soaked = *was - int64_t(rule.hotTub * 1000.0);
        if (soaked > clock_.nowMs()) end = soaked;
    }
    const ProfileStore::Write w = core_.profile.usePowerupOnClock(id, kClock, end);
    // Refused gets its own message because core_.write prints nothing for it.
    if (w == ProfileStore::Write::Refused) core_.rt.console.print("useFatiguePowerUp: the player owns no hot tub; nothing used");
    else core_.write("useFatiguePowerUp", w);
    return powerups_.owned(id) > 0 ? 1 : 0;
}

// Rounds up to whole coins: 16 minutes left is 960 / 900, so 2 platinum.
int64_t FatigueService::rejuvenateCost() {
    const double left = timeLeft();
    if (left <= 0 || rule.pricedPer <= 0) return 0;
    return int64_t(std::ceil(left / rule.pricedPer));
}

bool FatigueService::rejuvenate() {
    auto end = deadline();
    if (!end) return true;  // the rest ended while the prompt was up: nothing to pay
    const int64_t cost = rejuvenateCost();
    const ProfileStore::Write w =
        core_.profile.payToEndClock(kClock, cost, fmt::format("rejuvenate:{}", *end), "rejuvenate");
    // Duplicate means this deadline's key was charged before, so it succeeds without a currency
    // refresh.
    if (w == ProfileStore::Write::Done || w == ProfileStore::Write::Duplicate) {
        if (w == ProfileStore::Write::Done) core_.currencyChanged();
        return true;
    }
    if (w == ProfileStore::Write::Refused) return false;
    core_.write("rejuvenatePlayer", w);
    return false;
}

// ---- The facade ------------------------------------------------------------------------------------

double ReferenceHost::getFatigueTime() {
    log("getFatigueTime");
    return fatigue_.timeLeft();
}
int ReferenceHost::useFatiguePowerUp() {
    log("useFatiguePowerUp");
    const int left = fatigue_.useHotTub();
    currencyChanged();
    return left;
}
// The cost is the host's own: what the prompt passes back is only what it showed.
bool ReferenceHost::rejuvenatePlayer(double cost) {
    log("rejuvenatePlayer " + formatNumber(cost));
    return fatigue_.rejuvenate();
}
void ReferenceHost::showFatigueInfo(Args /*args*/) {
    const int hotTub = fatigue_.hotTubId();
    // The id is checked first so that owned() is not asked about -1.
    startScreen("showFatigueInfo", {fatigue_.timeLeft(), hotTub >= 0 && powerups_.owned(hotTub) > 0 ? 1.0 : 0.0});
}
void ReferenceHost::showRejuvenatePrompt(Args /*args*/) {
    startScreen("showRejuvenatePrompt", {double(fatigue_.rejuvenateCost())});
}

}  // namespace kap
