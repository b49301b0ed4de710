// Pause menu: what it shows after its slide, at menu scale 1 and 2, what each tab asks of the host, and
// its closing.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// The parameter multiplies the 480 by 320 base screen. Expected distances are written in base
// units and multiplied by s(), so one set of numbers serves both sizes.
class PauseMenuTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s() { return float(h.host.menuScale()); }
    // The log is cleared before the start, so what the menu asks while opening stays in it. The
    // 0.6 seconds carry the menu past its slide, and positions read afterwards are the resting
    // ones.
    void open() {
        h.host.clearCalls();
        ASSERT_TRUE(h.start("PauseMenu"));
        h.runSeconds(0.6);
    }
    // Graphics without text, such as a coin picture, are passed over. The result keeps the order
    // of the object's graphics, which is why gold is expected before platinum.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        for (GraphicId g : h.runtime.scene.graphics(h.find("totalCoinObj")))
            if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
};

TEST_P(PauseMenuTest, SlidesInWithTabsOnTheRightEdgeAndTotalsLessThisRoundsRewards) {
    h.host.addGoldCoins(1000);
    h.host.addPlatinumCoins(20);
    // The reward is added to the balance as well, so the gold row has to take it off again: 1150
    // less 150 shows 1000. Platinum has no reward here and shows its 20 whole.
    h.host.updateGoldRewardCoins(150);  // an objective completed in this round
    open();
    const float W = float(h.runtime.width()), H = float(h.runtime.height());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"1000", "20"})) << "the balance less the round's rewards";
    EXPECT_NEAR(h.screenPos(h.find("totalCoinObj")).x, 30 * s(), 1e-3);
    EXPECT_NEAR(h.screenPos(h.find("bgObj")).y, H / 2, 1e-3);
    EXPECT_NEAR(h.screenPos(h.find("bgObj")).x, 0.4f * W, 1e-3);
    const char* tags[] = {"buttonResume", "buttonReplay", "buttonObjectives", "buttonPowerups", "buttonVenues", "buttonMainMenu"};
    // The column is centred on the screen: six tabs 50 apart run from -125 to +125 around the
    // middle. At scale 1 that puts their centres at y 35, 85, 135, 185, 235 and 285.
    for (int k = 0; k < 6; ++k) {
        Vec2 at = h.screenPos(h.find(tags[k]));
        EXPECT_NEAR(at.x, W - 45 * s(), 1e-3) << tags[k];
        EXPECT_NEAR(at.y, H / 2 - 125 * s() + k * 50 * s(), 1e-3) << tags[k];
        // The whole tab is on screen, clear of the top and bottom edges.
        const Rect tab = h.runtime.scene.screenRect(h.runtime.scene.graphics(h.find(tags[k]))[0]);
        EXPECT_GE(tab.y, 8 * s()) << tags[k];
        EXPECT_LE(tab.y + tab.h, H - 8 * s()) << tags[k];
    }
    // The whole list is compared, so a fourth woosh or another sound during the opening fails too.
    EXPECT_EQ(h.runtime.sound().played(), (std::vector<std::string>(3, "audio/sfx/woosh2.wav")));
}

TEST_P(PauseMenuTest, EachTabAsksTheHostForItsScreenAndOnlyResumeCloses) {
    struct Case {
        const char* tag;
        const char* call;
        bool closes;
    } cases[] = {
        {"buttonReplay", "showQuitGamePrompt  true true", false},
        {"buttonObjectives", "showObjectiveSummary 0 1", false},  // the current venue, in play
        {"buttonPowerups", "showPowerUpSummary true", false},
        {"buttonVenues", "showQuitGamePrompt venue_select true", false},
        {"buttonMainMenu", "showQuitGamePrompt main_menu true", false},
        {"buttonResume", "resumeGame", true},
    };
    // A new harness for each tab keeps a menu closed by one case, or a prompt opened by it, from
    // reaching the next.
    for (auto& c : cases) {
        Harness fresh(480 * GetParam(), 320 * GetParam());
        // The screens the tabs lead to are not needed here: only what is asked of the host.
        for (const char* name : {"QuitGamePrompt", "ObjectiveSummary", "PowerUpSummary"})
            fresh.runtime.modules.add(name, [](Args) -> Task { co_return; });
        ASSERT_TRUE(fresh.start("PauseMenu"));
        fresh.runSeconds(0.6);
        // What the opening logged is dropped here, which lets the exact comparison for the resume
        // tab start from an empty log.
        fresh.host.clearCalls();
        ASSERT_TRUE(fresh.tapTag(c.tag)) << c.tag;
        fresh.runSeconds(0.7);
        EXPECT_TRUE(fresh.host.called(c.call)) << c.tag;
        EXPECT_EQ(bool(fresh.find("PauseMenu")), !c.closes) << c.tag;
        // The dimmed background is an object of its own, so it is checked apart from the menu:
        // both stay or both go.
        EXPECT_EQ(bool(fresh.find("FadedBG_pause")), !c.closes) << c.tag;
        if (c.closes) {
            EXPECT_EQ(fresh.host.calls(), (std::vector<std::string>{"killStoreRoutine", "resumeGame"}))
                << "the menu is gone before play resumes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, PauseMenuTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
