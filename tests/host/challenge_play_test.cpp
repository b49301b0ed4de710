// The challenge as a mode of play: turns alternate with their banner and message, the challenger bats by
// itself from its stats, a seed replays exactly, and the host's scores decide, whatever the screens got to.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "host/reference/play/modes/challenge.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using Phase = Field::Phase;

class ChallengePlayTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    std::vector<std::string> seen;  // each effect's start, with whose turn the host says it is

    void SetUp() override {
        // Note each effect as it starts (the real modules then run).
        h.runtime.sched.spawn(watch(this));
    }
    static Task watch(ChallengePlayTest* t) {
        co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [t](const MsgFrameUpdate&) { t->note(); }));
    }
    void note() {
        for (const char* effect : {"TurnIndicatorRoot", "ChallengeMessageRoot"}) {
            const ObjectId o = h.find(effect);
            if (o && o != last_[effect]) {
                last_[effect] = o;
                seen.push_back(std::string(effect) + (h.host.playersTurn() ? " player" : " challenger"));
            }
        }
    }
    Challenge* challenge() { return h.host.session().modeAs<Challenge>(); }
    void start(int venue) {
        h.host.setVenueChallenge(venue, true, false);
        h.host.setCurrentVenue(venue);
        h.host.startChallenge();
    }
    /// Plays until the challenge is over, the player swinging on time; at most `seconds`.
    void playOut(double seconds = 240) {
        Field& field = h.host.session().field();
        for (int i = 0; i < int(seconds / kDt) && !h.host.session().over(); ++i) {
            if (field.phase() == Phase::Pitch && challenge() && challenge()->playersTurn() &&
                field.phaseTime() + kDt / 2 >= field.pitchArrival())
                h.host.session().tap();
            h.runFrames(1);
        }
    }
    std::map<std::string, ObjectId> last_;
};

TEST_P(ChallengePlayTest, TurnsAlternateEachWithItsBannerAndItsMessage) {
    start(0);
    playOut();
    ASSERT_TRUE(h.host.session().over());
    std::vector<std::string> expected;
    for (int turn = 0; turn < 2 * Challenge::kTurnsEach; ++turn) {
        const char* side = turn % 2 == 0 ? " player" : " challenger";
        expected.push_back(std::string("TurnIndicatorRoot") + side);
        expected.push_back(std::string("ChallengeMessageRoot") + side);
    }
    EXPECT_EQ(seen, expected);
    // The challenger bats by itself: its three turns scored, and the player's taps reached none of them.
    EXPECT_GT(h.host.getScore(false), 0);
    EXPECT_GT(h.host.getScore(true), 0);
    int playerSwings = 0, challengerSwings = 0;
    bool playerTurn = true;
    for (const std::string& c : h.host.calls()) {
        if (c.rfind("challenge turn", 0) == 0) playerTurn = c.find("challenger") != std::string::npos;  // the next turn's side
        if (c.rfind("swing ", 0) == 0) ++(playerTurn ? playerSwings : challengerSwings);
    }
    EXPECT_EQ(playerSwings, Challenge::kTurnsEach);
    EXPECT_EQ(challengerSwings, Challenge::kTurnsEach);
}

TEST_P(ChallengePlayTest, TheIndicatorSaysWhoseTurnAndLeavesOnlyOnThePlayersTurn) {
    start(0);
    h.runSeconds(1.2);  // the player's banner is down, waiting
    const ObjectId first = h.find("TurnIndicatorRoot");
    ASSERT_TRUE(first);
    auto bannerText = [&](ObjectId o) {
        for (auto& d : h.runtime.scene.drawList())
            if (const Graphic* g = h.runtime.scene.graphic(d.graphic); g->text && g->owner == o) return g->text->text;
        return std::string();
    };
    EXPECT_EQ(bannerText(first), h.host.getLocalizedText("PLAYERS_TURN"));
    h.runSeconds(0.5);
    EXPECT_LT(h.screenPos(first).y, 0) << "the player's banner goes back up";
    // On to the challenger's turn, whose banner stays where it stopped.
    Field& field = h.host.session().field();
    for (int i = 0; i < 60 * 60 && !(challenge()->turn() == 1 && field.phase() == Phase::Pitch); ++i) {
        if (field.phase() == Phase::Pitch && field.phaseTime() + kDt / 2 >= field.pitchArrival()) h.host.session().tap();
        h.runFrames(1);
    }
    const ObjectId second = h.find("TurnIndicatorRoot");
    ASSERT_TRUE(second);
    EXPECT_EQ(bannerText(second), h.host.getLocalizedText("CHALLENGERS_TURN"));
    EXPECT_GT(h.screenPos(second).y, 0);
}

TEST_P(ChallengePlayTest, ARecordedChallengeReplaysExactly) {
    start(3);
    playOut();
    Harness again{480 * GetParam(), 320 * GetParam()};
    again.host.setVenueChallenge(3, true, false);
    again.host.setCurrentVenue(3);
    again.host.startChallenge();
    Field& field = again.host.session().field();
    for (int i = 0; i < int(240 / kDt) && !again.host.session().over(); ++i) {
        auto* c = again.host.session().modeAs<Challenge>();
        if (field.phase() == Phase::Pitch && c && c->playersTurn() && field.phaseTime() + kDt / 2 >= field.pitchArrival())
            again.host.session().tap();
        again.runFrames(1);
    }
    EXPECT_EQ(again.host.getScore(true), h.host.getScore(true));
    EXPECT_EQ(again.host.getScore(false), h.host.getScore(false));
    EXPECT_EQ(again.host.calls(), h.host.calls());
}

TEST_P(ChallengePlayTest, AMessageCutOffMidAnimationStillCountsItsTurn) {
    start(0);
    Field& field = h.host.session().field();
    for (int i = 0; i < 60 * 30 && field.phase() != Phase::Tally; ++i) {
        if (field.phase() == Phase::Pitch && field.phaseTime() + kDt / 2 >= field.pitchArrival()) h.host.session().tap();
        h.runFrames(1);
    }
    ASSERT_EQ(field.phase(), Phase::Tally);
    const double distance = std::floor(h.host.getFinalDistance());
    ASSERT_GT(distance, 0);
    h.runSeconds(1.5);  // the heading is in; nothing is added yet
    EXPECT_EQ(h.host.getScore(true), 0);
    h.runtime.scene.destroy(h.find("ChallengeMessageRoot"));
    h.runSeconds(0.5);
    EXPECT_GE(h.host.getScore(true), distance) << "the turn's result and bonuses are the host's";
    EXPECT_EQ(challenge()->turn(), 1) << "play went on to the challenger's turn";
}

INSTANTIATE_TEST_SUITE_P(MenuScale, ChallengePlayTest, ::testing::Values(1, 2), [](const auto& i) { return "x" + std::to_string(i.param); });

}  // namespace
}  // namespace kap::test
