// What a phone gives the game: the back button (Escape in the window) and going to the background.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Sends the host the phone's back and background events and checks the pause menu, the quit
// question and the session's state after them. Each test runs at scale 1 (480 x 320) and scale 2
// (960 x 640). Frames are run after each event, so that menus are looked for only once they have
// had time to appear.
class PhoneEvents : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    void playRound() {
        h.host.setCurrentVenue(0);
        h.host.startKapwinDada();
        h.runSeconds(4);  // past the countdown, into the pitches
        ASSERT_TRUE(h.host.session().running());
        // Forgets the calls made while starting, so that a later count covers only what the test
        // itself triggers.
        h.host.clearCalls();
    }
};

TEST_P(PhoneEvents, BackInPlayPausesOnceAndBackOnTheMainMenuAsksBeforeQuitting) {
    playRound();
    h.host.backButton();
    h.runSeconds(1);
    EXPECT_TRUE(h.host.session().paused());
    EXPECT_TRUE(h.find("PauseMenu"));
    h.host.backButton();  // already paused: no second pause menu
    h.runSeconds(1);
    // Counted over both presses: a second pause would make it 2 even if only one menu were
    // visible.
    EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "pauseGame"), 1);

    // A second host, as the first is still paused in its round.
    Harness menu(480 * GetParam(), 320 * GetParam());
    menu.host.loadMenu("main_menu");
    menu.runSeconds(2);
    menu.host.backButton();
    menu.runSeconds(1);
    ASSERT_TRUE(menu.find("QuitGamePrompt"));
    menu.host.backButton();  // the question is up: nothing more
    menu.runSeconds(1);
    EXPECT_EQ(std::count(menu.host.calls().begin(), menu.host.calls().end(), "showQuitGamePrompt exit false"), 1);
    EXPECT_FALSE(menu.host.exitRequested());
    ASSERT_TRUE(menu.tapTag("buttonYes"));
    menu.runSeconds(1);
    EXPECT_TRUE(menu.host.exitRequested());
}

TEST_P(PhoneEvents, NoOnTheQuitQuestionKeepsTheMainMenu) {
    h.host.loadMenu("main_menu");
    h.runSeconds(2);
    h.host.backButton();
    h.runSeconds(1);
    ASSERT_TRUE(h.tapTag("buttonNo"));
    h.runSeconds(1);
    EXPECT_FALSE(h.host.exitRequested());
    EXPECT_FALSE(h.find("QuitGamePrompt"));
    EXPECT_TRUE(h.find("MainMenu"));
}

TEST_P(PhoneEvents, GoingToTheBackgroundPausesPlayAndComingBackResumesNothing) {
    playRound();
    h.host.enteringBackground();
    h.runSeconds(2);
    EXPECT_TRUE(h.host.session().paused());
    EXPECT_TRUE(h.find("PauseMenu")) << "the pause menu is there when the player comes back";
    // Taken after the pause has settled; the exact comparison below holds only if the round's
    // clock does not move at all for two more seconds.
    const double phaseTime = h.host.session().field().phaseTime();
    h.runSeconds(2);
    EXPECT_EQ(h.host.session().field().phaseTime(), phaseTime) << "nothing resumes by itself";
}

INSTANTIATE_TEST_SUITE_P(MenuScale, PhoneEvents, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
