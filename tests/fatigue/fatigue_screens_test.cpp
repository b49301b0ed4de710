// The fatigue screens driven through the real router on the reference host: the meter's countdown text
// and its layouts before and after a hot tub, the rejuvenate prompt's message, its refusal and a cure
// asked for after the rest ended, and the map's fatigue display as the way in. At menu scale 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixture.h"

namespace kap::test {
namespace {

constexpr int kHotTub = 0;
constexpr double kOpening = 0.7 + 0.15;  // the meter's unfold, then its texts

class FatigueScreensTest : public ::testing::TestWithParam<int> {
protected:
    FatigueScreensTest() : h(480 * GetParam(), 320 * GetParam()) {}
    Harness h;
    float s() { return float(GetParam()); }
    Vec2 centre() { return {h.runtime.width() / 2.0f, h.runtime.height() / 2.0f}; }

    void tire(double seconds) { ASSERT_EQ(h.host.fatigue().setFatigue(seconds / h.host.fatigue().rule.fullRest), ProfileStore::Write::Done); }
    /// The texts on an object, in the order they were added.
    std::vector<std::string> texts(const std::string& tag) {
        std::vector<std::string> out;
        for (GraphicId g : h.runtime.scene.graphics(h.find(tag)))
            if (auto* gr = h.runtime.scene.graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
    std::string timeText() {
        auto t = texts("FatigueMeterTimerText");
        return t.size() == 2 ? t[1] : "(no time text)";
    }
    int count(const std::string& call) { return int(std::count(h.host.calls().begin(), h.host.calls().end(), call)); }
    bool shown(const std::string& tag) {
        ObjectId o = h.find(tag);
        if (!o) return false;
        for (GraphicId g : h.runtime.scene.graphics(o))
            if (h.runtime.scene.graphic(g)->style.visible) return true;
        return false;
    }
    Vec2 fromCentre(const std::string& tag) {
        const Vec2 p = h.screenPos(h.find(tag));
        return {(p.x - centre().x) / s(), (p.y - centre().y) / s()};
    }
};

TEST_P(FatigueScreensTest, TheCountdownShowsWholeHoursMinutesAndSecondsDownToZero) {
    struct Case {
        double timeLeft;
        const char* opened;      // as the popup opens
        const char* firstFrame;  // after the first frame of the countdown
    };
    const Case cases[] = {
        {3725, "1 h 2 min 5 s", "1 h 2 min 4 s"},    // from a whole second, the first frame changes it
        {3599.5, "0 h 59 min 59 s", "0 h 59 min 59 s"},  // whole seconds: no second was crossed yet
        {7200, "2 h 0 min 0 s", "1 h 59 min 59 s"},
    };
    for (const Case& c : cases) {
        tire(c.timeLeft);
        h.start("FatigueMeterInfo", {c.timeLeft, 0.0});
        EXPECT_EQ(timeText(), c.opened) << c.timeLeft;
        h.runSeconds(kOpening);  // the countdown starts once the popup has opened
        h.runFrames(1);
        EXPECT_EQ(timeText(), c.firstFrame) << c.timeLeft;
        h.tapAt(centre().x - 175 * s(), centre().y - 85 * s() + 10 * s());  // the close button
        EXPECT_FALSE(h.find("FatigueMeterInfo")) << c.timeLeft;
    }
    // The last second: the text ends at zero, never below, and the popup stays.
    tire(2);
    h.start("FatigueMeterInfo", {2.0, 0.0});
    h.runSeconds(5);
    EXPECT_EQ(timeText(), "0 h 0 min 0 s");
    EXPECT_TRUE(h.find("FatigueMeterInfo"));
}

TEST_P(FatigueScreensTest, TheCountdownFollowsTheRestNotTheFramesAlone) {
    tire(600);
    h.start("FatigueMeterInfo", {600.0, 0.0});
    h.runSeconds(2);
    h.host.clock().set(h.host.clock().now() + 300);  // five minutes pass in one step (the app was asleep)
    h.runSeconds(1.01);
    EXPECT_EQ(timeText(), "0 h 4 min 56 s");  // 600 − 2 − 300 − 1.01 seconds
}

TEST_P(FatigueScreensTest, RestedItSaysFullEnergyPausesOnceAndItsCloseResumes) {
    h.host.showFatigueInfo({});
    EXPECT_EQ(count("pauseGame"), 0) << "not before the opening";
    h.runSeconds(kOpening + 1);
    EXPECT_EQ(count("pauseGame"), 1);
    EXPECT_EQ(texts("FatigueMeterTimerText"), std::vector<std::string>{h.host.getLocalizedText("FULL_ENERGY")});
    EXPECT_FALSE(h.find("buttonHotTub"));
    EXPECT_FALSE(h.find("buttonPurchase"));
    h.tapAt(centre().x - 175 * s(), centre().y - 85 * s() + 10 * s());
    EXPECT_EQ(count("resumeGame"), 1);
}

TEST_P(FatigueScreensTest, AHotTubThatLeavesRestRefreshesTheButtonsByWhatIsStillOwned) {
    h.host.fatigue().rule.hotTub = 600;  // a partial soak, so time is still left
    ASSERT_TRUE(h.host.powerups().add(kHotTub, 2));
    for (int owned : {2, 1}) {  // the first use leaves one; the second, none
        tire(3600);
        h.host.showFatigueInfo({});
        h.runSeconds(kOpening + 0.1);
        EXPECT_EQ(fromCentre("buttonHotTub"), (Vec2{-60, 25}));
        EXPECT_EQ(fromCentre("buttonPurchase"), (Vec2{60, 25}));
        h.tap(h.find("buttonHotTub"));
        h.runSeconds(0.1 + 0.25 + 0.45 + 0.15 + 0.1);
        EXPECT_TRUE(h.find("FatigueMeterInfo")) << owned;
        EXPECT_NEAR(h.host.getFatigueTime(), 3600 - 600 - 0.1 - kOpening - 1.1, 0.1) << owned;
        if (owned == 2) {
            EXPECT_TRUE(shown("buttonHotTub"));
            EXPECT_EQ(fromCentre("buttonHotTub"), (Vec2{-60, 25}));
            EXPECT_EQ(fromCentre("buttonPurchase"), (Vec2{60, 25}));
        } else {
            EXPECT_FALSE(shown("buttonHotTub")) << "the last one was used";
            EXPECT_EQ(fromCentre("buttonPurchase"), (Vec2{0, 25}));
        }
        EXPECT_EQ(h.runtime.scene.alpha(h.find("FatigueMeterTimerText")), 1);
        EXPECT_EQ(count("resumeGame"), 0) << "still paused while it is open";
        h.tapAt(centre().x - 175 * s(), centre().y - 85 * s() + 10 * s());
        EXPECT_EQ(count("resumeGame"), 1);
        h.host.clearCalls();
    }
}

TEST_P(FatigueScreensTest, TheRejuvenateMessageNamesThePriceAndTheCharacterEveryTime) {
    h.host.setText("REJUVENATE_MESSAGE", "XXX for YYY? YYY costs XXX.");
    for (int character : {0, 1}) {
        h.host.setSelectedCharacter(character);
        h.start("RejuvenatePrompt", {10.0});
        h.runSeconds(1.2);
        const std::string name = character == 0 ? "Kapwin" : "Duduveda";
        EXPECT_EQ(texts("RejuvenatePromptText"), std::vector<std::string>{"10 for " + name + "? " + name + " costs 10."});
        h.tap(h.find("buttonPurchase"));
        EXPECT_FALSE(h.find("RejuvenatePrompt"));
    }
}

TEST_P(FatigueScreensTest, AYesRefusedForPlatinumOffersMoreAndThePromptTakesTheBoughtCoins) {
    tire(3600);
    ASSERT_TRUE(h.host.profile().changeCoins(0, 2));
    h.host.showRejuvenatePrompt({});
    h.runSeconds(1.2);
    h.tap(h.find("buttonHotTub"));
    EXPECT_TRUE(h.host.called("showNoMoneyPrompt 0"));
    EXPECT_TRUE(h.find("RejuvenatePrompt")) << "it stays open beneath";
    ASSERT_TRUE(h.tapTag("buttonNo"));  // the offer of more platinum, declined
    h.runSeconds(0.5);
    h.host.addPlatinumCoins(10);  // bought meanwhile: the row follows it
    h.runFrames(1);
    const std::vector<std::string> row = texts("totalCoinObj");
    EXPECT_NE(std::find(row.begin(), row.end(), "12"), row.end());
    h.tap(h.find("buttonHotTub"));
    EXPECT_FALSE(h.find("RejuvenatePrompt"));
    EXPECT_EQ(h.host.profile().platinum(), 12 - 4);
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    EXPECT_EQ(count("resumeGame"), 1);
}

TEST_P(FatigueScreensTest, ACureAskedForAfterTheRestEndedChargesNothingAndCloses) {
    tire(600);
    ASSERT_TRUE(h.host.profile().changeCoins(0, 10));
    h.host.showRejuvenatePrompt({});
    h.runSeconds(1.2);
    h.host.clock().set(h.host.clock().now() + 3600);  // the rest ran out while the prompt was up
    h.tap(h.find("buttonHotTub"));
    EXPECT_FALSE(h.find("RejuvenatePrompt"));
    EXPECT_EQ(h.host.profile().platinum(), 10);
    EXPECT_EQ(count("resumeGame"), 1);
}

TEST_P(FatigueScreensTest, TheMapsFatigueDisplayOpensTheMeter) {
    tire(1800);
    h.host.loadMenu("venue_select");
    h.runSeconds(2);
    ASSERT_TRUE(h.find("PlayerFatigue"));
    h.tap(h.find("PlayerFatigue"));
    EXPECT_TRUE(h.find("FatigueMeterInfo"));
    EXPECT_EQ(h.host.calls().back().rfind("showFatigueInfo 179", 0), 0u) << h.host.calls().back();
}

INSTANTIATE_TEST_SUITE_P(MenuScale, FatigueScreensTest, ::testing::Values(1, 2), [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
