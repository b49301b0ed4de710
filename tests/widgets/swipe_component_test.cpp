// The swipe list: a flick's glide, a finger held still, the spring back past a limit, a glide stopped at
// a limit, a drag whose Down it missed, and taps told from drags at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/widgets/SwipeComponent.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class SwipeTest : public ScreenTest {
protected:
    ObjectId content = scene().create("content");
    SwipePtr list;
    void SetUp() override {
        scene().setPosition(content, {240, 160});
        list = SwipeComponent::create(ScreenContext::current(), {.width = 410, .height = 640, .priority = 44, .content = content});
    }
    float y() { return scene().position(content).y; }
    /// Down, then `steps` drags of `step` pixels upward one frame apart, then `hold` frames still, then up.
    void drag(int steps, float step, int hold = 0) {
        float at = 300;
        h.press(100, at);
        h.runFrames(1);
        for (int i = 0; i < steps; ++i) {
            at -= step;
            h.moveTo(100, at);
            h.runFrames(1);
        }
        h.runFrames(hold);
        h.release(100, at);
        h.runFrames(1);
    }
};

TEST_F(SwipeTest, AFlickGlidesOnWithDecayingSpeed) {
    list->setUpperLimit(-2000);
    drag(3, 10);
    const float released = y();
    EXPECT_FLOAT_EQ(released, 160 - 30);
    int frames = 0;
    while (list->velocity != 0 && frames < 1000) {
        h.runFrames(1);
        ++frames;
    }
    // 10 × 0.96, then × 0.96 again, while the step is above 0.08 pixels.
    EXPECT_NEAR(frames, 118, 1);
    EXPECT_NEAR(released - y(), 238, 2);
}

TEST_F(SwipeTest, AFingerHeldStillGivesNoGlide) {
    list->setUpperLimit(-2000);
    drag(3, 10, 7);
    const float released = y();
    h.runFrames(30);
    EXPECT_FLOAT_EQ(y(), released);
}

TEST_F(SwipeTest, AShortListSpringsBackAndAGlideStopsAtTheLimit) {
    drag(5, 10);  // upper limit = lower limit = H/2: past it
    h.runSeconds(0.55);
    EXPECT_FLOAT_EQ(y(), 160);
    list->setUpperLimit(100);
    drag(4, 12);
    h.runSeconds(2);
    EXPECT_FLOAT_EQ(y(), 100);
    EXPECT_FLOAT_EQ(scene().position(list->obj).y, 100);
}

TEST_F(SwipeTest, ATapReachesTheOwnerAndADragDoesNot) {
    std::vector<Vec2> taps;
    list->onTap = [&taps](Vec2 at) { taps.push_back(at); };
    list->setUpperLimit(-2000);
    h.tapAt(120, 200);
    drag(3, 10);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_FLOAT_EQ(taps[0].x, 120);
    EXPECT_FLOAT_EQ(taps[0].y, 200);
    list->destroy();
    h.tapAt(120, 200);
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_TRUE(scene().alive(content));
}

/// The list over a content at the screen centre, at a menu scale.
class SwipeScaleTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s = float(GetParam());
    Scene& scene() { return h.runtime.scene; }
    ObjectId content = scene().create("content");
    SwipePtr list;
    void SetUp() override {
        scene().setPosition(content, {240 * s, 160 * s});
        list = SwipeComponent::create(ScreenContext::current(), {.width = 410 * s, .height = 640 * s, .priority = 44, .content = content});
    }
    float y() { return scene().position(content).y; }
};

TEST_P(SwipeScaleTest, ADragWhoseDownCameDuringTheSpringBackFollowsTheFingerAndItsReleaseIsHeard) {
    const float rest = 160 * s;  // both limits: a short list
    h.slide({100 * s, 300 * s}, {100 * s, 250 * s}, 5);
    h.release(100 * s, 250 * s);
    h.runFrames(5);  // springing back
    h.press(100 * s, 300 * s);
    h.runSeconds(0.6);  // the spring ends with the finger still down
    ASSERT_FLOAT_EQ(y(), rest);
    h.moveTo(100 * s, 295 * s);  // the first the list hears of this touch
    h.runFrames(1);
    h.moveTo(100 * s, 285 * s);
    h.runFrames(1);
    EXPECT_FLOAT_EQ(y(), rest - 10 * s) << "moved by the finger's travel since it was first seen";
    h.release(100 * s, 285 * s);
    h.runSeconds(1);
    EXPECT_FLOAT_EQ(y(), rest) << "back within its limits";
    EXPECT_FLOAT_EQ(scene().position(list->obj).y, rest);
}

TEST_P(SwipeScaleTest, ATouchThatMovesLessThanEightUnitsIsATapAndOneThatMovesMoreIsADrag) {
    list->setUpperLimit(-2000 * s);
    struct Case {
        float units;  // upward travel between Down and Up
        bool tap;
    } cases[] = {{0, true}, {4, true}, {7.5f, true}, {8.5f, false}, {20, false}};
    for (const Case& c : cases) {
        int taps = 0;
        list->onTap = [&taps](Vec2) { ++taps; };
        h.slide({120 * s, 200 * s}, {120 * s, (200 - c.units) * s}, 1);
        h.release(120 * s, (200 - c.units) * s);
        h.runSeconds(3);  // any glide ends
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.units << " units at scale " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, SwipeScaleTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

TEST(SwipeLimits, TheZoneIsWholeScreensAndTheListStopsWhenItsEndShows) {
    const float H = 320;
    EXPECT_EQ(swipeZoneHeight(0, H), H);
    EXPECT_EQ(swipeZoneHeight(H * 0.5f, H), H);
    EXPECT_EQ(swipeZoneHeight(H * 2.2f, H), 3 * H);
    EXPECT_EQ(swipeUpperLimit(100, 320, H), H / 2);  // shorter than the allowance: no scrolling
    EXPECT_EQ(swipeUpperLimit(1000, 320, H), H / 2 - 680);
}

}  // namespace
}  // namespace kap::test
