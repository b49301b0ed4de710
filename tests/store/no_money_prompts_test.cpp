// Not-enough-currency prompts: their texts and amounts, Yes/No/OK, the hand-over from the gold prompt
// to the platinum prompt with the in-store flag, taps beside the box, and the profile after each path.
#include <gtest/gtest.h>

#include "scripts/widgets/Button.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

// Compared as a pair, so that a check on one currency also catches an unwanted change in the
// other.
struct Wallet {
    int64_t gold, platinum;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

class NoMoneyPromptsTest : public ScreenTest {
protected:
    std::vector<std::string> premium;  // the in-store flag each premium store was opened with
    void SetUp() override {
        // Takes the place of the real premium store and notes how it was opened. A missing flag
        // would be noted as -1, and a prompt still present at that moment adds " over the prompt",
        // so expecting a plain "1" checks the flag and the order of closing and opening together.
        h.runtime.modules.add("BuyPremiumPopup", "showBuyPremiumPopup", [this](Args a) -> Task {
            premium.push_back(formatNumber(a.number(0, -1)) + (h.find("NoMoneyPrompt") ? " over the prompt" : ""));
            co_return;
        });
    }
    Wallet wallet() { return {h.host.profile().gold(), h.host.profile().platinum()}; }
    // Gives the first text found on the tagged object. A missing object or text gives "(none)",
    // which fails a comparison with a readable message.
    std::string message(const char* textTag) {
        for (GraphicId g : scene().graphics(h.find(textTag)))
            if (auto* gr = scene().graphic(g); gr->text) return gr->text->text;
        return "(none)";
    }
};

TEST_F(NoMoneyPromptsTest, YesOpensThePremiumStoreAtOnceWithTheFlagItWasGiven) {
    struct Case {
        Args args;
        // No argument counts as 0, and true counts the same as 1.0.
        const char* flag;
    } cases[] = {{{}, "0"}, {{1.0}, "1"}, {{true}, "1"}, {{0.0}, "0"}};
    for (auto& c : cases) {
        // The list gathers over the whole test, so it is emptied to hold this case's opening
        // alone.
        premium.clear();
        h.host.showNoMoneyPrompt(c.args);
        h.runSeconds(0.7);
        EXPECT_EQ(message("NoMoneyPromptText"), h.host.getLocalizedText("NOT_ENOUGH_MONEY"));
        ASSERT_TRUE(h.tapTag("buttonYes"));
        EXPECT_FALSE(h.find("NoMoneyPrompt"));  // no shrink: gone in the frame of the tap
        EXPECT_EQ(premium, std::vector<std::string>{c.flag});
    }
    EXPECT_FALSE(h.host.called("resumeGame"));
}

TEST_F(NoMoneyPromptsTest, NoShrinksThePromptAwayAndLeavesTheScreenBeneath) {
    ObjectId beneath = scene().create("Beneath");
    h.host.showNoMoneyPrompt({});
    h.runSeconds(0.7);
    ASSERT_TRUE(h.tapTag("buttonNo"));
    ObjectId root = h.find("NoMoneyPrompt");
    ASSERT_TRUE(root);  // folding
    h.runFrames(2);
    // Two frames in, the prompt is still there but already smaller, so it is seen to shrink and
    // not just to vanish.
    EXPECT_LT(scene().scale(root).x, 1);
    h.runSeconds(0.3);
    // The text and the faded background have tags of their own apart from the prompt, so each is
    // checked for being left behind.
    for (auto tag : {"NoMoneyPrompt", "NoMoneyPromptText", "FadedBG_nomoney"}) EXPECT_FALSE(h.find(tag)) << tag;
    EXPECT_TRUE(scene().alive(beneath));
    EXPECT_TRUE(premium.empty());
    EXPECT_FALSE(h.host.called("resumeGame"));
}

TEST_F(NoMoneyPromptsTest, ATapBesideTheBoxClosesTheGoldPromptButNotThePlatinumPrompt) {
    h.host.showNoMoneyPrompt({});
    h.runSeconds(0.7);
    h.tapAt(5, 5);
    h.runSeconds(0.5);
    EXPECT_TRUE(h.find("NoMoneyPrompt"));
    ASSERT_TRUE(h.tapTag("buttonNo"));
    h.runSeconds(0.5);

    ObjectId beneath = scene().create();
    int taps = 0;
    // Centred on (240, 160) with the size of the whole screen, so a tap that got past the prompt
    // would be counted wherever it fell.
    auto b = Button::zone({.layer = Layer::HUD, .priority = 50, .parent = beneath, .at = {240, 160}, .size = {480, 320}});
    b->onTouchUp = [&taps]() -> Task {
        ++taps;
        co_return;
    };
    h.host.showNoGoldMoneyPrompt({500.0});
    h.runSeconds(0.7);
    // The gold prompt closes on this tap and also keeps it: the zone beneath, which covers this
    // point, must count nothing.
    h.tapAt(5, 5);
    h.runSeconds(0.3);
    EXPECT_FALSE(h.find("NoGoldMoneyPrompt"));
    EXPECT_EQ(taps, 0);  // nothing behind the prompt took the tap
}

TEST_F(NoMoneyPromptsTest, GoldPromptFillsInTheHostsAmounts) {
    struct Case {
        // Every XXX stands for the platinum and every YYY for the gold, however often they occur;
        // a text with neither is shown unchanged.
        const char* text;
        const char* shown;
    } cases[] = {{"Convert XXX platinum into YYY gold?", "Convert 4 platinum into 400 gold?"},
                 {"XXX, XXX: YYY", "4, 4: 400"},
                 {"No numbers", "No numbers"}};
    // With 120 gold against a price of 500, 380 are missing. Platinum converts at 100 gold each
    // and in whole pieces, so 3 would give too little and the prompt offers 4 for 400.
    ASSERT_TRUE(h.host.profile().changeCoins(120, 0));
    for (auto& c : cases) {
        h.host.setText("NOT_ENOUGH_GOLD_MONEY", c.text);
        h.host.showNoGoldMoneyPrompt({500.0});  // lacks 380: 4 platinum for 400 gold
        h.runSeconds(0.7);
        EXPECT_EQ(message("NoGoldMoneyPromptText"), c.shown);
        ObjectId ok = h.find("buttonOK");
        ASSERT_TRUE(ok);
        std::string label;
        for (GraphicId g : scene().graphics(ok))
            if (auto* gr = scene().graphic(g); gr->text) label = gr->text->text;
        EXPECT_EQ(label, "4");
        // Closes the prompt before the next case, so that the next lookups by tag find the new
        // prompt and not this one.
        h.tapAt(5, 5);
        h.runSeconds(0.3);
    }
    // Given straight to the module, the amounts are shown as they come.
    h.host.setText("NOT_ENOUGH_GOLD_MONEY", "XXX/YYY");
    h.start("NoGoldMoneyPrompt", {5.0, 500.0});
    h.runSeconds(0.7);
    EXPECT_EQ(message("NoGoldMoneyPromptText"), "5/500");
}

TEST_F(NoMoneyPromptsTest, OkConvertsWithTheCashSoundAndCloses) {
    ASSERT_TRUE(h.host.profile().changeCoins(120, 7));
    h.host.showNoGoldMoneyPrompt({500.0});
    h.runSeconds(0.7);
    // Cleared once the prompt is open, so the last sound played must come from the tap on OK.
    h.runtime.sound().clearPlayed();
    ASSERT_TRUE(h.tapTag("buttonOK"));
    // 120 + 400 gold and 7 - 4 platinum. The 500 are not spent: the prompt converts but does not
    // buy the thing that was too dear.
    EXPECT_EQ(wallet(), (Wallet{520, 3}));
    EXPECT_EQ(h.runtime.sound().played().back(), "audio/sfx/cash_register.wav");
    h.runSeconds(0.3);
    EXPECT_FALSE(h.find("NoGoldMoneyPrompt"));
    EXPECT_FALSE(h.find("NoMoneyPrompt"));
    EXPECT_FALSE(h.host.called("resumeGame"));
}

TEST_F(NoMoneyPromptsTest, FailedConversionHandsOverToThePlatinumPromptFlaggedAsInTheStore) {
    // One platinum short of the 4 the conversion costs.
    ASSERT_TRUE(h.host.profile().changeCoins(120, 3));
    h.host.showNoGoldMoneyPrompt({500.0});
    h.runSeconds(0.7);
    h.runtime.sound().clearPlayed();
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("buttonOK"));
    // A refused conversion takes nothing, not even the 3 platinum that were there.
    EXPECT_EQ(wallet(), (Wallet{120, 3}));
    EXPECT_TRUE(h.find("NoGoldMoneyPrompt"));  // shrinking first
    // The second prompt waits until the first has finished shrinking, so the two are not up
    // together.
    EXPECT_FALSE(h.find("NoMoneyPrompt"));
    h.runSeconds(0.3);
    EXPECT_FALSE(h.find("NoGoldMoneyPrompt"));
    EXPECT_TRUE(h.find("NoMoneyPrompt"));
    // One attempt to convert, then the hand-over. The 1 is the in-store flag, which the premium
    // store opened by Yes receives in turn.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"convertPlatinumToGold 4 400", "showNoMoneyPrompt 1"}));
    // Exactly one faded background: the gold prompt's went with it.
    int faded = 0;
    // Counts what is really drawn, by asset: a background left by the gold prompt would make it 2.
    for (auto& d : scene().drawList()) faded += scene().assetName(d.graphic) == "gfx/menu/bg/background";
    EXPECT_EQ(faded, 1);
    h.runSeconds(0.7);
    ASSERT_TRUE(h.tapTag("buttonYes"));
    EXPECT_EQ(premium, std::vector<std::string>{"1"});
    EXPECT_EQ(wallet(), (Wallet{120, 3}));
    // The sounds were cleared before OK, so this covers the whole path: no cash sound without a
    // conversion.
    EXPECT_TRUE(std::find(h.runtime.sound().played().begin(), h.runtime.sound().played().end(),
                          "audio/sfx/cash_register.wav") == h.runtime.sound().played().end());
}

TEST_F(NoMoneyPromptsTest, RepeatedOkTapsConvertOnce) {
    ASSERT_TRUE(h.host.profile().changeCoins(0, 20));
    h.host.showNoGoldMoneyPrompt({500.0});
    h.runSeconds(0.7);
    ObjectId ok = h.find("buttonOK");
    // Taken once, before the first tap. The prompt begins to close with that tap, and the later
    // taps must still land where the button was.
    Vec2 at = h.screenPos(ok);
    for (int i = 0; i < 4; ++i) {
        h.tapAt(at.x, at.y);
    }
    h.runSeconds(1);
    // 5 platinum for 500 gold, once. A second conversion would leave 1000 gold and 10 platinum.
    EXPECT_EQ(wallet(), (Wallet{500, 15}));
}

}  // namespace
}  // namespace kap::test
