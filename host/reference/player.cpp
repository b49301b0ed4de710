/*
 * Works out the player's three stats, shows fatigue on the venue map and draws the player's figure
 * with its worn equipment. A stat starts from the profile's own value, falls back to a starting
 * value when that is absent or unreadable, and takes the equipment's share from the catalogue;
 * ReferenceHost adds the running round's boosts on top. Figures are kept one to a live scene
 * object, and a change to one rebuilds its graphics from the equipment worn at that moment. The
 * fatigue text is replaced on each call and gets its own task, which turns a tap into a request
 * for the fatigue information.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/reference/player.h"
#include "host/reference/reference_host.h"

namespace kap {

namespace {
struct StatKeys {
    const char* name;     // localization key
    const char* setting;  // profile key of the player's own value
    double start;         // a new player's value
};
// Indexed by PlayerService::Stat, so the rows must stay in the order Contact 0, Vision 1, Power 2.
constexpr StatKeys kStats[] = {
    {"STAT_CONTACT", "stat_contact", 30},
    {"STAT_VISION", "stat_vision", 25},
    {"STAT_POWER", "stat_power", 35},
};
}  // namespace

/// The host's player figure: frames of "xml_resources/sprite_guy.xml" on the given object.
class PlayerService::Figure : public PlayerAnim {
public:
    // Draws nothing yet: the character is read once here, and the first frames appear when a
    // setter or remapPlayerAnim() is called.
    Figure(PlayerService& player, ObjectId obj) : player_(player), obj_(obj), gender_(player.character()) {}
    ObjectId object() const override { return obj_; }
    void setGender(int character) override {
        gender_ = character == 1 ? 1 : 0;
        remapPlayerAnim();
    }
    std::string getAnim() const override { return anim_; }
    void setAnim(const std::string& name) override {
        anim_ = name;
        remapPlayerAnim();
    }
    void setDrawOrder(Layer layer, int priority) override {
        layer_ = layer;
        priority_ = priority;
        remapPlayerAnim();
    }
    // Removes all the frames and builds them again, so equipment changed in the profile shows only
    // from the next call on.
    void remapPlayerAnim() override {
        auto& scene = player_.core_.rt.scene;
        for (auto g : parts_) scene.removeGraphic(g);
        parts_.clear();
        static const char* kSheet = "xml_resources/sprite_guy.xml";
        GraphicStyle st;
        st.layer = layer_;
        st.priority = priority_;
        std::string body = std::string(gender_ == 1 ? "duduveda" : "kapwin") + "_" + anim_;
        parts_.push_back(scene.addFrame(obj_, kSheet, body, st));
        // Equipment worn shows as frames named after the category and item ("hat_2", "bat_0").
        static const std::pair<int, const char*> kWorn[] = {{int(ItemCategory::HAT), "hat"}, {int(ItemCategory::BAT), "bat"}};
        const auto worn = player_.core_.profile.equippedItems();
        for (auto [category, prefix] : kWorn) {
            for (auto [wornCategory, id] : worn) {
                if (wornCategory != category) continue;
                // Each worn frame goes one priority below the last: with the body at 50, a hat
                // gets 49 and a bat 48.
                st.priority -= 1;
                parts_.push_back(scene.addFrame(obj_, kSheet, fmt::format("{}_{}", prefix, id), st));
            }
        }
    }

private:
    PlayerService& player_;
    ObjectId obj_;
    int gender_;
    std::string anim_ = "idle";
    Layer layer_ = Layer::OBJECTS;
    int priority_ = 50;
    std::vector<GraphicId> parts_;
};

PlayerService::PlayerService(HostCore& core, Catalogue catalogue, std::function<double()> fatigue)
    : core_(core), catalogue_(std::move(catalogue)), fatigue_(std::move(fatigue)) {}
// Defined here because destroying figures_ needs the full type of Figure, which the header only
// declares.
PlayerService::~PlayerService() = default;

// The figure stays owned by figures_; the pointer is good until a later call finds its object dead
// and drops it.
PlayerAnim* PlayerService::figure(ObjectId object) {
    auto& scene = core_.rt.scene;
    if (!scene.alive(object)) return nullptr;
    std::erase_if(figures_, [&](auto& kv) { return !scene.alive(kv.second->object()); });
    auto& slot = figures_[Receiver(object).bits()];
    if (!slot) slot = std::make_unique<Figure>(*this, object);
    return slot.get();
}

double PlayerService::ownStat(Stat stat) {
    const StatKeys& k = kStats[stat];
    std::string saved = core_.profile.setting(k.setting);
    if (saved.empty()) return k.start;
    try {
        size_t used = 0;
        double v = std::stod(saved, &used);
        // The whole text must be a number: "30x" stops after 2 of 3 characters and is turned down.
        // A NaN fails both comparisons. Text that makes stod throw ends at the same message and
        // starting value.
        if (used == saved.size() && v >= 0 && v <= 100) return v;
    } catch (...) {
    }
    core_.rt.console.print(fmt::format("Profile: {} '{}' is not a number from 0 to 100; using {}", k.setting, saved,
                                  formatNumber(k.start)));
    return k.start;
}

// Adds up the matching catalogue entries of what is worn. An item the catalogue does not list adds
// nothing, and a negative sum is possible, which is why total() stops at 0.
double PlayerService::equipmentStat(Stat stat) {
    double bonus = 0;
    for (auto [category, id] : core_.profile.equippedItems()) {
        for (const StoreItem& item : catalogue_(category)) {
            if (item.id_ != id) continue;
            bonus += stat == Contact ? item.contact_ : stat == Vision ? item.vision_ : item.power_;
            break;
        }
    }
    return bonus;
}

StatInfo PlayerService::stat(Stat stat, bool /*inPlay*/) {
    StatInfo info;
    info.statName_ = kStats[stat].name;
    info.playerStat_ = ownStat(stat);
    info.equipmentStat_ = equipmentStat(stat);
    info.statBoost_ = 0;  // the round's power-ups, added by the host in play
    info.fatigue_ = fatigue();
    return info;
}

// It hangs under the map's root, so it goes when the map does. A second call replaces the first.
void PlayerService::showFatigue(float s, const std::string& label, const std::string& font, GameHost* host) {
    const int percent = int(std::lround(fatigue() * 100));
    const std::string text = fmt::format("{}: {}%", label, percent);
    core_.rt.console.print("Player fatigue " + std::to_string(percent) + "%");
    auto& scene = core_.rt.scene;
    // The old display goes before the map is looked for, so a call without a map leaves none
    // behind.
    scene.destroy(scene.find("PlayerFatigue"));
    ObjectId map = scene.find("VenueSelect");
    if (!map) return;
    ObjectId display = scene.create("PlayerFatigue", map);
    scene.setPosition(display, {75 * s, float(core_.rt.height()) - 92 * s});
    TextStyle ts;
    ts.font = font;
    ts.scale = 0.4f * s;
    ts.align = TextAlign::Centre;
    // The tint follows the rounded figure: a fatigue of 0.004 shows as 0% in the rested tint.
    ts.tint = percent > 0 ? 0xff8080ffu : 0xffffffffu;
    GraphicStyle gs;
    gs.layer = Layer::MAP;
    gs.priority = 45;
    scene.addText(display, text, ts, gs);
    // The display is the way to the rest's countdown and its cures.
    scene.addZone(display, 120 * s, 24 * s, 47);  // behind the map's own controls where they meet
    struct Tap {
        // The host and the object are parameters, so the coroutine's frame holds its own copies
        // after showFatigue() has returned.
        static Task run(GameHost* host, ObjectId o) {
            for (;;) {
                // Cleared on each pass, so an earlier tap cannot count again. The handler may hold
                // a reference to it because it lives in the coroutine's frame across the wait.
                bool up = false;
                co_await wait(on<MsgTouch>(o, [&up](const MsgTouch& t) {
                    up = t.event == TouchEvent::Up;
                    return up;
                }));
                if (up) host->showFatigueInfo({});
            }
        }
    };
    core_.rt.sched.spawn(Tap::run(host, display));
}

// ---- The facade ------------------------------------------------------------------------------------

// In play, a stat shows what the round's power-ups add to it.
StatInfo ReferenceHost::getContactStatInfo(bool inPlay) {
    StatInfo info = player_.stat(PlayerService::Contact, inPlay);
    // Outside a running round the boost stays at the 0 that stat() set, even if the caller says it
    // is in play.
    if (inPlay && session_.running()) info.statBoost_ = session_.mode().boosts().contact;
    return info;
}
StatInfo ReferenceHost::getVisionStatInfo(bool inPlay) {
    StatInfo info = player_.stat(PlayerService::Vision, inPlay);
    if (inPlay && session_.running()) info.statBoost_ = session_.mode().boosts().vision;
    return info;
}
StatInfo ReferenceHost::getPowerStatInfo(bool inPlay) {
    StatInfo info = player_.stat(PlayerService::Power, inPlay);
    if (inPlay && session_.running()) info.statBoost_ = session_.mode().boosts().power;
    return info;
}
// The totals leave the round's boosts out.
double ReferenceHost::playerTotalContact() { return player_.total(PlayerService::Contact); }
double ReferenceHost::playerTotalVision() { return player_.total(PlayerService::Vision); }
double ReferenceHost::playerTotalPower() { return player_.total(PlayerService::Power); }
void ReferenceHost::sendPlayerFatigue() {
    log("sendPlayerFatigue");
    player_.showFatigue(float(menuScale()), getLocalizedText("FATIGUE_LABEL"), getDescriptionFont(), this);
}
PlayerAnim* ReferenceHost::CastToPlayerAnim(ObjectId object) { return player_.figure(object); }
int ReferenceHost::getSelectedCharacter() { return player_.character(); }

}  // namespace kap
