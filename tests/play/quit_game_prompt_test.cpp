// Quit game prompt: the text and effect of yes for each way the pause menus open it, the restart path
// with and without power-ups, no, and the order of closing and asking the host.
#include <gtest/gtest.h>

#include "scripts/widgets/Button.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

/// The reference host with a settable number of owned power-ups.
class PowerupHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    // Zero by default, so a restart in a test that does not set it goes straight to restartGame.
    int ownedPowerups = 0;
    // Kept apart from the host's own log, so that the exact comparisons of calls() do not have to
    // list the power-up queries.
    std::vector<std::string> powerupCalls;
    void refreshPowerupList() override { powerupCalls.push_back("refreshPowerupList"); }
    // The items are default-made, as the tests depend on how many there are and not on what they
    // hold. A category other than power-ups gives an empty list.
    std::vector<StoreItem> getPlayerItems(int category, bool inGame) override {
        powerupCalls.push_back("getPlayerItems " + std::to_string(category) + (inGame ? " in game" : ""));
        return std::vector<StoreItem>(category == int(ItemCategory::POWERUP) ? ownedPowerups : 0);
    }
};

// Stand-ins for the screens the prompt leads to: each notes whether the prompt was already gone.
std::vector<std::string>* gArrivals = nullptr;
// Leaves one line per arrival: whether the prompt still stood, then the arguments as numbers.
// Opened with false and true after the prompt has closed, it writes "prompt gone 0 1". It writes
// through gArrivals, which SetUp must have pointed at the running test's list.
Task arrive(Args args) {
    std::string line = rt().scene.find("QuitGamePrompt") ? "prompt still there" : "prompt gone";
    for (size_t i = 0; i < args.size(); ++i) line += " " + formatNumber(args.number(i));
    gArrivals->push_back(line);
    co_return;
}

// Each pair is a module's name and the opener it is registered under. The openers are the
// destinations given to the prompt, plus the call that shows the power-up summary.
constexpr std::pair<const char*, const char*> kStandIns[] = {{"VenueSelect", "venue_select"},
                                                             {"MainMenu", "main_menu"},
                                                             {"MinigameSelect", "minigame_select"},
                                                             {"PowerUpSummary", "showPowerUpSummary"}};

class QuitGamePromptTest : public ::testing::Test {
protected:
    // Declared before the host, which is built on its runtime. Members are destroyed in reverse
    // order, so the runtime also outlives the host.
    Harness h;
    PowerupHost host{h.runtime, testHostConfig()};
    std::vector<std::string> arrivals;

    void SetUp() override {
        // The harness comes with a host of its own; from here on the scripts talk to the one with
        // the settable power-ups.
        setGame(&host);
        gArrivals = &arrivals;
        for (auto [name, opener] : kStandIns) h.runtime.modules.add(name, opener, arrive);
    }
    // Waits until the prompt has unfolded and only then empties the log, so calls() holds just
    // what the answer causes. It does not touch powerupCalls or arrivals, which a test with
    // several passes clears for itself.
    void open(Args args) {
        host.showQuitGamePrompt(std::move(args));
        h.runSeconds(0.7);
        host.clearCalls();
    }
    // The fallback text makes a missing message show up as a readable mismatch instead of a crash.
    std::string message() {
        for (GraphicId g : h.runtime.scene.graphics(h.find("QuitGamePromptText")))
            if (auto* gr = h.runtime.scene.graphic(g); gr->text) return gr->text->text;
        return "(none)";
    }
};

TEST_F(QuitGamePromptTest, EachWayInShowsItsTextAndYesClosesThenDoesItsOneThing) {
    struct Case {
        // In order: the destination, whether a round of the main game is on, and whether yes means
        // restart. The second picks the text, and one left out counts as false: venue_select alone
        // gives QUIT_GAME, venue_select with true gives QUIT_MAIN_GAME.
        Args args;
        const char* key;
        const char* call;
    } cases[] = {
        {{std::string(""), true, true}, "QUIT_MAIN_GAME", "restartGame"},
        {{std::string("venue_select"), true}, "QUIT_MAIN_GAME", "quitGame venue_select"},
        {{std::string("main_menu"), true}, "QUIT_MAIN_GAME", "quitGame main_menu"},
        {{std::string("venue_select")}, "QUIT_GAME", "quitGame venue_select"},
        {{std::string("minigame_select"), false, false}, "QUIT_GAME", "quitGame minigame_select"},
        // A restart is only honoured in a round of the main game.
        {{std::string("main_menu"), false, true}, "QUIT_GAME", "quitGame main_menu"},
    };
    for (auto& c : cases) {
        arrivals.clear();
        open(c.args);
        EXPECT_EQ(message(), host.getLocalizedText(c.key)) << c.call;
        ASSERT_TRUE(h.tapTag("buttonYes"));
        h.runSeconds(1);
        // The comparison is exact, so a yes that both restarted and quit would fail, as would one
        // that asked the host before ending the routine.
        EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine", c.call})) << c.call;
        EXPECT_FALSE(h.find("QuitGamePrompt"));
        if (std::string(c.call) != "restartGame") {
            EXPECT_EQ(arrivals, (std::vector<std::string>{"prompt gone"})) << c.call;
        }
    }
}

TEST_F(QuitGamePromptTest, RestartGoesThroughThePowerUpSummaryOnlyWhenPowerUpsAreOwned) {
    for (int owned : {0, 1, 3}) {
        host.ownedPowerups = owned;
        host.powerupCalls.clear();
        arrivals.clear();
        open({std::string(""), true, true});
        h.tapTag("buttonYes");
        h.runSeconds(1);
        // The list has to be refreshed before it is counted, or the choice would rest on an old
        // count. The entry lacks the " in game" ending, so the prompt asked with that flag false.
        EXPECT_EQ(host.powerupCalls, (std::vector<std::string>{"refreshPowerupList", "getPlayerItems 6"}));
        if (owned == 0) {
            EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine", "restartGame"}));
            EXPECT_TRUE(arrivals.empty());
        } else {
            // Out of play, in restart mode; the round is restarted from there, not here.
            EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine", "showPowerUpSummary false true"}));
            // The 0 and 1 are the false and true of the call above, as the summary itself received
            // them.
            EXPECT_EQ(arrivals, (std::vector<std::string>{"prompt gone 0 1"}));
        }
    }
}

TEST_F(QuitGamePromptTest, NoLeavesThePausedMenuUnderneathAsItWas) {
    host.pauseGame();
    ObjectId pauseMenu = h.runtime.scene.create("PauseMenu");
    int pausePresses = 0;
    // The zone covers the whole 480 by 320 screen, centred at 240, 160, so a tap that got through
    // the prompt at either point below would be counted.
    auto pauseButton = Button::zone({.layer = Layer::HUD, .priority = 100, .parent = pauseMenu, .at = {240, 160}, .size = {480, 320}});
    pauseButton->onTouchUp = [&]() -> Task {
        ++pausePresses;
        co_return;
    };
    h.runFrames(1);
    open({std::string("venue_select"), true});
    h.tapAt(20, 20);  // on the pause menu, outside the prompt's box
    h.tapAt(240, 110);  // on the box
    // Both taps must stop at the prompt: the one beside its box as well as the one on it.
    EXPECT_EQ(pausePresses, 0);
    h.tapTag("buttonNo");
    h.runSeconds(1);
    EXPECT_FALSE(h.find("QuitGamePrompt"));
    EXPECT_FALSE(h.find("FadedBG_p"));
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine"}));  // no resume: play stays paused
    // The same id is expected, so a menu closed and built again would not pass for one left alone.
    EXPECT_EQ(h.find("PauseMenu"), pauseMenu);
    // The point that did nothing under the prompt now counts once. This shows that the button was
    // working and that the prompt held the earlier tap back.
    h.tapAt(20, 20);
    EXPECT_EQ(pausePresses, 1);
}

TEST_F(QuitGamePromptTest, QuittingTakesDownThePauseMenuAfterThePromptIsGone) {
    // A bare object with the menu's tag is enough here, since only its removal is checked.
    h.runtime.scene.create("PauseMenu");
    open({std::string("main_menu"), true});
    h.tapTag("buttonYes");
    // The two waits bracket the end of the closing: at 0.55 seconds the prompt still stands, and
    // by 0.65 it is gone and the host has been asked. A change to the folding time has to keep
    // within these bounds or move them.
    h.runSeconds(0.55);
    EXPECT_TRUE(h.find("QuitGamePrompt"));  // still folding: nothing asked yet
    EXPECT_TRUE(host.calls().empty());
    h.runSeconds(0.1);
    EXPECT_FALSE(h.find("QuitGamePrompt"));
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine", "quitGame main_menu"}));
    EXPECT_FALSE(h.find("PauseMenu"));
    EXPECT_EQ(arrivals, (std::vector<std::string>{"prompt gone"}));
}

TEST_F(QuitGamePromptTest, YesAndNoTappedDuringTheClosingCloseItOnce) {
    open({std::string("venue_select")});
    // Ids and the place of "no" are read before the first tap, while the prompt is at rest; once
    // it starts to fold they could no longer be relied on.
    ObjectId yes = h.find("buttonYes"), no = h.find("buttonNo");
    Vec2 noAt = h.screenPos(no);
    h.tap(yes);
    // Tapped by position, as a player would, and not through the button's object. The first answer
    // stands: one closing, one quitGame, and one arrival at the destination.
    h.tapAt(noAt.x, noAt.y);
    h.runSeconds(1);
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"killStoreRoutine", "quitGame venue_select"}));
    EXPECT_EQ(arrivals, (std::vector<std::string>{"prompt gone"}));
}

TEST(QuitGamePromptLayout, MessageAndButtonsScaleWithTheMenuScale) {
    // The last size is no whole multiple of 480 by 320, so the scale is asked of the host and not
    // worked out from the width.
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{960, 640}, std::pair{1280, 720}}) {
        Harness h(w, hgt);
        h.host.showQuitGamePrompt({std::string("venue_select"), true});
        h.runSeconds(0.7);
        float s = float(h.host.menuScale());
        auto at = [&](const char* tag) { return h.screenPos(h.find(tag)); };
        EXPECT_NEAR(at("buttonYes").x, w / 2.0f - 60 * s, 1e-3);
        EXPECT_NEAR(at("buttonYes").y, hgt / 2.0f + 25 * s, 1e-3);
        EXPECT_NEAR(at("buttonNo").x, w / 2.0f + 60 * s, 1e-3);
        auto texts = h.runtime.scene.graphics(h.find("QuitGamePromptText"));
        ASSERT_EQ(texts.size(), 1u);
        const Graphic* g = h.runtime.scene.graphic(texts[0]);
        // The text is shifted by its style's offset and not by its object's position, so the two
        // are added here. At 480 by 320 the sum must be 160 less 35, or 125.
        EXPECT_NEAR(h.runtime.scene.worldPosition(g->owner).y + g->style.offset.y, hgt / 2.0f - 35 * s, 1e-3);
        EXPECT_FLOAT_EQ(g->text->style.wrapWidth, 300 * s);  // clear of the box's sides
        // After 0.7 seconds the message has to be fully opaque, not partway through a fade.
        EXPECT_EQ(h.runtime.scene.alpha(h.find("QuitGamePromptText")), 1);
    }
}

}  // namespace
}  // namespace kap::test
