#pragma once
// The venues' objectives counted from play. Each objective's event kind (its description key) has one
// rule in a table (mission_progress.cpp; README.md, "Objectives in play"). While a round runs, only the
// objectives of the round's venue count: progress is saved as it changes, an objective that reaches its
// target is completed and its reward credited at once (once, keyed in the ledger), and the mission
// banners announce it afterwards, one at a time.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/reference/host_core.h"
#include "host/reference/missions.h"
#include "host/reference/play_events.h"

namespace kap {

class MissionProgress {
public:
    /// How long an objective's count lasts.
    enum class Scope {
        Ever,   // adds up across rounds
        Round,  // one round; not met by the round's end, the objective has failed that round
        Run,    // the current run: carried into the next round, back to 0 when something breaks it
    };
    /// One moment of play as the rules see it.
    struct Facts {
        enum class When { RoundStart, Swing, Pickup, Tally, RoundEnd };
        When when = When::Swing;
        bool swung = false, contact = false, perfect = false, homeRun = false;
        double feet = 0;
        int streak = 0;            // consecutive home runs after this pitch
        bool otherPickup = false;  // a pickup that is not a coin
        bool spelled = false;      // this pickup completed the name's letters
        double score = 0;
        int coins = 0, powerUps = 0;
    };
    /// What a rule does with an objective's count.
    struct Step {
        enum class Op { Keep, Add, Set, Reset };
        Op op = Op::Keep;
        int64_t n = 0;
    };
    struct Rule {
        const char* kind;  // the mission's description key
        Scope scope;
        // The count is an amount (feet, points) measured against the end target: each whole end target
        // reached is one occurrence. Otherwise the count is the occurrences themselves.
        bool amount;
        Step (*step)(const Facts&, double endTarget);
    };
    static const std::vector<Rule>& rules();
    static const Rule* rule(const std::string& kind);

    /// `credited(platinum, amount)`: a reward was just added to the balance (the round counts it).
    MissionProgress(HostCore& core, MissionService& missions, std::function<void(bool platinum, int64_t amount)> credited);
    ~MissionProgress();  // saves what is left
    MissionProgress(const MissionProgress&) = delete;
    MissionProgress& operator=(const MissionProgress&) = delete;

    /// A round begins at the venue with that many power-ups switched on; any round before is left.
    void roundStarted(int venueId, int powerUps);
    void onPlay(const PlayEvent& event);
    /// The round was played to its end: rounds count, round objectives not met have failed.
    void roundEnded();
    /// The round is left (quit, restart): nothing more counts, banners not shown yet are dropped.
    void stop();
    bool counting() const { return venue_.has_value(); }
    /// Writes the progress counted since the last save, in one transaction. Play saves at the end of
    /// each swing's tally and of the round; whoever reads the objectives saves first.
    void save();

    /// A banner's credit of the reward it shows: true when it is the reward of the mission banner on
    /// screen, which was credited at completion (the caller then adds nothing).
    bool takeBannerCredit(bool platinum, int64_t amount);
    /// Runs `then` once every banner queued has been shown (at once when there is none).
    void afterBanners(std::function<void()> then);
    bool bannersPending() const { return showing_.has_value() || !queue_.empty(); }

    /// Banners allowed on screen before the queue takes them down: their own length and a margin.
    static constexpr double kCompleteBannerLimit = 3.0 + 1.0, kProgressBannerLimit = 2.0 + 1.0;

private:
    struct Tracked {
        int id;
        const Rule* rule;
        int target;
        double endTarget;
        int64_t count;
        int occurrences;
        bool done;
        bool dirty;                  // to be saved
        std::optional<bool> failed;  // the mark to save with it
    };
    struct Banner {
        bool progress;  // MissionCompleteProgress; otherwise MissionComplete
        int venue, missionId;
        bool main;
        bool platinum;
        int64_t reward;
        bool creditOwed;
        ObjectId object;
        double age;
    };
    void apply(const Facts& facts);
    int occurrences(const Tracked& t) const;
    void completed(Tracked& t);
    bool pump(double dt);
    static Task listen(MissionProgress* self);

    HostCore& core_;
    MissionService& missions_;
    std::function<void(bool, int64_t)> credited_;
    std::optional<int> venue_;
    std::vector<Tracked> tracked_;
    int letters_ = 0;
    bool saveReported_ = false;
    std::deque<Banner> queue_;
    std::optional<Banner> showing_;
    std::function<void()> afterBanners_;
    uint64_t listener_ = 0;
};

}  // namespace kap
