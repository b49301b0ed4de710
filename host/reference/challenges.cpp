/*
 * Loads each venue's challenger from a data table, decides whether a venue's challenge can be
 * taken, credits wins, and lets the host start a challenge and list its reward. The table is
 * indexed by venue id and must be filled by load or setTable first; until then no venue has a
 * challenge. The service's open and win and the host's methods all go through the bounds-checked
 * lookup in challenger. startChallenge hands the session a factory for the mode, and the mode's
 * won callback leads back into win, which writes the profile.
 */
#include "host/reference/challenges.h"

#include <fmt/format.h>

#include <algorithm>
#include <sstream>

#include "host/reference/data_table.h"
#include "host/reference/play/modes/challenge.h"
#include "host/reference/reference_host.h"
#include "host/reference/store_data.h"
#include "host/reference/venues.h"
#include "runtime/console.h"

namespace kap {

// Each row is built in a local record and moved into its slot only after the last check, so a
// rejected row leaves the slot empty. The returned text is the reason for leaving the row out; the
// empty result at the end keeps it.
std::vector<std::optional<ChallengerData>> loadChallengerTable(const std::string& file, Console& console) {
    std::vector<std::optional<ChallengerData>> table(kChallengerVenues);
    data::read(data::kChallengers, file, console, [&](const data::Row& f) -> data::Verdict {
        ChallengerData c;
        auto venue = data::wholeNumber(f[0], 0, kChallengerVenues - 1);
        if (!venue) return fmt::format("venue '{}' must be a venue with a challenger, 0 to {}", f[0], kChallengerVenues - 1);
        // The first kept row of a venue wins. A row rejected earlier did not fill the slot, so a
        // later good row for that venue is still accepted.
        if (table[size_t(*venue)]) return "venue " + f[0] + " is given twice";
        if (f[1].empty() || f[2].empty() || f[3].empty() || f[4].empty()) return "title, description, picture and head must not be empty";
        auto power = data::number(f[5], 0, 100), contact = data::number(f[6], 0, 100), vision = data::number(f[7], 0, 100);
        if (!power || !contact || !vision) return "stats '" + f[5] + "', '" + f[6] + "', '" + f[7] + "' must be numbers from 0 to 100";
        if (f[8] != "-") {
            std::istringstream items(f[8]);
            for (std::string item; items >> item;) {
                const size_t colon = item.find(':');
                // "HAT:3" splits into category HAT and id 3. Without a colon the category is -1
                // and the id is missing, so the single check below rejects both cases. One bad
                // item drops the whole row, including the items already collected.
                const int category = colon == std::string::npos ? -1 : categoryCode(item.substr(0, colon));
                auto id = colon == std::string::npos ? std::nullopt : data::wholeNumber(item.substr(colon + 1), 0, 1000000);
                // Power-ups and coin packs are not store items a reward can hand over.
                if (category < 0 || category >= int(ItemCategory::POWERUP) || !id)
                    return "reward item '" + item + "' must be CATEGORY:id of an equipment category";
                c.rewardItems.emplace_back(category, *id);
            }
        }
        auto gold = data::wholeNumber(f[9], 0, 1000000000);
        if (!gold) return "reward coins '" + f[9] + "' must be a whole number, 0 or more";
        c.venue = *venue;
        c.title = f[1];
        c.description = f[2];
        c.picture = f[3];
        c.head = f[4];
        c.stats = {*power, *contact, *vision};
        c.rewardGold = *gold;
        table[size_t(*venue)] = std::move(c);
        return {};
    });
    return table;
}

void ChallengeService::load(const std::string& file) { table_ = loadChallengerTable(file, core_.rt.console); }

// The pointer leads into the table, so it must not be kept across a load or setTable.
const ChallengerData* ChallengeService::challenger(int venueId) const {
    if (venueId < 0 || size_t(venueId) >= table_.size() || !table_[size_t(venueId)]) return nullptr;
    return &*table_[size_t(venueId)];
}

// The challenger is checked first, so a venue without one stays closed even if the profile marks
// its challenge unlocked.
bool ChallengeService::open(int venueId) {
    if (!challenger(venueId)) return false;
    if (core_.profile.venue(venueId).challengeUnlocked) return true;
    return core_.profile.completedMissions(venueId, kMainObjectives) >= kMainObjectives;
}

// If several venues unlock after the same one, the first in table order is returned.
int ChallengeService::nextVenue(int venueId) const {
    for (const VenueData& v : venues_.table())
        if (v.unlockAfter == venueId) return v.id;
    return -1;
}

// An empty Win means there is no challenger or the profile write failed; in neither case is the
// win credited.
ChallengeService::Win ChallengeService::win(int venueId, const std::string& key) {
    const ChallengerData* c = challenger(venueId);
    if (!c) return {};
    bool first = false;
    const ProfileStore::Write w = core_.profile.winChallenge(venueId, key, c->rewardGold, c->rewardItems, &first);
    // Handled before the general write check: a key already used means the win is in the profile,
    // so it counts as credited but not as a first win.
    if (w == ProfileStore::Write::Duplicate) return {false, true};
    if (!core_.write("challenge won", w)) return {};
    if (first) {
        core_.rt.console.print(fmt::format("Challenge {} won for the first time: {} reward items and {} coins", venueId,
                                           c->rewardItems.size(), c->rewardGold));
        if (c->rewardGold > 0) core_.currencyChanged();
    }
    return {first, true};
}

}  // namespace kap

// ---- The facade: starting a challenge and what its screens read ---------------------------------------

namespace kap {

// Both refusals come before anything is torn down, so a refused start leaves the running session,
// the scene and the current menu as they were.
void ReferenceHost::startChallenge() {
    log("startChallenge");
    const int venue = venues_.current();
    const ChallengerData* challenger = challenges_.challenger(venue);
    if (!challenger || !challenges_.open(venue)) {
        rt_.console.print(fmt::format("startChallenge: venue {} has no open challenge", venue));
        return;
    }
    // The challenge takes the screen: the popup that asked for it, and play or the menu under it, end.
    for (const char* routine : {"VenuePopup", "VenueSelect"}) rt_.sched.send(kGameReceiver, MsgKillCoroutine{routine});
    session_.leave();
    rt_.scene.clear();
    currentMenu_.clear();
    // The venue and the stats are captured by value, so the factory depends neither on the current
    // venue nor on the challenger pointer when the session calls it.
    session_.begin(
        [this, venue, stats = challenger->stats](uint64_t seed, const std::vector<std::string>&) -> std::unique_ptr<PlayMode> {
            const VenueRound::Setup round = roundSetup(venues_, player_, seed);
            Challenge::Setup setup;
            setup.seed = seed;
            setup.venueId = venue;
            setup.targetFeet = round.targetFeet;
            // The player bats as in a round, tired or not.
            const double rested = 1.0 - VenueRound::kFatigueCost * std::clamp(round.fatigue, 0.0, 1.0);
            // Fatigue lowers only the player: at 0 the stats stay whole, and at 1 or above they
            // lose the full kFatigueCost share. The challenger's stats go in as the data file
            // gives them.
            setup.player = {round.stats.power * rested, round.stats.contact * rested, round.stats.vision * rested};
            setup.challenger = stats;
            setup.character = round.character;
            setup.wonBefore = profile_.venue(venue).challengeComplete;
            // Runs when the challenge is won. The coins are already in the profile once win
            // returns, so the session is only told of them, and only for a first win. The
            // challenger is looked up anew instead of keeping a pointer into the table.
            setup.won = [this, venue](const std::string& key) {
                const ChallengeService::Win win = challenges_.win(venue, key);
                if (const ChallengerData* c = challenges_.challenger(venue); win.firstWin && c && c->rewardGold > 0)
                    session_.rewardCredited(false, c->rewardGold);
                return Challenge::End{!win.firstWin, challenges_.nextVenue(venue)};
            };
            rt_.console.print(fmt::format("startChallenge: the challenge at venue {}", venue));
            return std::make_unique<Challenge>(std::move(setup));
        },
        PlaySession::PowerUps::None);
}

bool ReferenceHost::playersTurn() { return session_.mode().playersTurn(); }

// The first win's reward of the current venue's challenger, as store records.
std::vector<StoreItem> ReferenceHost::getRewardItems() {
    std::vector<StoreItem> out;
    const ChallengerData* c = challenges_.challenger(venues_.current());
    if (!c) return out;
    // The item id serves as a position in the category's store list. An id past the end is
    // reported and skipped, so the result can be shorter than the reward list but keeps its order.
    for (const auto& [category, id] : c->rewardItems) {
        const std::vector<StoreItem> items = getStoreItems(category);
        if (id >= 0 && size_t(id) < items.size()) out.push_back(items[size_t(id)]);
        else rt_.console.print(fmt::format("getRewardItems: the store has no item {} of category {}", id, category));
    }
    return out;
}

}  // namespace kap
