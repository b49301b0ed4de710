// Swipe list: drags move the content with the finger, a flick glides and decays, glides stop at the
// limits, drags released beyond a limit spring back, a finger held still gives no flick, a cancel within
// the limits leaves the list, and a touch during a glide stops it; at two screen sizes.
#include <gtest/gtest.h>

#include "scripts/widgets/SwipeComponent.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

struct Size {
    int w, h;
};

class SwipeTest : public ::testing::TestWithParam<Size> {
protected:
    Harness h{GetParam().w, GetParam().h};
    float H = float(GetParam().h), W = float(GetParam().w);
    ObjectId content;
    SwipePtr list;

    /// A list whose upper limit lets it travel `travel` pixels up from its start.
    void make(float travel) {
        content = h.runtime.scene.create("Content");
        h.runtime.scene.setPosition(content, {W / 2, H / 2});
        list = SwipeComponent::create({.width = W, .height = swipeZoneHeight(H + travel, H), .priority = 49, .objects = content});
        list->setUpperLimit(H / 2 - travel);
        h.runFrames(1);
    }
    float y() { return h.runtime.scene.position(content).y; }
    float listY() { return h.runtime.scene.position(list->obj).y; }
    /// Press, `steps` moves of `step` pixels up, one per frame, `still` frames held, then release.
    void drag(float step, int steps, int still = 0, float x = 100, float from = 200) {
        h.press(x, from);
        h.runFrames(1);
        for (int i = 1; i <= steps; ++i) {
            h.moveTo(x, from - step * float(i));
            h.runFrames(1);
        }
        h.runFrames(still);
        h.release(x, from - step * float(steps));
        h.runFrames(1);
    }
};

TEST_P(SwipeTest, AFlickOfTenPixelsGlides118StepsAbout238Pixels) {
    make(5000);
    drag(10, 1);
    EXPECT_FLOAT_EQ(y(), H / 2 - 10);
    EXPECT_FLOAT_EQ(list->velocity, 10);
    int steps = 0;
    float before = y();
    for (int i = 0; i < 200; ++i) {
        h.runFrames(1);
        if (y() != before) ++steps;
        before = y();
    }
    EXPECT_EQ(steps, 118);
    EXPECT_NEAR(H / 2 - 10 - y(), 238.06, 0.05);
    EXPECT_EQ(list->velocity, 0);
    EXPECT_EQ(h.runtime.scene.position(content).x, W / 2);  // the content's x is its own
}

TEST_P(SwipeTest, AFingerHeldStillForSevenStepsGivesNoGlide) {
    make(5000);
    drag(10, 2, 7);
    const float at = y();
    EXPECT_FLOAT_EQ(at, H / 2 - 20);
    h.runFrames(30);
    EXPECT_FLOAT_EQ(y(), at);
    // Six still steps still flick.
    drag(10, 2, 5);
    const float at2 = y();
    h.runFrames(30);
    EXPECT_LT(y(), at2 - 50);
}

TEST_P(SwipeTest, AGlidePastTheUpperLimitStopsExactlyThereOnTheNextStep) {
    make(100);
    drag(30, 3);  // 90 up; the glide goes on at 30 a step
    h.runFrames(1);
    EXPECT_FLOAT_EQ(listY(), H / 2 - 90 - 28.8f);  // beyond the limit now
    h.runFrames(1);
    EXPECT_FLOAT_EQ(listY(), H / 2 - 100);
    EXPECT_FLOAT_EQ(y(), H / 2 - 100);
    h.runFrames(20);
    EXPECT_FLOAT_EQ(y(), H / 2 - 100);  // no bounce
    EXPECT_EQ(h.runtime.scene.position(list->obj).x, 0);
}

TEST_P(SwipeTest, AGlideDownPastTheStartStopsThereOnTheNextStep) {
    make(5000);
    drag(25, 4, 7);  // up 100, held still: no glide
    ASSERT_FLOAT_EQ(y(), H / 2 - 100);
    drag(-30, 3);  // down 90, within the limits, and flicked down
    EXPECT_FLOAT_EQ(listY(), H / 2 - 10);
    h.runFrames(1);
    EXPECT_FLOAT_EQ(listY(), H / 2 - 10 + 28.8f) << "beyond the lower limit now";
    h.runFrames(1);
    EXPECT_FLOAT_EQ(listY(), H / 2);
    h.runFrames(20);
    EXPECT_FLOAT_EQ(y(), H / 2);
}

TEST_P(SwipeTest, AShortListSpringsBackFromEitherEndInHalfASecond) {
    make(0);  // upper limit = lower limit: a drag moves it, release springs it back
    for (float step : {12.0f, -12.0f}) {
        drag(step, 4);
        EXPECT_NE(y(), H / 2);
        h.runSeconds(0.25);
        EXPECT_NE(y(), H / 2) << "still springing";
        h.runSeconds(0.3);
        EXPECT_FLOAT_EQ(y(), H / 2);
        EXPECT_FLOAT_EQ(listY(), H / 2);
        h.runFrames(30);
        EXPECT_FLOAT_EQ(y(), H / 2);
    }
}

TEST_P(SwipeTest, ACancelWithinTheLimitsLeavesTheListWithoutGliding) {
    make(5000);
    h.press(100, 200);
    h.runFrames(1);
    h.moveTo(100, 180);
    h.runFrames(1);
    h.cancel();
    h.runFrames(1);
    const float at = y();
    EXPECT_FLOAT_EQ(at, H / 2 - 20);
    h.runFrames(30);
    EXPECT_FLOAT_EQ(y(), at);
}

TEST_P(SwipeTest, ATouchDuringAGlideStopsIt) {
    make(5000);
    drag(20, 2);
    h.runFrames(5);
    EXPECT_NE(list->velocity, 0);
    h.tapAt(100, 100);
    const float at = y();
    h.runFrames(30);
    EXPECT_FLOAT_EQ(y(), at);
}

TEST_P(SwipeTest, TheZoneIsAtLeastOneScreenHighAndGoesWithDestroy) {
    EXPECT_EQ(swipeZoneHeight(0, H), H);
    EXPECT_EQ(swipeZoneHeight(H * 0.5f, H), H);
    EXPECT_EQ(swipeZoneHeight(H * 2.2f, H), 3 * H);
    EXPECT_EQ(swipeUpperLimit(100, 320, H), H / 2);  // shorter than the allowance: no scrolling
    EXPECT_EQ(swipeUpperLimit(1000, 320, H), H / 2 - 680);
    make(0);
    const Rect zone = h.runtime.scene.zoneRect(list->zone);
    EXPECT_FLOAT_EQ(zone.y, 0);
    EXPECT_FLOAT_EQ(zone.x, 0);
    EXPECT_GE(zone.h, H);
    SwipeComponent::destroy();
    EXPECT_FALSE(h.find("SwipeComponent"));
    h.runFrames(2);  // its loop is gone with it
}

INSTANTIATE_TEST_SUITE_P(Sizes, SwipeTest, ::testing::Values(Size{480, 320}, Size{960, 640}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
}  // namespace kap::test
