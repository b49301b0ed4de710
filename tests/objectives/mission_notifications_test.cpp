// Mission banners: the completed objective's reward credited once after its flight, platinum flying lower
// than gold; the progress count and its texts when all are done.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

class MissionsHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    MissionControl control;
    const MissionControl& getMissionControl() override { return control; }
};

Mission mission(bool main, int type, int value, bool done = false) {
    Mission m;
    m.description = "OBJ_HOME_RUNS";
    m.targetOccurrences = 3;
    m.rewardType = type;
    m.rewardValue = value;
    m.mainObjective = main;
    m.isCompleted = done;
    return m;
}

TEST(MissionNotifications, TheRewardFliesOffAndIsCreditedOnceBeforeTheBannerLeaves) {
    for (int scale : {1, 2})
        for (int type : {0, 1}) {
            Harness h(480 * scale, 320 * scale);
            MissionsHost host(h.runtime, testHostConfig());
            host.control.venues = {{mission(true, type, 150)}};
            setGame(&host);
            ObjectId banner = h.runtime.scene.create("Given");
            ASSERT_TRUE(h.start("MissionComplete", {banner, 0.0, 0.0}));
            EXPECT_TRUE(h.runtime.scene.find("NotificationMessage"));
            ObjectId reward = h.runtime.scene.children(banner).at(0);
            h.runSeconds(1.95);
            EXPECT_TRUE(host.calls().empty()) << "nothing credited before the flight ends";
            EXPECT_NEAR(h.runtime.scene.position(reward).y, (type == 0 ? 50 : 80) * scale, 3.0 * scale) << "nearly landed (back ease-out)";
            h.runSeconds(0.1);
            const char* credit = type == 0 ? "updateGoldRewardCoins 150" : "updatePlatinumRewardCoins 150";
            EXPECT_EQ(host.calls(), std::vector<std::string>{credit});
            EXPECT_EQ(h.runtime.sound().played().back(), "audio/sfx/cash_register.wav");
            h.runSeconds(1.1);
            EXPECT_FALSE(h.runtime.scene.alive(banner));
            EXPECT_EQ(host.calls().size(), 1u);
            setGame(&h.host);
        }
}

TEST(MissionNotifications, TheProgressBannerCountsAndSaysWhenAllAreDone) {
    struct Case {
        int mainDone, bonusDone;
        bool main;
        const char* text;
    } cases[] = {
        {2, 0, true, "Main objectives: 2 of 5 done"},  {5, 0, true, "All main objectives done!"},
        {5, 9, false, "Bonus objectives: 9 of 10 done"}, {0, 10, false, "All bonus objectives done!"},
    };
    for (auto& c : cases) {
        Harness h;
        MissionsHost host(h.runtime, testHostConfig());
        std::vector<Mission> venue;
        for (int i = 0; i < 5; ++i) venue.push_back(mission(true, 0, 10, i < c.mainDone));
        for (int i = 0; i < 10; ++i) venue.push_back(mission(false, 0, 10, i < c.bonusDone));
        host.control.venues = {venue};
        setGame(&host);
        ObjectId banner = h.runtime.scene.create("Given");
        ASSERT_TRUE(h.start("MissionCompleteProgress", {banner, c.main ? 1.0 : 0.0}));
        std::string shown;
        for (GraphicId g : h.runtime.scene.graphics(banner))
            if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text) shown = gr->text->text;
        EXPECT_EQ(shown, c.text);
        h.runSeconds(2.1);
        EXPECT_FALSE(h.runtime.scene.alive(banner));
        setGame(&h.host);
    }
}

}  // namespace
}  // namespace kap::test
