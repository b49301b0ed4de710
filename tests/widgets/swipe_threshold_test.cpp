// The swipe list's thresholds at menu scales 1 and 2: how far a touch may move and still be a tap, how
// long a finger may rest before its release throws no glide, and the spring back's easing and time.
#include <gtest/gtest.h>

#include <cmath>

#include "scripts/widgets/SwipeComponent.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class SwipeThresholdTest : public ::testing::TestWithParam<int> {
protected:
    const float s = float(GetParam());
    Harness h{480 * GetParam(), 320 * GetParam()};
    Scene& scene() { return h.runtime.scene; }
    ObjectId content = scene().create("content");
    SwipePtr list;
    std::vector<Vec2> taps;
    void SetUp() override {
        scene().setPosition(content, {240 * s, 160 * s});
        list = SwipeComponent::create(ScreenContext::current(), {.width = 410 * s, .height = 640 * s, .priority = 44, .content = content});
        list->onTap = [this](Vec2 at) { taps.push_back(at); };
    }
    float y() { return scene().position(content).y; }
    /// Down at (100, 250) design units, `moves` moves up of `step` pixels a frame apart, `rest` frames
    /// still, then up where the finger is.
    void touch(int moves, float step, int rest = 0) {
        float at = 250 * s;
        h.press(100 * s, at);
        h.runFrames(1);
        for (int i = 0; i < moves; ++i) {
            at -= step;
            h.moveTo(100 * s, at);
            h.runFrames(1);
        }
        h.runFrames(rest);
        h.release(100 * s, at);
        h.runFrames(1);
    }
};

TEST_P(SwipeThresholdTest, ATouchThatMovedTheListLessThanEightUnitsIsATap) {
    list->setUpperLimit(-2000 * s);
    struct Case {
        int moves;
        float units;  // each move, in design units
        bool tap;
    };
    const Case cases[] = {
        {0, 0, true},
        {1, 7.5f, true},   // just inside the slop
        {1, 8, false},     // exactly at it: a drag
        {2, 3.5f, true},   // 7 units in two moves
        {2, 4, false},     // 8 units in two moves
    };
    for (const Case& c : cases) {
        taps.clear();
        const float before = y();
        touch(c.moves, c.units * s);
        EXPECT_EQ(taps.size(), c.tap ? 1u : 0u) << c.moves << " x " << c.units << " units at scale " << s;
        h.runFrames(30);
        const float moved = c.moves * c.units * s;
        if (c.tap) {
            EXPECT_FLOAT_EQ(y(), before - moved) << "a tap throws no glide: " << c.units;
        } else {
            EXPECT_LT(y(), before - moved) << "a drag glides on: " << c.units;
        }
        for (int i = 0; i < 600 && list->velocity != 0; ++i) h.runFrames(1);
    }
}

TEST_P(SwipeThresholdTest, AFingerRestingSixFrameStepsAfterItsLastMoveStillThrowsAGlideSevenDoNot) {
    list->setUpperLimit(-2000 * s);
    // The frame of the last move is the first step without a drag: rests of five frames make six.
    for (const auto& [rest, glides] : {std::pair{0, true}, {5, true}, {6, false}, {20, false}}) {
        touch(3, 10 * s, rest);
        const float released = y();
        EXPECT_EQ(list->velocity != 0, glides) << "rest " << rest << " at scale " << s;
        h.runFrames(10);
        EXPECT_EQ(y() < released, glides) << "rest " << rest << " at scale " << s;
        for (int i = 0; i < 600 && list->velocity != 0; ++i) h.runFrames(1);
    }
}

TEST_P(SwipeThresholdTest, ADragPastTheLimitSpringsBackInHalfASecondEasedBackOut) {
    // Both limits at rest (H/2): any drag up ends past the upper one.
    touch(4, 10 * s);
    const float start = y(), limit = 160 * s, distance = limit - start;
    ASSERT_FLOAT_EQ(distance, 40 * s);
    const int frames = int(std::lround(SwipeComponent::kSpringSeconds / kDt));
    ASSERT_EQ(frames, 30);
    bool overshot = false;
    // The release's frame started the tween; each frame after it moves the content along the curve.
    for (int i = 1; i <= frames; ++i) {
        h.runFrames(1);
        const float expected = start + distance * ease(Ease::BackOut, float(i) / float(frames));
        EXPECT_NEAR(y(), expected, 0.01f * s) << "frame " << i << " at scale " << s;
        overshot = overshot || y() > limit + 1 * s;
    }
    EXPECT_TRUE(overshot) << "a back ease-out passes the limit before it settles";
    EXPECT_FLOAT_EQ(y(), limit);
    h.runFrames(1);
    EXPECT_FLOAT_EQ(scene().position(list->obj).y, limit) << "the list is set at the limit when the spring ends";
}

INSTANTIATE_TEST_SUITE_P(MenuScale, SwipeThresholdTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
