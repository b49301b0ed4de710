/*
 * Loads the table of power-ups and keeps track of how many the player owns, which are switched on
 * and which are active in the round. Counts and switches live in the profile store; this code
 * checks requests against the table, hands each change over as one transaction and reports what
 * the store could not do. Before play a toggle sets the switches, startRound() takes one of each
 * switched-on kind and remembers them in roundActive_, and creditCollected() adds what the round's
 * pickups earned. A count the store finds damaged is left untouched and reported once per id.
 */
#include "host/reference/powerups.h"

#include <fmt/format.h>

#include <map>

#include "host/reference/data_table.h"
#include "host/reference/profile_store.h"
#include "runtime/console.h"

namespace kap {

std::vector<PowerupData> loadPowerupTable(const std::string& file, Console& console) {
    constexpr int kMaxPrice = 1000000000, kMaxCount = 1000;
    std::vector<PowerupData> out;
    std::set<int> ids;
    data::read(data::kPowerups, file, console, [&](const data::Row& f) -> data::Verdict {
        // A cell that does not parse leaves its optional empty. The checks below return the first
        // problem as the reason to leave the row out; an empty verdict accepts it.
        auto id = data::wholeNumber(f[0], -1000, 1000);
        auto gold = data::wholeNumber(f[5], 0, kMaxPrice), platinum = data::wholeNumber(f[6], 0, kMaxPrice);
        auto rare = data::wholeNumber(f[7], 0, 1);
        auto start = data::wholeNumber(f[9], 0, kMaxCount);
        if (!id) return "id '" + f[0] + "' is not a whole number from -1000 to 1000";
        if (ids.count(*id)) return "power-up " + f[0] + " is given twice";
        if (f[1].empty() || f[2].empty() || f[3].empty() || f[4].empty())
            return "name, description, sheet and frame must not be empty";
        if (!gold || !platinum) return "prices '" + f[5] + "', '" + f[6] + "' must be whole numbers of coins, 0 or more";
        if (!rare) return "rare '" + f[7] + "' must be 0 or 1";
        if (f[8] != "yes" && f[8] != "no") return "clover '" + f[8] + "' must be 'yes' or 'no'";
        if (!start) return "starting count '" + f[9] + "' must be a whole number from 0 to 1000";
        // Only an accepted row claims its id, so a bad row does not make a later good one with the
        // same id a duplicate.
        ids.insert(*id);
        out.push_back({*id, f[1], f[2], f[3], f[4], *gold, *platinum, *rare, f[8] == "yes", *start});
        return {};
    });
    return out;
}

// The pointer leads into table_, so it must not be kept across setTable().
const PowerupData* PowerupService::find(int id) const {
    for (const auto& d : table_)
        if (d.id == id) return &d;
    return nullptr;
}

void PowerupService::reportDamaged(int id) {
    if (reportedDamaged_.insert(id).second)
        console_.print(fmt::format("Profile: the count of power-up {} is damaged; it is left as it is and not used", id));
}

void PowerupService::grantStartingCounts() {
    std::map<int, int64_t> counts;
    for (const auto& d : table_)
        if (d.startCount > 0) counts[d.id] = d.startCount;
    // Keyed, so a profile is given them once; a profile busy now is given them at a later start.
    std::vector<int> untouched;
    profile_.addPowerups(counts, "powerups_granted", &untouched, ProfileStore::IfBusy::Drop);
    for (int id : untouched) reportDamaged(id);
}

// Ids below 0 get a record too, but are not shown in the store.
StoreItem PowerupService::record(const PowerupData& d, int owned, bool active) const {
    StoreItem r;
    r.id_ = d.id;
    r.category_ = int(ItemCategory::POWERUP);
    r.name_ = d.name;
    r.description_ = d.description;
    r.spriteSheetFile_ = r.iconSpriteSheetFile_ = d.sheet;
    r.spriteName_ = r.iconSpriteName_ = d.frame;
    r.goldValue_ = d.goldPrice;
    r.platinumValue_ = d.platinumPrice;
    r.stack_ = owned;
    r.isOwned_ = owned > 0;
    r.activated_ = active;
    r.rareItems_ = d.rare;
    r.showInStore_ = d.id >= 0;
    return r;
}

// A damaged count reads as 0, so such a power-up cannot be switched on.
int PowerupService::owned(int id) {
    const ProfileStore::PowerupState state = profile_.powerup(id);
    if (state.damaged) reportDamaged(id);
    return int(state.owned);
}

bool PowerupService::isActivated(int id) { return profile_.powerup(id).active; }

std::vector<StoreItem> PowerupService::catalogue() {
    std::vector<StoreItem> out;
    for (const auto& d : table_) out.push_back(record(d, owned(d.id), isActivated(d.id)));
    return out;
}

std::vector<StoreItem> PowerupService::playerItems(bool inGame) {
    std::vector<StoreItem> out;
    for (const auto& d : table_) {
        const int n = owned(d.id);
        // The last one may have been taken when the round began: with 0 left but active in the
        // round, it is still listed, with a stack of 0 and activated_ set.
        const bool inRound = inGame && roundActive_.count(d.id);
        if (n > 0 || inRound) out.push_back(record(d, n, inGame ? inRound : isActivated(d.id)));
    }
    return out;
}

void PowerupService::refresh() {
    if (profile_.clearEmptyPowerupSwitches() != ProfileStore::Write::Done)
        console_.print("refreshPowerupList: the profile could not be brought up to date");
}

std::optional<MsgPlayerTogglePowerup> PowerupService::toggle(int id) {
    const PowerupData* d = find(id);
    if (!d) {
        console_.print(fmt::format("togglePowerUp: there is no power-up {}", id));
        return std::nullopt;
    }
    const bool on = !isActivated(id);
    // Only switching on needs one in stock; a switch can be turned off with a count of 0.
    if (on && owned(id) <= 0) {
        console_.print(fmt::format("togglePowerUp: the player owns no {}; it stays off", d->name));
        return std::nullopt;
    }
    std::vector<std::pair<int, bool>> switches{{id, on}};
    // The summary clears the rare rows on every clover toggle; the switches follow what it shows.
    if (d->clover)
        for (const auto& other : table_)
            if (other.id != id && other.rare > 0) switches.push_back({other.id, false});
    // All the switches go in one write, so a failure leaves the clover and the rare ones as they
    // were.
    if (profile_.setPowerupSwitches(switches) != ProfileStore::Write::Done) {
        console_.print(fmt::format("togglePowerUp: the profile could not record {}; nothing changed", d->name));
        return std::nullopt;
    }
    return MsgPlayerTogglePowerup{id, d->clover};
}

bool PowerupService::startRound(bool tired) {
    // The store asks this for each power-up that is switched on and in stock. Those answered false
    // keep both their count and their switch.
    auto taken = profile_.takeSwitchedOnPowerups([&](int id) {
        const PowerupData* d = find(id);
        if (!d) return false;  // no longer in the catalogue: kept, never used
        return !(isHotTub(*d) && !tired);  // a hot tub is kept, switched on, for a round that needs it
    });
    if (!taken) {
        console_.print("startRound: the profile could not take the power-ups; the round starts without them");
        // Otherwise the power-ups of the round before would still count as active.
        roundActive_.clear();
        return false;
    }
    roundActive_ = std::move(*taken);
    return true;
}

int PowerupService::creditCollected(const std::string& key, const std::vector<std::string>& kinds) {
    std::map<int, int64_t> counts;
    for (const std::string& kind : kinds)
        for (const PowerupData& d : table_)
            if (d.id >= 0 && d.frame == "powerup_" + kind) ++counts[d.id];
    // With nothing to give, no write is made and the key is not used up.
    if (counts.empty()) return 0;
    // The key and the counts in one write: a crash leaves both or neither, a repeat finds the key, and a
    // profile busy now takes them later.
    std::vector<int> untouched;
    const ProfileStore::Write w = profile_.addPowerups(counts, key, &untouched);
    for (int id : untouched) reportDamaged(id);
    if (w == ProfileStore::Write::Failed || w == ProfileStore::Write::Refused) {
        console_.print("creditCollected: the profile could not take the power-ups picked up in the round");
        return 0;
    }
    if (w == ProfileStore::Write::Duplicate) return 0;
    int given = 0;
    // A write that is still pending counts as given; only ids the store left untouched are taken
    // off the sum.
    for (auto [id, n] : counts)
        if (std::find(untouched.begin(), untouched.end(), id) == untouched.end()) given += int(n);
    return given;
}

// The empty key means each call adds again. True also when the write is only pending, but not when
// the count was left untouched.
bool PowerupService::add(int id, int count) {
    if (!find(id) || count <= 0) return false;
    std::vector<int> untouched;
    const ProfileStore::Write w = profile_.addPowerups({{id, count}}, {}, &untouched);
    for (int damaged : untouched) reportDamaged(damaged);
    return (w == ProfileStore::Write::Done || w == ProfileStore::Write::Pending) && untouched.empty();
}

}  // namespace kap
