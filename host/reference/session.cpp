#include "host/reference/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>

#include "host/reference/host_page.h"
#include "host/reference/fatigue.h"
#include "host/reference/mission_progress.h"
#include "host/reference/missions.h"
#include "host/reference/player.h"
#include "host/reference/powerups.h"
#include "host/reference/tutorials.h"
#include "runtime/runtime.h"

namespace kap {

PlaySession::PlaySession(HostCore& core, Areas areas, std::function<double()> menuScale, std::unique_ptr<PlayMode> idle)
    : core_(core),
      areas_(areas),
      menuScale_(std::move(menuScale)),
      field_(core,
             [player = &areas.player](ObjectId object, int character) {
                 if (PlayerAnim* f = player->figure(object)) f->setGender(character);
             }),
      mode_(std::move(idle)) {
    field_.onTap = [this] { tap(); };
}

PlaySession::~PlaySession() {
    settle();
    play(nullptr);
}

Task PlaySession::listen() {
    PlaySession* self = this;
    // Handlers that return nothing never end the wait: one wait for the whole play (stopping ends it).
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [self](const MsgFrameUpdate& m) { self->advance(m.time); }),
                  on<MsgPickupCollected>(kGameReceiver, [self](const MsgPickupCollected& m) { self->pickupCollected(m.kind, m.object); }),
                  on<MsgContinueGame>(kGameReceiver, [self](const MsgContinueGame&) { self->continueGame(); }));
}

// ---- The life of a session ----------------------------------------------------------------------------

void PlaySession::begin(ModeMaker make, PowerUps powerUps) {
    make_ = std::move(make);
    takesPowerUps_ = powerUps == PowerUps::Taken;
    if (takesPowerUps_) areas_.powerups.startRound(areas_.player.fatigue() > 0);
    start();
}

void PlaySession::restart() {
    settle();
    areas_.progress.stop();
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
    const bool playing = running();
    play(nullptr);
    core_.rt.scene.clear();  // play starts afresh, without the menu that asked for it
    if (!playing || !make_) return;
    // A restart is a start: the power-ups are taken again.
    if (takesPowerUps_) areas_.powerups.startRound(areas_.player.fatigue() > 0);
    start();
}

void PlaySession::leave() {
    settle();
    areas_.progress.stop();
    play(nullptr);
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
}

void PlaySession::start() {
    settle();
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
    std::vector<std::string> powerUps;
    // A mode knows a power-up by its kind: its picture's name without "powerup_" ("magnet").
    const std::set<int> none;
    for (int id : takesPowerUps_ ? areas_.powerups.roundActive() : none) {
        const PowerupData* p = areas_.powerups.find(id);
        if (p && p->frame.rfind("powerup_", 0) == 0) powerUps.push_back(p->frame.substr(8));
    }
    std::unique_ptr<PlayMode> mode = make_(++seeds_, powerUps);
    key_ = takeKey(mode->kind());
    const std::optional<int> venue = mode->objectivesVenue();
    if (venue) areas_.missions.prepareRound(*venue);
    play(std::move(mode));
    if (venue) areas_.progress.roundStarted(*venue, int(areas_.powerups.roundActive().size()));
    addPauseButton();
}

// Each session's key is new across runs and instances, so that its banking is keyed apart from every
// other's: the counter is read and moved on in one transaction. When the profile cannot count (another
// program holds it, or the counter is damaged) the session is keyed to this run instead, never to a
// number another session may have had.
std::string PlaySession::takeKey(const std::string& kind) {
    constexpr int64_t kMaxSessions = 1'000'000'000'000'000;  // beyond any player's, far from overflow
    const ProfileStore::Counted taken = core_.profile.takeNumber(kind + "s_started", kMaxSessions);
    const std::optional<std::string>& damaged = taken.damaged;
    if (taken.number) return kind + ":" + std::to_string(*taken.number);
    if (damaged)
        core_.rt.console.print("Profile: the " + kind + " counter '" + damaged->substr(0, 40) + "' is damaged; it is left as it is and the " +
                               kind + " is keyed to this run");
    else
        core_.rt.console.print("startKapwinDada: the profile could not count the " + kind + "; it is keyed to this run");
    if (runId_ == 0) runId_ = (uint64_t(std::random_device{}()) << 32 | std::random_device{}()) | 1;
    return fmt::format("{}:run{:016x}.{}", kind, runId_, ++uncountedSessions_);
}

void PlaySession::play(std::unique_ptr<PlayMode> mode) {
    if (listener_) core_.rt.sched.cancel(listener_);
    listener_ = 0;
    field_.close();
    core_.rt.scene.destroy(countdown_);
    countdown_ = {};
    mode_->takeDown(core_);
    holds_ = 0;
    paused_ = false;
    if (!mode) return;  // stopped: the last mode stays to answer what it counted
    mode_ = std::move(mode);
    listener_ = core_.rt.sched.spawn(listen());
    field_.open(mode_->fieldSetup(), *mode_);
    mode_->begin(*this);
    startCountdown();
}

void PlaySession::finished() {
    if (key_.empty()) {
        // Play no session began (a tool's or a test's): its results are shown, nothing is banked for it.
        if (core_.rt.modules.has("ResultsMenu")) core_.rt.modules.start("ResultsMenu");
        return;
    }
    areas_.progress.roundEnded();
    resultsDue_ = true;
    // The banners of objectives completed at the end finish before the results cover the field.
    areas_.progress.afterBanners([this] { showResults(); });
}

void PlaySession::showResults() {
    resultsDue_ = false;
    // Play that is over cannot be paused: its button would show behind the results menu's tabs.
    core_.rt.scene.destroy(pauseButton_);
    auto [module, args] = mode_->results(key_);
    if (core_.rt.modules.has(module)) core_.rt.modules.start(module, std::move(args));
    // Whatever the results menu did, play's coins are banked, once: a screen that banked them already
    // makes this a duplicate of its own credit.
    bankEarnings();
}

void PlaySession::settle() {
    if (!resultsDue_) return;
    resultsDue_ = false;
    bankEarnings();
}

void PlaySession::bankEarnings() {
    bank(int64_t(goldEarned() - goldRewards()), int64_t(platinumEarned() - platinumRewards()));
}

// ---- Holds ------------------------------------------------------------------------------------------------

// The countdown holds play until it is done.
void PlaySession::startCountdown() {
    core_.rt.scene.destroy(countdown_);
    countdown_ = core_.rt.scene.create("PlayCountdown");
    hold("timer", countdown_);
}

void PlaySession::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!running() || over()) return;
    startCountdown();
}

bool PlaySession::tap() {
    if (!running() || paused_ || holds_ > 0) return false;
    return mode_->tap();
}

bool PlaySession::hold(const std::string& module, ObjectId object) {
    // Without its screen (not built into this program) play goes straight on.
    if (!core_.rt.modules.has(module)) {
        core_.rt.scene.destroy(object);
        return false;
    }
    ++holds_;
    core_.rt.modules.start(module, object ? Args{object} : Args{});
    return true;
}

void PlaySession::continueGame() {
    if (holds_ > 0) --holds_;
}

bool PlaySession::tipDue(const std::string& page) {
    if (areas_.tutorials.pageSeen(page)) return false;
    core_.log("setTutorialComplete " + page);  // as the screens' own setTutorialComplete
    areas_.tutorials.setPageSeen(page);
    return true;
}

void PlaySession::report(const PlayEvent& event) {
    if (event.kind == PlayEvent::Kind::Swing && event.swung) areas_.fatigue.swung();
    areas_.progress.onPlay(event);
}

void PlaySession::pickupCollected(const std::string& /*kind*/, ObjectId object) {
    if (std::optional<Field::Collected> pickup = field_.collect(object)) mode_->collected(*pickup);
}

// The pause button, top right, in front of the field's tap zone and behind every menu; it goes when
// play's screens are taken down.
void PlaySession::addPauseButton() {
    core_.rt.scene.destroy(pauseButton_);
    const float s = float(menuScale_());
    const ObjectId button = pauseButton_ = hostButton(core_.rt, "PlayPauseButton", art::sprite_menu::btn_pause,
                                                      {float(core_.rt.width()) - 24 * s, 24 * s}, s, 36 * s, Layer::HUD, 150);
    struct Tap {
        static Task run(PlaySession* session, ObjectId o) {
            co_await wait(on<MsgTouch>(o, [session](const MsgTouch& t) {
                if (t.event == TouchEvent::Up) session->showPauseMenu();
            }));
        }
    };
    core_.rt.sched.spawn(Tap::run(this, button));
}

void PlaySession::showPauseMenu() {
    // Only play in progress pauses: not play already paused, over, or between sessions.
    if (!running() || paused_ || over()) return;
    core_.log("pauseGame");  // as the host's own pauseGame
    pause();
    const std::string menu = mode_->pauseMenu();
    const std::string module = core_.rt.modules.openedBy(menu);
    if (module.empty()) core_.rt.console.print("No screen for " + menu + " yet");
    else core_.rt.modules.start(module);
}

void PlaySession::advance(double dt) {
    if (!running() || paused_ || !(dt > 0)) return;
    dt = std::min(dt, 0.1);  // a stalled frame must not throw the ball through the world
    field_.dropDeadBodies();
    if (holds_ > 0) {
        mode_->heldFrame();
        return;
    }
    // The countdown's object is the session's to remove once it has said play may go on.
    if (countdown_) {
        core_.rt.scene.destroy(countdown_);
        countdown_ = {};
    }
    field_.advance(dt);
}

// ---- Coins ----------------------------------------------------------------------------------------------

// While play is over (its results are up), coins added are its banking, keyed by the session in the
// ledger; the power-ups picked up in play become the player's, keyed alike.
void PlaySession::bank(int64_t gold, int64_t platinum) {
    bool changed = false;
    if (gold != 0) changed |= core_.write(std::string("bank ") + mode_->kind(), core_.profile.creditGrant(key_ + ":gold", gold, 0));
    if (platinum != 0) changed |= core_.write(std::string("bank ") + mode_->kind(), core_.profile.creditGrant(key_ + ":platinum", 0, platinum));
    if (changed) core_.currencyChanged();
    if (int n = areas_.powerups.creditCollected(key_ + ":powerups", mode_->earnings().powerUps))
        core_.rt.console.print(fmt::format("Power-ups picked up in the {}: {} added", mode_->kind(), n));
}

void PlaySession::rewardCredited(bool platinum, int64_t amount) {
    (platinum ? platinumReward_ : goldReward_) += double(amount);
    (platinum ? platinumEarned_ : goldEarned_) += double(amount);
    core_.currencyChanged();
}

void PlaySession::addReward(const std::string& op, bool platinum, int64_t amount) {
    if (areas_.progress.takeBannerCredit(platinum, amount)) return;
    if (!core_.write(op, core_.profile.addCoins(platinum ? 0 : amount, platinum ? amount : 0, "round reward"))) return;
    rewardCredited(platinum, amount);
}

}  // namespace kap
