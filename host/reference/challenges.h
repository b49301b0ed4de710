#pragma once
// The challenges: each venue's challenger from the data file (challengers.tsv), when a venue's challenge
// is open, and what winning one gives.
//
//   open     a venue's challenge opens once its five main objectives are done (or it was opened before)
//   a win    the first win of a venue's challenge gives the challenger's reward items and coins; every
//            win marks the challenge won, which puts the venue that unlocks after it on the map. A win is
//            credited once, keyed by the challenge's session ("challenge:N"): a results menu shown twice
//            or the session's own banking after it adds nothing, and a later win gives no reward again.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/reference/host_core.h"
#include "host/reference/play/field.h"

namespace kap {

class Console;
class VenueService;

struct ChallengerData {
    int venue = 0;
    std::string title, description;  // localization keys
    std::string picture, head;       // an image and a frame of sprite_menu.xml
    SwingStats stats;
    std::vector<std::pair<int, int>> rewardItems;  // (category, item id), in the order shown
    int64_t rewardGold = 0;
};

/// Reads the challengers (tab-separated: venue, title key, description key, picture, head frame, power,
/// contact, vision, reward items as CATEGORY:id separated by spaces or "-", reward gold). Bad lines are
/// reported and left out. Result by venue id; venues without a line have none.
std::vector<std::optional<ChallengerData>> loadChallengerTable(const std::string& file, Console& console);

class ChallengeService {
public:
    ChallengeService(HostCore& core, VenueService& venues) : core_(core), venues_(venues) {}

    void load(const std::string& file);
    void setTable(std::vector<std::optional<ChallengerData>> table) { table_ = std::move(table); }
    /// The venue's challenger, or null.
    const ChallengerData* challenger(int venueId) const;
    /// The venue's challenge can be taken: it has a challenger, and it is open by the rule above.
    bool open(int venueId);
    /// The venue a win of this venue's challenge puts on the map, or -1.
    int nextVenue(int venueId) const;

    struct Win {
        bool firstWin = false;  // the reward was credited now
        bool credited = false;  // the win is in the profile (now or before)
    };
    /// Credits a win of the venue's challenge, keyed by the session's `key`.
    Win win(int venueId, const std::string& key);

    /// Main objectives a venue has (ids 0 to 4).
    static constexpr int kMainObjectives = 5;

private:
    HostCore& core_;
    VenueService& venues_;
    std::vector<std::optional<ChallengerData>> table_;
};

}  // namespace kap
