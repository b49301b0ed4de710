#include "art/names.h"
#include "host/reference/play/modes/venue_round.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/reference/player.h"
#include "host/reference/venues.h"
#include "runtime/runtime.h"
#include "runtime/text_format.h"

namespace kap {

namespace {
constexpr const char* kLetters = "KAPWIN";
}  // namespace

VenueRound::VenueRound(const Setup& setup) : setup_(setup) {
    if (!std::isfinite(setup_.targetFeet) || setup_.targetFeet < 50) setup_.targetFeet = 300;
    const double fatigue = std::isfinite(setup_.fatigue) ? std::clamp(setup_.fatigue, 0.0, 1.0) : 0.0;
    const double rested = hasPowerUp(kHotTub) ? 1.0 : 1.0 - kFatigueCost * fatigue;
    const SwingStats boost = boosts();
    stats_ = {setup_.stats.power * rested + boost.power, setup_.stats.contact * rested + boost.contact,
              setup_.stats.vision * rested + boost.vision};
    lucky_ = hasPowerUp(kClover);
    coinValue_ = hasPowerUp(kDoubleCoins) ? kDoubleCoinValue : 1;
    fireNext_ = hasPowerUp(kFire);
}

VenueRound::VenueRound() : VenueRound(Setup{}) {}

Field::Setup VenueRound::fieldSetup() const {
    return {.seed = setup_.seed,
            .fenceFeet = setup_.targetFeet,
            .character = setup_.character,
            .batter = stats_,
            .ballMagnet = hasPowerUp(kMagnet),
            .markSwingWindow = hasPowerUp(kVision)};
}

void VenueRound::begin(ModeHost& host) {
    host_ = &host;
    showPowerUps();
    host.core().log(fmt::format("round start venue {} seed {} target {}", setup_.venueId, setup_.seed, formatNumber(setup_.targetFeet)));
    host.field().throwPitch();
}

void VenueRound::takeDown(HostCore& core) {
    auto& scene = core.rt.scene;
    scene.destroy(scene.find("HomerunRoot"));
    scene.destroy(powerUpIcons_);
    powerUpIcons_ = {};
}

SwingStats VenueRound::boosts() const {
    return {hasPowerUp(kPower) ? kStatBoost : 0.0, hasPowerUp(kContact) ? kStatBoost : 0.0, hasPowerUp(kVision) ? kStatBoost : 0.0};
}

bool VenueRound::hasPowerUp(const std::string& kind) const {
    return std::find(setup_.powerUps.begin(), setup_.powerUps.end(), kind) != setup_.powerUps.end();
}

// ---- A pitch ---------------------------------------------------------------------------------------

void VenueRound::pitchDrawn(PitchChance& chance) {
    perfect_ = fireTipAsked_ = false;
    swingCoins_ = swingLetters_ = 0;
    bonuses_.clear();
    if (lucky_) chance.jitterSpeed = std::fabs(chance.jitterSpeed);  // luck only ever adds speed
    scatterPickups();
}

void VenueRound::scatterPickups() {
    // Last pitch's leftovers go; a fresh field for every pitch.
    Field& field = host_->field();
    RoundRandom& random = field.random();
    field.clearPickups();
    const double target = setup_.targetFeet / Field::kFeetPerMeter;
    // Coins along the arc a well-hit ball takes (about 35 degrees, landing a little past the fence).
    const double reach = target * 1.1;
    const int coins = 30;
    for (int i = 0; i < coins; ++i) {
        const double x = random.uniform(12, reach);
        const double arc = x * std::tan(35.0 * M_PI / 180.0) * (1.0 - x / reach);
        const double y = std::max(1.5, arc + random.uniform(-4, 4));
        field.addPickup(PickupKind::Coin, x, y);
    }
    // The next letter of the name not yet collected, on most pitches.
    // (Drawn whether or not a letter is left to place: what chance gives a pitch never depends on play.)
    // The clover raises the chances that these draws are compared with; it draws no more for them.
    const bool letter = random.uniform(0, 1) < (lucky_ ? 0.8 : 0.6);
    const double lx = random.uniform(target * 0.4, target * 0.9), ly = lx * 0.45 + random.uniform(-2, 2);
    char next = 0;
    for (const char* c = kLetters; *c && !next; ++c)
        if (letters_.find(*c) == std::string::npos) next = *c;
    if (letter && next) field.addPickup(PickupKind::Letter, lx, ly, std::string(1, next));
    static const char* kPowerUps[] = {"magnet", "double_coins", "power", "contact", "vision", "fire"};
    if (random.uniform(0, 1) < (lucky_ ? 0.5 : 0.33)) {
        const int which = int(random.uniform(0, 6)) % 6;
        const double x = random.uniform(target * 0.3, target * 0.8);
        field.addPickup(PickupKind::PowerUp, x, x * 0.5 + random.uniform(-2, 2), kPowerUps[which]);
    }
    if (random.uniform(0, 1) < (lucky_ ? 0.3 : 0.2)) {
        const double x = random.uniform(target * 0.7, target * 1.05);
        field.addPickup(PickupKind::Trophy, x, std::max(2.0, x * 0.3 + random.uniform(-3, 3)));
    }
    // A ticket rolls in from the outfield: low ones reach the batter, high ones sail over to the left bound.
    if (random.uniform(0, 1) < (lucky_ ? 0.4 : 0.25))
        field.addPickup(PickupKind::Ticket, random.uniform(30, 50), random.uniform(0, 1) < (lucky_ ? 0.8 : 0.6) ? 1.0 : 4.5);
    // The clover's extra coins, drawn after everything else of the pitch.
    for (int i = 0; lucky_ && i < kCloverExtraCoins; ++i) {
        const double x = random.uniform(12, reach);
        const double arc = x * std::tan(35.0 * M_PI / 180.0) * (1.0 - x / reach);
        field.addPickup(PickupKind::Coin, x, std::max(1.5, arc + random.uniform(-4, 4)));
    }
}

bool VenueRound::tap() {
    Field& field = host_->field();
    std::optional<SwingOutcome> o = field.swing();
    if (!o) return false;
    if (!o->contact) return true;  // the pitch goes on by; it ends when it would have been taken
    perfect_ = o->perfect;
    if (fireNext_) {
        // A lit fire waits for a hit: a miss keeps it for the next pitch.
        fireNext_ = false;
        flightOnFire_ = true;
        ++hitsOnFire_;
        o->speed *= kFireSpeed;
        host_->core().log("hit on fire");
        field.showBallOnFire(true);
    }
    field.launch(*o);
    return true;
}

void VenueRound::pitchEnded(double feet, bool contact) {
    HostCore& core = host_->core();
    Field& field = host_->field();
    finalDistance_ = contact && std::isfinite(feet) ? feet : 0;
    if (flightOnFire_) {
        flightOnFire_ = false;
        field.showBallOnFire(false);
        showPowerUps();
    }
    const double target = setup_.targetFeet;
    const bool homeRun = contact && finalDistance_ > target;
    if (homeRun) {
        ++streak_;
        ++homeRuns_;
    } else {
        streak_ = 0;
    }
    bonuses_.clear();
    if (perfect_) bonuses_.push_back({"bonus_perfect", 250, false});
    if (homeRun && finalDistance_ - target >= 100) bonuses_.push_back({"bonus_distance", 500, false});
    if (homeRun && streak_ >= 2) bonuses_.push_back({"bonus_streak", 100.0 * streak_, false});
    if (swingCoins_ >= 10) bonuses_.push_back({"bonus_coins", 10.0 * swingCoins_, false});
    if (swingLetters_ > 0) bonuses_.push_back({"bonus_letters", 200.0 * swingLetters_, false});
    swingScore_ = 0;
    distanceAdded_ = false;
    core.log(fmt::format("pitch {} ends {} ft", field.pitch(), formatNumber(std::floor(finalDistance_ * 10) / 10)));
    ObjectId root = core.rt.scene.create("HomerunRoot");
    core.rt.scene.setAlpha(root, 0);
    if (core.rt.modules.has("Homerun")) {
        host_->hold("Homerun", root);
    } else {
        // Without the tally screen the round adds what it would have asked for.
        addDistanceToScore();
        for (size_t i = 0; i < bonuses_.size(); ++i) applyBonus(int(i));
    }
    report({.kind = PlayEvent::Kind::Swing, .swung = field.swung(), .contact = contact, .perfect = perfect_, .homeRun = homeRun,
            .feet = finalDistance_});
}

void VenueRound::tallying() {
    HostCore& core = host_->core();
    Field& field = host_->field();
    if (!fireTipAsked_) {  // the tally has just ended (later: the tip after it has)
        report({.kind = PlayEvent::Kind::Tally});
        if (field.phase() != Field::Phase::Tally) return;  // the listener ended the round
        core.rt.scene.destroy(core.rt.scene.find("HomerunRoot"));
        field.removeFastForwardLabel();
        if (holdForFireTip()) return;
    }
    if (field.pitch() >= kPitchesPerRound) {
        field.finish();
        core.rt.console.print(fmt::format("Round over: score {}, {} home runs, {} coins", formatNumber(score_), homeRuns_, coins_));
        core.log("round over");
        host_->finished();
    } else {
        field.throwPitch();
    }
}

// The tally has just told the player they are on fire (the second home run in a row): the first time,
// the tip explaining it comes before the next pitch.
bool VenueRound::holdForFireTip() {
    if (fireTipAsked_) return false;
    fireTipAsked_ = true;
    if (!(distanceFromTarget() < 0 && streak_ == 2) || !host_->core().rt.modules.has("TutorialOnFirePopup")) return false;
    if (!host_->tipDue("on_fire")) return false;
    host_->hold("TutorialOnFirePopup");
    return true;
}

// ---- What is counted -------------------------------------------------------------------------------

void VenueRound::collected(const Field::Collected& p) {
    switch (p.kind) {
        case PickupKind::Coin:
            coins_ += coinValue_;
            swingCoins_ += coinValue_;
            break;
        case PickupKind::Letter:
            if (!p.detail.empty() && letters_.find(p.detail[0]) == std::string::npos) {
                letters_ += p.detail[0];
                ++swingLetters_;
            }
            break;
        case PickupKind::PowerUp:
            powerUpsCollected_.push_back(p.detail);
            if (p.detail == kFire && !fireNext_) {  // two lit at once make one fire ball
                fireNext_ = true;  // for the next hit: the ball in the air is already on its way
                showPowerUps();
            }
            break;
        case PickupKind::Trophy: ++trophies_; break;
        case PickupKind::Ticket: ++tickets_; break;
    }
    report({.kind = PlayEvent::Kind::Pickup, .coin = p.kind == PickupKind::Coin});
}

void VenueRound::report(PlayEvent event) {
    event.score = score_;
    event.coins = coins_;
    event.letters = int(letters_.size());
    event.streak = streak_;
    host_->report(event);
}

std::vector<std::string> VenueRound::bonuses() const {
    std::vector<std::string> out;
    out.reserve(bonuses_.size());
    for (const Bonus& b : bonuses_) out.push_back(b.frame);
    return out;
}

void VenueRound::addDistanceToScore() {
    if (distanceAdded_) return;  // once per swing
    distanceAdded_ = true;
    // A home run's distance counts double.
    const double points = std::floor(finalDistance_) * (finalDistance_ > setup_.targetFeet ? 2 : 1);
    score_ += points;
    swingScore_ += points;
}

void VenueRound::applyBonus(int index) {
    if (index < 0 || size_t(index) >= bonuses_.size() || bonuses_[size_t(index)].applied) return;
    Bonus& b = bonuses_[size_t(index)];
    b.applied = true;
    score_ += b.points;
    swingScore_ += b.points;
}

std::vector<std::string> VenueRound::lettersCollected() const {
    std::vector<std::string> out;
    for (const char* c = kLetters; *c; ++c)
        if (letters_.find(*c) != std::string::npos) out.emplace_back(1, *c);
    return out;
}

// A row of the active power-ups' pictures along the top left, in front of the field and behind every
// menu and tally. The fire ball shows while a hit is lit or flying on fire.
void VenueRound::showPowerUps() {
    auto& rt = host_->core().rt;
    auto& scene = rt.scene;
    scene.destroy(powerUpIcons_);
    powerUpIcons_ = scene.create("PlayPowerUps");
    const float s = host_->field().scale();
    static const char* kShown[] = {kHotTub, kClover, kMagnet, kDoubleCoins, kPower, kContact, kVision};
    std::vector<std::string> shown;
    for (const char* kind : kShown)
        if (hasPowerUp(kind)) shown.emplace_back(kind);
    if (fireNext_ || flightOnFire_) shown.emplace_back(kFire);
    GraphicStyle st;
    st.layer = Layer::HUD;
    st.priority = 160;
    st.scale = {0.4f * s, 0.4f * s};
    for (size_t i = 0; i < shown.size(); ++i) {
        ObjectId icon = scene.create("PlayPowerUpIcon", powerUpIcons_);
        scene.setPosition(icon, {(20 + 30 * float(i)) * s, 20 * s});
        scene.addFrame(icon, art::kp_icons::sheet, "powerup_" + shown[i], st);
    }
}

// The results offer the venue's challenge once it is open.
std::pair<std::string, Args> VenueRound::results(const std::string& /*key*/) {
    const bool open = setup_.challengeOpen && setup_.challengeOpen();
    return {"ResultsMenu", Args{open ? 1.0 : 0.0}};
}

// ---- Starting a round ------------------------------------------------------------------------------

VenueRound::Setup roundSetup(VenueService& venues, PlayerService& player, uint64_t seed) {
    VenueRound::Setup setup;
    setup.seed = seed;
    setup.venueId = venues.current();
    if (const VenueData* v = venues.data(setup.venueId, "startKapwinDada")) setup.targetFeet = v->targetFeet;
    // The round takes its cost off the stats (the hot tub lets it off).
    setup.fatigue = player.fatigue();
    setup.stats.power = player.total(PlayerService::Power);
    setup.stats.contact = player.total(PlayerService::Contact);
    setup.stats.vision = player.total(PlayerService::Vision);
    setup.character = player.character();
    return setup;
}

}  // namespace kap
