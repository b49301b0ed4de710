// Item info popups: what reaches the screen beneath while each opens and once it is open, and that only
// the close button closes them.
#include <gtest/gtest.h>

#include "scripts/widgets/Button.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

class ItemInfoTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    int taps = 0;
    ButtonPtr beneath;
    /// A button of the screen beneath, near the top-left corner (outside the boxes).
    void SetUp() override {
        beneath = Button::zone({.priority = 60, .at = {20.0f * GetParam(), 20.0f * GetParam()}, .size = {30.0f * GetParam(), 30.0f * GetParam()}});
        beneath->onTap([this] { ++taps; });
        h.runFrames(30);
    }
    void tapBeneath() {
        h.tapAt(20.0f * GetParam(), 20.0f * GetParam());
        h.runFrames(30);  // past the zone's spam delay
    }
};

TEST_P(ItemInfoTest, TheEquipmentInfoPopupLetsTouchesThroughOnlyWhileItOpens) {
    h.host.showEquipmentInfo({std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")});
    h.runFrames(2);
    h.tapAt(20.0f * GetParam(), 20.0f * GetParam());
    EXPECT_EQ(taps, 1) << "while opening";
    h.runSeconds(1);
    tapBeneath();
    EXPECT_EQ(taps, 1) << "open";
    EXPECT_TRUE(h.find("StoreEquipmentInfo"));
    EXPECT_TRUE(h.find("FadedBG_p"));
}

TEST_P(ItemInfoTest, TheItemInfoPopupKeepsTouchesFromTheScreenBeneathOnceOpen) {
    // Its swallowing zone lies behind everything, yet what lies beside its box never takes a touch.
    h.host.showStoreItemInfo({std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")});
    h.runSeconds(1);
    tapBeneath();
    tapBeneath();
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(h.find("StoreItemInfo"));  // a tap anywhere but its close button leaves it open
    ObjectId root = h.find("StoreItemInfo");
    for (ObjectId c : h.runtime.scene.children(root))
        for (GraphicId g : h.runtime.scene.graphics(c))
            if (h.runtime.scene.frameName(g) == "btn_close") h.tap(c);
    h.runSeconds(1);
    EXPECT_FALSE(h.find("StoreItemInfo"));
}

INSTANTIATE_TEST_SUITE_P(Scales, ItemInfoTest, ::testing::Values(1, 2), [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace kap::test
