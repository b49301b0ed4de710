#pragma once
// The venues: records from the data file joined with the player's progress in the profile, purchase,
// challenge states and the current venue.
#include <functional>
#include <vector>

#include "host/records.h"
#include "host/reference/host_core.h"
#include "host/reference/venue_data.h"

namespace kap {

class VenueService {
public:
    /// `missionsDone(venueId)` counts the venue's completed objectives (15 = all).
    VenueService(HostCore& core, std::function<int(int)> missionsDone) : core_(core), missionsDone_(std::move(missionsDone)) {}

    void load(const std::string& file) { table_ = loadVenueTable(file, core_.rt.console); }
    const std::vector<VenueData>& table() const { return table_; }
    void setTable(std::vector<VenueData> venues) { table_ = std::move(venues); }

    /// The venue's data, or a console line naming `op` and null.
    const VenueData* data(int venueId, const char* op);
    VenueInfo record(const VenueData& v);
    std::vector<VenueInfo> playerVenues();
    VenueInfo info(int venueId);
    bool purchase(int venueId);
    void setChallenge(int venueId, bool unlocked, bool complete);
    int allMissionsCompleted(int venueId) { return missionsDone_(venueId); }
    void setCurrent(int venueId);
    /// Whether a venue's challenge is open by the challenges' rule (besides what the profile saved).
    void setChallengeRule(std::function<bool(int)> opens) { challengeOpens_ = std::move(opens); }
    int current() const { return current_; }

private:
    HostCore& core_;
    std::function<int(int)> missionsDone_;
    std::function<bool(int)> challengeOpens_;
    std::vector<VenueData> table_;
    int current_ = 0;
};

}  // namespace kap
