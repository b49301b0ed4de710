/*
 * Turns a mission table file into lists indexed by venue and mission id, and joins them with the
 * player's saved state. The loader checks and sorts the rows, and setTable takes its result; the
 * methods that write progress look the mission up there before they touch the profile. The table
 * holds targets and rewards, the profile holds progress, and control() combines both into records
 * it keeps between calls. Until setTable is called the table is empty and lookups fail.
 */
#include "host/reference/missions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "host/reference/data_table.h"
#include "host/reference/profile_store.h"
#include "runtime/console.h"

namespace kap {

// The file may list venues and missions in any order, since the maps sort them. The result is
// indexed by venue id: venues 0 and 3 alone give four lists, with 1 and 2 empty.
std::vector<std::vector<MissionData>> loadMissionTable(const std::string& file, Console& console) {
    constexpr int kMaxVenues = 1000, kMaxMissions = 100;
    constexpr int kMaxTarget = 1000000, kMaxReward = 1000000000;
    std::map<int, std::map<int, MissionData>> byVenue;
    data::read(data::kMissions, file, console, [&](const data::Row& f) -> data::Verdict {
        MissionData m;
        auto venue = data::wholeNumber(f[0], 0, kMaxVenues - 1), id = data::wholeNumber(f[1], 0, kMaxMissions - 1);
        auto target = data::wholeNumber(f[4], 1, kMaxTarget);
        auto endTarget = data::number(f[5], 0, 1e12);
        auto amount = data::wholeNumber(f[7], 0, kMaxReward);
        if (!venue || !id) return fmt::format("venue '{}' and mission '{}' must be whole numbers from 0", f[0], f[1]);
        if (f[2] != "main" && f[2] != "bonus") return "kind '" + f[2] + "' must be 'main' or 'bonus'";
        if (f[3].empty()) return "the description key must not be empty";
        if (!target) return "target occurrences '" + f[4] + "' must be a whole number from 1";
        if (!endTarget) return "end target '" + f[5] + "' must be a number, 0 or more";
        if (f[6] != "gold" && f[6] != "platinum") return "reward '" + f[6] + "' must be 'gold' or 'platinum'";
        if (!amount) return "reward amount '" + f[7] + "' must be a whole number of coins, 0 or more";
        // byVenue[...] creates a missing venue, so this check comes last: a row refused earlier
        // leaves no empty venue behind. The first row for an id stays.
        if (byVenue[*venue].count(*id)) return fmt::format("mission {} of venue {} is given twice", *id, *venue);
        m.venue = *venue;
        m.id = *id;
        m.main = f[2] == "main";
        m.description = f[3];
        m.targetOccurrences = *target;
        m.endTarget = *endTarget;
        m.rewardType = f[6] == "gold" ? 0 : 1;
        m.rewardValue = *amount;
        byVenue[*venue][*id] = m;
        return {};
    });
    std::vector<std::vector<MissionData>> table;
    for (auto& [venue, missions] : byVenue) {
        // The map yields venues in ascending order, so this never shrinks the table. A resize may
        // move the inner lists, which is why the reference is taken after it and used within this
        // pass alone.
        table.resize(size_t(venue) + 1);
        auto& list = table[size_t(venue)];
        for (auto& [id, m] : missions) {
            // Screens read a mission's id as its position in the venue's list.
            if (id != int(list.size())) {
                // With ids 0, 1 and 3 the list holds two missions when id 3 arrives, so mission 2
                // is reported missing and 3 is dropped.
                data::report(data::kMissions, file, console,
                             fmt::format("venue {} has no mission {}; its missions from {} on are left out", venue,
                                         list.size(), list.size()));
                break;
            }
            list.push_back(m);
        }
        const auto mains = std::count_if(list.begin(), list.end(), [](const MissionData& m) { return m.main; });
        if (mains != 5 || list.size() - size_t(mains) != 10)
            data::report(data::kMissions, file, console,
                         fmt::format("venue {} has {} main and {} bonus objectives (5 and 10 expected)", venue, mains,
                                     list.size() - size_t(mains)));
    }
    return table;
}

void MissionService::setTable(std::vector<std::vector<MissionData>> table) {
    table_ = std::move(table);
    // control() rebuilds its records when the venue counts differ. Clearing forces that even if
    // the new table has as many venues but lists of other lengths. References to earlier mission
    // records end here.
    control_.venues.clear();
}

const MissionControl& MissionService::control() {
    auto& venues = control_.venues;
    // Built once per table; later calls only refresh the values, so records handed out stay valid.
    if (venues.size() != table_.size()) {
        venues.assign(table_.size(), {});
        for (size_t v = 0; v < table_.size(); ++v) venues[v].resize(table_[v].size());
    }
    // Each record is reset from the table before the profile is read, so a mission without a saved
    // row shows no progress or marks left from an earlier call.
    for (size_t v = 0; v < table_.size(); ++v) {
        for (size_t i = 0; i < table_[v].size(); ++i) {
            const MissionData& d = table_[v][i];
            Mission& m = venues[v][i];
            m.description = d.description;
            m.targetOccurrences = d.targetOccurrences;
            m.endTarget = d.endTarget;
            m.rewardType = d.rewardType;
            m.rewardValue = d.rewardValue;
            m.mainObjective = d.main;
            m.currentOccurrences = 0;
            m.isCompleted = m.isFailed = false;
        }
    }
    for (const ProfileStore::MissionState& row : profile_.missions()) {
        // A negative id becomes a huge size_t, so the upper bound check refuses it too.
        const size_t v = size_t(row.venue), i = size_t(row.mission);
        if (v >= venues.size() || i >= venues[v].size()) continue;  // no longer in the data
        Mission& m = venues[v][i];
        // Clamped while still 64 bits wide, then narrowed: a saved 12 against a target now at 10
        // shows as 10, and a value beyond int cannot wrap.
        m.currentOccurrences = int(std::clamp<int64_t>(row.progress, 0, m.targetOccurrences));
        m.isCompleted = row.completed;
        m.isFailed = row.failed;
    }
    return control_;
}

int MissionService::completedCount(int venueId) {
    return profile_.completedMissions(venueId, venueId >= 0 && size_t(venueId) < table_.size() ? int(table_[size_t(venueId)].size()) : 0);
}

// Shared bounds check of the methods that write. The pointer leads into table_ and lasts until the
// next setTable; on null the reason is already printed under the name in op.
const MissionData* MissionService::data(int venueId, int missionId, const char* op) {
    if (venueId >= 0 && size_t(venueId) < table_.size() && missionId >= 0 && size_t(missionId) < table_[size_t(venueId)].size())
        return &table_[size_t(venueId)][size_t(missionId)];
    console_.print(fmt::format("{}: venue {} has no mission {}", op, venueId, missionId));
    return nullptr;
}

bool MissionService::setProgress(int venueId, int missionId, int occurrences) {
    const MissionData* d = data(venueId, missionId, "setMissionProgress");
    if (!d) return false;
    const int progress = std::clamp(occurrences, 0, d->targetOccurrences);
    return profile_.setMissionProgress(venueId, missionId, progress) == ProfileStore::Write::Done;
}

bool MissionService::complete(int venueId, int missionId) {
    const MissionData* d = data(venueId, missionId, "completeMission");
    if (!d) return false;
    const int64_t gold = d->rewardType == 0 ? d->rewardValue : 0, platinum = d->rewardType == 0 ? 0 : d->rewardValue;
    // The reward, keyed by the objective, and the mark go in one write; kept pending counts: the profile
    // writes both as soon as it can.
    const ProfileStore::Write w = profile_.completeMission(venueId, missionId, d->targetOccurrences, gold, platinum);
    if (w == ProfileStore::Write::Failed || w == ProfileStore::Write::Refused)
        console_.print(fmt::format("completeMission: the profile could not record mission {} of venue {}", missionId, venueId));
    return w == ProfileStore::Write::Done || w == ProfileStore::Write::Pending;
}

bool MissionService::fail(int venueId, int missionId) {
    if (!data(venueId, missionId, "failMission")) return false;
    return profile_.failMission(venueId, missionId) == ProfileStore::Write::Done;
}

bool MissionService::saveProgress(int venueId, const std::vector<SavedProgress>& rows) {
    // The rows are checked before anything is saved, so a single unknown id refuses the whole
    // batch, and the second loop can index the table directly.
    for (const SavedProgress& r : rows)
        if (!data(venueId, r.missionId, "saveMissionProgress")) return false;
    std::vector<ProfileStore::MissionSave> saves;
    for (const SavedProgress& r : rows) {
        const MissionData& d = table_[size_t(venueId)][size_t(r.missionId)];
        saves.push_back({r.missionId, std::clamp(r.progress, 0, d.targetOccurrences), r.failed, r.total});
    }
    return profile_.saveMissionProgress(venueId, saves) == ProfileStore::Write::Done;
}

int64_t MissionService::total(int venueId, int missionId) {
    // Far beyond any player's total, and far enough from the top of the integers that play adds to it safely.
    constexpr int64_t kMaxTotal = int64_t(1) << 53;
    const std::string saved = profile_.missionTotal(venueId, missionId);
    // A number must fill the whole text: '120x' parses as 120 but stops at the x, so the total
    // counts as damaged and 0 is returned.
    int64_t total = -1;
    auto [end, ec] = std::from_chars(saved.data(), saved.data() + saved.size(), total);
    if (ec == std::errc() && end == saved.data() + saved.size() && total >= 0 && total <= kMaxTotal) return total;
    console_.print(fmt::format("Profile: the total of mission {} of venue {} is damaged ('{}'); counting from 0", missionId,
                               venueId, saved.substr(0, 40)));
    return 0;
}

}  // namespace kap
