// Progress bar and stat bar: fill steps and their waits, segment arithmetic, labels and layout.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <fmt/format.h>

#include "scripts/widgets/ProgressBar.h"
#include "scripts/widgets/StatBar.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

constexpr const char* kBase = "gfx/test/bar_base_200x10";  // 200 x 10 fixture image
constexpr const char* kFill = "gfx/test/bar_fill_200x8";   // 200 x 8

// The arguments are the player's own value, the equipment's share, the boost, and fatigue as a
// fraction, where 0.2 means a fifth.
StatInfo stat(double p, double e, double boost, double fatigue) {
    StatInfo s;
    s.statName_ = "STAT_POWER";
    s.playerStat_ = p;
    s.equipmentStat_ = e;
    s.statBoost_ = boost;
    s.fatigue_ = fatigue;
    return s;
}

TEST(StatSegments, WidthsFollowTheOwnValueEquipmentAndFatigueRules) {
    struct Case {
        const char* what;
        StatInfo stat;
        // Length of the bar in pixels, with 100 points filling it. At 120, 33 points make 39.6 and
        // round up to 40; fatigue of a tenth of 43 points makes 5.16 and rounds up to 6, which
        // leaves 6 of the equipment's 12.
        float L;
        int base, equipment, fatigue;
    } cases[] = {
        {"worked example: fatigue taken from equipment", stat(40, 30, 0, 0.2), 100, 40, 16, 14},
        {"own value and equipment capped at a full bar", stat(80, 40, 0, 0), 100, 80, 20, 0},
        {"fatigue larger than equipment eats the base", stat(50, 10, 0, 0.5), 100, 30, 0, 30},
        {"no fatigue, no fatigue segment", stat(40, 30, 0, 0), 100, 40, 30, 0},
        {"boost widens the base segment", stat(40, 10, 10, 0), 100, 50, 10, 0},
        {"negative total leaves nothing", stat(10, -30, 0, 0.5), 100, 0, 0, 0},
        {"negative equipment shrinks the base", stat(50, -20, 0, 0), 100, 30, 0, 0},
        {"widths round up on a longer bar", stat(33, 10, 0, 0.1), 120, 40, 6, 6},
        {"all fatigue empties the bar's own parts", stat(60, 20, 0, 1), 100, 0, 0, 80},
        {"fatigue beyond 1 counts as 1", stat(60, 20, 0, 3), 100, 0, 0, 80},
    };
    for (const auto& c : cases) {
        // The first case in numbers: 40 + 30 is 70, a fifth of that is 14, and 30 - 14 leaves 16
        // for equipment. In the third case fatigue takes 30, so the equipment's 10 are used up and
        // the base gives the other 20.
        StatSegments w = statSegments(c.stat, c.L);
        EXPECT_EQ(w.base, c.base) << c.what;
        EXPECT_EQ(w.equipment, c.equipment) << c.what;
        EXPECT_EQ(w.fatigue, c.fatigue) << c.what;
    }
}

TEST(StatLabel, ShowsOwnPlusEquipmentNeverBelowZeroAndTheBoostOnlyWhenAsked) {
    // The boost stands in brackets only and is not part of the sum: 47 + 10 is 57.
    EXPECT_EQ(statLabel("Power", stat(47, 10, 10, 0), true), "Power: 57 (+10)");
    EXPECT_EQ(statLabel("Power", stat(47, 10, 10, 0), false), "Power: 57");
    EXPECT_EQ(statLabel("Power", stat(47, 10, 0, 0), true), "Power: 57");
    // The bar stops at 100, but the number does not: 80 + 40 is shown in full.
    EXPECT_EQ(statLabel("Contact", stat(80, 40, 0, 0), false), "Contact: 120");
    EXPECT_EQ(statLabel("Vision", stat(10, -30, 0, 0), false), "Vision: 0");
    EXPECT_EQ(statLabel("Vision", stat(12.5, 0, 0, 0), false), "Vision: 12.5");
}

TEST_F(ScreenTest, StatBarDrawsItsSegmentsSideBySideFromTheLeftEnd) {
    h.host.setText("STAT_POWER", "Power");
    ObjectId parent = scene().create();
    scene().setPosition(parent, {100, 50});
    auto bar = StatBar::create(ScreenContext::current(), stat(40, 30, 0, 0.2), false, Layer::MAP, 50, parent, 20, 30);
    // The parent's place plus the bar's own offset: 100 + 20 and 50 + 30.
    EXPECT_EQ(scene().worldPosition(bar->gameobject), (Vec2{120, 80}));

    const Graphic* empty = scene().graphic(bar->empty);
    ASSERT_TRUE(empty);
    EXPECT_EQ(scene().frameName(bar->empty), "stat_empty");
    EXPECT_EQ(empty->style.layer, Layer::MAP);
    EXPECT_EQ(empty->style.priority, 50);
    const float L = empty->size.x;
    ASSERT_GT(L, 0);
    // Expected widths come from the same function the bar uses, so this test covers placing and
    // clipping only; the arithmetic has its own table above.
    StatSegments w = statSegments(stat(40, 30, 0, 0.2), L);

    // Lower priorities are drawn in front: the segments at 49, 48 and 47 cover the empty bar at
    // 50, and the label at 46 covers them all. Each segment starts where the one before it ends.
    struct Seg {
        GraphicId g;
        const char* image;
        int priority;
        float start, width;
    } segs[] = {{bar->baseSegment, StatBar::kBaseImage, 49, 0, float(w.base)},
                {bar->equipmentSegment, StatBar::kEquipmentImage, 48, float(w.base), float(w.equipment)},
                {bar->fatigueSegment, StatBar::kFatigueImage, 47, float(w.base + w.equipment), float(w.fatigue)}};
    for (const auto& sg : segs) {
        const Graphic* g = scene().graphic(sg.g);
        ASSERT_TRUE(g) << sg.image;
        EXPECT_EQ(scene().assetName(sg.g), sg.image);
        EXPECT_EQ(g->style.priority, sg.priority) << sg.image;
        // Every segment image has the full length of the bar and is cut to its part by the clip,
        // so the clip's x, not the object's position, carries the start.
        const std::optional<Rect> clip = scene().clip(sg.g);
        ASSERT_TRUE(clip) << sg.image;
        EXPECT_FLOAT_EQ(clip->x, sg.start) << sg.image;
        EXPECT_FLOAT_EQ(clip->w, sg.width) << sg.image;
        EXPECT_FLOAT_EQ(clip->h, g->size.y) << sg.image;
        // Drawn in place over the empty bar: same centre, same length.
        EXPECT_FLOAT_EQ(scene().screenRect(sg.g).x, scene().screenRect(bar->empty).x) << sg.image;
    }
    const Graphic* label = scene().graphic(bar->label);
    ASSERT_TRUE(label && label->text);
    // The label gives 40 + 30; fatigue shortens the segments but is not taken off the number.
    EXPECT_EQ(label->text->text, "Power: 70");
    EXPECT_EQ(label->style.priority, 46);
    EXPECT_FLOAT_EQ(label->text->style.scale, 0.5f);
    EXPECT_EQ(label->style.offset, (Vec2{0, 1}));
}

// The stat bars of the store, the venue map and the pause menu, at 480 x 320, at menu scale 2 and at
// 1080p: each label grows with its bar, which grows with the menu scale, is never below 10 pixels times
// the menu scale, and lies on its bar, a long one with its boost shown too.
TEST(StatBarLabels, GrowWithTheMenuScaleAndStayOnTheirBars) {
    struct Screen {
        const char* name;
        std::function<void(Harness&)> open;
    } screens[] = {{"store", [](Harness& h) { h.host.disableStoreTutorial(), h.host.loadMenu("shop_menu"); }},
                   {"venue map", [](Harness& h) { h.host.loadMenu("venue_select"); }},
                   {"pause menu", [](Harness& h) { h.start("PauseMenu"); }}};
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{960, 640}, std::pair{1920, 1080}}) {
        for (const Screen& screen : screens) {
            Harness h(w, hgt);
            const float s = float(h.host.menuScale());
            screen.open(h);
            h.runSeconds(3);
            // The font's pixel size at scale 1. Multiplied by the scale a text is drawn at, it
            // gives the height on the screen.
            const int basePx = h.runtime.text.fontFile("vorlan_font_description").second;
            Scene& scene = h.runtime.scene;
            int labels = 0;
            for (const DrawItem& d : scene.drawList()) {
                const Graphic* g = scene.graphic(d.graphic);
                // Stat labels are recognised by the ": " between name and value. Other texts that
                // contain it drop out below, because no empty bar shares their object.
                if (!g->text || g->text->text.find(": ") == std::string::npos) continue;
                // The bar the label sits on: the empty frame on the same object.
                std::optional<Rect> bar;
                float barScale = 0;
                // Drawn width over natural width gives the bar's real scale, including any scaling
                // its parents add.
                for (GraphicId other : scene.graphics(g->owner))
                    if (scene.frameName(other) == "stat_empty") bar = scene.screenRect(other), barScale = bar->w / scene.naturalSize(other).x;
                if (!bar) continue;
                ++labels;
                const std::string what = fmt::format("{} at {}x{}, \"{}\"", screen.name, w, hgt, g->text->text);
                // 12 pixels at the bar's own scale (the menu scale, times any scale of its owner's).
                EXPECT_NEAR(basePx * d.scale.y, 12 * barScale, 0.01) << what;
                EXPECT_GE(basePx * d.scale.y, 10 * s) << what;
                const Rect r = scene.screenRect(d.graphic);
                EXPECT_GE(r.x, bar->x) << what;
                EXPECT_LE(r.x + r.w, bar->x + bar->w) << what;
            }
            // Keeps the loop from passing without having checked anything: each of the screens has
            // to show three labelled bars.
            EXPECT_EQ(labels, 3) << screen.name << " at " << w << "x" << hgt;
        }
    }
    Harness h;
    // A long label: 57 + 30 with the boost in brackets, "87 (+10)" after the name.
    auto bar = StatBar::create(ScreenContext::current(), stat(57, 30, 10, 0), true, Layer::HUD, 50, {}, 240, 160);
    const Rect r = h.runtime.scene.screenRect(bar->label), empty = h.runtime.scene.screenRect(bar->empty);
    EXPECT_LE(r.w, empty.w) << "a boost shown";
    const int basePx = h.runtime.text.fontFile("vorlan_font_description").second;
    EXPECT_GE(basePx * h.runtime.scene.graphic(bar->label)->style.scale.y, 10);
}

class ProgressBarTest : public ScreenTest {
protected:
    // The base fixture is fully constructed before this initializer runs, so the screen context
    // the bar asks for is already there.
    ProgressBarPtr bar = ProgressBar::create(ScreenContext::current(), kBase, kFill, Layer::HUD, 50, {}, 10, 20);
    // Filled length in pixels: the fill image keeps its size and only its clip widens.
    float shown() { return scene().clip(bar->fill)->w; }
    // Runs setPercent in its own task; `done` is set when it returns.
    bool done = false;
    // The task runs inside spawn up to its first wait, so what setPercent does before waiting can
    // be checked straight after this call, without running a frame. Without a step the bar's own
    // default applies.
    void fill(double pct, std::optional<double> step = std::nullopt) {
        done = false;
        // Captures nothing on purpose, as this closure is gone when fill() returns while the
        // coroutine may still be waiting. Its parameters live in the coroutine's frame, and the
        // flag is reached through a pointer to the fixture's member.
        auto body = [](ProgressBarPtr b, double pct, std::optional<double> step, bool* done) -> Task {
            if (step) co_await b->setPercent(pct, *step);
            else co_await b->setPercent(pct);
            *done = true;
        };
        rt().sched.spawn(body(bar, pct, step, &done));
    }
};

TEST_F(ProgressBarTest, StartsEmptyAtTwiceItsOffset) {
    EXPECT_FLOAT_EQ(bar->barWidth, 200);
    EXPECT_FLOAT_EQ(shown(), 0);
    EXPECT_FLOAT_EQ(scene().clip(bar->fill)->h, 8);
    // Created at (10, 20), yet the centre is at (20, 40): the offset counts once for the object
    // and once more for the picture on it.
    Rect r = scene().screenRect(bar->base);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 20);
    EXPECT_FLOAT_EQ(r.y + r.h / 2, 40);
    EXPECT_EQ(scene().graphic(bar->base)->style.priority, 49);
    EXPECT_EQ(scene().graphic(bar->fill)->style.priority, 48);
}

TEST_F(ProgressBarTest, HalfFillTakesOneHundredAndOneStepsOfAFrameEach) {
    // Half of 200 pixels is 100, grown one pixel a step. Steps 0 to 100 make 101, each followed by
    // a wait of one frame; step 0 is drawn at once.
    fill(0.5);
    EXPECT_FLOAT_EQ(shown(), 0);
    h.runFrames(50);
    EXPECT_FLOAT_EQ(shown(), 50);
    EXPECT_FALSE(done);
    h.runFrames(50);
    EXPECT_FLOAT_EQ(shown(), 100);
    EXPECT_FALSE(done);  // the last step still waits once
    h.runFrames(1);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(shown(), 100);
}

TEST_F(ProgressBarTest, StepZeroFillsAtOnceAndEachCallStartsAgainFromEmpty) {
    fill(1.0, 0.0);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(shown(), 200);
    fill(1.5, 0.0);
    EXPECT_TRUE(done);
    // 1.5 times 200: the fraction is not cut off at 1.
    EXPECT_FLOAT_EQ(shown(), 300);  // past the base's end, which shows nothing more
    fill(0.25);
    EXPECT_FLOAT_EQ(shown(), 0);  // back to empty before growing again
    h.runFrames(10);
    EXPECT_FLOAT_EQ(shown(), 10);
    // Together with the 10 frames before, this is more than the 51 steps that a quarter, 50
    // pixels, needs.
    h.runFrames(60);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(shown(), 50);
}

TEST_F(ProgressBarTest, ZeroOrNegativeEmptiesTheBar) {
    for (double pct : {0.0, -0.5}) {
        // Fills the bar first, as a bar that was empty already would pass the check without being
        // emptied.
        fill(1.0, 0.0);
        fill(pct);
        EXPECT_FLOAT_EQ(shown(), 0) << pct;
        h.runFrames(1);
        EXPECT_TRUE(done) << pct;
    }
}

TEST_F(ProgressBarTest, DestroyedWhileFillingEndsQuietly) {
    fill(1.0);
    h.runFrames(5);
    scene().destroy(bar->gameobject);
    h.runFrames(5);
    // The task ended inside setPercent, so the line after the await that sets the flag did not
    // run.
    EXPECT_FALSE(done);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(ProgressBarTest, SetTextAddsOneLabelPerCall) {
    bar->setText("1/3");
    bar->setText("2/3");
    int labels = 0;
    for (GraphicId g : scene().graphics(bar->gameobject)) {
        const Graphic* gr = scene().graphic(g);
        if (gr->kind != GraphicKind::Text) continue;
        ++labels;
        EXPECT_EQ(gr->style.priority, 46);
        EXPECT_EQ(gr->style.offset, (Vec2{10, 20}));
    }
    // A second call adds to the first text and does not replace it, so a caller that wants to
    // change the label would see both drawn over each other.
    EXPECT_EQ(labels, 2);
}

}  // namespace
}  // namespace kap::test
