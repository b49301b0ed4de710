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

/// The batter's stats for a round, 0 to 100 each, after equipment, boosts and fatigue.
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

    struct Setup {
        uint64_t seed = 1;
        int venueId = 0;
        double targetFeet = 300;
        SwingStats stats;
        int character = 0;  // 0 the hero, 1 the second character
        /// Power-ups switched on for the round, by kind ("magnet", "double_coins", ...). Only "magnet"
        /// changes play so far: the ball carries the wide BALL_MAGNET shape.
        std::vector<std::string> powerUps;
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
    void report(PlayEvent event);
    Task listen();

    HostCore& core_;
    std::function<void(ObjectId, int)> figure_;

public:
    /// Called when the last pitch's tally has ended; without it the results menu is started directly.
    std::function<void()> onRoundOver;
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
    double score_ = 0, swingScore_ = 0, finalDistance_ = 0;
    bool distanceAdded_ = true;
    int streak_ = 0, homeRuns_ = 0, coins_ = 0, trophies_ = 0, tickets_ = 0;
    int swingCoins_ = 0, swingLetters_ = 0;
    std::vector<Bonus> bonuses_;
    std::string letters_;  // collected, in "KAPWIN" order when shown
    std::vector<std::string> powerUpsCollected_;
    ObjectId root_, ball_, batter_, pitcher_, swingZone_, countdown_;
};

/// A round at the current venue for the player as they are now (stats with equipment and fatigue, the
/// selected character), with the given seed and no power-ups yet.
PlayService::Setup roundSetup(VenueService& venues, PlayerService& player, uint64_t seed);

}  // namespace kap
