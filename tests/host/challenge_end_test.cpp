// The end of a challenge: the host's scores decide (a tie is no win), a win credits its reward once and
// puts the next venue on the map once, leaving early credits nothing, and the results menu's tabs,
// Continue included, lead only as far as the player may go.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "host/reference/play/modes/challenge.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using Phase = Field::Phase;

class ChallengeEndTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    std::vector<std::string> results;  // the results menu's arguments, each time it starts

    void SetUp() override {
        h.runtime.modules.add("ResultsMenuChallenge", "challenge_results_menu", [this](Args a) -> Task {
            results.push_back(fmt::format("{} {} {}", a.number(0), a.number(1), a.number(2)));
            co_return;
        });
    }
    /// A challenger batting with these stats at `venue`.
    void challenger(int venue, SwingStats stats) {
        auto table = loadChallengerTable(std::string(KAP_SOURCE_ASSETS) + "/data/challengers.tsv", h.runtime.console);
        table[size_t(venue)]->stats = stats;
        h.host.challenges().setTable(table);
    }
    void start(int venue) {
        h.host.setVenueChallenge(venue, true, false);
        h.host.setCurrentVenue(venue);
        h.host.startChallenge();
    }
    /// Plays on, the player swinging on time when `swings`, for at most `seconds` or until it is over.
    void play(bool swings, double seconds = 240) {
        Field& field = h.host.session().field();
        for (int i = 0; i < int(seconds / kDt) && !h.host.session().over(); ++i) {
            auto* c = h.host.session().modeAs<Challenge>();
            if (swings && field.phase() == Phase::Pitch && c && c->playersTurn() && field.phaseTime() + kDt / 2 >= field.pitchArrival())
                h.host.session().tap();
            h.runFrames(1);
        }
        h.runFrames(2);
    }
    int64_t owned(int category, int id) { return h.host.profile().item(category, id).owned; }
};

TEST_P(ChallengeEndTest, AWinCreditsItsRewardAndItsCoinsOnceAndALaterWinOnlyItsCoins) {
    challenger(0, {0, 0, 0});
    const double before = h.host.getGoldCoins();
    start(0);
    play(true);
    ASSERT_TRUE(h.host.session().over());
    ASSERT_GT(h.host.getScore(true), h.host.getScore(false));
    EXPECT_EQ(results, std::vector<std::string>{"1 0 -1"}) << "a first win; venue 0 opens no venue";
    const double collected = h.host.getGoldCoinsEarned() - 250;
    EXPECT_EQ(h.host.getGoldCoins(), before + 250 + collected) << "the reward and the coins collected, once";
    EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 250);
    EXPECT_EQ(owned(int(ItemCategory::HAT), 1), 1);
    EXPECT_EQ(owned(int(ItemCategory::GLOVE), 1), 1);
    EXPECT_TRUE(h.host.getVenueInfo(0).challengeComplete_);

    // The results menu shown again, and the host's own settling, add nothing.
    const double after = h.host.getGoldCoins();
    h.start("ResultsMenuChallenge", {1.0, 0.0, -1.0});
    h.host.session().settle();
    EXPECT_EQ(h.host.getGoldCoins(), after);

    // A restart is a new challenge: won again, it gives its coins and no reward.
    h.host.restartGame();
    play(true);
    ASSERT_TRUE(h.host.session().over());
    EXPECT_EQ(results.back(), "1 1 -1");
    EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 0);
    EXPECT_EQ(h.host.getGoldCoins(), after + h.host.getGoldCoinsEarned());
    EXPECT_EQ(owned(int(ItemCategory::HAT), 1), 1);
}

TEST_P(ChallengeEndTest, ALossAndATieAreNoWinAndCreditNoReward) {
    // The trophy venue: neither side reaches the trophy, 0 to 0.
    challenger(2, {0, 0, 0});
    start(2);
    play(false);
    ASSERT_TRUE(h.host.session().over());
    EXPECT_EQ(h.host.getScore(true), 0);
    EXPECT_EQ(h.host.getScore(false), 0);
    EXPECT_EQ(results.back(), "0 0 -1");
    EXPECT_FALSE(h.host.getVenueInfo(2).challengeComplete_);
    // A strong challenger against a player who never swings.
    challenger(0, {100, 100, 100});
    start(0);
    play(false);
    ASSERT_GT(h.host.getScore(false), 0);
    EXPECT_EQ(results.back(), "0 0 -1");
    EXPECT_EQ(owned(int(ItemCategory::HAT), 1), 0);
}

TEST_P(ChallengeEndTest, LeavingMidChallengeCreditsNothing) {
    const double gold = h.host.getGoldCoins();
    start(0);
    play(true, 25);  // into the challenger's turn, coins collected on the way
    ASSERT_FALSE(h.host.session().over());
    h.host.quitGame("venue_select");
    h.runSeconds(1);
    EXPECT_EQ(h.host.getGoldCoins(), gold);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(h.host.getVenueInfo(0).challengeComplete_);
}

TEST_P(ChallengeEndTest, AWinPutsTheNextVenueOnTheMapOnceAndItsKeyCreditsOnce) {
    EXPECT_FALSE(h.host.getVenueInfo(4).unlocked_);
    const double gold = h.host.getGoldCoins();
    const ChallengeService::Win first = h.host.challenges().win(3, "challenge:1");
    EXPECT_TRUE(first.firstWin);
    EXPECT_EQ(h.host.getGoldCoins(), gold + 800);
    EXPECT_TRUE(h.host.getVenueInfo(4).unlocked_);
    EXPECT_EQ(h.host.challenges().nextVenue(3), 4);
    const ChallengeService::Win again = h.host.challenges().win(3, "challenge:1");
    EXPECT_FALSE(again.firstWin);
    const ChallengeService::Win later = h.host.challenges().win(3, "challenge:2");
    EXPECT_FALSE(later.firstWin);
    EXPECT_EQ(h.host.getGoldCoins(), gold + 800);
    EXPECT_EQ(owned(int(ItemCategory::BAT), 2), 1);
    int shown = 0;
    for (const VenueInfo& v : h.host.getPlayerVenues()) shown += v.id_ == 4 && v.unlocked_;
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(MenuScale, ChallengeEndTest, ::testing::Values(1, 2), [](const auto& i) { return "x" + std::to_string(i.param); });

}  // namespace
}  // namespace kap::test
