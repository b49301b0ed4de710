// Main menu: layout at any menu scale, the entrance, and what each button asks of the host.
#include <gtest/gtest.h>

#include <map>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Stand-ins for the menus the buttons ask for: they record whether the main menu was already gone.
std::vector<std::string>* gArrivals = nullptr;
Task arrive(Args) {
    gArrivals->push_back(rt().scene.find("MainMenu") ? "menu still there" : "menu gone");
    co_return;
}

constexpr std::pair<const char*, const char*> kStandIns[] = {
    {"Options", "options"}, {"VenueSelect", "venue_select"}, {"MinigameSelect", "minigame_select"}, {"StoreMenu", "shop_menu"}};

class MainMenuTest : public ScreenTest {
protected:
    std::vector<std::string> arrivals;
    void SetUp() override {
        gArrivals = &arrivals;
        for (auto [name, opener] : kStandIns) h.runtime.modules.add(name, opener, arrive);
    }
    ObjectId buttonAt(const std::string& frame) {
        for (auto& d : scene().drawList()) {
            auto* g = scene().graphic(d.graphic);
            if (scene().name(g->frame) == frame) return g->owner;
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

// The layout is in design units, so it keeps its shape at every size: at a menu scale of 2 pixel offsets
// once made Training and Store overlap each other and the figure.
TEST(MainMenuLayout, ButtonsNeverOverlapEachOtherTheLogoOrTheFigureFrom480x320To2560x1440) {
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{800, 480}, std::pair{960, 540}, std::pair{1024, 768},
                          std::pair{1280, 720}, std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{2560, 1440}}) {
        Harness h(w, hgt);
        h.start("MainMenu");
        h.runSeconds(1.6);
        const float s = float(h.host.menuScale());
        const std::string size = std::to_string(w) + "x" + std::to_string(hgt);
        auto& scene = h.runtime.scene;
        std::map<std::string, Rect> parts;
        auto grow = [](Rect a, Rect b) {
            if (a.w <= 0) return b;
            float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
            return Rect{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
        };
        for (auto& d : scene.drawList()) {
            const Graphic* g = scene.graphic(d.graphic);
            const std::string frame(scene.name(g->frame));
            if (scene.name(g->asset) == "xml_resources/sprite_guy.xml") parts["figure"] = grow(parts["figure"], scene.screenRect(d.graphic));
            else if (frame == "logo" || frame == "logo_pro") parts["logo"] = grow(parts["logo"], scene.screenRect(d.graphic));
            else if (frame != "background") parts[frame] = scene.screenRect(d.graphic);
        }
        for (const char* name : {"settings", "btn_moregames", "play", "btn_training", "btn_store", "logo", "figure"})
            ASSERT_TRUE(parts.count(name)) << name << " at " << size;
        // The logo stands over the figure's head and may bleed off the top, as drawn; buttons may not.
        for (auto& [name, r] : parts) {
            if (name == "logo" || name == "figure") continue;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= hgt) << name << " leaves the screen at " << size;
            for (auto& [other, q] : parts) {
                if (name == other) continue;
                bool overlap = r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h;
                EXPECT_FALSE(overlap) << name << " overlaps " << other << " at " << size;
            }
        }
        // Distances from the centre and the corners grow with the menu scale.
        auto centre = [&](const char* name) { return Vec2{parts[name].x + parts[name].w / 2, parts[name].y + parts[name].h / 2}; };
        EXPECT_NEAR(centre("btn_training").x, w / 2.0f - 140 * s, 0.5f) << size;
        EXPECT_NEAR(centre("btn_store").x, w / 2.0f + 120 * s, 0.5f) << size;
        EXPECT_NEAR(centre("settings").x, w - 50 * s, 0.5f) << size;
        EXPECT_NEAR(centre("btn_moregames").y, hgt - 40 * s, 0.5f) << size;
        EXPECT_NEAR(centre("play").x, w - 50 * s, 0.5f) << size;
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
