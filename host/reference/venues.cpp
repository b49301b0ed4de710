// The venues: records from the data file joined with the player's progress in the profile, purchase,
// challenge states, the current venue, and the popups that a venue leads to.
#include <fmt/format.h>

#include <cmath>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap {

const VenueData* ReferenceHost::venueData(int venueId, const char* op) {
    if (venueId >= 0 && size_t(venueId) < venues_.size()) return &venues_[size_t(venueId)];
    rt_.console.print(fmt::format("{}: there is no venue {}", op, venueId));
    return nullptr;
}

VenueInfo ReferenceHost::venueRecord(const VenueData& v) {
    ProfileStore::VenueState state = profile_.venue(v.id);
    VenueInfo r;
    r.id_ = v.id;
    // A venue is on the map from the start or once the challenge it waits for has been won.
    r.unlocked_ = v.unlockAfter < 0 ||
                  (size_t(v.unlockAfter) < venues_.size() && profile_.venue(v.unlockAfter).challengeComplete);
    r.purchased_ = state.purchased;
    r.goldValue_ = v.goldPrice;
    r.platinumValue_ = v.platinumPrice;
    r.challengeUnlocked_ = state.challengeUnlocked;
    r.challengeComplete_ = state.challengeComplete;
    r.map_x_ = v.mapX;
    r.map_y_ = v.mapY;
    r.name_ = v.name;
    r.description_ = v.description;
    r.pictureSprite_ = v.picture;
    return r;
}

std::vector<VenueInfo> ReferenceHost::getPlayerVenues() {
    std::vector<VenueInfo> out;
    out.reserve(venues_.size());
    for (const auto& v : venues_) out.push_back(venueRecord(v));
    return out;
}

VenueInfo ReferenceHost::getVenueInfo(int venueId) {
    if (const VenueData* v = venueData(venueId, "getVenueInfo")) return venueRecord(*v);
    VenueInfo none;
    none.id_ = venueId;
    return none;
}

bool ReferenceHost::purchaseVenue(int venueId) {
    log(fmt::format("purchaseVenue {}", venueId));
    const VenueData* v = venueData(venueId, "purchaseVenue");
    if (!v) return false;
    if (!venueRecord(*v).unlocked_) {
        rt_.console.print(fmt::format("purchaseVenue: venue {} is not unlocked yet", venueId));
        return false;
    }
    // The platinum price, when there is one, is the price; the gold price is then not charged.
    const int64_t platinum = v->platinumPrice, gold = platinum > 0 ? 0 : v->goldPrice;
    switch (profile_.purchaseVenue(venueId, gold, platinum)) {
        case ProfileStore::VenuePurchase::Bought:
            if (gold > 0 || platinum > 0) currencyChanged();
            rt_.sched.send(kGameReceiver, MsgPurchasedVenue{venueId});
            return true;
        case ProfileStore::VenuePurchase::AlreadyOwned:
            // A second purchase (a stale popup) charges nothing and lets the player go on to play.
            rt_.console.print(fmt::format("purchaseVenue: venue {} is already owned; nothing charged", venueId));
            return true;
        case ProfileStore::VenuePurchase::CannotPay: return false;
        case ProfileStore::VenuePurchase::Failed: break;
    }
    rt_.console.print(fmt::format("purchaseVenue: the profile could not record venue {}; nothing charged", venueId));
    return false;
}

void ReferenceHost::setVenueChallenge(int venueId, bool unlocked, bool complete) {
    log(fmt::format("setVenueChallenge {} {} {}", venueId, unlocked ? 1 : 0, complete ? 1 : 0));
    if (!venueData(venueId, "setVenueChallenge")) return;
    if (venueId >= kChallengerVenues) {
        rt_.console.print(fmt::format("setVenueChallenge: venue {} has no challenger", venueId));
        return;
    }
    // A won challenge has been open.
    if (!profile_.setVenueChallenge(venueId, unlocked || complete, complete))
        rt_.console.print(fmt::format("setVenueChallenge: the profile could not record venue {}", venueId));
}

void ReferenceHost::setCurrentVenue(int venueId) {
    log(fmt::format("setCurrentVenue {}", venueId));
    if (!venueData(venueId, "setCurrentVenue")) return;  // the current venue stays as it was
    currentVenue_ = venueId;
}

void ReferenceHost::showVenuePopup(Args a) {
    const double id = a.number(0, -1);
    const bool whole = id >= 0 && id < 1e6 && id == std::floor(id);
    if (!whole || !venueData(int(id), "showVenuePopup")) {
        if (!whole) rt_.console.print("showVenuePopup: there is no venue " + formatNumber(id));
        log("showVenuePopup " + formatNumber(id));
        return;
    }
    startScreen("showVenuePopup", Args{id});
}

// The screen takes the current venue first, then the caller's flag as 1 or 0.
void ReferenceHost::showChallengerPopup(Args a) {
    if (currentVenue_ >= kChallengerVenues) {
        log("showChallengerPopup");
        rt_.console.print(fmt::format("showChallengerPopup: venue {} has no challenger", currentVenue_));
        return;
    }
    startScreen("showChallengerPopup", Args{double(currentVenue_), a.flag(0) ? 1.0 : 0.0});
}

}  // namespace kap
