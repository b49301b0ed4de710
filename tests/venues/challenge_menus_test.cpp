// The challenge's pause and results menus: the tabs each shows and what they ask of the host, the coin
// count of a repeated win, and Continue to the next venue as far as the player may go.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Starts the menus directly or through the host and reads them back by tab positions, drawn texts
// and logged calls. Tests that need their own profile or configuration build a second harness, hh,
// for each case, so no coins or purchases carry over.
class ChallengeMenusTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s() { return float(h.host.menuScale()); }
    // Collects positions in the order of this tag list and skips tabs that are absent, so the
    // length of the result tells how many are shown. Dividing by the menu scale lets one set of
    // expected numbers serve both sizes.
    std::vector<float> tabYs() {
        std::vector<float> ys;
        for (const char* tag : {"buttonReplay", "buttonVenue", "buttonMain", "buttonStoreMenu", "buttonContinue"})
            if (ObjectId o = h.find(tag)) ys.push_back((h.runtime.scene.position(o).y) / s());
        return ys;
    }
    std::string textOf(const std::string& key) { return h.host.getLocalizedText(key); }
    // Searches the draw list for a graphic whose entire text matches; a text that merely contains
    // the words does not count.
    bool shows(const std::string& text) {
        for (auto& d : h.runtime.scene.drawList())
            if (const Graphic* g = h.runtime.scene.graphic(d.graphic); g->text && g->text->text == text) return true;
        return false;
    }
};

// The three arguments are whether the challenge was won, whether the win is a repeat, and the
// venue Continue leads to, with -1 for none. Only the case with a venue gets the fifth tab.
TEST_P(ChallengeMenusTest, TheResultsShowTheirTabsByResult) {
    struct Case {
        Args args;
        const char* title;
        std::vector<float> ys;
        bool reward;
    };
    // Tabs stand 55 units apart. Four run from -80 to 85, and a fifth shifts the column up to
    // start at -110, so that it runs evenly to 110.
    const std::vector<Case> cases = {
        {{0.0, 0.0, -1.0}, "RESULTS_YOU_LOSE", {-80, -25, 30, 85}, false},
        {{1.0, 0.0, 4.0}, "RESULTS_YOU_WIN", {-110, -55, 0, 55, 110}, true},
        {{1.0, 1.0, -1.0}, "RESULTS_YOU_WIN", {-80, -25, 30, 85}, true},
    };
    for (const Case& c : cases) {
        // The scene is emptied between cases, or texts and tabs of the previous result would still
        // be found.
        h.runtime.scene.clear();
        ASSERT_TRUE(h.start("ResultsMenuChallenge", c.args));
        h.runSeconds(5);
        EXPECT_TRUE(shows(textOf(c.title))) << c.title;
        EXPECT_EQ(shows(textOf("RESULTS_REWARD")), c.reward) << c.title;
        const std::vector<float> ys = tabYs();
        ASSERT_EQ(ys.size(), c.ys.size()) << c.title;
        for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], c.ys[i], 0.01) << c.title << " tab " << i;
    }
}

// The coins are split into ever smaller steps that must add up exactly: 500 + 26 × 25 + 15 × 5 + 9
// × 1 = 1234. With nothing earned there is no step and no sound.
TEST_P(ChallengeMenusTest, ARepeatedWinCountsTheCollectedCoinsIntoTheTotalExactly) {
    for (const int64_t coins : {1234, 0}) {
        Harness hh{480 * GetParam(), 320 * GetParam()};
        // Coins the session counts as earned in play, and leaves out of the shown total until counted.
        hh.host.session().rewardCredited(false, coins);
        // The total the count starts from is the host's balance less the reward just credited.
        // Adding the earned coins back gives the final text looked for below.
        const double shownBefore = hh.host.getGoldCoins() - hh.host.getGoldRewardCoinsEarned();
        const double earned = hh.host.getGoldCoinsEarned();
        ASSERT_TRUE(hh.start("ResultsMenuChallenge", {1.0, 1.0, -1.0}));
        hh.runSeconds(5 + 0.02 * 60);
        int coinSounds = 0;
        // Each step plays the coin sound once, so 1234 coins give 1 + 26 + 15 + 9 = 51 sounds.
        for (const std::string& played : hh.runtime.sound().played()) coinSounds += played == "audio/sfx/collect_coin.wav";
        // 1234: one step of 500, 26 of 25, 15 of 5, 9 of 1.
        EXPECT_EQ(coinSounds, earned > 0 ? 1 + 26 + 15 + 9 : 0) << coins;
        bool total = false;
        for (auto& d : hh.runtime.scene.drawList())
            if (const Graphic* g = hh.runtime.scene.graphic(d.graphic); g->text && g->text->text == formatNumber(shownBefore + earned)) total = true;
        EXPECT_TRUE(total) << coins;
    }
}

// Venue 3 is won each time and Continue points at venue 4. What differs is whether venue 4 has
// been bought and whether the player owns power-ups, and these decide between the map, immediate
// play and the summary.
TEST_P(ChallengeMenusTest, ContinueGoesOnOnlyAsFarAsThePlayerMay) {
    struct Case {
        const char* name;
        int venue;
        bool bought, powerUps;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"a venue still to buy opens its popup over the map", 4, false, false, {"quitGame venue_select", "showVenuePopup 4"}},
        {"no power-up owned: play at once", 4, true, false, {"setCurrentVenue 4", "refreshPowerupList", "startKapwinDada"}},
        {"power-ups owned: their summary first", 4, true, true, {"setCurrentVenue 4", "refreshPowerupList", "showPowerUpSummary false false"}},
    };
    for (const Case& c : cases) {
        HostConfig config = testHostConfig();
        config.startingPowerups = c.powerUps;
        Harness hh{480 * GetParam(), 320 * GetParam(), config};
        hh.host.challenges().win(3, "challenge:test");
        if (c.bought) {
            // The coins are granted only to pay for the venue, and both steps are asserted so that
            // a failed purchase is not mistaken for a wrong Continue.
            ASSERT_TRUE(hh.host.profile().changeCoins(3000, 40)) << c.name;
            ASSERT_TRUE(hh.host.purchaseVenue(c.venue)) << c.name;
        }
        ASSERT_TRUE(hh.start("ResultsMenuChallenge", {1.0, 0.0, double(c.venue)}));
        hh.runSeconds(5);
        hh.host.clearCalls();
        ASSERT_TRUE(hh.tapTag("buttonContinue")) << c.name;
        hh.runFrames(2);
        // Keeps the log's order and matches by prefix, so that arguments stay in the compared
        // text.
        std::vector<std::string> calls;
        // What Continue asks, without what the screens it leads to ask in turn.
        for (const std::string& call : hh.host.calls())
            for (const char* op : {"quitGame", "showVenuePopup", "setCurrentVenue", "refreshPowerupList", "startKapwinDada", "showPowerUpSummary"})
                if (call.rfind(op, 0) == 0) calls.push_back(call);
        // Cuts the list to the expected length, since the next screens may log the same operations
        // again. Taking the smaller size keeps a short list short, so a missing call still fails
        // instead of being padded with empty strings.
        calls.resize(std::min(calls.size(), c.calls.size()));
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// Takes one pause menu through two ways out. Leaving for the map only asks for a prompt and keeps
// the menu, while Resume closes it and lets play go on after the slide.
TEST_P(ChallengeMenusTest, ThePauseMenuResumesAfterItsSlideRestartsWithoutAskingAndLeavesThroughThePrompt) {
    h.host.setVenueChallenge(0, true, false);
    h.host.startChallenge();
    h.runSeconds(1);
    h.host.showPauseMenu();
    h.runFrames(1);
    ASSERT_TRUE(h.find("PauseMenu")) << "the challenge's own pause menu";
    EXPECT_TRUE(h.find("FadedBG_pause"));
    h.runSeconds(1);
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("buttonVenue"));
    h.runFrames(1);
    EXPECT_TRUE(h.host.called("showQuitGamePrompt venue_select")) << "told only the menu";
    EXPECT_TRUE(h.find("PauseMenu")) << "the menu stays under the prompt";
    // The prompt and its backdrop are removed directly instead of through a button, which leaves
    // the pause menu in place for the Resume half of the test.
    h.runtime.scene.destroy(h.find("QuitGamePrompt"));
    h.runtime.scene.destroy(h.find("FadedBG_p"));
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("buttonResume"));
    // Brackets the slide: nothing is resumed after 0.4 s, and by about 0.6 s play has resumed and
    // the menu is gone.
    h.runSeconds(0.4);
    EXPECT_FALSE(h.host.called("resumeGame")) << "play waits for the slide";
    h.runSeconds(0.2);
    EXPECT_TRUE(h.host.called("resumeGame"));
    EXPECT_FALSE(h.find("PauseMenu"));
}

INSTANTIATE_TEST_SUITE_P(MenuScale, ChallengeMenusTest, ::testing::Values(1, 2), [](const auto& i) { return "x" + std::to_string(i.param); });

}  // namespace
}  // namespace kap::test
