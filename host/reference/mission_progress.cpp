#include "host/reference/mission_progress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "runtime/runtime.h"

namespace kap {

namespace {

using Facts = MissionProgress::Facts;
using Rule = MissionProgress::Rule;
using Scope = MissionProgress::Scope;
using Step = MissionProgress::Step;
using When = Facts::When;

constexpr int kNameLetters = 6;  // K-A-P-W-I-N

Step keep() { return {}; }
Step add(int64_t n = 1) { return {Step::Op::Add, n}; }
Step set(int64_t n) { return {Step::Op::Set, n}; }
Step reset() { return {Step::Op::Reset, 0}; }
bool swing(const Facts& f) { return f.when == When::Swing; }
bool farther(const Facts& f, double feet) { return f.contact && f.feet > feet; }

// One rule per event kind. E is the objective's end target ("YYY").
const std::vector<Rule> kRules = {
    // A home run: the ball cleared the venue's fence.
    {"OBJ_HOME_RUNS", Scope::Ever, false, [](const Facts& f, double) { return swing(f) && f.homeRun ? add() : keep(); }},
    // A ball hit farther than E feet, home run or not.
    {"OBJ_DISTANCE", Scope::Ever, false, [](const Facts& f, double e) { return swing(f) && farther(f, e) ? add() : keep(); }},
    {"OBJ_DISTANCE_COUNT", Scope::Ever, false, [](const Facts& f, double e) { return swing(f) && farther(f, e) ? add() : keep(); }},
    // The round's score once a tally has added to it, measured against E.
    {"OBJ_SCORE", Scope::Round, true,
     [](const Facts& f, double) { return f.when == When::Tally ? set(int64_t(std::floor(f.score))) : keep(); }},
    // Home runs in a row; any other end of a pitch breaks the run.
    {"OBJ_HOME_RUNS_ROW", Scope::Run, false, [](const Facts& f, double) { return !swing(f) ? keep() : f.homeRun ? add() : reset(); }},
    // Coins collected in the round (objective rewards are not collected coins).
    {"OBJ_GOLD", Scope::Round, false, [](const Facts& f, double) { return f.when == When::Pickup ? set(f.coins) : keep(); }},
    // The name's six letters collected in one round, once per round.
    {"OBJ_LETTERS", Scope::Ever, false, [](const Facts& f, double) { return f.spelled ? add() : keep(); }},
    // Letters, power-ups, trophies and tickets (coins have their own objective).
    {"OBJ_PICKUPS", Scope::Ever, false, [](const Facts& f, double) { return f.otherPickup ? add() : keep(); }},
    {"OBJ_PERFECT", Scope::Ever, false, [](const Facts& f, double) { return swing(f) && f.perfect ? add() : keep(); }},
    // Catching fire: the second home run in a row, when the tally says so.
    {"OBJ_FIRE", Scope::Ever, false, [](const Facts& f, double) { return swing(f) && f.homeRun && f.streak == 2 ? add() : keep(); }},
    // Home runs in a row each farther than E; a shorter one breaks the run too.
    {"OBJ_STREAK_DISTANCE", Scope::Run, false,
     [](const Facts& f, double e) { return !swing(f) ? keep() : f.homeRun && f.feet > e ? add() : reset(); }},
    // Power-ups switched on for the round, as it starts.
    {"OBJ_POWERUPS", Scope::Round, false, [](const Facts& f, double) { return f.when == When::RoundStart ? set(f.powerUps) : keep(); }},
    // Swings in a row that meet the ball; a miss breaks the run, a pitch let go by is no swing.
    {"OBJ_NO_MISS", Scope::Run, false,
     [](const Facts& f, double) { return !swing(f) || !f.swung ? keep() : f.contact ? add() : reset(); }},
    // Whole feet of every hit, in all, measured against E.
    {"OBJ_TOTAL_DISTANCE", Scope::Ever, true,
     [](const Facts& f, double) { return swing(f) && f.contact ? add(int64_t(std::floor(f.feet))) : keep(); }},
    // Rounds played to their end.
    {"OBJ_ROUNDS", Scope::Ever, false, [](const Facts& f, double) { return f.when == When::RoundEnd ? add() : keep(); }},
};

}  // namespace

const std::vector<Rule>& MissionProgress::rules() { return kRules; }

const Rule* MissionProgress::rule(const std::string& kind) {
    for (const Rule& r : kRules)
        if (kind == r.kind) return &r;
    return nullptr;
}

MissionProgress::MissionProgress(HostCore& core, MissionService& missions, std::function<void(bool, int64_t)> credited)
    : core_(core), missions_(missions), credited_(std::move(credited)) {}

MissionProgress::~MissionProgress() {
    save();
    if (listener_) core_.rt.sched.cancel(listener_);
}

void MissionProgress::roundStarted(int venueId, int powerUps) {
    stop();
    const auto& table = missions_.table();
    if (venueId < 0 || size_t(venueId) >= table.size()) return;
    venue_ = venueId;
    letters_ = 0;
    saveReported_ = false;
    const MissionControl& saved = missions_.control();
    for (const MissionData& d : table[size_t(venueId)]) {
        const Mission* m = saved.getMissionById(d.id, venueId);
        if (!m || m->completed()) continue;  // a completed objective never changes
        const Rule* r = rule(d.description);
        if (!r) {
            core_.rt.console.print(
                fmt::format("Objectives: nothing in play counts '{}' (mission {} of venue {})", d.description, d.id, venueId));
            continue;
        }
        Tracked t{d.id, r, d.targetOccurrences, d.endTarget, 0, m->getCurrentOccurrences(), false, false, {}};
        if (r->scope == Scope::Round) {
            // A fresh chance: last round's count and failure are behind it.
            t.dirty = t.occurrences != 0 || m->failed();
            if (m->failed()) t.failed = false;
            t.occurrences = 0;
        } else {
            t.count = r->amount ? missions_.total(venueId, d.id) : t.occurrences;
        }
        tracked_.push_back(t);
    }
    Facts f;
    f.when = When::RoundStart;
    f.powerUps = powerUps;
    apply(f);
    save();
}

void MissionProgress::onPlay(const PlayEvent& e) {
    if (!venue_) return;
    Facts f;
    f.score = e.score;
    f.coins = e.coins;
    f.streak = e.streak;
    switch (e.kind) {
        case PlayEvent::Kind::Swing:
            f.when = When::Swing;
            f.swung = e.swung;
            f.contact = e.contact;
            f.perfect = e.perfect;
            f.homeRun = e.homeRun;
            f.feet = e.feet;
            break;
        case PlayEvent::Kind::Pickup:
            f.when = When::Pickup;
            f.otherPickup = !e.coin;
            f.spelled = e.letters >= kNameLetters && letters_ < kNameLetters;
            letters_ = e.letters;
            break;
        case PlayEvent::Kind::Tally: f.when = When::Tally; break;
    }
    apply(f);
    // Once a swing: a coin's pickup must not cost a profile write in its frame.
    if (f.when == When::Tally) save();
}

void MissionProgress::roundEnded() {
    if (!venue_) return;
    Facts f;
    f.when = When::RoundEnd;
    apply(f);
    for (Tracked& t : tracked_)
        if (!t.done && t.rule->scope == Scope::Round) {
            t.failed = true;
            t.dirty = true;
        }
    save();
    venue_.reset();
    tracked_.clear();
}

void MissionProgress::save() {
    if (!venue_) return;
    std::vector<MissionService::SavedProgress> rows;
    for (const Tracked& t : tracked_) {
        if (!t.dirty || t.done) continue;
        const bool runningTotal = t.rule->amount && t.rule->scope == Scope::Ever;
        rows.push_back({t.id, t.occurrences, runningTotal ? std::optional(t.count) : std::nullopt, t.failed});
    }
    if (rows.empty()) return;
    if (!missions_.saveProgress(*venue_, rows)) {
        // Still marked to save: the next save of the round writes it.
        if (!saveReported_) core_.rt.console.print(fmt::format("Objectives: the progress at venue {} could not be saved yet", *venue_));
        saveReported_ = true;
        return;
    }
    for (Tracked& t : tracked_) {
        t.dirty = false;
        t.failed.reset();
    }
}

void MissionProgress::stop() {
    save();
    venue_.reset();
    tracked_.clear();
    queue_.clear();
    if (showing_) core_.rt.scene.destroy(showing_->object);
    showing_.reset();
    afterBanners_ = nullptr;
    if (listener_) core_.rt.sched.cancel(listener_);
    listener_ = 0;
}

int MissionProgress::occurrences(const Tracked& t) const {
    if (!t.rule->amount) return int(std::clamp<int64_t>(t.count, 0, t.target));
    const double per = t.endTarget > 0 ? t.endTarget : 1;
    return int(std::clamp<double>(std::floor(double(t.count) / per), 0, t.target));
}

void MissionProgress::apply(const Facts& facts) {
    for (Tracked& t : tracked_) {
        if (t.done) continue;
        const Step s = t.rule->step(facts, t.endTarget);
        int64_t count = t.count;
        switch (s.op) {
            case Step::Op::Keep: break;
            case Step::Op::Add: count += s.n; break;
            case Step::Op::Set: count = s.n; break;
            case Step::Op::Reset: count = 0; break;
        }
        count = std::max<int64_t>(0, count);
        if (count == t.count) continue;
        t.count = count;
        t.occurrences = occurrences(t);
        t.dirty = true;
        if (t.occurrences >= t.target) completed(t);
    }
}

void MissionProgress::completed(Tracked& t) {
    t.done = true;
    const int venue = *venue_;
    const MissionData& d = missions_.table()[size_t(venue)][size_t(t.id)];
    core_.log(fmt::format("mission complete {} {}", venue, t.id));
    // Credited here, with the completion, so that no reward waits on a banner that a quit or a crash
    // could take away; the banner's credit is then only its picture of it.
    if (missions_.complete(venue, t.id)) credited_(d.rewardType != 0, d.rewardValue);
    else core_.rt.console.print(fmt::format("Objectives: the reward of mission {} of venue {} was credited before", t.id, venue));
    auto& modules = core_.rt.modules;
    if (modules.has("MissionComplete")) queue_.push_back({false, venue, t.id, d.main, d.rewardType != 0, d.rewardValue, true, {}, 0});
    if (modules.has("MissionCompleteProgress")) {
        // One count per kind, after the last completion of that kind: it reads the count as it starts.
        std::erase_if(queue_, [&](const Banner& b) { return b.progress && b.main == d.main; });
        queue_.push_back({true, venue, t.id, d.main, false, 0, false, {}, 0});
    }
    if (!queue_.empty() && !listener_) listener_ = core_.rt.sched.spawn(listen(this));
}

Task MissionProgress::listen(MissionProgress* self) {
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [self](const MsgFrameUpdate& m) { return self->pump(m.time); }));
}

// One banner at a time: both kinds drop to the same place at the top of the screen.
bool MissionProgress::pump(double dt) {
    auto& rt = core_.rt;
    if (showing_) {
        showing_->age += dt;
        if (rt.scene.alive(showing_->object)) {
            const double limit = showing_->progress ? kProgressBannerLimit : kCompleteBannerLimit;
            if (showing_->age < limit) return false;
            rt.console.print(fmt::format("Objectives: a mission banner was still up after {} s; taken down", formatNumber(limit)));
            rt.scene.destroy(showing_->object);
        }
        showing_.reset();
    }
    if (queue_.empty()) {
        listener_ = 0;
        auto then = std::move(afterBanners_);
        afterBanners_ = nullptr;
        if (then) then();
        return true;
    }
    Banner b = queue_.front();
    queue_.pop_front();
    b.object = rt.scene.create("MissionBanner");
    showing_ = b;
    const bool started = b.progress ? rt.modules.start("MissionCompleteProgress", Args{b.object, b.main ? 1.0 : 0.0})
                                    : rt.modules.start("MissionComplete", Args{b.object, double(b.venue), double(b.missionId)});
    if (!started) rt.scene.destroy(b.object);
    return false;
}

bool MissionProgress::takeBannerCredit(bool platinum, int64_t amount) {
    if (!showing_ || showing_->progress || !showing_->creditOwed || showing_->platinum != platinum || showing_->reward != amount)
        return false;
    showing_->creditOwed = false;
    return true;
}

void MissionProgress::afterBanners(std::function<void()> then) {
    if (!bannersPending()) return then();
    afterBanners_ = std::move(then);
}

}  // namespace kap
