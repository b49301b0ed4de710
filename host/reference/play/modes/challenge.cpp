/*
 * Plays a contest of alternating turns on one field, carried forward by the field's callbacks.
 * begin() stores the host that the turn code relies on, so it has to come first. Each turn runs
 * from startTurn() through pitchDrawn(), tap() and collected() to pitchEnded(), which works out
 * the bonuses and holds play for the message; tallying() then settles the scores and starts the
 * next turn or finishes. The parity of turn_ picks both the batter and the score slot, so a turn
 * must be settled before turn_ moves on.
 */
#include "host/reference/play/modes/challenge.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "runtime/runtime.h"
#include "runtime/text_format.h"

namespace kap {

namespace {
/// How far from on time (either way, seconds) the challenger's swings stray: sharper eyes, closer swings.
double swingSpread(const SwingStats& stats) { return 0.03 + 0.15 * (1.0 - std::clamp(stats.vision, 0.0, 100.0) / 100.0); }
}  // namespace

Challenge::Challenge(Setup setup) : setup_(std::move(setup)) {
    // A NaN, infinite or too short target becomes 300 ft. The 50 ft minimum (about 15 m) also
    // keeps the coins' far limit beyond their 12 m near limit.
    if (!std::isfinite(setup_.targetFeet) || setup_.targetFeet < 50) setup_.targetFeet = 300;
}

Field::Setup Challenge::fieldSetup() const {
    return {.seed = setup_.seed, .fenceFeet = setup_.targetFeet, .character = setup_.character, .batter = setup_.player};
}

void Challenge::begin(ModeHost& host) {
    host_ = &host;
    host.core().log(fmt::format("challenge start venue {} seed {}", setup_.venueId, setup_.seed));
    startTurn();
}

void Challenge::takeDown(HostCore& core) {
    core.rt.scene.destroy(banner_);
    core.rt.scene.destroy(message_);
    banner_ = message_ = {};
}

// ---- A turn ------------------------------------------------------------------------------------------

void Challenge::startTurn() {
    Field& field = host_->field();
    HostCore& core = host_->core();
    field.setBatter(playersTurn() ? setup_.player : setup_.challenger);
    field.throwPitch();
    core.rt.scene.destroy(banner_);
    banner_ = core.rt.scene.create("TurnIndicatorRoot");
    host_->hold("TurnIndicator", banner_);
}

void Challenge::pitchDrawn(PitchChance& /*chance*/) {
    perfect_ = false;
    turnCoins_ = turnTrophies_ = 0;
    bonuses_.clear();
    // The spread is in seconds: a vision of 50 gives 0.03 + 0.15 * 0.5 = 0.105, so the swing is at
    // most 0.105 s early or late.
    plannedError_ = host_->field().random().uniform(-1, 1) * swingSpread(setup_.challenger);
    scatterPickups();
    if (!playersTurn()) host_->field().planTap(plannedError_);
}

void Challenge::scatterPickups() {
    Field& field = host_->field();
    RoundRandom& random = field.random();
    field.clearPickups();
    const double target = setup_.targetFeet / Field::kFeetPerMeter;
    const double reach = target * 1.1;
    for (int i = 0; i < 30; ++i) {
        const double x = random.uniform(12, reach);
        // A parabola leaving the ground at 35 degrees and back at height 0 at reach. For 300 ft,
        // reach is about 100 m and the top about 17.6 m, halfway out; each coin then strays up to
        // 4 m from it, but stays at least 1.5 m up.
        const double arc = x * std::tan(35.0 * M_PI / 180.0) * (1.0 - x / reach);
        field.addPickup(PickupKind::Coin, x, std::max(1.5, arc + random.uniform(-4, 4)));
    }
    // The trophy venue's turn is won by the trophy at the fence.
    const double tx = random.uniform(target * 0.8, target * 1.05), ty = std::max(2.0, tx * 0.3 + random.uniform(-3, 3));
    // The position is drawn at every venue and used only here, so the generator advances equally
    // at all of them.
    if (setup_.venueId == kTrophyVenue) field.addPickup(PickupKind::Trophy, tx, ty);
}

bool Challenge::tap() {
    Field& field = host_->field();
    // The challenger bats alone: only the field's own tap swings for it.
    if (playersTurn() == field.plannedTapping()) return false;
    std::optional<SwingOutcome> o = field.swing();
    if (!o) return false;
    // A miss still counts as a tap that did something, but launches nothing and leaves perfect_
    // false.
    if (!o->contact) return true;
    perfect_ = o->perfect;
    field.launch(*o);
    return true;
}

void Challenge::collected(const Field::Collected& p) {
    if (p.kind == PickupKind::Coin) {
        ++turnCoins_;
        if (playersTurn()) ++playerCoins_;  // the challenger's catches are not the player's coins
    } else if (p.kind == PickupKind::Trophy) {
        ++turnTrophies_;
    }
}

void Challenge::pitchEnded(double feet, bool contact) {
    HostCore& core = host_->core();
    finalDistance_ = contact && std::isfinite(feet) ? feet : 0;
    const bool homeRun = contact && finalDistance_ > setup_.targetFeet;
    bonuses_.clear();
    if (perfect_) bonuses_.push_back({"bonus_perfect", 250, false});
    // With a 300 ft target, a perfect 420 ft hit with 12 coins earns 250 + 500 + 120; a hit of
    // exactly 300 ft is no home run.
    if (homeRun && finalDistance_ - setup_.targetFeet >= 100) bonuses_.push_back({"bonus_distance", 500, false});
    if (turnCoins_ >= 10) bonuses_.push_back({"bonus_coins", 10.0 * turnCoins_, false});
    resultAdded_ = false;
    // Set before the hold below, which may let play go straight on when there is no message
    // screen.
    turnEnded_ = true;
    core.log(fmt::format("challenge turn {} {} ends {} ft", turn_ + 1, playersTurn() ? "player" : "challenger",
                         formatNumber(std::floor(finalDistance_ * 10) / 10)));
    core.rt.scene.destroy(banner_);
    banner_ = {};
    message_ = core.rt.scene.create("ChallengeMessageRoot");
    core.rt.scene.setAlpha(message_, 0);
    host_->hold("ChallengeMessage", message_);
}

void Challenge::heldFrame() {
    // The message was taken down before it said play may go on: its turn still ends.
    if (turnEnded_ && message_ && !host_->core().rt.scene.alive(message_)) {
        // Cleared so that the hold is released once, not on every later held frame.
        message_ = {};
        host_->release();
    }
}

void Challenge::tallying() {
    // Only the first call after a pitch has ended settles the turn.
    if (!turnEnded_) return;
    turnEnded_ = false;
    settleTurn();
    HostCore& core = host_->core();
    core.rt.scene.destroy(message_);
    message_ = {};
    if (turn_ + 1 >= 2 * kTurnsEach) {
        host_->field().finish();
        core.rt.console.print(fmt::format("Challenge over: {} to {}, {}", formatNumber(score_[0]), formatNumber(score_[1]),
                                          won() ? "won" : "lost"));
        core.log("challenge over");
        host_->finished();
        return;
    }
    ++turn_;
    startTurn();
}

void Challenge::settleTurn() {
    // Whatever the message already added is skipped through resultAdded_ and each bonus's applied
    // flag.
    addDistanceToScore();
    if (setup_.venueId == kTrophyVenue) return;
    for (size_t i = 0; i < bonuses_.size(); ++i) applyBonus(int(i));
}

// ---- The scores --------------------------------------------------------------------------------------

double Challenge::swingScore() const {
    switch (setup_.venueId) {
        case 1:
        case 3: return turnCoins_;
        case kTrophyVenue: return turnTrophies_ > 0 ? 1 : 0;
        default: return finalDistance_;
    }
}

void Challenge::addDistanceToScore() {
    if (resultAdded_) return;  // once a turn
    resultAdded_ = true;
    // Fractions are dropped each turn: 312.7 ft adds 312.
    score_[side()] += std::floor(swingScore());
}

std::vector<std::string> Challenge::bonuses() const {
    std::vector<std::string> out;
    for (const Bonus& b : bonuses_) out.push_back(b.frame);
    return out;
}

void Challenge::applyBonus(int index) {
    if (setup_.venueId == kTrophyVenue) return;  // shown there, never counted
    if (index < 0 || size_t(index) >= bonuses_.size() || bonuses_[size_t(index)].applied) return;
    bonuses_[size_t(index)].applied = true;
    score_[side()] += bonuses_[size_t(index)].points;
}

std::pair<std::string, Args> Challenge::results(const std::string& key) {
    End end{setup_.wonBefore, -1};
    // The callback credits the win, so this must run once per challenge; a loss or tie keeps
    // wonBefore and passes -1 as the next venue.
    if (won() && setup_.won) end = setup_.won(key);
    return {"ResultsMenuChallenge", Args{won() ? 1.0 : 0.0, end.alreadyWon ? 1.0 : 0.0, double(won() ? end.nextVenue : -1)}};
}

}  // namespace kap
