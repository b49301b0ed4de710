#pragma once
// Play: one round of the main game at a venue. A seeded generator throws a fixed number of pitches; a
// tap swings, and its timing against the pitch with the player's power, contact and vision decide the
// contact, the launch speed and the angle. The ball's flight, the field and the pickups run on Box2D;
// pickups are sensors whose contacts reach the pickup's scene object as MsgContact. The round's values
// (distance, streak, bonuses, letters, coins, score) follow from what happened. The rules and numbers
// are in README.md ("The round").
//
// Box2D stays inside play.cpp: nothing that includes this header needs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/reference/host_core.h"
#include "host/reference/play_events.h"

namespace kap {

class PlayerService;
class VenueService;

/// The batter's stats for a round, 0 to 100 each.
struct SwingStats {
    double power = 35, contact = 30, vision = 25;
};

/// A small, fast generator whose sequence is the same on every platform and compiler (splitmix64).
class RoundRandom {
public:
    explicit RoundRandom(uint64_t seed = 1) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};

/// What a tap at `error` seconds from the ball reaching the plate (negative: early) does with these
/// stats; `jitterSpeed` and `jitterAngle` are uniform in [-1, 1) from the round's generator.
struct SwingOutcome {
    bool contact = false;
    bool perfect = false;
    double quality = 0;     // 0 to 1: how square the ball was met
    double speed = 0;       // launch speed, m/s
    double angleDeg = 0;    // launch angle above the ground
};
SwingOutcome judgeSwing(double error, const SwingStats& stats, double jitterSpeed, double jitterAngle);
/// How far from the ball reaching the plate (either way, seconds) a swing still meets it: vision widens it.
double swingWindow(const SwingStats& stats);

class PlayService {
public:
    /// Rules of the round (README.md, "The round").
    static constexpr int kPitchesPerRound = 10;
    static constexpr double kFeetPerMeter = 3.28084;
    static constexpr double kWindupSeconds = 1.0;
    static constexpr double kPitchDistance = 18.4;      // m, from the pitcher's hand to the plate
    static constexpr double kLateWindow = 0.35;         // s after the plate before the pitch is taken
    static constexpr double kFastForwardAfter = 1.5;    // s of flight; then the flight runs faster
    static constexpr double kFastForwardRate = 3.0;
    static constexpr double kMaxFlightSeconds = 15.0;
    static constexpr double kPixelsPerMeter = 8.0;      // the side view at menu scale 1

    enum class Phase { Idle, Windup, Pitch, Flight, Tally, Over };
    enum class PickupKind { Coin, Letter, PowerUp, Trophy, Ticket };

    /// Power-ups switched on for a round, by kind (their picture's name without "powerup_"), and what
    /// each does to it (README.md, "The round", has the same table):
    ///
    /// | kind         | effect for the round                                                                |
    /// |--------------|-------------------------------------------------------------------------------------|
    /// | hot_tub      | fatigue costs nothing: every stat at full strength (the host rests the player too)  |
    /// | clover       | luck: a letter on 0.8 of pitches (else 0.6), a power-up 0.5 (0.33), a trophy 0.3    |
    /// |              | (0.2), a ticket 0.4 (0.25), low 0.8 (0.6); 10 more coins; chance never takes launch |
    /// |              | speed away (the speed jitter is made positive)                                      |
    /// | magnet       | the ball carries the 18 m BALL_MAGNET sensor: coins and pickups are pulled in       |
    /// | double_coins | every coin collected counts as 2 (coins earned, results, the swing's coin bonus)    |
    /// | power        | +20 power: harder hits                                                              |
    /// | contact      | +20 contact: off-time swings met squarer, and steadier against chance               |
    /// | vision       | +20 vision: a wider swing window; the stretch of the pitch that a swing meets is    |
    /// |              | marked at the plate, lit while the ball is in it                                    |
    /// | fire         | the next hit flies on fire: launch speed x 1.15, drawn as a fire ball; a fire ball  |
    /// |              | picked up in play lights the next hit too (a miss keeps it lit)                     |
    ///
    /// Boosts add to a stat after fatigue. Each active power-up shows as an icon, top left.
    static constexpr const char* kHotTub = "hot_tub";
    static constexpr const char* kClover = "clover";
    static constexpr const char* kMagnet = "magnet";
    static constexpr const char* kDoubleCoins = "double_coins";
    static constexpr const char* kPower = "power";
    static constexpr const char* kContact = "contact";
    static constexpr const char* kVision = "vision";
    static constexpr const char* kFire = "fire";
    static constexpr double kFatigueCost = 0.5;  // a fully tired player swings with half of each stat
    static constexpr double kStatBoost = 20;     // power, contact and vision power-ups
    static constexpr int kDoubleCoinValue = 2;
    static constexpr int kCloverExtraCoins = 10;  // on top of the 30 coins of every pitch
    static constexpr double kFireSpeed = 1.15;

    struct Setup {
        uint64_t seed = 1;
        int venueId = 0;
        double targetFeet = 300;
        SwingStats stats;   // the player's totals with equipment, rested
        double fatigue = 0;  // 0 (rested) to 1: takes kFatigueCost × fatigue of each stat
        int character = 0;  // 0 the hero, 1 the second character
        std::vector<std::string> powerUps;  // kinds, see the table above; others change nothing
    };

    /// `figure(object)` dresses an object as the player figure (the PlayerService's).
    PlayService(HostCore& core, std::function<void(ObjectId, int character)> figure);
    ~PlayService();
    PlayService(const PlayService&) = delete;
    PlayService& operator=(const PlayService&) = delete;

    /// Builds the side view and the world and starts the round; a round in progress ends first.
    void start(const Setup& setup);
    /// Ends the round and removes its view (nothing is banked here).
    void stop();
    /// One step of play by `dt` seconds; the frame listener calls it each frame while a round runs.
    void advance(double dt);
    /// A tap: swings at the pitch in the air (ignored at any other moment). True when it was a swing.
    bool swing();
    void pause() { paused_ = true; }
    void resume();
    bool paused() const { return paused_; }
    /// Screens the host started and waits for (tally, countdown); each MsgContinueGame ends one.
    int holds() const { return holds_; }

    Phase phase() const { return phase_; }
    bool running() const { return phase_ != Phase::Idle; }
    int pitch() const { return pitch_; }  // 1-based number of the current pitch, 0 before the first
    double flightTime() const { return flightTime_; }
    /// Seconds into the current phase; in the pitch, the ball reaches the plate at `pitchArrival()`.
    double phaseTime() const { return phaseTime_; }
    double pitchArrival() const { return pitchTime_; }
    /// Simulated seconds of play so far in this round (faster steps count what they simulated).
    double simulatedSeconds() const { return simulated_; }
    const Setup& setup() const { return setup_; }
    /// What the round swings with: the setup's stats less fatigue, plus the power-ups' boosts.
    const SwingStats& stats() const { return stats_; }
    /// What the round's power-ups add to each stat.
    SwingStats boosts() const;
    bool hasPowerUp(const std::string& kind) const;
    /// The next hit flies on fire (a fire power-up waits for it).
    bool fireLit() const { return fireNext_; }
    /// The ball in the air was hit on fire.
    bool flightOnFire() const { return flightOnFire_; }
    int hitsOnFire() const { return hitsOnFire_; }
    ObjectId ball() const { return ball_; }
    ObjectId worldRoot() const { return root_; }
    /// Live pickups in the world (collected ones leave it).
    size_t pickupCount() const;
    /// Places a pickup in the world at (x, y) metres; `detail` is the letter or the power-up's kind.
    ObjectId addPickup(PickupKind kind, double x, double y, const std::string& detail = {});
    /// Removes an object's physics body; it then takes part in no contact. Unknown objects are ignored.
    void removeBody(ObjectId object);
    bool hasBody(ObjectId object) const;

    // ---- Round values ---------------------------------------------------------------------------
    double score() const { return score_; }               // the round's total
    double swingScore() const { return swingScore_; }     // the last swing's distance and bonuses
    double finalDistance() const { return finalDistance_; }  // feet, of the last swing
    double distanceFromTarget() const { return setup_.targetFeet - finalDistance_; }
    int consecutiveHomeRuns() const { return streak_; }
    int homeRuns() const { return homeRuns_; }
    std::vector<std::string> bonuses() const;
    void applyBonus(int index);
    void addDistanceToScore();
    std::vector<std::string> lettersCollected() const;
    int coinsCollected() const { return coins_; }
    int trophies() const { return trophies_; }
    int tickets() const { return tickets_; }
    const std::vector<std::string>& powerUpsCollected() const { return powerUpsCollected_; }
    /// Counts a reported pickup once (kind as the pickup screens send it).
    void pickupCollected(const std::string& kind, ObjectId object);
    void continueGame();

    /// Rounds started since the host began: the next round's seed follows from it.
    uint64_t nextSeed() { return ++seeds_; }

private:
    struct World;
    struct Pickup;
    struct Bonus {
        std::string frame;
        double points;
        bool applied;
    };
    void buildView();
    void beginPitch();
    void endPitch(double feet, bool contact);
    void launch(const SwingOutcome& o);
    void stepFlight(double dt);
    void deliverContacts();
    void updateCamera();
    void placeBall(double x, double y);
    void scatterPickups();
    void startHeld(const std::string& module, ObjectId object);
    void onContact(Pickup& p, ObjectId other, const char* shape);
    void collectStandIn(Pickup& p);
    Pickup* pickupOf(ObjectId object);
    void dropDeadBodies();
    void showPowerUps();
    void updateVisionMark();
    void showBallOnFire(bool onFire);
    void report(PlayEvent event);
    bool holdForFireTip();
    Task listen();

    HostCore& core_;
    std::function<void(ObjectId, int)> figure_;

public:
    /// Called when the last pitch's tally has ended; without it the results menu is started directly.
    std::function<void()> onRoundOver;
    /// Asked once a tally that announced the player on fire has ended: true when the on-fire tip is to
    /// show (the host says so once per player). Play holds until the tip is closed.
    std::function<bool()> onFireTip;
    /// Told of each swing, counted pickup and finished tally (the objectives' progress listens here).
    std::function<void(const PlayEvent&)> onEvent;

private:
    std::unique_ptr<World> world_;
    std::vector<std::unique_ptr<Pickup>> pickups_;
    uint64_t listener_ = 0;
    Setup setup_;
    RoundRandom random_;
    uint64_t seeds_ = 0;
    Phase phase_ = Phase::Idle;
    bool paused_ = false;
    int holds_ = 0;
    int pitch_ = 0;
    double phaseTime_ = 0, pitchTime_ = 0.5, flightTime_ = 0, simulated_ = 0;
    double jitterSpeed_ = 0, jitterAngle_ = 0;  // what chance adds to this pitch's swing, drawn with the pitch
    bool swung_ = false, fastForward_ = false, perfect_ = false;
    bool fireTipAsked_ = false;  // this pitch's tally has been looked at for the on-fire tip
    double score_ = 0, swingScore_ = 0, finalDistance_ = 0;
    bool distanceAdded_ = true;
    int streak_ = 0, homeRuns_ = 0, coins_ = 0, trophies_ = 0, tickets_ = 0;
    int swingCoins_ = 0, swingLetters_ = 0;
    std::vector<Bonus> bonuses_;
    std::string letters_;  // collected, in "KAPWIN" order when shown
    std::vector<std::string> powerUpsCollected_;
    SwingStats stats_;
    bool lucky_ = false;  // the clover
    int coinValue_ = 1;
    bool fireNext_ = false, flightOnFire_ = false;
    int hitsOnFire_ = 0;
    ObjectId root_, ball_, batter_, pitcher_, swingZone_, countdown_, powerUpIcons_, visionMark_;
    GraphicId ballFrame_, fireFrame_;
};

/// A round at the current venue for the player as they are now (stats with equipment, fatigue, the
/// selected character), with the given seed and no power-ups yet.
PlayService::Setup roundSetup(VenueService& venues, PlayerService& player, uint64_t seed);

}  // namespace kap
