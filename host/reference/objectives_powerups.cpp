// The road from a venue to the first pitch: the venue's objectives, the power-ups switched on for the
// round, the tutorials on the way, and the start of the round. The state is in the mission, power-up and
// tutorial services; these operations forward to them and open the screens.
#include <fmt/format.h>

#include <charconv>
#include <random>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap {

// ---- Missions ----------------------------------------------------------------------------------

// The screen takes the current venue first, then the caller's flag as 1 or 0.
void ReferenceHost::showObjectiveSummary(Args a) {
    const bool inGame = a.flag(0);
    // Before play the summary is the first step towards a round at the current venue.
    if (!inGame) missions_.prepareRound(venues_.current());
    startScreen("showObjectiveSummary", Args{double(venues_.current()), inGame ? 1.0 : 0.0});
}

void ReferenceHost::showObjectiveInfo(Args a) { startScreen("showObjectiveInfo", std::move(a)); }

// What play has counted since its last save is saved first, so that every reader sees it.
const MissionControl& ReferenceHost::getMissionControl() {
    missionProgress_.save();
    return missions_.control();
}

void ReferenceHost::clearMissions() {
    log("clearMissions");
    missions_.clearRound();
}

int ReferenceHost::allMissionsCompleted(int venueId) { return missions_.completedCount(venueId); }

// ---- Power-ups ---------------------------------------------------------------------------------

void ReferenceHost::refreshPowerupList() {
    log("refreshPowerupList");
    powerups_.refresh();
}

int ReferenceHost::isPowerupActivated(const StoreItem& item) { return powerups_.isActivated(item.id_) ? 1 : 0; }

void ReferenceHost::togglePowerUp(const StoreItem& item, bool on) {
    log(fmt::format("togglePowerUp {} {}", item.id_, on ? "true" : "false"));
    if (auto msg = powerups_.toggle(item.id_)) rt_.sched.send(kGameReceiver, *msg);
}

void ReferenceHost::showPowerUpSummary(Args a) {
    const bool beforeNewStart = !a.flag(0) && !a.flag(1);
    startScreen("showPowerUpSummary", std::move(a));
    // The tip on power-ups comes once, over the first summary on the way from a venue to a round.
    if (beforeNewStart && tutorials_.powerupTipDue()) {
        disablePowerupTutorial();
        showPopupPowerupInfo({});
    }
}

// Asked with the power-up's id and the in-game flag; the popup takes the record's name key, description
// key, count (owned before play, active during play), sheet and frame, then the flag.
void ReferenceHost::showPowerUpInfo(Args a) {
    if (std::holds_alternative<std::string>(a.at(0))) return startScreen("showPowerUpInfo", std::move(a));
    const double id = a.number(0, -100000);
    const bool inGame = a.flag(1);
    const PowerupData* d = powerups_.find(int(id));
    if (!d || id != double(int(id))) {
        log("showPowerUpInfo " + formatNumber(id));
        rt_.console.print("showPowerUpInfo: there is no power-up " + formatNumber(id));
        return;
    }
    const int count = inGame ? int(powerups_.roundActive().count(d->id)) : powerups_.owned(d->id);
    startScreen("showPowerUpInfo", Args{d->name, d->description, double(count), d->sheet, d->frame, inGame ? 1.0 : 0.0});
}

// ---- Tutorials ---------------------------------------------------------------------------------

bool ReferenceHost::isTutorialOn() { return tutorials_.isOn(); }
bool ReferenceHost::tutorialComplete(const std::string& pageId) { return tutorials_.pageSeen(pageId); }
void ReferenceHost::setTutorialComplete(const std::string& pageId) {
    log("setTutorialComplete " + pageId);
    tutorials_.setPageSeen(pageId);
}
bool ReferenceHost::showPowerupTutorial() { return tutorials_.powerupTipDue(); }
void ReferenceHost::disablePowerupTutorial() {
    log("disablePowerupTutorial");
    tutorials_.disablePowerupTip();
}

// ---- The start of a round ------------------------------------------------------------------------

void ReferenceHost::startKapwinDada() {
    log("startKapwinDada");
    powerups_.startRound(player_.fatigue() > 0);
    // Play takes the screen: the menus that led here (the venue map, and its popup when it went straight
    // to play) end, and what they showed goes with them.
    for (const char* routine : {"VenuePopup", "VenueSelect"}) rt_.sched.send(kGameReceiver, MsgKillCoroutine{routine});
    rt_.scene.clear();
    currentMenu_.clear();
    startRound();
}

// Each round's key is new across runs and instances, so that its banking is keyed apart from every other
// round's: the counter is read and moved on in one transaction. When the profile cannot count (another
// program holds it, or the counter is damaged) the round is keyed to this run instead, never to a number
// another round may have had.
std::string ReferenceHost::takeRoundKey() {
    constexpr int64_t kMaxRounds = 1'000'000'000'000'000;  // beyond any player's, far from overflow
    std::optional<int64_t> taken;
    std::optional<std::string> damaged;  // the counter as it was read, when it is not one
    const bool counted = profile_.transaction([&] {
        auto saved = profile_.queryText("SELECT COALESCE((SELECT value FROM settings WHERE key = 'rounds_started'), '0')");
        if (!saved) return false;
        int64_t started = -1;
        auto [end, ec] = std::from_chars(saved->data(), saved->data() + saved->size(), started);
        if (ec != std::errc() || end != saved->data() + saved->size() || started < 0 || started >= kMaxRounds) {
            damaged = *saved;
            return false;
        }
        if (!profile_.exec("INSERT INTO settings VALUES('rounds_started', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           {std::to_string(started + 1)}))
            return false;
        taken = started + 1;
        return true;
    });
    if (counted && taken) return "round:" + std::to_string(*taken);
    if (damaged)
        rt_.console.print("Profile: the round counter '" + damaged->substr(0, 40) + "' is damaged; it is left as it is and the round is keyed to this run");
    else
        rt_.console.print("startKapwinDada: the profile could not count the round; it is keyed to this run");
    if (runId_ == 0) runId_ = (uint64_t(std::random_device{}()) << 32 | std::random_device{}()) | 1;
    return fmt::format("round:run{:016x}.{}", runId_, ++uncountedRounds_);
}

// Takes none of the power-ups: the caller has (a start, or a restart).
void ReferenceHost::startRound() {
    settleRound();
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
    roundKey_ = takeRoundKey();
    session_.onOver = [this] { roundOver(); };
    missions_.prepareRound(venues_.current());
    VenueRound::Setup setup = roundSetup(venues_, player_, session_.nextSeed());
    // The round knows a power-up by its kind: its picture's name without "powerup_" ("magnet").
    for (int id : powerups_.roundActive()) {
        const PowerupData* p = powerups_.find(id);
        if (p && p->frame.rfind("powerup_", 0) == 0) setup.powerUps.push_back(p->frame.substr(8));
    }
    rt_.console.print(fmt::format("startKapwinDada: a round at venue {} with {} power-ups", venues_.current(), setup.powerUps.size()));
    auto round = std::make_unique<VenueRound>(setup);
    // The hot tub soaks the fatigue away: the round plays rested, and so does the player after it.
    const bool soaked = round->hasPowerUp(VenueRound::kHotTub) && setup.fatigue > 0;
    session_.play(std::move(round));
    if (soaked) profileWrite("hot tub", player_.rest());
    missionProgress_.roundStarted(venues_.current(), int(powerups_.roundActive().size()));
    addPauseButton();
}

// The round's pause button, top right, in front of the field's swing zone and behind every menu; it goes
// when play's screens are taken down.
void ReferenceHost::addPauseButton() {
    auto& scene = rt_.scene;
    scene.destroy(scene.find("PlayPauseButton"));
    const float s = float(menuScale());
    const ObjectId button = scene.create("PlayPauseButton");
    scene.setPosition(button, {float(rt_.width()) - 24 * s, 24 * s});
    GraphicStyle st;
    st.layer = Layer::HUD;
    st.priority = 150;
    st.scale = {s, s};
    scene.addFrame(button, "xml_resources/sprite_menu.xml", "btn_pause", st);
    scene.addZone(button, 36 * s, 36 * s, 150);
    struct Tap {
        static Task run(ReferenceHost* host, ObjectId o) {
            co_await wait(on<MsgTouch>(o, [host](const MsgTouch& t) {
                if (t.event == TouchEvent::Up) host->showPauseMenu();
            }));
        }
    };
    rt_.sched.spawn(Tap::run(this, button));
}

void ReferenceHost::showPauseMenu() {
    // Only a round in progress pauses: not one already paused, over, or between rounds.
    if (!session_.running() || session_.paused() || session_.over()) return;
    pauseGame();
    const std::string module = rt_.modules.openedBy("pause_menu");
    if (module.empty()) rt_.console.print("No screen for pause_menu yet");
    else rt_.modules.start(module);
}

}  // namespace kap
