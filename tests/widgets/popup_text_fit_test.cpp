// Popup texts fit their boxes: each message's laid-out box (from the font's real metrics) lies inside the
// popup's box with room to spare, at menu scale 1 and 2. The drawn glyphs are a little wider than the
// measure at small sizes, so the room asked for is twice a border's width.
#include <gtest/gtest.h>

#include <optional>

#include "tests/fixture.h"

namespace kap::test {
namespace {

struct Case {
    const char* module;
    Args args;
    const char* key;  // the message, placeholders filled by the popup as the test fills them here
    double platinum = 0, gold = 0;
};

class PopupTextFit : public ::testing::TestWithParam<int> {};

TEST_P(PopupTextFit, EachMessageStaysInsideItsBoxWithAMargin) {
    const Case cases[] = {
        {"PopupCurrencyInfo", {}, "TUTORIAL_COINS"},
        {"PopupStatInfo", {}, "TUTORIAL_STATS"},
        {"PopupPowerupInfo", {}, "TUTORIAL_POWERUPS"},
        {"QuitGamePrompt", {std::string("main_menu"), 1.0, 0.0}, "QUIT_MAIN_GAME"},
        {"QuitGamePrompt", {std::string("main_menu"), 0.0, 0.0}, "QUIT_GAME"},
        {"NoMoneyPrompt", {0.0}, "NOT_ENOUGH_MONEY"},
        {"NoGoldMoneyPrompt", {55.0, 5500.0}, "NOT_ENOUGH_GOLD_MONEY", 55, 5500},
    };
    for (const Case& c : cases) {
        Harness h(480 * GetParam(), 320 * GetParam());
        const float s = float(h.host.menuScale());
        ASSERT_TRUE(h.start(c.module, c.args)) << c.module;
        h.runSeconds(1.0);  // opened
        const std::string message = fillPlaceholders(h.host.getLocalizedText(c.key), formatNumber(c.platinum), formatNumber(c.gold));
        std::optional<Rect> box, text;
        for (const DrawItem& item : h.runtime.scene.drawList()) {
            const Graphic* g = h.runtime.scene.graphic(item.graphic);
            const Rect r = h.runtime.scene.screenRect(item.graphic);
            if (g->text && g->text->text == message) text = r;
            if (g->style.layer == Layer::POPUP && h.runtime.scene.frameName(item.graphic).starts_with("box_") && (!box || r.w > box->w))
                box = r;
        }
        ASSERT_TRUE(box && text) << c.module << " " << c.key;
        const float margin = 20 * s;
        const std::string what = std::string(c.module) + " " + c.key;
        EXPECT_GE(text->x, box->x + margin) << what << ": runs into the box's left edge";
        EXPECT_LE(text->x + text->w, box->x + box->w - margin) << what << ": runs into the box's right edge";
        EXPECT_GE(text->y, box->y + margin) << what << ": runs into the box's top";
        EXPECT_LE(text->y + text->h, box->y + box->h - margin) << what << ": runs into the box's bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, PopupTextFit, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
