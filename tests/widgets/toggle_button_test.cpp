// The checkbox and the tab: flips by tap and by code, the handler called once per flip and never by
// updateToggle, touches that are cancelled or began elsewhere, and the tab's frames and label.
#include <gtest/gtest.h>

#include "scripts/widgets/Button.h"
#include "scripts/widgets/ToggleButton.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

constexpr const char* kMenuSheet = "xml_resources/sprite_menu.xml";

class ToggleTest : public ScreenTest {
protected:
    TogglePtr make(float x = 100, float y = 100) {
        auto t = ToggleButton::create({.sheet = kMenuSheet, .offFrame = "btn_checkbox_unchecked", .onFrame = "btn_checkbox_checked",
                                       .priority = 40, .scale = 2});
        scene().setPosition(t->gameobject, {x, y});
        t->onToggle = [this](ToggleButton& b) { calls.push_back(b.on); };
        return t;
    }
    bool showsOn(const ToggleButton& t) {
        return scene().graphic(t.onSprite)->style.visible && !scene().graphic(t.offSprite)->style.visible;
    }
    std::vector<bool> calls;
};

TEST_F(ToggleTest, EachCompletedTapFlipsOnceAndCallsTheHandlerWithTheToggle) {
    auto t = make();
    EXPECT_FALSE(showsOn(*t));
    // The zone covers the on frame at the toggle's scale.
    EXPECT_EQ(scene().zoneRect(t->touch).w, 72);
    h.tapAt(100, 100);
    EXPECT_TRUE(showsOn(*t));
    h.tapAt(100 + 30, 100);  // near the edge of the scaled zone
    EXPECT_FALSE(showsOn(*t));
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.runtime.sound().played().size(), 0u);  // no click: the owner decides what a flip sounds like
}

TEST_F(ToggleTest, CancelledTouchesAndTouchesFromElsewhereFlipNothing) {
    auto t = make();
    h.press(100, 100);
    h.runFrames(1);
    h.cancel();
    h.runFrames(1);
    h.release(100, 100);
    h.runFrames(1);
    h.press(300, 300);  // down elsewhere, up on the toggle
    h.runFrames(1);
    h.release(100, 100);
    h.runFrames(1);
    EXPECT_FALSE(t->on);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToggleTest, CodeFlipsBeforeTheHandlerIsSetAndUpdateToggleNeverCallsIt) {
    auto t = ToggleButton::create({.sheet = kMenuSheet, .offFrame = "btn_checkbox_unchecked", .onFrame = "btn_checkbox_checked"});
    t->toggle();  // a starting state shown without side effects
    t->onToggle = [this](ToggleButton& b) { calls.push_back(b.on); };
    EXPECT_TRUE(showsOn(*t));
    t->updateToggle(true);
    t->updateToggle(false);
    EXPECT_FALSE(showsOn(*t));
    t->toggle();
    EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(ToggleTest, ATapDuringItsOwnersSlideFlipsItOnceWhereItIsNow) {
    // The toggle hangs under a row that is still sliding in; a tap where the toggle is at that moment flips it.
    ObjectId row = scene().create("row");
    scene().setPosition(row, {-200, 100});
    auto t = make();
    scene().setParent(t->gameobject, row);
    scene().setPosition(t->gameobject, {0, 0});
    rt().actions.moveBy(row, 440, 0, 1.0);
    h.runSeconds(0.5);
    const Vec2 at = h.screenPos(t->gameobject);
    ASSERT_GT(at.x, 0);
    h.tapAt(at.x, at.y);
    h.runSeconds(1);
    EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(ScreenTest, ATabIsOffUntilItsOwnerFlipsItAndKeepsOneLabel) {
    ObjectId parent = scene().create("bar");
    scene().setPosition(parent, {400, 100});
    auto tab = MenuTab::create(Layer::HUD, 30, parent, {20, 0});
    int flips = 0;
    tab->onToggle = [&flips](MenuTab&) { ++flips; };
    auto shown = [&] {
        for (GraphicId g : {tab->onSprite, tab->offSprite})
            if (scene().graphic(g)->style.visible) return std::string(scene().frameName(g));
        return std::string("none");
    };
    EXPECT_EQ(shown(), "tab_blue_down");
    // It reaches left from its position, and a tap on it does nothing by itself.
    Rect r = scene().zoneRect(tab->touch);
    EXPECT_EQ(r.x + r.w, 420);
    h.tapAt(420 - 50, 100);
    EXPECT_EQ(shown(), "tab_blue_down");
    tab->toggle();
    EXPECT_EQ(shown(), "tab_blue");
    EXPECT_EQ(flips, 1);
    tab->setText("FRIENDS");
    tab->setText("SCORES");
    int labels = 0;
    for (GraphicId g : scene().graphics(tab->gameobject))
        if (auto* gr = scene().graphic(g); gr->text) {
            ++labels;
            EXPECT_EQ(gr->text->text, "SCORES");
            EXPECT_EQ(gr->style.priority, 29);
        }
    EXPECT_EQ(labels, 1);
}

}  // namespace
}  // namespace kap::test
