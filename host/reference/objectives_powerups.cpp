// The road from a venue to the first pitch: the venue's objectives, the power-ups switched on for the
// round, the tutorials on the way, and the start of the round. The state is in the mission, power-up and
// tutorial services; these operations forward to them and open the screens.
#include <fmt/format.h>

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
    // Play takes the screen: the menus that led here (the venue map, and its popup when it went straight
    // to play) end, and what they showed goes with them.
    for (const char* routine : {"VenuePopup", "VenueSelect"}) rt_.sched.send(kGameReceiver, MsgKillCoroutine{routine});
    rt_.scene.clear();
    currentMenu_.clear();
    session_.begin(venueRound());
}

// A round at the current venue for the player as they are now, with the power-ups the session took for it.
PlaySession::ModeMaker ReferenceHost::venueRound() {
    return [this](uint64_t seed, const std::vector<std::string>& powerUps) -> std::unique_ptr<PlayMode> {
        VenueRound::Setup setup = roundSetup(venues_, player_, seed);
        setup.powerUps = powerUps;
        setup.challengeOpen = [this, venue = setup.venueId] { return challenges_.open(venue); };
        rt_.console.print(fmt::format("startKapwinDada: a round at venue {} with {} power-ups", setup.venueId, setup.powerUps.size()));
        auto round = std::make_unique<VenueRound>(setup);
        // The hot tub soaks the fatigue away: the round plays rested, and so does the player after it.
        if (round->hasPowerUp(VenueRound::kHotTub) && setup.fatigue > 0) profileWrite("hot tub", fatigue_.rest());
        return round;
    };
}

}  // namespace kap
