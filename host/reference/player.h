#pragma once
// The player: own stats from the profile with the equipment's bonuses, fatigue, the host's small
// fatigue display on the venue map, and the player figures dressed in the equipment.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "host/reference/host_core.h"

namespace kap {

class PlayerService {
public:
    enum Stat { Contact = 0, Vision = 1, Power = 2 };
    using Catalogue = std::function<std::vector<StoreItem>(int category)>;

    /// `fatigue` answers the rest left over a full rest (the fatigue service's).
    PlayerService(HostCore& core, Catalogue catalogue, std::function<double()> fatigue);
    ~PlayerService();

    StatInfo stat(Stat stat, bool inPlay);
    /// Own value and equipment together, never below 0.
    double total(Stat stat) { return std::max(0.0, ownStat(stat) + equipmentStat(stat)); }
    /// Fatigue, 0 (rested) to 1.
    double fatigue() { return std::clamp(fatigue_(), 0.0, 1.0); }
    /// The selected character: 0 the hero, 1 the second one.
    int character() { return core_.profile.setting("character", "0") == "1" ? 1 : 0; }
    /// A line on the console and a small text above the map's stat bars, under the map's root.
    /// A tap on it asks `host` for the fatigue information.
    void showFatigue(float menuScale, const std::string& label, const std::string& font, GameHost* host);
    /// The figure operations on a live scene object (the same one for the same object).
    PlayerAnim* figure(ObjectId object);

private:
    class Figure;
    double ownStat(Stat stat);
    double equipmentStat(Stat stat);

    HostCore& core_;
    Catalogue catalogue_;
    std::function<double()> fatigue_;
    std::map<uint64_t, std::unique_ptr<Figure>> figures_;
};

}  // namespace kap
