// Help screen: the page and its layers, Continue and the close handler, the animated and instant
// closings, and which screen's handler runs.
#include <gtest/gtest.h>

#include "scripts/widgets/HelpScreen.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class HelpScreenTest : public ScreenTest {
protected:
    std::vector<std::string> log;
    std::function<Task()> note(const std::string& what) {
        return [this, what]() -> Task {
            log.push_back(what + (h.find("HelpScreen") || h.find("FadedBG") ? " (page still there)" : ""));
            co_return;
        };
    }
    void tapContinue() { ASSERT_TRUE(h.tapTag("ContinueButton")); }
};

TEST_F(HelpScreenTest, PageCoversTheHudAndStaysBehindPopups) {
    auto help = HelpScreen::load();
    help->show("main_01");
    ObjectId faded = h.find("FadedBG");
    auto graphics = scene().graphics(faded);
    ASSERT_EQ(graphics.size(), 1u);
    const Graphic* bg = scene().graphic(graphics[0]);
    EXPECT_EQ(bg->style.layer, Layer::HUD);
    EXPECT_EQ(bg->style.priority, 20);
    EXPECT_EQ(bg->style.alpha, 200);
    Rect r = scene().screenRect(graphics[0]);
    EXPECT_EQ(r.w, 480);
    EXPECT_EQ(r.h, 320);
    h.runSeconds(0.5);
    // The picture at the centre on the popup layer, Continue near the bottom-right corner.
    bool picture = false;
    for (GraphicId g : scene().graphics(h.find("HelpScreen"))) {
        const Graphic* gr = scene().graphic(g);
        if (scene().assetName(g) == "gfx/help/main_01") {
            picture = true;
            EXPECT_EQ(gr->style.layer, Layer::POPUP);
            EXPECT_EQ(scene().screenRect(g).w, 440);
        }
    }
    EXPECT_TRUE(picture);
    EXPECT_EQ(h.screenPos(h.find("ContinueButton")), (Vec2{480 - 60, 320 - 20}));
    EXPECT_TRUE(h.find("HelpScreenText"));
}

TEST_F(HelpScreenTest, ContinueRemovesThePageThenCallsTheHandlerOnce) {
    auto help = HelpScreen::load();
    help->show("main_01");
    help->onClose = note("start");
    h.runSeconds(0.5);
    tapContinue();
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));  // doAnimate false: gone at once
    EXPECT_FALSE(h.find("HelpScreenText"));
    h.runSeconds(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(HelpScreenTest, AnimatedClosingFoldsForAFewTenthsFirst) {
    auto help = HelpScreen::load();
    help->show("main_01", true);
    help->onClose = note("start");
    h.runSeconds(0.5);
    tapContinue();
    h.runSeconds(0.2);
    EXPECT_TRUE(h.find("HelpScreen"));
    EXPECT_TRUE(log.empty());
    h.runSeconds(0.15);
    EXPECT_FALSE(h.find("HelpScreen"));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
}

TEST_F(HelpScreenTest, ContinueWorksDuringTheUnfold) {
    auto help = HelpScreen::load();
    help->show("main_01");
    help->onClose = note("start");
    h.runFrames(1);  // the button's first frame update
    tapContinue();
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_FALSE(h.find("HelpScreen"));
}

TEST_F(HelpScreenTest, HideWithNoPageDoesNothing) {
    auto help = HelpScreen::load();
    help->onClose = note("start");
    // Before any page was shown: no handler, nothing built, nothing asked.
    h.runtime.sched.spawn(help->hide());
    h.runFrames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_TRUE(h.host.calls().empty());
    EXPECT_TRUE(h.runtime.console.lines().empty());
    help->show("main_01");
    help->onClose = note("start");
    h.runFrames(1);
    tapContinue();
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // After the page has gone: the handler is not run a second time.
    h.runtime.sched.spawn(help->hide());
    h.runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(HelpScreenTest, AScreenThatSetsNoHandlerNeverRunsAnotherScreensHandler) {
    // Two screens, each with its own record.
    auto minigame = HelpScreen::load(), tutorials = HelpScreen::load();
    minigame->show("main_01");
    minigame->onClose = note("minigame starts");
    h.runFrames(1);
    tapContinue();
    tutorials->show("main_01");
    h.runFrames(1);
    tapContinue();
    EXPECT_EQ(log, (std::vector<std::string>{"minigame starts"}));
    // One record shown again without a handler.
    log.clear();
    minigame->show("main_01");
    minigame->onClose = note("minigame starts");
    minigame->show("main_01");  // replaces the page and clears the handler
    h.runFrames(1);
    tapContinue();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(h.find("HelpScreen"));
    EXPECT_FALSE(h.find("FadedBG"));
}

TEST_F(HelpScreenTest, StartedByNameItShowsThePageOfTheGivenIdOnly) {
    h.start("HelpScreen");
    EXPECT_FALSE(h.find("HelpScreen"));
    h.start("HelpScreen", {std::string("main_01")});
    ASSERT_TRUE(h.find("HelpScreen"));
    h.runFrames(1);
    tapContinue();
    EXPECT_FALSE(h.find("HelpScreen"));
}

TEST_F(HelpScreenTest, NothingUnderThePageTakesATouch) {
    int presses = 0;
    auto behind = Button::zone({.layer = Layer::HUD, .priority = 20, .at = {240, 160}, .size = {480, 320}});
    behind->onTouchUp = [&]() -> Task {
        ++presses;
        co_return;
    };
    auto help = HelpScreen::load();
    help->show("main_01");
    h.runSeconds(0.5);
    h.tapAt(30, 30);
    h.tapAt(240, 160);
    EXPECT_EQ(presses, 0);
    tapContinue();
    h.tapAt(30, 30);
    EXPECT_EQ(presses, 1);
}

TEST_F(HelpScreenTest, APageShownAgainDuringItsFoldCanStillBeClosedAndLocksNothing) {
    // The fold is cut off when the page is shown again (its objects replaced); the frame then has no
    // closing under way, so Continue closes the new page and what lies behind works again.
    int behindPressed = 0;
    auto behind = Button::zone({.layer = Layer::HUD, .priority = 60, .at = {100, 100}, .size = {40, 40}});
    behind->onTap([&behindPressed] { ++behindPressed; });
    auto help = HelpScreen::load();
    for (int round = 0; round < 2; ++round) {
        help->show("main_01", true);
        h.runSeconds(0.5);
        tapContinue();  // starts the 0.3 s fold
        h.runFrames(3);
        help->show("main_01", true);  // in mid-fold
        h.runSeconds(0.5);
        ASSERT_TRUE(h.find("HelpScreen")) << round;
        tapContinue();
        h.runSeconds(0.5);
        EXPECT_FALSE(h.find("HelpScreen")) << "the page shown again closes, round " << round;
        EXPECT_FALSE(h.find("FadedBG")) << round;
    }
    h.tapAt(100, 100);
    EXPECT_EQ(behindPressed, 1) << "nothing is left swallowing touches";
}

}  // namespace
}  // namespace kap::test
