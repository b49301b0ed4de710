#pragma once
// The venue round, the main game: ten pitches at the current venue's fence. Each pitch scatters coins,
// the next letter of the name, now and then a power-up, a trophy and a ticket; a tap swings; the swing's
// distance (doubled for a home run) and its bonuses make the score. The rules and numbers are in
// README.md ("The round").
#include <functional>
#include <string>
#include <vector>

#include "host/reference/play/mode.h"

namespace kap {

class PlayerService;
class VenueService;

class VenueRound final : public PlayMode {
public:
    static constexpr int kPitchesPerRound = 10;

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
        std::function<bool()> challengeOpen;  // the venue's challenge can be taken (asked as the results show)
    };

    /// A round with these; its power-ups' effects are fixed here (none draws from the generator).
    explicit VenueRound(const Setup& setup);
    VenueRound();  // with the default setup: what the screens read before any round

    const char* kind() const override { return "round"; }
    std::optional<int> objectivesVenue() const override { return setup_.venueId; }
    Field::Setup fieldSetup() const override;
    void begin(ModeHost& host) override;
    bool tap() override;
    void collected(const Field::Collected& pickup) override;
    void takeDown(HostCore& core) override;
    SwingStats boosts() const override;
    PlayEarnings earnings() const override { return {coins_, powerUpsCollected_}; }
    std::pair<std::string, Args> results(const std::string& key) override;

    double score() const override { return score_; }
    double swingScore() const override { return swingScore_; }  // the last swing's distance and bonuses
    double finalDistance() const override { return finalDistance_; }  // feet, of the last swing
    double distanceFromTarget() const override { return setup_.targetFeet - finalDistance_; }
    int consecutiveHomeRuns() const override { return streak_; }
    std::vector<std::string> bonuses() const override;
    void applyBonus(int index) override;
    void addDistanceToScore() override;
    std::vector<std::string> lettersCollected() const override;

    const Setup& setup() const { return setup_; }
    /// What the round swings with: the setup's stats less fatigue, plus the power-ups' boosts.
    const SwingStats& stats() const { return stats_; }
    bool hasPowerUp(const std::string& kind) const;
    /// The next hit flies on fire (a fire power-up waits for it).
    bool fireLit() const { return fireNext_; }
    /// The ball in the air was hit on fire.
    bool flightOnFire() const { return flightOnFire_; }
    int hitsOnFire() const { return hitsOnFire_; }
    int homeRuns() const { return homeRuns_; }
    int coinsCollected() const { return coins_; }
    int trophies() const { return trophies_; }
    int tickets() const { return tickets_; }
    const std::vector<std::string>& powerUpsCollected() const { return powerUpsCollected_; }

private:
    struct Bonus {
        std::string frame;
        double points;
        bool applied;
    };
    void pitchDrawn(PitchChance& chance) override;
    void pitchEnded(double feet, bool contact) override;
    void tallying() override;
    void scatterPickups();
    void showPowerUps();
    bool holdForFireTip();
    void report(PlayEvent event);

    ModeHost* host_ = nullptr;
    Setup setup_;
    SwingStats stats_;
    bool lucky_ = false;  // the clover
    int coinValue_ = 1;
    bool perfect_ = false;
    bool fireTipAsked_ = false;  // this pitch's tally has been looked at for the on-fire tip
    double score_ = 0, swingScore_ = 0, finalDistance_ = 0;
    bool distanceAdded_ = true;
    int streak_ = 0, homeRuns_ = 0, coins_ = 0, trophies_ = 0, tickets_ = 0;
    int swingCoins_ = 0, swingLetters_ = 0;
    std::vector<Bonus> bonuses_;
    std::string letters_;  // collected, in "KAPWIN" order when shown
    std::vector<std::string> powerUpsCollected_;
    bool fireNext_ = false, flightOnFire_ = false;
    int hitsOnFire_ = 0;
    ObjectId powerUpIcons_;
};

/// A round at the current venue for the player as they are now (stats with equipment, fatigue, the
/// selected character), with the given seed and no power-ups yet.
VenueRound::Setup roundSetup(VenueService& venues, PlayerService& player, uint64_t seed);

}  // namespace kap
