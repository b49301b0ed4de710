#pragma once
// The venues' objectives (the host calls them missions): the table from the data file joined with the
// player's progress in the profile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/records.h"

namespace kap {

class Console;
class ProfileStore;

/// One objective as the data file gives it.
struct MissionData {
    int venue = 0, id = 0;
    bool main = false;
    std::string description;  // localization key; "XXX" is the target occurrences, "YYY" the end target
    int targetOccurrences = 1;
    double endTarget = 0;
    int rewardType = 0;  // 0 gold, 1 platinum
    int rewardValue = 0;
};

/// Reads a mission table (tab-separated: venue id, mission id, "main" or "bonus", description key, target
/// occurrences, end target, reward "gold" or "platinum", reward amount). Bad lines are reported and left
/// out; a venue's mission ids must run 0, 1, 2, ... and its list stops at the first gap. Result by venue id.
std::vector<std::vector<MissionData>> loadMissionTable(const std::string& file, Console& console);

class MissionService {
public:
    MissionService(ProfileStore& profile, Console& console) : profile_(profile), console_(console) {}

    void setTable(std::vector<std::vector<MissionData>> table);
    const std::vector<std::vector<MissionData>>& table() const { return table_; }

    /// Every venue's missions with the saved progress. The records stay where they are between calls,
    /// so a screen may hold them while it builds.
    const MissionControl& control();
    /// Objectives of the venue completed, main and bonus.
    int completedCount(int venueId);

    /// Saves how often a mission's event has happened (kept within 0 and the target).
    bool setProgress(int venueId, int missionId, int occurrences);
    /// Marks a mission completed and credits its reward, once: a repeat credits nothing. Returns whether
    /// coins were credited now.
    bool complete(int venueId, int missionId);
    /// Marks a mission not completed as failed in the last round; a completed one stays completed.
    bool fail(int venueId, int missionId);
    /// Several missions' progress of one venue in one transaction (a write a frame can afford); a
    /// completed mission keeps what it has. `total` is a running amount towards the end target (feet in
    /// all), `failed` sets or takes off the mark of the last round.
    struct SavedProgress {
        int missionId = 0;
        int progress = 0;
        std::optional<int64_t> total;
        std::optional<bool> failed;
    };
    bool saveProgress(int venueId, const std::vector<SavedProgress>& rows);
    /// The running amount saved for a mission, 0 when none.
    int64_t total(int venueId, int missionId);

    /// The venue whose missions count in the coming round, chosen before play; none until then.
    void prepareRound(int venueId) { roundVenue_ = venueId; }
    /// The player left before play: no round is prepared. Saved progress, completions and rewards stay.
    void clearRound() { roundVenue_.reset(); }
    std::optional<int> roundVenue() const { return roundVenue_; }

private:
    const MissionData* data(int venueId, int missionId, const char* op);

    ProfileStore& profile_;
    Console& console_;
    std::vector<std::vector<MissionData>> table_;
    MissionControl control_;
    std::optional<int> roundVenue_;
};

}  // namespace kap
