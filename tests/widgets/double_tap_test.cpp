// A fast second tap on a button whose tap opens a popup: the popup opens, stays open, and the button
// still works afterwards; at several intervals between the taps and at menu scale 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

class DoubleTapTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    Scene& scene() { return h.runtime.scene; }

    /// Two taps at a point, the second pressed `gap` frames after the first's release.
    void doubleTap(Vec2 at, int gap) {
        h.press(at.x, at.y);
        h.runFrames(1);
        h.release(at.x, at.y);
        h.runFrames(gap);
        h.press(at.x, at.y);
        h.runFrames(1);
        h.release(at.x, at.y);
        h.runFrames(1);
    }
    int count(const std::string& call) const { return int(std::count(h.host.calls().begin(), h.host.calls().end(), call)); }
    ObjectId child(ObjectId parent, const std::string& tag) {
        for (ObjectId c : scene().children(parent))
            if (scene().tag(c) == tag) return c;
        return {};
    }
};

// From a tap every frame to taps a third of a second apart, all within the popup's opening.
constexpr int kGaps[] = {1, 2, 5, 10, 20};

TEST_P(DoubleTapTest, ADoubleTapOnAStorePriceButtonOpensThePurchasePopupAndLeavesTheButtonWorking) {
    for (int gap : kGaps) {
        const std::string what = fmt::format("gap {} (scale {})", gap, GetParam());
        h.host.disableStoreTutorial();
        h.host.loadMenu("shop_menu");
        h.runSeconds(1.5);
        const ObjectId price = child(child(h.find("StoreList"), "StoreItem"), "purchaseButton");
        ASSERT_TRUE(price) << what;
        const Vec2 at = h.screenPos(price);
        doubleTap(at, gap);
        h.runSeconds(1.5);
        EXPECT_TRUE(h.find("StorePurchasePopup")) << what << ": closed by the second tap";
        EXPECT_EQ(h.runtime.sound().played(), std::vector<std::string>{art::sound::menu_click}) << what;
        // Closed by a tap beside its box, then a single tap on the same button opens it again.
        h.tapAt(5, 5);
        h.runSeconds(1.5);
        ASSERT_FALSE(h.find("StorePurchasePopup")) << what;
        h.tapAt(at.x, at.y);
        h.runSeconds(1.5);
        EXPECT_TRUE(h.find("StorePurchasePopup")) << what << ": the price button is dead";
        h.tapAt(5, 5);
        h.runSeconds(1.5);
        EXPECT_TRUE(std::none_of(h.host.calls().begin(), h.host.calls().end(), [](const std::string& c) { return c.starts_with("purchaseItem"); }))
            << what;
        h.host.loadMenu("main_menu");
        h.runSeconds(2);
        h.host.clearCalls();
        h.runtime.sound().clearPlayed();
    }
}

TEST_P(DoubleTapTest, ADoubleTapOnAVenueMarkerOpensItsPopupOnce) {
    for (int gap : kGaps) {
        const std::string what = fmt::format("gap {} (scale {})", gap, GetParam());
        h.host.loadMenu("venue_select");
        h.runSeconds(3);
        // The first venue's touch zone: the map's first child with a zone and nothing drawn.
        ObjectId marker;
        for (ObjectId c : scene().children(h.find("MapObject")))
            if (!marker && !scene().zones(c).empty() && scene().graphics(c).empty()) marker = c;
        ASSERT_TRUE(marker) << what;
        h.host.clearCalls();
        doubleTap(h.screenPos(marker), gap);
        h.runSeconds(1.5);
        EXPECT_EQ(count("showVenuePopup 0"), 1) << what;
        EXPECT_EQ(count("killCoroutine VenuePopup"), 0) << what << ": closed by the second tap";
        EXPECT_TRUE(h.find("VenuePopup")) << what;
        h.tapAt(5, 5);  // beside its box, now that it has opened
        h.runSeconds(1);
        EXPECT_FALSE(h.find("VenuePopup")) << what;
        h.host.loadMenu("main_menu");
        h.runSeconds(2);
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, DoubleTapTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("x{}", info.param); });

}  // namespace
}  // namespace kap::test
