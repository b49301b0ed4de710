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
        ids.insert(*id);
        out.push_back({*id, f[1], f[2], f[3], f[4], *gold, *platinum, *rare, f[8] == "yes", *start});
        return {};
    });
    return out;
}

const PowerupData* PowerupService::find(int id) const {
    for (const auto& d : table_)
        if (d.id == id) return &d;
    return nullptr;
}

namespace {
// A count as the host writes it: a whole number in range. SQLite would turn a sum beyond 2^63 into a real.
const std::string kSoundCount = "typeof(owned) = 'integer' AND owned BETWEEN 0 AND " + std::to_string(PowerupService::kMaxOwned);
}  // namespace

void PowerupService::reportDamaged(int id) {
    if (reportedDamaged_.insert(id).second)
        console_.print(fmt::format("Profile: the count of power-up {} is damaged; it is left as it is and not used", id));
}

bool PowerupService::addOwned(int id, int64_t count, bool& added) {
    added = false;
    if (!profile_.exec("INSERT INTO powerups(item_id, owned) VALUES(?, ?) ON CONFLICT(item_id) DO UPDATE SET"
                       " owned = owned + excluded.owned WHERE " + kSoundCount + " AND owned <= ? - excluded.owned",
                       {std::to_string(id), std::to_string(count), std::to_string(kMaxOwned)}))
        return false;
    added = profile_.changes() == 1;
    if (!added) reportDamaged(id);
    return true;
}

void PowerupService::grantStartingCounts() {
    if (profile_.setting("powerups_granted") == "1") return;
    profile_.transaction([&] {
        bool added = false;
        for (const auto& d : table_)
            if (d.startCount > 0 && !addOwned(d.id, d.startCount, added)) return false;
        return profile_.exec("INSERT INTO settings VALUES('powerups_granted', '1')"
                             " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    });
}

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

int PowerupService::owned(int id) {
    auto rows = profile_.queryInts("SELECT " + kSoundCount + ", owned FROM powerups WHERE item_id = ?", {std::to_string(id)});
    if (rows.empty()) return 0;
    if (rows[0][0] == 0) {
        reportDamaged(id);
        return 0;
    }
    return int(rows[0][1]);
}

bool PowerupService::isActivated(int id) {
    return profile_.queryInt("SELECT active FROM powerups WHERE item_id = ?", {std::to_string(id)}).value_or(0) != 0;
}

std::vector<StoreItem> PowerupService::catalogue() {
    std::vector<StoreItem> out;
    for (const auto& d : table_) out.push_back(record(d, owned(d.id), isActivated(d.id)));
    return out;
}

std::vector<StoreItem> PowerupService::playerItems(bool inGame) {
    std::vector<StoreItem> out;
    for (const auto& d : table_) {
        const int n = owned(d.id);
        const bool inRound = inGame && roundActive_.count(d.id);
        if (n > 0 || inRound) out.push_back(record(d, n, inGame ? inRound : isActivated(d.id)));
    }
    return out;
}

void PowerupService::refresh() {
    if (!profile_.exec("UPDATE powerups SET active = 0 WHERE owned = 0 AND active = 1"))
        console_.print("refreshPowerupList: the profile could not be brought up to date");
}

std::optional<MsgPlayerTogglePowerup> PowerupService::toggle(int id) {
    const PowerupData* d = find(id);
    if (!d) {
        console_.print(fmt::format("togglePowerUp: there is no power-up {}", id));
        return std::nullopt;
    }
    const bool on = !isActivated(id);
    if (on && owned(id) <= 0) {
        console_.print(fmt::format("togglePowerUp: the player owns no {}; it stays off", d->name));
        return std::nullopt;
    }
    const bool done = profile_.transaction([&] {
        if (!profile_.exec("INSERT INTO powerups(item_id, active) VALUES(?, ?)"
                           " ON CONFLICT(item_id) DO UPDATE SET active = excluded.active",
                           {std::to_string(id), on ? "1" : "0"}))
            return false;
        // The summary clears the rare rows on every clover toggle; the switches follow what it shows.
        if (d->clover)
            for (const auto& other : table_)
                if (other.id != id && other.rare > 0 &&
                    !profile_.exec("UPDATE powerups SET active = 0 WHERE item_id = ?", {std::to_string(other.id)}))
                    return false;
        return true;
    });
    if (!done) {
        console_.print(fmt::format("togglePowerUp: the profile could not record {}; nothing changed", d->name));
        return std::nullopt;
    }
    return MsgPlayerTogglePowerup{id, d->clover};
}

bool PowerupService::startRound(bool tired) {
    std::set<int> active;
    const bool done = profile_.transaction([&] {
        for (const auto& row : profile_.queryInts("SELECT item_id FROM powerups WHERE active = 1 AND owned > 0 AND " + kSoundCount)) {
            const int id = int(row[0]);
            const PowerupData* d = find(id);
            if (!d) continue;  // no longer in the catalogue: kept, never used
            if (isHotTub(*d) && !tired) continue;  // kept, switched on, for a round that needs it
            if (!profile_.exec("UPDATE powerups SET owned = owned - 1, active = CASE WHEN owned > 1 THEN 1 ELSE 0 END"
                               " WHERE item_id = ?",
                               {std::to_string(id)}))
                return false;
            active.insert(id);
        }
        return true;
    });
    if (!done) {
        console_.print("startRound: the profile could not take the power-ups; the round starts without them");
        roundActive_.clear();
        return false;
    }
    roundActive_ = std::move(active);
    return true;
}

int PowerupService::creditCollected(const std::string& key, const std::vector<std::string>& kinds) {
    std::map<int, int> counts;
    for (const std::string& kind : kinds)
        for (const PowerupData& d : table_)
            if (d.id >= 0 && d.frame == "powerup_" + kind) ++counts[d.id];
    if (counts.empty()) return 0;
    int given = 0;
    // The key and the counts in one transaction: a crash leaves both or neither, and a repeat finds the key.
    const bool done = profile_.transaction([&] {
        if (!profile_.exec("INSERT INTO settings(key, value) VALUES(?, '1') ON CONFLICT DO NOTHING", {key})) return false;
        if (profile_.changes() == 0) return true;  // given already
        for (auto [id, n] : counts) {
            bool added = false;
            if (!addOwned(id, n, added)) return false;
            if (added) given += n;
        }
        return true;
    });
    if (!done) {
        console_.print("creditCollected: the profile could not take the power-ups picked up in the round");
        return 0;
    }
    return given;
}

bool PowerupService::add(int id, int count) {
    if (!find(id) || count <= 0) return false;
    bool added = false;
    return addOwned(id, count, added) && added;
}

}  // namespace kap
