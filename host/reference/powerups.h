#pragma once
// The power-ups: the catalogue from the data file, how many of each the player owns and which are
// switched on for the coming round (both in the profile), and the ones active in the round in play.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/messages.h"
#include "host/records.h"
#include "host/reference/profile_store.h"

namespace kap {

class Console;

struct PowerupData {
    int id = 0;  // below 0: earned in play, never listed before play
    std::string name, description;  // localization keys
    std::string sheet, frame;       // picture
    int goldPrice = 0, platinumPrice = 0;
    int rare = 0;          // above 0: switched off whenever a clover is toggled
    bool clover = false;
    int startCount = 0;    // how many a new profile owns
};

/// Reads a power-up table (tab-separated: id, name key, description key, sprite sheet, sprite frame, gold
/// price, platinum price, rare 0 or 1, clover "yes" or "no", count a new player owns). Bad lines are
/// reported and left out.
std::vector<PowerupData> loadPowerupTable(const std::string& file, Console& console);

class PowerupService {
public:
    PowerupService(ProfileStore& profile, Console& console) : profile_(profile), console_(console) {}

    void setTable(std::vector<PowerupData> table) { table_ = std::move(table); }
    const std::vector<PowerupData>& table() const { return table_; }
    /// Gives a profile the starting counts once (a setting remembers it was done).
    void grantStartingCounts();

    /// The catalogue as store records, with what the player owns.
    std::vector<StoreItem> catalogue();
    /// The player's power-ups: before play those owned; in play also those active in the round, which
    /// then have `activated_` set.
    std::vector<StoreItem> playerItems(bool inGame);
    /// Switches off what is on but no longer owned (used up in earlier play).
    void refresh();
    bool isActivated(int id);
    /// Flips a power-up's switch; a clover's toggle, either way, switches off every rare one. Returns the
    /// message to send, or none when nothing changed.
    std::optional<MsgPlayerTogglePowerup> toggle(int id);
    /// A round starts: one of each switched-on power-up is taken from the counts, in one transaction, and
    /// those are the round's active power-ups. A switch stays on while some are left. The hot tub is taken
    /// only while the player is `tired`: a rested player's would do nothing, and its row has no checkbox
    /// to switch it off.
    bool startRound(bool tired);
    /// The power-ups active in the round in play.
    const std::set<int>& roundActive() const { return roundActive_; }
    /// How many the player owns.
    int owned(int id);
    bool add(int id, int count);
    /// Gives the player the power-ups picked up in a round, by kind (their picture's name without
    /// "powerup_"), once for `key`: a second call with the same key gives nothing. Kinds with no power-up
    /// of the player's own (the fire ball, used in play) are left out. Returns how many were given.
    int creditCollected(const std::string& key, const std::vector<std::string>& kinds);
    const PowerupData* find(int id) const;
    static bool isHotTub(const PowerupData& d) { return d.name == "POWER_UP_HOT_TUB"; }

    /// The most of one power-up a player can own; a count beyond it (or not a whole number) is damage.
    static constexpr int64_t kMaxOwned = 1'000'000'000;

private:
    StoreItem record(const PowerupData& d, int owned, bool active) const;
    /// Adds to a count inside the caller's transaction; false on a failed write. A damaged count is left
    /// as it is, reported, and gets nothing (`added` false).
    void reportDamaged(int id);

    ProfileStore& profile_;
    Console& console_;
    std::vector<PowerupData> table_;
    std::set<int> roundActive_;
    std::set<int> reportedDamaged_;  // each damaged count is reported once
};

}  // namespace kap
