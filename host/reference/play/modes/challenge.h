#pragma once
// The challenge: the player and a venue's challenger take turns at the venue's field, the player first,
// three pitches each. The challenger's swings are the field's own taps, timed from the challenger's
// vision with the field's seeded generator and judged with its stats, so a recorded challenge replays
// exactly. Each turn opens with the turn indicator and ends with the challenge message, which adds the
// turn's result and bonuses to that side's score; the host's scores decide the winner, never how far a
// message got on screen (a turn whose message was cut off is counted in full at its end). A tie is no win.
//
// What a turn scores, by venue: 0 and 4 the distance in whole feet; 1 the hot dogs (the coins scattered on
// the field) and 3 the coins caught in the turn; 2 the trophy caught (1) or none (0), and there the
// bonuses are shown but never count.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/reference/play/mode.h"

namespace kap {

class Challenge final : public PlayMode {
public:
    static constexpr int kTurnsEach = 3;
    static constexpr int kTrophyVenue = 2;

    /// What the end of a won challenge came to: the results menu's arguments.
    struct End {
        bool alreadyWon = false;  // won before this session: no reward this time
        int nextVenue = -1;       // the venue the win leads on to, -1 for none
    };
    struct Setup {
        uint64_t seed = 1;
        int venueId = 0;
        double targetFeet = 300;
        SwingStats player, challenger;
        int character = 0;
        /// Credits a win keyed by the session's key (called once, only for a win).
        std::function<End(const std::string& key)> won;
        /// Whether the challenge had been won before (for a lost one's results).
        bool wonBefore = false;
    };

    explicit Challenge(Setup setup);

    const char* kind() const override { return "challenge"; }
    Field::Setup fieldSetup() const override;
    void begin(ModeHost& host) override;
    bool tap() override;
    void collected(const Field::Collected& pickup) override;
    void takeDown(HostCore& core) override;
    PlayEarnings earnings() const override { return {playerCoins_, {}}; }
    void heldFrame() override;
    std::string pauseMenu() const override { return "challenge_pause_menu"; }
    std::pair<std::string, Args> results(const std::string& key) override;

    double score() const override { return score_[0]; }
    double opponentScore() const override { return score_[1]; }
    bool playersTurn() const override { return turn_ % 2 == 0; }
    double swingScore() const override;
    double finalDistance() const override { return finalDistance_; }
    double distanceFromTarget() const override { return setup_.targetFeet - finalDistance_; }
    std::vector<std::string> bonuses() const override;
    void applyBonus(int index) override;
    void addDistanceToScore() override;

    /// 0-based turn under way; the player's are even.
    int turn() const { return turn_; }
    bool won() const { return score_[0] > score_[1]; }
    const Setup& setup() const { return setup_; }

private:
    struct Bonus {
        std::string frame;
        double points;
        bool applied;
    };
    void pitchDrawn(PitchChance& chance) override;
    void pitchEnded(double feet, bool contact) override;
    void tallying() override;
    void startTurn();
    void scatterPickups();
    /// Adds what the turn's message did not: its result and, but at the trophy venue, its bonuses.
    void settleTurn();
    int side() const { return turn_ % 2; }

    ModeHost* host_ = nullptr;
    Setup setup_;
    int turn_ = 0;
    double score_[2] = {0, 0};
    double finalDistance_ = 0;
    double plannedError_ = 0;  // drawn on every pitch, whoever bats: chance never depends on play
    bool perfect_ = false, resultAdded_ = true, turnEnded_ = false;
    int turnCoins_ = 0, turnTrophies_ = 0;
    int64_t playerCoins_ = 0;
    std::vector<Bonus> bonuses_;
    ObjectId banner_, message_;
};

}  // namespace kap
