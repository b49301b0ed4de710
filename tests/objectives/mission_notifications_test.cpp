// Mission banners: the completed objective's reward credited once after its flight, platinum flying lower
// than gold; the progress count and its texts when all are done.
#include <gtest/gtest.h>

#include <optional>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Plays the mission banners against a host whose missions the test fills in itself. The override
// hands out control by reference, so what a test stores there before starting a banner is what the
// host reports. Each test builds a harness, puts this host on the same runtime, makes it the
// current game with setGame, starts the banner module on an object of its own and runs the clock.
// Results are read from the scene and from the host's recorded calls. The harness's own host is
// set again before this one goes out of scope, so the game pointer never outlives its target.
class MissionsHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    MissionControl control;
    const MissionControl& getMissionControl() override { return control; }
};

// A type of 0 pays gold and 1 pays platinum, as the expected credit calls show.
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
    // Both screen sizes run the same script; positions and tolerance grow with the scale.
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
            // The credit is pinned between 1.95 and 2.05 seconds: nothing before, exactly one call
            // after the next 0.1.
            h.runSeconds(1.95);
            EXPECT_TRUE(host.calls().empty()) << "nothing credited before the flight ends";
            // Larger y is lower on the screen. At scale 2 the platinum is expected at 160, give or
            // take 6.
            EXPECT_NEAR(h.runtime.scene.position(reward).y, (type == 0 ? 50 : 80) * scale, 3.0 * scale) << "nearly landed (back ease-out)";
            h.runSeconds(0.1);
            const char* credit = type == 0 ? "updateGoldRewardCoins 150" : "updatePlatinumRewardCoins 150";
            // Compares the whole list, so a second credit or any other recorded call fails too.
            EXPECT_EQ(host.calls(), std::vector<std::string>{credit});
            EXPECT_EQ(h.runtime.sound().played().back(), "audio/sfx/cash_register.wav");
            h.runSeconds(1.1);
            EXPECT_FALSE(h.runtime.scene.alive(banner));
            // Asked again once the banner is gone, since its end must not credit the reward a
            // second time.
            EXPECT_EQ(host.calls().size(), 1u);
            setGame(&h.host);
        }
}

TEST(MissionNotifications, TheBannerSaysTheObjectiveIsCompleteInsideItsBoxClearOfTheReward) {
    for (int scale : {1, 2}) {
        Harness h(480 * scale, 320 * scale);
        MissionsHost host(h.runtime, testHostConfig());
        Mission m = mission(true, 0, 1500);
        m.description = "OBJ_STREAK_DISTANCE";  // a long name, on two lines
        m.endTarget = 300;
        host.control.venues = {{m}};
        setGame(&host);
        ObjectId banner = h.runtime.scene.create("Given");
        ASSERT_TRUE(h.start("MissionComplete", {banner, 0.0, 0.0}));
        h.runSeconds(0.6);  // landed
        // Each stays empty until its item is drawn, so a missing part fails the ASSERT below
        // before anything is dereferenced.
        std::optional<Rect> box, complete, amount, name;
        for (const DrawItem& item : h.runtime.scene.drawList()) {
            const Graphic* g = h.runtime.scene.graphic(item.graphic);
            const Rect r = h.runtime.scene.screenRect(item.graphic);
            // The box is known by its frame name, so it is looked for before items without text
            // are skipped.
            if (h.runtime.scene.frameName(item.graphic) == "box_small_important") box = r;
            if (!g->text) continue;
            if (g->text->text == host.getLocalizedText("OBJECTIVE_COMPLETE")) complete = r;
            else if (g->text->text == "1500") amount = r;
            else name = r;
        }
        ASSERT_TRUE(box && complete && amount && name) << scale;
        // Touching edges still count as inside.
        auto inside = [](Rect a, Rect b) { return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h; };
        // A gap along one axis is enough, and touching edges count as apart.
        auto apart = [](Rect a, Rect b) { return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y; };
        EXPECT_TRUE(inside(*complete, *box)) << scale;
        EXPECT_TRUE(apart(*complete, *amount)) << scale << ": under the reward, not over it";
        EXPECT_TRUE(apart(*complete, *name)) << scale;
        // That makes 2.1 seconds since the start, after the credit and before the banner leaves.
        h.runSeconds(1.5);  // the reward has flown and been credited
        bool stillSaid = false;
        for (GraphicId g : h.runtime.scene.graphics(banner))
            if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text && gr->text->text == host.getLocalizedText("OBJECTIVE_COMPLETE"))
                stillSaid = true;
        EXPECT_TRUE(stillSaid) << scale;
        setGame(&h.host);
    }
}

TEST(MissionNotifications, TheProgressBannerCountsAndSaysWhenAllAreDone) {
    // The third case has all five main objectives done but only nine bonus ones, so a count that
    // mixed the two kinds would show.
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
        // The first mainDone missions are marked complete: with 2, those at 0 and 1. The totals of
        // 5 and 10 are the ones in the texts.
        for (int i = 0; i < 5; ++i) venue.push_back(mission(true, 0, 10, i < c.mainDone));
        for (int i = 0; i < 10; ++i) venue.push_back(mission(false, 0, 10, i < c.bonusDone));
        host.control.venues = {venue};
        setGame(&host);
        ObjectId banner = h.runtime.scene.create("Given");
        // The second argument chooses the kind to count: 1.0 for main, 0.0 for bonus.
        ASSERT_TRUE(h.start("MissionCompleteProgress", {banner, c.main ? 1.0 : 0.0}));
        // Stays empty if the banner has no text, which then fails the comparison.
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
