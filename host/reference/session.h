#pragma once
// The play session: runs the life of any mode of play on the field, from its start to its banking.
//
//   begin    the switched-on power-ups are taken, once; the session's key is taken in the same
//            transaction that counts it (two hosts on one profile never share one); play starts on a
//            fresh field, the countdown holds its first moment, the pause button shows
//   holds    pause, the countdown, tips and tallies: play waits while any screen holds it
//   the end  the mode says play is over: the objectives' last banners, then the results are due
//   banking  what play earned (its coins, its power-ups picked up) is credited keyed by the session's
//            key, so a results menu shown twice, or the session's own banking after it, adds it once
//   settle   play left before its results showed (quit, restart, a new start, the host closing) is
//            banked then
//
// The GameHost facade forwards here; it keeps no play state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/reference/host_core.h"
#include "host/reference/play/field.h"
#include "host/reference/play/mode.h"

namespace kap {

class FatigueService;
class MissionProgress;
class MissionService;
class PlayerService;
class PowerupService;
class TutorialService;

class PlaySession final : private ModeHost {
public:
    /// The areas a session reads and credits.
    struct Areas {
        PlayerService& player;
        PowerupService& powerups;
        MissionService& missions;
        MissionProgress& progress;
        TutorialService& tutorials;
        FatigueService& fatigue;  // tired by every pitch swung at
    };
    /// Builds the mode a session plays, given its seed and the power-ups taken for it (by kind).
    using ModeMaker = std::function<std::unique_ptr<PlayMode>(uint64_t seed, const std::vector<std::string>& powerUps)>;

    /// `idle` answers what the in-play screens read before any play has begun; `menuScale` is the menus'
    /// (the pause button is one).
    PlaySession(HostCore& core, Areas areas, std::function<double()> menuScale, std::unique_ptr<PlayMode> idle);
    ~PlaySession() override;
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // ---- The life of a session ----------------------------------------------------------------------
    /// Whether a session takes the switched-on power-ups (a challenge plays without them).
    enum class PowerUps : uint8_t { Taken, None };
    /// A session of the mode `make` builds: the switched-on power-ups are taken for it, unless `None`.
    void begin(ModeMaker make, PowerUps powerUps = PowerUps::Taken);
    /// The same kind of session afresh, its power-ups taken again, without the screens that asked for it
    /// (nothing starts when no play is in progress).
    void restart();
    /// Play is left: settled, its view gone.
    void leave();
    /// Banks what play earned now if its results are still to come (the host is closing).
    void settle();
    /// Plays `mode` on a fresh field with none of a session's start: no power-ups, no key, no pause
    /// button (a tool's or a test's play). At its end the results menu starts directly.
    void play(std::unique_ptr<PlayMode> mode);

    // ---- Holds ----------------------------------------------------------------------------------------
    /// A tap on the field: the mode's, unless play is paused or held. True when it did something.
    bool tap();
    void pause() { paused_ = true; }
    /// Play goes on after the countdown.
    void resume();
    bool paused() const { return paused_; }
    /// Pauses play in progress and shows the pause menu (the pause button, P in the window).
    void showPauseMenu();
    /// Screens play waits for (tally, countdown, tip); each MsgContinueGame ends one.
    int holds() const { return holds_; }
    void continueGame();
    /// A pickup's screen reports it collected: the mode counts it, once.
    void pickupCollected(const std::string& kind, ObjectId object);

    // ---- Coins --------------------------------------------------------------------------------------
    /// Coins added while play is over are its banking (see above).
    void bank(int64_t gold, int64_t platinum);
    /// An objective's reward credited when it was completed: counted as earned in play.
    void rewardCredited(bool platinum, int64_t amount);
    /// A reward the screens credit in play (a banner's that was credited already is taken, not added).
    void addReward(const std::string& op, bool platinum, int64_t amount);
    double goldEarned() const { return goldEarned_ + double(mode_->earnings().gold); }
    double platinumEarned() const { return platinumEarned_; }
    double goldRewards() const { return goldReward_; }
    double platinumRewards() const { return platinumReward_; }

    // ---- What play is now ---------------------------------------------------------------------------
    bool running() const { return field_.running(); }
    /// Play has ended and the field stands still (its results are up).
    bool over() const { return field_.phase() == Field::Phase::Over; }
    Field& field() override { return field_; }
    PlayMode& mode() { return *mode_; }
    /// The mode in play as its own type; null when another mode is.
    template <class Mode>
    Mode* modeAs() { return dynamic_cast<Mode*>(mode_.get()); }
    /// The key the session's banking is credited under ("round:N"); empty before the first session.
    const std::string& key() const { return key_; }

private:
    HostCore& core() override { return core_; }
    bool hold(const std::string& module, ObjectId object) override;
    bool tipDue(const std::string& page) override;
    void report(const PlayEvent& event) override;
    void finished() override;
    void release() override { continueGame(); }
    /// A session with the power-ups already taken for it.
    void start();
    /// Takes the next number of `kind`'s counter from the profile in one transaction.
    std::string takeKey(const std::string& kind);
    void showResults();
    void bankEarnings();
    void addPauseButton();
    void advance(double dt);
    void startCountdown();
    Task listen();

    HostCore& core_;
    Areas areas_;
    std::function<double()> menuScale_;
    Field field_;
    std::unique_ptr<PlayMode> mode_;
    ModeMaker make_;  // the last session's mode, for a restart
    bool takesPowerUps_ = true;
    uint64_t listener_ = 0;
    uint64_t seeds_ = 0;      // plays started since the host began: the next one's seed follows from it
    bool paused_ = false;
    int holds_ = 0;
    ObjectId countdown_;
    ObjectId pauseButton_;  // the round's, while it can be paused
    std::string key_;          // "round:N", N counted in the profile across runs and instances
    uint64_t runId_ = 0;       // keys this run's sessions when the profile cannot count them
    int64_t uncountedSessions_ = 0;
    bool resultsDue_ = false;  // play is over and its results are still to come
    double goldReward_ = 0, platinumReward_ = 0;
    double goldEarned_ = 0, platinumEarned_ = 0;
};

}  // namespace kap
