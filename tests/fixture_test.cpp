// The fixture itself: a tap lands where the object takes touches, and a harness gives the game host back
// to whoever had it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "host/messages.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

TEST(FixtureTap, TapsTheCentreOfTheObjectsFirstZoneAtEachScale) {
    for (const int scale : {1, 2}) {
        Harness h(480 * scale, 320 * scale);
        Scene& scene = h.runtime.scene;
        // A zone hanging below and right of its object's position, as a top-left anchor makes it; a second
        // zone elsewhere on the same object is not the one tapped.
        ObjectId pad = scene.create("pad");
        scene.setPosition(pad, {100.0f * scale, 60.0f * scale});
        scene.addZone(pad, 40.0f * scale, 20.0f * scale, 10, {0, 0});
        scene.addZone(pad, 10.0f * scale, 10.0f * scale, 10, {1, 1});
        // Something in front of the object's own position: a tap there would reach it instead.
        ObjectId cover = scene.create("cover");
        scene.setPosition(cover, {100.0f * scale, 60.0f * scale});
        scene.addZone(cover, 4.0f * scale, 4.0f * scale, 5);
        std::vector<std::string> heard;
        for (ObjectId o : {pad, cover})
            h.runtime.sched.spawn([](std::vector<std::string>& heard, ObjectId o) -> Task {
                co_await wait(on<MsgTouch>(o, [&heard](const MsgTouch& t) {
                    if (t.event == TouchEvent::Up) heard.push_back(fmt::format("{},{}", t.x, t.y));
                }));
            }(heard, o));
        ASSERT_TRUE(h.tapTag("pad"));
        EXPECT_EQ(heard, (std::vector<std::string>{fmt::format("{},{}", 120 * scale, 70 * scale)})) << "scale " << scale;
        // An object without zones is tapped at its position.
        heard.clear();
        ObjectId bare = scene.create("bare");
        scene.setPosition(bare, {101.0f * scale, 61.0f * scale});
        h.tap(bare);
        EXPECT_EQ(heard, (std::vector<std::string>{fmt::format("{},{}", 101 * scale, 61 * scale)})) << "scale " << scale;
    }
}

TEST(FixtureHost, AHarnessGivesTheHostBackToTheOneBeforeIt) {
    EXPECT_EQ(currentGame(), nullptr);
    {
        Harness outer;
        EXPECT_EQ(currentGame(), &outer.host);
        { Harness inner; EXPECT_EQ(currentGame(), &inner.host); }
        EXPECT_EQ(currentGame(), &outer.host);
        EXPECT_EQ(&game(), &outer.host);
    }
    EXPECT_EQ(currentGame(), nullptr);
}

}  // namespace
}  // namespace kap::test
