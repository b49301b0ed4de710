// The player's stats as the bars show them: own values from the profile, equipment bonuses from the
// catalogue, fatigue; and the host's own small fatigue display on the venue map.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap {

namespace {
enum Stat { Contact = 0, Vision = 1, Power = 2 };
struct StatKeys {
    const char* name;     // localization key
    const char* setting;  // profile key of the player's own value
    double start;         // a new player's value
};
constexpr StatKeys kStats[] = {
    {"STAT_CONTACT", "stat_contact", 30},
    {"STAT_VISION", "stat_vision", 25},
    {"STAT_POWER", "stat_power", 35},
};
}  // namespace

double ReferenceHost::ownStat(int stat) {
    const StatKeys& k = kStats[stat];
    std::string saved = profile_.setting(k.setting);
    if (saved.empty()) return k.start;
    try {
        size_t used = 0;
        double v = std::stod(saved, &used);
        if (used == saved.size() && v >= 0 && v <= 100) return v;
    } catch (...) {
    }
    rt_.console.print(fmt::format("Profile: {} '{}' is not a number from 0 to 100; using {}", k.setting, saved,
                                  formatNumber(k.start)));
    return k.start;
}

double ReferenceHost::equipmentStat(int stat) {
    double bonus = 0;
    for (auto [category, id] : profile_.equippedItems()) {
        for (const StoreItem& item : getStoreItems(category)) {
            if (item.id_ != id) continue;
            bonus += stat == Contact ? item.contact_ : stat == Vision ? item.vision_ : item.power_;
            break;
        }
    }
    return bonus;
}

// FIXME: fatigue is a saved fraction until the rest clock of the fatigue screens keeps it.
double ReferenceHost::playerFatigue() {
    std::string saved = profile_.setting("fatigue");
    if (saved.empty()) return 0;
    try {
        size_t used = 0;
        double v = std::stod(saved, &used);
        if (used == saved.size() && v >= 0 && v <= 1) return v;
    } catch (...) {
    }
    rt_.console.print("Profile: fatigue '" + saved + "' is not a fraction from 0 to 1; the player counts as rested");
    return 0;
}

StatInfo ReferenceHost::statInfo(int stat, bool /*inPlay*/) {
    StatInfo info;
    info.statName_ = kStats[stat].name;
    info.playerStat_ = ownStat(stat);
    info.equipmentStat_ = equipmentStat(stat);
    // FIXME: boosts come from the power-ups of a round in play; no round is played in this host yet.
    info.statBoost_ = 0;
    info.fatigue_ = playerFatigue();
    return info;
}

StatInfo ReferenceHost::getContactStatInfo(bool inPlay) { return statInfo(Contact, inPlay); }
StatInfo ReferenceHost::getVisionStatInfo(bool inPlay) { return statInfo(Vision, inPlay); }
StatInfo ReferenceHost::getPowerStatInfo(bool inPlay) { return statInfo(Power, inPlay); }
double ReferenceHost::playerTotalContact() { return std::max(0.0, ownStat(Contact) + equipmentStat(Contact)); }
double ReferenceHost::playerTotalVision() { return std::max(0.0, ownStat(Vision) + equipmentStat(Vision)); }
double ReferenceHost::playerTotalPower() { return std::max(0.0, ownStat(Power) + equipmentStat(Power)); }

// A line on the console and a small text above the map's stat bars; it hangs under the map's root, so it
// goes when the map does. A second call replaces the first.
void ReferenceHost::sendPlayerFatigue() {
    log("sendPlayerFatigue");
    const int percent = int(std::lround(playerFatigue() * 100));
    const std::string text = fmt::format("{}: {}%", getLocalizedText("FATIGUE_LABEL"), percent);
    rt_.console.print("Player fatigue " + std::to_string(percent) + "%");
    auto& scene = rt_.scene;
    scene.destroy(scene.find("PlayerFatigue"));
    ObjectId map = scene.find("VenueSelect");
    if (!map) return;
    const float s = float(menuScale());
    ObjectId display = scene.create("PlayerFatigue", map);
    scene.setPosition(display, {75 * s, float(rt_.height()) - 92 * s});
    TextStyle ts;
    ts.font = getDescriptionFont();
    ts.scale = 0.4f * s;
    ts.align = TextAlign::Centre;
    ts.tint = percent > 0 ? 0xff8080ffu : 0xffffffffu;
    GraphicStyle gs;
    gs.layer = Layer::MAP;
    gs.priority = 45;
    scene.addText(display, text, ts, gs);
}

}  // namespace kap
