// One way out of every registered screen and popup, at menu scale 1 and 2. Each control a player can tap
// is first tapped alone, to learn what it asks of the host, what is on screen after it, and whether its
// screen goes (a way out). Then, for every way out:
//   - any other control (or the same way again) tapped during its closing does nothing: the host is
//     asked exactly what the way alone asks and the screen ends up the same;
//   - a way out taken just after another control (a tab, a toggle, a price) still leads where it says;
//     (unless that control covered it with a popup);
// and after each the main menu is still reachable by taps.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/fixture.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"
#include "tests/reach_main_menu.h"

namespace kap::test {
namespace {

struct Row {
    std::string module;
    int scale;
};

std::vector<Row> rows() {
    std::vector<Row> out;
    for (const auto& def : detail::moduleDefs()) {
        // Effects run on an object play hands them; they have no way out of their own.
        if (def.spec.sampleObject) continue;
        for (int scale : {1, 2}) out.push_back({def.spec.name, scale});
    }
    return out;
}

constexpr double kOpening = 3.0, kClosing = 3.0;

/// What is on screen, in draw order: each graphic's asset, frame and text.
std::vector<std::string> onScreen(const Harness& h) {
    const Scene& scene = h.runtime.scene;
    std::vector<std::string> out;
    for (const DrawItem& d : scene.drawList()) {
        const Graphic* g = scene.graphic(d.graphic);
        out.push_back(fmt::format("{}|{}|{}", scene.assetName(d.graphic), scene.frameName(d.graphic), g && g->text ? g->text->text : ""));
    }
    return out;
}

/// Whether `part` appears in `all` in its order, other entries between.
bool inOrder(const std::vector<std::string>& part, const std::vector<std::string>& all) {
    size_t k = 0;
    for (const std::string& x : all)
        if (k < part.size() && x == part[k]) ++k;
    return k == part.size();
}

class OneWayOut : public ::testing::TestWithParam<Row> {
protected:
    struct Control {
        Vec2 at;
        bool wayOut = false;
        std::vector<std::string> calls;   // what it asks of the host, tapped alone
        std::vector<std::string> screen;  // what is on screen after its closing
    };

    std::unique_ptr<Harness> open() {
        auto h = std::make_unique<Harness>(480 * GetParam().scale, 320 * GetParam().scale);
        h->host.addGoldCoins(100000);  // enough that a price tapped leads on rather than to a shortfall
        h->host.addPlatinumCoins(1000);
        h->host.disableStoreTutorial();  // its popup would cover the store's own controls
        const ModuleSpec* spec = h->runtime.modules.spec(GetParam().module);
        EXPECT_TRUE(h->start(GetParam().module, spec ? Args(spec->sample) : Args{}));
        h->runSeconds(kOpening);
        h->host.clearCalls();
        return h;
    }
    /// Each control tapped alone on a screen of its own (the same screen, opened the same way, has the
    /// same controls); the tap is followed by as many frames as a second tap takes, then the closing.
    std::vector<Control> controls() {
        std::vector<Control> out;
        const size_t count = tappables(open()->runtime).size();
        for (size_t i = 0; i < count; ++i) {
            auto h = open();
            const Tappable c = tappables(h->runtime).at(i);
            const ObjectId owner = h->runtime.scene.zone(c.zone)->owner;
            h->tapAt(c.at.x, c.at.y);
            h->runFrames(3);
            h->runSeconds(kClosing);
            out.push_back({c.at, !h->runtime.scene.alive(owner), h->host.calls(), onScreen(*h)});
        }
        return out;
    }
    static void expectReachable(Harness& h, const std::string& row) {
        const Reached reached = reachMainMenu(h.runtime, [&h](Vec2 at) { h.tapAt(at.x, at.y); }, [&h](double s) { h.runSeconds(s); });
        EXPECT_NE(reached, Reached::Stuck) << row << ": the main menu cannot be reached by taps";
    }
};

TEST_P(OneWayOut, TheFirstWayOutWinsAndTheMainMenuStaysReachable) {
    const std::vector<Control> all = controls();
    for (size_t a = 0; a < all.size(); ++a) {
        if (!all[a].wayOut) continue;
        for (size_t b = 0; b < all.size(); ++b) {
            const std::string row = fmt::format("way out ({}, {}), then ({}, {})", all[a].at.x, all[a].at.y, all[b].at.x, all[b].at.y);
            auto h = open();
            h->tapAt(all[a].at.x, all[a].at.y);
            h->tapAt(all[b].at.x, all[b].at.y);  // a frame after the first tap's release: it is closing
            h->runSeconds(kClosing);
            EXPECT_EQ(h->host.calls(), all[a].calls) << row;
            EXPECT_EQ(onScreen(*h), all[a].screen) << row;
            expectReachable(*h, row);
        }
    }
}

TEST_P(OneWayOut, AWayOutTakenJustAfterAnotherControlStillLeads) {
    const std::vector<Control> all = controls();
    for (size_t a = 0; a < all.size(); ++a) {
        if (!all[a].wayOut) continue;
        for (size_t b = 0; b < all.size(); ++b) {
            if (all[b].wayOut) continue;
            const std::string row = fmt::format("({}, {}), then way out ({}, {})", all[b].at.x, all[b].at.y, all[a].at.x, all[a].at.y);
            auto h = open();
            const ZoneId way = tappables(h->runtime).at(a).zone;
            h->tapAt(all[b].at.x, all[b].at.y);
            // A control that opens a popup over the screen covers the way out: the popup's own rows cover that.
            if (h->runtime.scene.zoneAt(all[a].at.x, all[a].at.y) != way) continue;
            h->tapAt(all[a].at.x, all[a].at.y);
            h->runSeconds(kClosing);
            EXPECT_TRUE(inOrder(all[a].calls, h->host.calls())) << row << ": the way out did not lead where it does alone";
            expectReachable(*h, row);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, OneWayOut, ::testing::ValuesIn(rows()), [](const auto& info) {
    return info.param.module + "_x" + std::to_string(info.param.scale);
});

}  // namespace
}  // namespace kap::test

namespace kap::test {
namespace {

// A screen with two ways out whose closing slides a panel for half a second.
class TwoWayScreen final : public Screen {
public:
    std::vector<std::string> log;
    ObjectId panel;

    Task show() override {
        panel = runtime.scene.create("TwoWayPanel");
        Button::create(art::sprite_menu::btn_green, {.parent = panel, .at = {100, 100}})->onTouchUp = wayOut([this] { log.push_back("a"); });
        Button::create(art::sprite_menu::btn_red, {.parent = panel, .at = {300, 100}})->onTouchUp = wayOut([this] { log.push_back("b"); });
        co_return;
    }
    Task hide() override {
        co_await ActionHelper::waitForAction(runtime.actions.moveBy(panel, 0, 0, 0.5, Ease::QuadIn));
        runtime.scene.destroy(panel);
    }
};

TEST_F(ScreenTest, AClosingCutOffLeavesTheScreenUsableAndTheWayOutIsTakenOnce) {
    auto screen = std::make_shared<TwoWayScreen>();
    h.runtime.sched.spawn(screen->show());
    h.runFrames(2);
    h.tapAt(100, 100);
    EXPECT_TRUE(screen->leaving());
    // The closing's tween goes with its object: the task that waited for it is ended without resuming.
    ObjectId panel = screen->panel;
    screen->panel = scene().create("TwoWayPanel2");
    scene().destroy(panel);
    h.runFrames(2);
    EXPECT_FALSE(screen->leaving()) << "a leaving flag outlived the task that set it";
    EXPECT_FALSE(h.find("LeavingBlocker")) << "the zone that takes every touch outlived its closing";
    EXPECT_TRUE(screen->log.empty());

    // Usable again: a new way out is taken, once, however often it is tapped.
    ObjectId again = scene().create("TwoWayButtons");
    Screen::Way way = [&log = screen->log] { log.push_back("again"); };
    Button::create(art::sprite_menu::btn_green, {.parent = again, .at = {100, 100}})->onTouchUp = [screen, way]() -> Task {
        co_await screen->leave(way);
    };
    h.runFrames(1);
    h.tapAt(100, 100);
    h.tapAt(100, 100);
    h.runSeconds(1);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"again"}));
    EXPECT_FALSE(screen->leaving());
}

}  // namespace
}  // namespace kap::test

namespace kap::test {
namespace {

// The faults the one-way-out rule removes, by name: the first tap, a second tap during its closing (or
// just after it), and what the host must have been asked, at menu scale 1 and 2.
class NamedWaysOut : public ::testing::TestWithParam<int> {};

TEST_P(NamedWaysOut, TheFirstWayTakenIsTheOneCarriedOut) {
    const float s = float(GetParam());
    struct Case {
        const char* name;
        const char* module;
        std::function<void(Harness&)> first, second;
        std::vector<std::string> calls;
    };
    auto tag = [](const char* t) { return [t](Harness& h) { ASSERT_TRUE(h.tapTag(t)) << t; }; };
    auto at = [s](float x, float y) { return [=](Harness& h) { h.tapAt(x * s, y * s); }; };
    auto storeTab = [](Harness& h) {
        std::vector<ObjectId> tabs;
        for (ObjectId c : h.runtime.scene.children(h.find("StoreTabs")))
            if (h.runtime.scene.tag(c) == "storeTab") tabs.push_back(c);
        ASSERT_GT(tabs.size(), 3u);
        h.tap(tabs[3]);
    };
    const Case cases[] = {
        {"store: a tab, then Home while the lists change", "StoreMenu", storeTab, tag("homeButton"),
         {"killStoreRoutine", "loadMenu main_menu"}},
        {"pause: Resume, then Restart in the slide", "PauseMenu", tag("buttonResume"), tag("buttonReplay"), {"killStoreRoutine", "resumeGame"}},
        {"power-ups: Close, then Play Ball", "PowerUpSummary", at(20, 20), tag("ContinueButton"), {"killCoroutine PowerupSummary"}},
        {"power-ups: Play Ball, then Close", "PowerUpSummary", tag("ContinueButton"), at(20, 20),
         {"startKapwinDada"}},
        {"results: Main menu, then Venues", "ResultsMenu", tag("buttonMainMenu"), tag("buttonVenues"), {"quitGame main_menu"}},
    };
    for (const Case& c : cases) {
        Harness h(480 * GetParam(), 320 * GetParam());
        h.host.disableStoreTutorial();
        h.host.disablePowerupTutorial();
        h.host.setTutorialComplete("main_01");
        h.host.profile().setSetting("tutorials", "0");  // play starts without the help page first
        ASSERT_TRUE(h.start(c.module, Args(h.runtime.modules.spec(c.module)->sample)));
        h.runSeconds(3);
        h.host.clearCalls();
        c.first(h);
        c.second(h);
        h.runSeconds(3);
        // What play's start or a menu's opening asks in turn is not this rule's business.
        std::vector<std::string> calls = h.host.calls();
        calls.resize(std::min(calls.size(), c.calls.size()));
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_FALSE(h.find(c.module == std::string("ResultsMenu") ? "GameOverMenu" : c.module)) << c.name << ": the screen stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, NamedWaysOut, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test

namespace kap::test {
namespace {

TEST_F(ScreenTest, APopupOpenedWhileAScreenLeavesStaysBehindItsZoneAndThenInFrontOfTheRest) {
    auto screen = std::make_shared<TwoWayScreen>();
    h.runtime.sched.spawn(screen->show());
    ObjectId front = scene().create("FrontZone");
    scene().setPosition(front, {240, 160});
    scene().addZone(front, 40, 40, 10);  // in front of the popup's own zones as the popup declares them
    h.runFrames(2);
    h.tapAt(100, 100);  // a way out: the screen's leaving zone is up for its half-second closing
    ASSERT_TRUE(screen->leaving());
    ASSERT_TRUE(h.start("StoreItemInfo", Args(h.runtime.modules.spec("StoreItemInfo")->sample)));
    h.runFrames(1);
    const Zone* taker = scene().zone(scene().zoneAt(240, 160));
    ASSERT_TRUE(taker);
    EXPECT_EQ(scene().tag(taker->owner), "LeavingBlocker") << "nothing reacts while a screen leaves";
    h.runSeconds(2);
    taker = scene().zone(scene().zoneAt(240, 160));
    ASSERT_TRUE(taker);
    EXPECT_NE(scene().tag(taker->owner), "FrontZone") << "the popup's zones went behind the zone they were to cover";
    EXPECT_NE(scene().tag(taker->owner), "LeavingBlocker");
}

}  // namespace
}  // namespace kap::test
