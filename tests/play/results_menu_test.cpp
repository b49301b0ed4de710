// Results menu: the round banked at once, the counts and their steps, the tabs only after the tally, and
// where each tab leads.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

/// The reference host with a round's collected coins and power-ups owned set by the test.
class RoundHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    // Set these before the menu starts: the round is banked at the start, and a later change would
    // miss the balance.
    double collectedGold = 0, collectedPlatinum = 0;
    int ownedPowerups = 0;
    // Adds to the reference amount instead of replacing it, so objective rewards still count: a
    // reward of 100 and 37 collected make 137.
    double getGoldCoinsEarned() override { return ReferenceHost::getGoldCoinsEarned() + collectedGold; }
    double getPlatinumCoinsEarned() override { return ReferenceHost::getPlatinumCoinsEarned() + collectedPlatinum; }
    double getScore(bool) override { return 4321; }
    // Only the count of power-ups is replaced, with default-made items; other categories still
    // come from the reference host.
    std::vector<StoreItem> getPlayerItems(int category, bool inGame) override {
        if (category != int(ItemCategory::POWERUP)) return ReferenceHost::getPlayerItems(category, inGame);
        return std::vector<StoreItem>(size_t(ownedPowerups));
    }
};

class ResultsMenuTest : public ::testing::TestWithParam<int> {
protected:
    // Comes before the host because the host is built on its runtime and must be destroyed first.
    Harness h{480 * GetParam(), 320 * GetParam()};
    RoundHost host{h.runtime, testHostConfig()};
    void SetUp() override {
        setGame(&host);
        for (auto standIn : {std::pair{"PowerUpSummary", "showPowerUpSummary"}, std::pair{"ObjectiveSummary", "showObjectiveSummary"},
                             std::pair{"VenueSelect", "venue_select"}, std::pair{"MainMenu", "main_menu"}})
            h.runtime.modules.add(standIn.first, standIn.second, [](Args) -> Task { co_return; });
    }
    // The test's host is destroyed before the harness, so the game is handed back to the harness's
    // own host; otherwise it would point at a dead object while the harness is taken down.
    void TearDown() override { setGame(&h.host); }
    // The texts keep the order of the object's graphics, and the tests pick them by index: the
    // score's value is the second text of its object.
    std::vector<std::string> shown(const char* tag) {
        std::vector<std::string> out;
        for (GraphicId g : h.runtime.scene.graphics(h.find(tag)))
            if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
    /// Every value the gold row shows, frame by frame, until the platinum row appears.
    std::vector<std::string> goldCount() {
        // A value is added only when it differs from the last one, so a number that stands for
        // many frames is listed once. The platinum row marks the end of the gold count. The limit
        // of 1200 frames ends the loop if that row never comes.
        std::vector<std::string> seen;
        for (int frame = 0; frame < 60 * 20 && !h.find("platinumObj"); ++frame) {
            if (h.find("coinObj")) {
                std::string now = shown("coinObj").at(0);
                if (seen.empty() || seen.back() != now) seen.push_back(now);
            }
            h.runFrames(1);
        }
        return seen;
    }
    // Counts from the start of the runtime, gold and platinum together, as both play the same
    // sound.
    int coinSounds() {
        int n = 0;
        for (auto& s : h.runtime.sound().played()) n += s == "audio/sfx/collect_coin.wav";
        return n;
    }
};

TEST_P(ResultsMenuTest, BanksTheRoundAtOnceThenCountsItIntoTheTotals) {
    ASSERT_TRUE(host.profile().changeCoins(1000, 10));
    host.updateGoldRewardCoins(100);  // an objective won in the round: already in the balance
    host.collectedGold = 37;
    host.collectedPlatinum = 2;
    ASSERT_TRUE(h.start("ResultsMenu"));
    // Read before a single further frame is run, so banking that waited for the count would fail.
    // Leaving the menu early can then cost the player nothing.
    EXPECT_EQ(host.getGoldCoins(), 1000 + 100 + 37) << "banked before anything is drawn";
    EXPECT_EQ(host.getPlatinumCoins(), 12);
    // The totals begin where they stood before the round: 1137 less 137 is 1000, and 12 less 2 is
    // 10.
    EXPECT_EQ(shown("totalCoinObj"), (std::vector<std::string>{"1000", "10"})) << "the balance less the round";
    // 137 of the round: 25 a step above 100, 5 above 10, then one by one.
    EXPECT_EQ(goldCount(), (std::vector<std::string>{"137", "112", "87", "82", "77", "72", "67", "62", "57", "52", "47", "42", "37",
                                                      "32", "27", "22", "17", "12", "7", "6", "5", "4", "3", "2", "1", "0"}));
    h.runSeconds(3);
    EXPECT_EQ(shown("totalCoinObj"), (std::vector<std::string>{"1137", "12"})) << "ends exactly at the balance";
    // From 137 there are two steps of 25 down to 87, sixteen of 5 down to 7, and seven of 1 down
    // to 0: 25 in all. The two platinum coins add one sound each.
    EXPECT_EQ(coinSounds(), 25 + 2) << "a coin for every step but the last 0";
    EXPECT_EQ(shown("scoreObj").at(1), "4321");
}

TEST_P(ResultsMenuTest, BigRoundsCountInBigStepsAndEmptyOnesShowZeroOnce) {
    host.collectedGold = 1234;
    ASSERT_TRUE(h.start("ResultsMenu"));
    std::vector<std::string> big = goldCount();
    // From 1234 there is one step of 500 to 734, then 26 of 25 to 84, 15 of 5 to 9 and 9 of 1 to
    // 0. That makes 51 steps and, with the starting value, 52 values.
    EXPECT_EQ(big.size(), 52u);
    EXPECT_EQ(std::vector<std::string>(big.begin(), big.begin() + 3), (std::vector<std::string>{"1234", "734", "709"}));
    EXPECT_EQ(big.back(), "0");

    Harness empty(480 * GetParam(), 320 * GetParam());
    // A host with nothing collected needs its own runtime, because the first one still shows the
    // big round.
    RoundHost nothing(empty.runtime, testHostConfig());
    setGame(&nothing);
    ASSERT_TRUE(empty.start("ResultsMenu"));
    empty.runSeconds(8);
    // The search running to the end of the list means that no coin sound was played in the eight
    // seconds.
    EXPECT_TRUE(empty.runtime.sound().played().end() ==
                std::find(empty.runtime.sound().played().begin(), empty.runtime.sound().played().end(), "audio/sfx/collect_coin.wav"));
    // The local host ends with this test body, so the fixture's host is put back before that.
    setGame(&host);
}

TEST_P(ResultsMenuTest, TabsComeInOnlyAfterTheTallyAndLeadWhereTheySay) {
    const float s = float(host.menuScale()), W = float(h.runtime.width()), H = float(h.runtime.height());
    for (bool challenges : {false, true}) {
        Harness r(480 * GetParam(), 320 * GetParam());
        RoundHost rh(r.runtime, testHostConfig());
        rh.collectedGold = 1234;  // a tally of a few seconds
        setGame(&rh);
        for (auto standIn : {std::pair{"VenueSelect", "venue_select"}, std::pair{"MainMenu", "main_menu"},
                             std::pair{"PowerUpSummary", "showPowerUpSummary"}})
            r.runtime.modules.add(standIn.first, standIn.second, [](Args) -> Task { co_return; });
        // The one argument says whether there are challenges, which adds the Continue tab.
        ASSERT_TRUE(r.start("ResultsMenu", {challenges ? 1.0 : 0.0}));
        r.runSeconds(3);
        // At three seconds the tally is still running and the tabs wait to the right of the
        // screen; four more seconds cover the rest of it and the slide.
        EXPECT_GT(r.screenPos(r.find("buttonReplay")).x, W) << "off screen while the tally runs";
        r.runSeconds(4);
        const int tabs = challenges ? 6 : 5;
        EXPECT_EQ(bool(r.find("buttonContinue")), challenges);
        for (const char* tag : {"buttonReplay", "buttonObjectives", "buttonVenues", "buttonMainMenu", "buttonStoreMenu"})
            EXPECT_NEAR(r.screenPos(r.find(tag)).x, W - 50 * s, 1e-3) << tag;
        // Both columns are centred: six tabs 50 apart run from -125 to 125, five tabs 55 apart
        // from -110 to 110. The store tab is fifth in either, so it sits at 75 with challenges and
        // at 110, the last place, without.
        const float top = challenges ? -125 : -110, gap = challenges ? 50 : 55;
        EXPECT_NEAR(r.screenPos(r.find("buttonStoreMenu")).y, H / 2 + (top + 4 * gap) * s, 1e-3) << tabs;
        // Every tab is whole on screen, clear of the top and bottom edges.
        for (const char* tag : {"buttonReplay", "buttonStoreMenu", "buttonContinue"}) {
            // Continue is missing from the column of five, and a missing tab has no graphic to
            // measure.
            if (!r.find(tag)) continue;
            const Rect tab = r.runtime.scene.screenRect(r.runtime.scene.graphics(r.find(tag))[0]);
            EXPECT_GE(tab.y, 8 * s) << tag << " of " << tabs;
            EXPECT_LE(tab.y + tab.h, H - 8 * s) << tag << " of " << tabs;
        }
        rh.clearCalls();
        rh.ownedPowerups = 2;
        ASSERT_TRUE(r.tapTag("buttonReplay"));
        EXPECT_TRUE(rh.called("showPowerUpSummary false true")) << "power-ups to choose: the summary restarts";
        // The open menu goes by the tag GameOverMenu, although its module is started as
        // ResultsMenu.
        EXPECT_TRUE(r.find("GameOverMenu")) << "restart leaves the menu to the host";
        // Half a second passes between the taps, and the menu must still answer: asking for the
        // summary has not used it up.
        r.runFrames(30);
        ASSERT_TRUE(r.tapTag("buttonMainMenu"));
        r.runSeconds(0.6);
        EXPECT_FALSE(r.find("GameOverMenu"));
        EXPECT_TRUE(rh.called("quitGame main_menu"));
        // Again, with no power-up owned: straight to a restart.
        rh.ownedPowerups = 0;
        // With nothing collected the tally is short, so five seconds are enough for the tabs to be
        // in place.
        rh.collectedGold = 0;
        ASSERT_TRUE(r.start("ResultsMenu", {challenges ? 1.0 : 0.0}));
        r.runSeconds(5);
        ASSERT_TRUE(r.tapTag("buttonReplay"));
        EXPECT_TRUE(rh.called("restartGame"));
        // The loop's host dies at the end of this pass, so the game is pointed back at the
        // fixture's host first.
        setGame(&host);
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, ResultsMenuTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
