/*
 * Joins the venue table with the player's saved progress and carries out purchases, challenge
 * changes and the choice of the current venue. An id doubles as an index into the table, so the
 * operations below look it up through one range check that reports a bad id on the console.
 * Records are built afresh from the profile on request, so a purchase or a won challenge shows at
 * the next call. The host's methods at the end forward to this service, and its two popup methods
 * check their venue before a screen starts.
 */
#include "host/reference/venues.h"

#include <fmt/format.h>

#include <cmath>

#include "host/reference/reference_host.h"

namespace kap {

// Indexing by id works because the loader keeps ids running 0, 1, 2 without gaps; a table given to
// `setTable` must do the same. The pointer goes into `table_`, so it is good until the table is
// loaded or set again.
const VenueData* VenueService::data(int venueId, const char* op) {
    if (venueId >= 0 && size_t(venueId) < table_.size()) return &table_[size_t(venueId)];
    core_.rt.console.print(fmt::format("{}: there is no venue {}", op, venueId));
    return nullptr;
}

// With `unlockAfter` 2 the venue stays locked until the profile says venue 2's challenge is
// complete. An `unlockAfter` beyond the end of the table leaves the venue locked, without asking
// the profile.
VenueInfo VenueService::record(const VenueData& v) {
    ProfileStore::VenueState state = core_.profile.venue(v.id);
    VenueInfo r;
    r.id_ = v.id;
    // A venue is on the map from the start or once the challenge it waits for has been won.
    r.unlocked_ = v.unlockAfter < 0 ||
                  (size_t(v.unlockAfter) < table_.size() && core_.profile.venue(v.unlockAfter).challengeComplete);
    r.purchased_ = state.purchased;
    r.goldValue_ = v.goldPrice;
    r.platinumValue_ = v.platinumPrice;
    // Either the saved state or the rule can open the challenge; with no rule set, the saved state
    // decides alone.
    r.challengeUnlocked_ = state.challengeUnlocked || (challengeOpens_ && challengeOpens_(v.id));
    r.challengeComplete_ = state.challengeComplete;
    r.map_x_ = v.mapX;
    r.map_y_ = v.mapY;
    r.name_ = v.name;
    r.description_ = v.description;
    r.pictureSprite_ = v.picture;
    return r;
}

std::vector<VenueInfo> VenueService::playerVenues() {
    std::vector<VenueInfo> out;
    out.reserve(table_.size());
    for (const auto& v : table_) out.push_back(record(v));
    return out;
}

// An unknown id gives a default record that carries just the id asked for, after `data` has
// printed its line.
VenueInfo VenueService::info(int venueId) {
    if (const VenueData* v = data(venueId, "getVenueInfo")) return record(*v);
    VenueInfo none;
    none.id_ = venueId;
    return none;
}

// True means the player may go on to the venue: it was bought now or was owned before.
bool VenueService::purchase(int venueId) {
    core_.log(fmt::format("purchaseVenue {}", venueId));
    const VenueData* v = data(venueId, "purchaseVenue");
    if (!v) return false;
    // Checked before the profile is asked, so a locked venue cannot be charged for.
    if (!record(*v).unlocked_) {
        core_.rt.console.print(fmt::format("purchaseVenue: venue {} is not unlocked yet", venueId));
        return false;
    }
    // The platinum price, when there is one, is the price; the gold price is then not charged.
    const int64_t platinum = v->platinumPrice, gold = platinum > 0 ? 0 : v->goldPrice;
    // With gold 1000 and platinum 5 the profile is asked for 0 gold and 5 platinum; with platinum
    // 0 it is asked for the 1000 gold.
    switch (core_.profile.purchaseVenue(venueId, gold, platinum)) {
        case ProfileStore::VenuePurchase::Bought:
            // A free venue moves no balance, so the currency notice is left out, but the purchase
            // message is still sent.
            if (gold > 0 || platinum > 0) core_.currencyChanged();
            core_.rt.sched.send(kGameReceiver, MsgPurchasedVenue{venueId});
            return true;
        case ProfileStore::VenuePurchase::AlreadyOwned:
            // A second purchase (a stale popup) charges nothing and lets the player go on to play.
            core_.rt.console.print(fmt::format("purchaseVenue: venue {} is already owned; nothing charged", venueId));
            return true;
        // Too little money is an ordinary answer and prints nothing here; `Failed` goes on to the
        // console line below the switch.
        case ProfileStore::VenuePurchase::CannotPay: return false;
        case ProfileStore::VenuePurchase::Failed: break;
    }
    core_.rt.console.print(fmt::format("purchaseVenue: the profile could not record venue {} ({}); nothing charged", venueId,
                                       core_.profile.writeError()));
    return false;
}

// A call with unlocked false and complete true is stored as unlocked and complete. Ids outside the
// table or without a challenger return before the profile is written.
void VenueService::setChallenge(int venueId, bool unlocked, bool complete) {
    core_.log(fmt::format("setVenueChallenge {} {} {}", venueId, unlocked ? 1 : 0, complete ? 1 : 0));
    if (!data(venueId, "setVenueChallenge")) return;
    if (venueId >= kChallengerVenues) {
        core_.rt.console.print(fmt::format("setVenueChallenge: venue {} has no challenger", venueId));
        return;
    }
    // A won challenge has been open.
    core_.write("setVenueChallenge", core_.profile.setVenueChallenge(venueId, unlocked || complete, complete));
}

void VenueService::setCurrent(int venueId) {
    core_.log(fmt::format("setCurrentVenue {}", venueId));
    if (!data(venueId, "setCurrentVenue")) return;  // the current venue stays as it was
    current_ = venueId;
}

// ---- The facade: the venue operations, and the popups a venue leads to ----------------------------

std::vector<VenueInfo> ReferenceHost::getPlayerVenues() { return venues_.playerVenues(); }
VenueInfo ReferenceHost::getVenueInfo(int venueId) { return venues_.info(venueId); }
bool ReferenceHost::purchaseVenue(int venueId) { return venues_.purchase(venueId); }
void ReferenceHost::setVenueChallenge(int venueId, bool unlocked, bool complete) { venues_.setChallenge(venueId, unlocked, complete); }
void ReferenceHost::setCurrentVenue(int venueId) { venues_.setCurrent(venueId); }

void ReferenceHost::showVenuePopup(Args a) {
    const double id = a.number(0, -1);
    // The range is tested before the cast to int, because converting a double that does not fit is
    // undefined. A missing argument becomes -1 and is refused, as are 2.5 and NaN.
    const bool whole = id >= 0 && id < 1e6 && id == std::floor(id);
    if (!whole || !venues_.data(int(id), "showVenuePopup")) {
        // `data` has already reported a whole number outside the table, so this line is for the
        // other values.
        if (!whole) rt_.console.print("showVenuePopup: there is no venue " + formatNumber(id));
        log("showVenuePopup " + formatNumber(id));
        return;
    }
    startScreen("showVenuePopup", Args{id});
}

// The screen takes the current venue first, then the caller's flag as 1 or 0.
void ReferenceHost::showChallengerPopup(Args a) {
    const int current = venues_.current();
    // The upper limit is enough: the current venue starts at 0 and `setCurrent` accepts just ids
    // found in the table.
    if (current >= kChallengerVenues) {
        log("showChallengerPopup");
        rt_.console.print(fmt::format("showChallengerPopup: venue {} has no challenger", current));
        return;
    }
    startScreen("showChallengerPopup", Args{double(current), a.flag(0) ? 1.0 : 0.0});
}

}  // namespace kap
