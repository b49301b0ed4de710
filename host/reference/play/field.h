#pragma once
// The field every kind of play happens on: the side view at the venue, the pitching machine, the batter,
// the ball and its flight, the pickups, the camera, and the physics world under them (Box2D). A seeded
// generator makes the field throw the same pitches for the same seed. The field knows no rules: it
// throws a pitch when asked, judges a swing at it with the stats it is given, flies the ball, and tells
// whoever plays on it (a mode, FieldEvents) how each pitch ended; pickups are sensors whose contacts reach
// the pickup's scene object as MsgContact, delivered after the world's step.
//
// Box2D stays inside field.cpp: nothing that includes this header needs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/reference/host_core.h"

namespace kap {

/// The batter's stats, 0 to 100 each.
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
/// stats; `jitterSpeed` and `jitterAngle` are uniform in [-1, 1) from the field's generator.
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

/// The things a pitch can scatter on the field; each has a screen of its own (or a stand-in, below).
enum class PickupKind { Coin, Letter, PowerUp, Trophy, Ticket };

/// What a pitch has been given by chance, drawn with it: how long the ball takes to the plate, and what
/// chance adds to a swing at it (each in [-1, 1)). A mode may shape the chance before the pitch comes.
struct PitchChance {
    double arrival = 0.5;  // s from the release to the plate
    double jitterSpeed = 0, jitterAngle = 0;
};

/// What the field tells whoever plays on it, as it happens. Every call comes from the field's own step
/// (or its pitch), so a mode may ask the field for more from inside one.
class FieldEvents {
public:
    virtual ~FieldEvents() = default;
    /// A pitch has just been drawn; the ball is still in the machine. The mode shapes its chance and
    /// scatters what the pitch offers.
    virtual void pitchDrawn(PitchChance& chance) = 0;
    /// The pitch is over: taken, or hit and come down (`feet` from the plate where it landed). The field
    /// now stands in its Tally phase until the mode throws the next pitch or ends play.
    virtual void pitchEnded(double feet, bool contact) = 0;
    /// A frame of the Tally phase that nothing holds.
    virtual void tallying() = 0;
};

class Field {
public:
    static constexpr double kFeetPerMeter = 3.28084;
    static constexpr double kWindupSeconds = 1.0;
    static constexpr double kPitchDistance = 18.4;      // m, from the pitcher's hand to the plate
    static constexpr double kLateWindow = 0.35;         // s after the plate before the pitch is taken
    static constexpr double kFastForwardAfter = 1.5;    // s of flight; then the flight runs faster
    static constexpr double kFastForwardRate = 3.0;
    static constexpr double kMaxFlightSeconds = 15.0;
    static constexpr double kPixelsPerMeter = 8.0;      // the side view at menu scale 1

    /// Idle: no field. Windup, Pitch, Flight: a pitch under way. Tally: the pitch is over and is being
    /// counted. Over: play has ended; the field still shows.
    enum class Phase { Idle, Windup, Pitch, Flight, Tally, Over };

    /// What the field is built with for one play.
    struct Setup {
        uint64_t seed = 1;
        double fenceFeet = 300;      // from the plate
        int character = 0;           // the batter's figure: 0 the hero, 1 the second character
        SwingStats batter;           // what a swing is judged with
        bool ballMagnet = false;     // the ball in flight carries the BALL_MAGNET sensor, pulling pickups in
        bool markSwingWindow = false;  // the stretch of the pitch that a swing meets is marked at the plate
    };

    /// `figure(object, character)` dresses an object as the batter (the PlayerService's).
    Field(HostCore& core, std::function<void(ObjectId, int character)> figure);
    ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    /// Builds the world and the side view for `events` (a field that is open closes first). The first
    /// pitch waits for `throwPitch`.
    void open(const Setup& setup, FieldEvents& events);
    /// Removes the world and its view.
    void close();
    /// A tap anywhere on the field (screens in front take their own taps).
    std::function<void()> onTap;

    /// One step of the field by `dt` seconds (at most 0.1: a stalled frame must not throw the ball
    /// through the world).
    void advance(double dt);
    /// Pickups whose objects have been destroyed leave the world with their bodies.
    void dropDeadBodies();

    /// The next pitch: the wind-up begins; FieldEvents::pitchDrawn shapes it first.
    void throwPitch();
    /// A swing at the pitch in the air, judged on its timing with the batter's stats and the pitch's
    /// chance: nothing while no pitch can be swung at (out of the pitch, or swung at already); a miss lets
    /// the pitch go on by.
    std::optional<SwingOutcome> swing();
    /// Whose stats the next swing is judged with (a mode of turns swaps batters).
    void setBatter(const SwingStats& stats) { setup_.batter = stats; }
    /// A tap the field makes itself, `error` seconds from the ball reaching the plate of the pitch under way
    /// (a batter that is not the player's); cleared by the next pitch.
    void planTap(double error) { plannedTap_ = error; }
    /// The tap under way is the field's own planned one.
    bool plannedTapping() const { return plannedTapping_; }
    /// Sends the ball off the bat as `outcome` says.
    void launch(const SwingOutcome& outcome);
    /// Play has ended: the field stands still and keeps showing.
    void finish() { phase_ = Phase::Over; }

    Phase phase() const { return phase_; }
    bool running() const { return phase_ != Phase::Idle; }
    int pitch() const { return pitch_; }  // 1-based number of the current pitch, 0 before the first
    bool swung() const { return swung_; }
    double flightTime() const { return flightTime_; }
    /// Seconds into the current phase; in the pitch, the ball reaches the plate at `pitchArrival()`.
    double phaseTime() const { return phaseTime_; }
    double pitchArrival() const { return chance_.arrival; }
    /// Simulated seconds of play so far (faster steps count what they simulated).
    double simulatedSeconds() const { return simulated_; }
    const Setup& setup() const { return setup_; }
    RoundRandom& random() { return random_; }
    ObjectId ball() const { return ball_; }
    ObjectId worldRoot() const { return root_; }
    /// The ball is drawn as a fire ball (or as itself again).
    void showBallOnFire(bool onFire);
    /// Takes down the fast-forward label the flight put up.
    void removeFastForwardLabel();
    /// Menu scale of the view: lengths in pixels are design units times this.
    float scale() const;

    // ---- Pickups --------------------------------------------------------------------------------
    /// Places a pickup in the world at (x, y) metres; `detail` is the letter or the power-up's kind. Its
    /// screen starts now (a coin's when it is touched); without one, the field collects it itself on the
    /// matching contact and reports it as its screen would (MsgPickupCollected).
    ObjectId addPickup(PickupKind kind, double x, double y, const std::string& detail = {});
    /// Every pickup of the last pitch goes.
    void clearPickups();
    /// Live pickups in the world (collected ones leave it).
    size_t pickupCount() const;
    /// Removes an object's physics body; it then takes part in no contact. Unknown objects are ignored.
    void removeBody(ObjectId object);
    bool hasBody(ObjectId object) const;
    struct Collected {
        PickupKind kind;
        std::string detail;
    };
    /// A pickup reported collected: what it was, the first time only (nothing for an object that is not
    /// one of this field's pickups). The pickup's own record says what it was, whatever the report says.
    std::optional<Collected> collect(ObjectId object);

private:
    struct World;
    struct Pickup;
    void buildView();
    void endPitch(double feet, bool contact);
    void stepFlight(double dt);
    void deliverContacts();
    void updateCamera();
    void placeBall(double x, double y);
    void onContact(Pickup& p, ObjectId other, const char* shape);
    void collectStandIn(Pickup& p);
    Pickup* pickupOf(ObjectId object);
    void updateVisionMark();

    HostCore& core_;
    std::function<void(ObjectId, int)> figure_;
    FieldEvents* events_ = nullptr;
    std::unique_ptr<World> world_;
    std::vector<std::unique_ptr<Pickup>> pickups_;
    Setup setup_;
    RoundRandom random_;
    Phase phase_ = Phase::Idle;
    int pitch_ = 0;
    PitchChance chance_;
    double phaseTime_ = 0, flightTime_ = 0, simulated_ = 0;
    bool swung_ = false, fastForward_ = false;
    std::optional<double> plannedTap_;
    bool plannedTapping_ = false;
    ObjectId root_, ball_, batter_, pitcher_, swingZone_, visionMark_;
    GraphicId ballFrame_, fireFrame_;
};

}  // namespace kap
