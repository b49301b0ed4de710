// Main menu: layout at any menu scale, the entrance, and what each button asks of the host.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Stand-ins for the menus the buttons ask for: they record whether the main menu was already gone.
std::vector<std::string>* gArrivals = nullptr;
Task arrive(Args) {
    gArrivals->push_back(rt().scene.find("MainMenu") ? "menu still there" : "menu gone");
    co_return;
}

class MainMenuTest : public ScreenTest {
protected:
    std::vector<std::string> arrivals;
    void SetUp() override {
        gArrivals = &arrivals;
        for (auto name : {"Options", "VenueSelect", "MinigameSelect", "StoreMenu"}) h.runtime.modules.add(name, arrive);
    }
    ObjectId buttonAt(const std::string& frame) {
        for (auto& d : scene().drawList()) {
            auto* g = scene().graphic(d.graphic);
            if (g->frame == frame) return g->owner;
        }
        return {};
    }
};

TEST_F(MainMenuTest, EntranceTakesOneAndAHalfSecondsAndEndsTheTask) {
    ASSERT_TRUE(h.start("MainMenu"));
    ObjectId store = buttonAt("btn_store");
    EXPECT_FLOAT_EQ(h.screenPos(store).y, 160 + 300);
    h.runSeconds(1.45);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 6u);  // entrance and the five buttons
    h.runSeconds(0.1);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 5u);  // only the buttons' loops remain
    EXPECT_FLOAT_EQ(h.screenPos(store).y, 160);
}

TEST_F(MainMenuTest, EachNavigatingButtonClosesTheMenuBeforeAskingForItsMenu) {
    struct Case {
        const char* frame;
        const char* call;
    } cases[] = {{"settings", "loadMenu options"},
                 {"play", "loadMenu venue_select"},
                 {"btn_training", "loadMenu minigame_select"},
                 {"btn_store", "loadMenu shop_menu"}};
    for (auto& c : cases) {
        h.start("MainMenu");
        h.runSeconds(1.6);
        arrivals.clear();
        h.host.clearCalls();
        h.tap(buttonAt(c.frame));
        EXPECT_EQ(h.host.calls(), (std::vector<std::string>{c.call})) << c.frame;
        EXPECT_EQ(arrivals, (std::vector<std::string>{"menu gone"})) << c.frame;
        EXPECT_TRUE(h.runtime.console.contains("destroy Static Layer"));
        EXPECT_FALSE(h.find("StaticObj"));
    }
}

TEST_F(MainMenuTest, StoreTappedDuringTheEntranceClosesAtOnce) {
    h.start("MainMenu");
    h.runFrames(2);  // the buttons have had their first update; the rows are still low
    h.tap(buttonAt("btn_store"));
    EXPECT_TRUE(h.host.called("loadMenu shop_menu"));
    EXPECT_EQ(arrivals, (std::vector<std::string>{"menu gone"}));
    h.runSeconds(2);
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);  // the entrance was reclaimed with its objects
}

TEST_F(MainMenuTest, MoreGamesLeavesTheMenuUsable) {
    h.start("MainMenu");
    h.runSeconds(1.6);
    h.tap(buttonAt("btn_moregames"));
    EXPECT_TRUE(h.host.called("showMoreGames"));
    EXPECT_TRUE(h.find("MainMenu"));
    h.runFrames(30);
    h.tap(buttonAt("play"));
    EXPECT_TRUE(h.host.called("loadMenu venue_select"));
}

TEST(MainMenuLayout, TrainingAndStoreKeepUnscaledDistancesFromTheCentre) {
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{960, 640}, std::pair{1920, 1080}}) {
        Harness h(w, hgt);
        h.start("MainMenu");
        h.runSeconds(1.6);
        double s = h.host.menuScale();
        auto at = [&](const char* frame) {
            for (auto& d : h.runtime.scene.drawList())
                if (h.runtime.scene.graphic(d.graphic)->frame == frame) return h.screenPos(h.runtime.scene.graphic(d.graphic)->owner);
            return Vec2{-1, -1};
        };
        EXPECT_FLOAT_EQ(at("btn_training").x, w / 2.0f - 140);
        EXPECT_FLOAT_EQ(at("btn_store").x, w / 2.0f + 120);
        EXPECT_FLOAT_EQ(at("btn_store").y, hgt / 2.0f);
        EXPECT_FLOAT_EQ(at("settings").x, w - 50.0f);
        EXPECT_FLOAT_EQ(at("settings").y, 40);
        EXPECT_FLOAT_EQ(at("btn_moregames").y, hgt - 40.0f);
        EXPECT_NEAR(at("play").x, w - 50 * s, 1e-3);
        EXPECT_NEAR(at("play").y, hgt - 50 * s, 1e-3);
    }
}

TEST_F(MainMenuTest, HideWhenGoneOnlySaysSo) {
    h.start("MainMenu");
    h.runSeconds(1.6);
    // The menu's root is gone while its buttons are still up. (Two buttons lifted in one frame cannot
    // get here: the first handler takes the other button down before its handler would run.)
    scene().destroy(h.find("MainMenu"));
    ObjectId staticLayer = h.find("StaticObj");
    ASSERT_TRUE(staticLayer);
    h.host.clearCalls();
    h.runtime.console.clear();
    h.tap(buttonAt("settings"));
    EXPECT_EQ(h.runtime.console.lines(), (std::vector<std::string>{"Where'd options go?"}));
    EXPECT_TRUE(scene().alive(staticLayer));  // only says so: takes nothing down
    // Its menu is still asked for.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"loadMenu options"}));
    EXPECT_EQ(arrivals, (std::vector<std::string>{"menu gone"}));
}

}  // namespace
}  // namespace kap::test
