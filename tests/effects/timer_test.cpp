// Countdown: three numbers 0.7 s apart, then one MsgContinueGame, and the object left as it was given.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

TEST(Countdown, ShowsThreeTwoOneThenLetsPlayGoOnOnce) {
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{960, 640}}) {
        Harness h(w, hgt);
        int continues = 0;
        // The counter comes in as a parameter, not a capture: the lambda object dies at the end of
        // this statement, while the coroutine frame keeps its parameters.
        h.runtime.sched.spawn([](int& n) -> Task {
            for (;;) {
                co_await wait(onAny<MsgContinueGame>(kGameReceiver));
                ++n;
            }
        }(continues));
        ObjectId object = h.runtime.scene.create("CountdownObject");
        ASSERT_TRUE(h.start("timer", {object}));
        EXPECT_TRUE(h.runtime.console.contains("Count Down Timer"));
        auto shown = [&] {
            auto graphics = h.runtime.scene.graphics(object);
            return graphics.empty() ? std::string() : h.runtime.scene.graphic(graphics[0])->text->text;
        };
        std::vector<std::string> seen;
        // Samples before each frame, so it sees the states after 0 to 124 frames. 125 frames are
        // 2.083 s, just short of 2.1 s (126 frames), where the third number ends; the two further
        // frames below cross that point.
        for (int frame = 0; frame < 125; ++frame) {
            if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
            h.runFrames(1);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"})) << w;
        EXPECT_EQ(continues, 0) << "not before 2.1 s";
        h.runFrames(2);
        EXPECT_EQ(continues, 1);
        EXPECT_TRUE(h.host.called("MsgContinueGame"));
        EXPECT_EQ(h.screenPos(object), (Vec2{w / 2.0f, hgt / 2.0f}));
        EXPECT_EQ(h.runtime.scene.alpha(object), 1);
        EXPECT_EQ(h.runtime.scene.scale(object), (Vec2{1, 1}));
        EXPECT_TRUE(h.runtime.scene.graphics(object).empty());
        // Longer than a whole 2.1 s countdown, so a second run would have sent its message by now.
        h.runSeconds(3);
        EXPECT_EQ(continues, 1);
    }
}

TEST(Countdown, EachNumberGrowsToThreeTimesItsSizeWhileItFades) {
    Harness h;
    ObjectId object = h.runtime.scene.create("CountdownObject");
    h.start("timer", {object});
    h.runFrames(30);  // 0.5 s: faded out, and two thirds through the growth
    EXPECT_NEAR(h.runtime.scene.alpha(object), 0, 1e-3);
    // A steady growth from 1 to 3 over 0.7 s would be about 2.43 here (1 + 2 × 0.5 / 0.7), under
    // the lower bound.
    const float grown = h.runtime.scene.scale(object).x;
    EXPECT_GT(grown, 2.5f);
    EXPECT_LT(grown, 3.0f);
    h.runFrames(11);  // 0.68 s: nearly three times
    EXPECT_NEAR(h.runtime.scene.scale(object).x, 3, 0.01);
}

}  // namespace
}  // namespace kap::test
