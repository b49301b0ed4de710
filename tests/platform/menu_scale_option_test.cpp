// A menu scale that does not follow from the size (kapwin --menu-scale): screens lay out at it, and a
// value out of range is held to the range.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

TEST(MenuScaleOption, ScreensLayOutAtTheScaleSetWhateverTheSize) {
    struct Case {
        double asked, scale;
        bool tapPlay;  // at the ends of the range the menu does not fit a 960x640 screen
    } cases[] = {{0, 2, true}, {1.5, 1.5, true}, {100, 8, false}, {0.01, 0.25, false}};
    for (const Case& c : cases) {
        HostConfig config = testHostConfig();
        config.menuScale = c.asked;
        Harness h(960, 640, config);
        EXPECT_DOUBLE_EQ(h.host.menuScale(), c.scale) << c.asked;
        if (!c.tapPlay) continue;
        h.host.loadMenu("main_menu");
        h.runSeconds(2);
        // Play rests 50 design units in from the bottom-right corner, and leads to the venue map.
        h.tapAt(float(960 - 50 * c.scale), float(640 - 50 * c.scale));
        h.runSeconds(1);
        EXPECT_TRUE(h.host.called("loadMenu venue_select")) << c.asked;
    }
}

}  // namespace
}  // namespace kap::test
