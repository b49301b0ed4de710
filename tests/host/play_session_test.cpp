// The play session and the modes of play: another mode's rules on the same field, and a session's
// banking of what any mode earned, exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host/reference/play/modes/venue_round.h"
#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

using Phase = Field::Phase;
constexpr double kDt = 1.0 / 60.0;

/// A timing drill of three pitches: a tap that meets the ball scores a point but sends nothing flying,
/// and each point earns five coins. Nothing is scattered on the field.
class TimingDrill final : public PlayMode {
public:
    static constexpr int kPitches = 3, kCoinsPerPoint = 5;
    explicit TimingDrill(uint64_t seed) : seed_(seed) {}
    const char* kind() const override { return "drill"; }
    Field::Setup fieldSetup() const override { return {.seed = seed_, .fenceFeet = 200}; }
    void begin(ModeHost& host) override {
        host_ = &host;
        host.field().throwPitch();
    }
    bool tap() override {
        std::optional<SwingOutcome> o = host_->field().swing();
        if (!o) return false;
        if (o->contact) ++points_;
        return true;
    }
    void collected(const Field::Collected&) override {}
    PlayEarnings earnings() const override { return {kCoinsPerPoint * points_, {}}; }
    double score() const override { return points_; }
    void pitchDrawn(PitchChance& chance) override { arrivals.push_back(chance.arrival); }
    void pitchEnded(double feet, bool contact) override { ended.push_back({feet, contact}); }
    void tallying() override {
        Field& field = host_->field();
        if (field.pitch() < kPitches) return field.throwPitch();
        field.finish();
        host_->finished();
    }

    std::vector<double> arrivals;
    std::vector<std::pair<double, bool>> ended;

private:
    uint64_t seed_;
    ModeHost* host_ = nullptr;
    int points_ = 0;
};

/// Taps the middle of the screen through the touch router as each ball reaches the plate, until play is
/// over. True when the field ever flew a ball.
bool tapOnTimeToTheEnd(Harness& h) {
    Field& field = h.host.session().field();
    bool flew = false;
    int tapped = 0;
    for (int i = 0; i < 60 * 600 && field.phase() != Phase::Over; ++i) {
        if (field.phase() == Phase::Pitch && tapped != field.pitch() && field.phaseTime() + 1.5 * kDt >= field.pitchArrival()) {
            tapped = field.pitch();
            h.tapAt(float(h.runtime.width()) / 2, float(h.runtime.height()) / 2);
        }
        h.runFrames(1);
        flew |= field.phase() == Phase::Flight;
    }
    return flew;
}

TEST(PlayModes, AModeSwappedInOnTheSameFieldPlaysByItsOwnRules) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Harness h(480 * scale, 320 * scale);
        h.host.setTutorialComplete("on_fire");
        PlaySession& session = h.host.session();
        // A venue round first: its pickups and its power-up row are on the field.
        h.host.startKapwinDada();
        h.runSeconds(1);
        ASSERT_GT(session.field().pickupCount(), 0u);
        ASSERT_TRUE(h.find("PlayPowerUps"));

        auto drill = std::make_unique<TimingDrill>(7);
        TimingDrill* rules = drill.get();
        h.host.clearCalls();
        session.play(std::move(drill));
        EXPECT_EQ(session.modeAs<VenueRound>(), nullptr);
        EXPECT_EQ(session.field().pickupCount(), 0u) << "the drill scatters nothing";
        EXPECT_FALSE(h.find("PlayPowerUps")) << "what the round showed went with it";
        ASSERT_TRUE(h.find("PlayWorld"));

        EXPECT_FALSE(tapOnTimeToTheEnd(h)) << "a drill's hit sends nothing flying";
        EXPECT_EQ(session.field().pitch(), TimingDrill::kPitches);
        EXPECT_EQ(rules->arrivals.size(), size_t(TimingDrill::kPitches));
        // Every pitch met on time, and each then went by as a pitch not hit does.
        EXPECT_EQ(h.host.getScore(true), TimingDrill::kPitches);
        EXPECT_EQ(rules->ended, (std::vector<std::pair<double, bool>>(TimingDrill::kPitches, {0.0, false})));
        const auto& calls = h.host.calls();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& l) { return l.rfind("swing ", 0) == 0 && l.ends_with(" contact"); }),
                  TimingDrill::kPitches);
        // What the drill does not count answers as nothing.
        EXPECT_EQ(h.host.getFinalDistance(), 0);
        EXPECT_TRUE(h.host.getBonuses().empty());
        EXPECT_TRUE(h.host.getLettersCollected().empty());

        // The field throws a drill the same pitches for the same seed.
        const std::vector<double> arrivals = rules->arrivals;  // the drill goes when the next one plays
        auto again = std::make_unique<TimingDrill>(7);
        TimingDrill* second = again.get();
        session.play(std::move(again));
        tapOnTimeToTheEnd(h);
        EXPECT_EQ(second->arrivals, arrivals);
    }
}

/// How a session of each mode is begun through the host.
struct SessionCase {
    const char* what;
    std::function<void(ReferenceHost&)> begin;
    const char* kind;
};

TEST(PlaySessions, WhatASessionEarnedIsBankedOnceWhateverTheMode) {
    const SessionCase cases[] = {
        {"a venue round", [](ReferenceHost& host) { host.startKapwinDada(); }, "round"},
        {"a timing drill",
         [](ReferenceHost& host) {
             host.session().begin([](uint64_t seed, const std::vector<std::string>&) { return std::make_unique<TimingDrill>(seed); });
         },
         "drill"},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.host.setTutorialComplete("on_fire");
        h.host.setCurrentVenue(0);
        const double before = h.host.getGoldCoins();
        c.begin(h.host);
        EXPECT_EQ(h.host.roundKey(), std::string(c.kind) + ":1");
        tapOnTimeToTheEnd(h);
        ASSERT_EQ(h.host.session().field().phase(), Phase::Over);
        h.runSeconds(3);  // the last banners, then the results
        const double earned = h.host.getGoldCoinsEarned();
        ASSERT_GT(earned, 0);
        EXPECT_EQ(h.host.getGoldCoins(), before + earned);
        EXPECT_EQ(rawSql(h.host.profile()).queryInt("SELECT count(*) FROM grants WHERE txn_id = ?", {std::string(c.kind) + ":1:gold"}), 1);
        // The results shown again, the same coins added again while they are up, and leaving: nothing more.
        ASSERT_TRUE(h.start("ResultsMenu"));
        h.runFrames(2);
        h.host.addGoldCoins(double(h.host.session().mode().earnings().gold));
        h.host.quitGame("main_menu");
        EXPECT_EQ(h.host.getGoldCoins(), before + earned);
        // The next session has a key of its own.
        c.begin(h.host);
        EXPECT_EQ(h.host.roundKey(), std::string(c.kind) + ":2");
    }
}

}  // namespace
}  // namespace kap::test
