// Several fingers at once: each is a touch of its own, and a zone that took one finger ignores the others.
#include <gtest/gtest.h>

#include "app/script.h"
#include "scripts/widgets/Button.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using Kind = TouchInput::Kind;

// The fixture owns the press counters because the button callbacks keep references to them: a
// counter has to outlive any tap that may still be delivered.
class MultiFingerTest : public ScreenTest {
public:
    int aPresses = 0, bPresses = 0;
    ButtonPtr button(Vec2 at, int& presses) {
        auto b = Button::create({.sheet = "xml_resources/sprite_main.xml", .frame = "play", .layer = Layer::HUD, .priority = 40, .at = at});
        b->onTap([&presses] { ++presses; });
        return b;
    }
    // Runs a frame after every event, so a press and its release never fall in the same frame and
    // the order of the calls is the order in which the game sees them.
    void touch(Kind kind, Vec2 at, int finger) {
        h.runtime.pushTouch({kind, at.x, at.y, finger});
        h.runFrames(1);
    }
};

TEST_F(MultiFingerTest, ASecondFingerNeverPressesAButtonTheFirstHolds) {
    auto a = button({100, 100}, aPresses);
    h.runFrames(1);
    touch(Kind::Press, {100, 100}, 1);
    touch(Kind::Press, {102, 100}, 2);    // onto the button the first finger holds
    touch(Kind::Release, {102, 100}, 2);  // ...and off it again: nothing
    // Two more frames give a wrongly counted tap time to show before the zero is checked. Finger 1
    // is still down, so any press counted here would have come from finger 2.
    h.runFrames(2);
    EXPECT_EQ(aPresses, 0);
    touch(Kind::Release, {100, 100}, 1);
    h.runFrames(2);
    EXPECT_EQ(aPresses, 1) << "the first finger's tap, once";
}

// The finger that came down last lifts first, so the presses and releases overlap without nesting
// by button: each release has to be matched to its own finger, not to the latest press or the only
// one held.
TEST_F(MultiFingerTest, TwoFingersOnTwoButtonsPressEachOnce) {
    auto a = button({100, 100}, aPresses);
    auto b = button({300, 100}, bPresses);
    h.runFrames(1);
    touch(Kind::Press, {100, 100}, 1);
    touch(Kind::Press, {300, 100}, 2);
    touch(Kind::Release, {300, 100}, 2);
    h.runFrames(2);
    touch(Kind::Release, {100, 100}, 1);
    h.runFrames(30);
    EXPECT_EQ(aPresses, 1);
    EXPECT_EQ(bPresses, 1);
}

TEST_F(MultiFingerTest, TheStoreListFollowsTheFingerThatTookIt) {
    h.host.disableStoreTutorial();
    h.host.loadMenu("shop_menu");
    h.runSeconds(1.5);
    const ObjectId list = h.find("StoreList");
    ASSERT_TRUE(list);
    // The drag is measured from where the list stands after the menu has opened, so the test does
    // not depend on the layout's own position.
    const float y0 = scene().position(list).y;
    touch(Kind::Press, {400, 250}, 1);
    touch(Kind::Press, {420, 200}, 2);  // a second finger on the list: ignored
    // The moves alternate, so both fingers report in every round. At i = 5 finger 1 is at 200, 50
    // above its start, and finger 2 at 300, 100 below its own; a list that heard the second finger
    // would end far from y0 - 50.
    for (int i = 1; i <= 5; ++i) {
        touch(Kind::Move, {400, 250.0f - 10 * float(i)}, 1);  // up by 50
        touch(Kind::Move, {420, 200.0f + 20 * float(i)}, 2);  // down by 100, not heard
    }
    // Checked while both fingers are down, so nothing the list does on release can affect the
    // result.
    EXPECT_NEAR(scene().position(list).y, y0 - 50, 1.0f) << "the list moved with its own finger only";
    touch(Kind::Release, {420, 300}, 2);
    touch(Kind::Release, {400, 200}, 1);
}

// Finger 0 is written without a number, and finger 2 gets a trailing " 2". Reading accepts that
// number after a position or alone after cancel, but refuses 12 and anything that is not a number.
TEST(MultiFingerScript, AFingerIsWrittenAndReadBackAndTheFirstWritesNone) {
    EXPECT_EQ(app::touchCommand({Kind::Press, 10, 20, 0}), "press 10,20");
    EXPECT_EQ(app::touchCommand({Kind::Move, 10, 20, 2}), "move 10,20 2");
    std::string error;
    EXPECT_TRUE(app::parseScript("press 10,20 2\nrelease 10,20 2\ncancel 1\n", error)) << error;
    EXPECT_FALSE(app::parseScript("press 10,20 12\n", error));
    EXPECT_FALSE(app::parseScript("press 10,20 x\n", error));
}

}  // namespace
}  // namespace kap::test
