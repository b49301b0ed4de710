// The live inspector's rows: the scene tree, why a touch goes where it goes, the live tweens; and that
// reading them every frame changes nothing in the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/inspect.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using namespace app::inspect;

TEST(Inspect, TheTreeListsRootsThenTheirSubtreesDepthFirst) {
    Harness h;
    Scene& scene = h.runtime.scene;
    ObjectId a = scene.create("A");
    ObjectId a1 = scene.create("A1", a);
    scene.create("A1x", a1);
    scene.create("A2", a);
    scene.create("B");
    std::vector<std::string> seen;
    for (const ObjectRow& r : sceneTree(scene)) seen.push_back(std::string(size_t(r.depth), '.') + r.tag);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", ".A1", "..A1x", ".A2", "B"}));
    EXPECT_EQ(pathOf(scene, scene.find("A1x")), "A / A1 / A1x");
}

TEST(Inspect, TheHitTestSaysWhichZoneTakesATouchAndWhyTheOthersDoNot) {
    Harness h;
    Scene& scene = h.runtime.scene;
    ObjectId back = scene.create("Back"), front = scene.create("Front"), off = scene.create("Off"), late = scene.create("Late");
    for (ObjectId o : {back, front, off, late}) scene.setPosition(o, {100, 100});
    scene.addZone(back, 50, 50, 40);
    scene.addZone(front, 50, 50, 10);
    scene.setZoneEnabled(scene.addZone(off, 50, 50, 5), false);
    scene.addZone(late, 50, 50, 40);
    const std::vector<ZoneHit> hits = hitTest(scene, {100, 100});
    ASSERT_EQ(hits.size(), 4u);
    // Front-most first: the disabled one at 5, the taker at 10, then the two at 40, the later made first.
    EXPECT_EQ(hits[0].ownerTag, "Off");
    EXPECT_EQ(hits[0].why, "disabled");
    EXPECT_EQ(hits[1].ownerTag, "Front");
    EXPECT_TRUE(hits[1].takes);
    EXPECT_EQ(hits[2].ownerTag, "Late");
    EXPECT_EQ(hits[2].why, "behind: priority 10 is in front of 40");
    EXPECT_EQ(hits[3].ownerTag, "Back");
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [](const ZoneHit& z) { return z.takes; }), 1);
    EXPECT_TRUE(hitTest(scene, {400, 300}).empty());
}

TEST(Inspect, ReadingEveryRowEachFrameChangesNothingInTheGame) {
    auto run = [](bool inspecting) {
        Harness h;
        h.host.loadMenu("main_menu");
        std::vector<std::string> tweened;
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == 90) h.tapAt(430, 270);  // Play: the menu closes and the venue map comes in
            h.runFrames(1);
            if (!inspecting) continue;
            sceneTree(h.runtime.scene);
            hitTest(h.runtime.scene, {240, 160});
            for (const TweenRow& t : tweens(h.runtime)) tweened.push_back(t.objectTag);
        }
        std::vector<std::string> seen = h.host.calls();
        for (const DrawItem& d : h.runtime.scene.drawList()) seen.push_back(std::string(h.runtime.scene.frameName(d.graphic)));
        return std::pair{seen, tweened};
    };
    const auto [quiet, none] = run(false);
    const auto [inspected, tweened] = run(true);
    EXPECT_EQ(quiet, inspected);
    EXPECT_FALSE(tweened.empty()) << "the menu's entrance and the map's slide are tweens";
}

}  // namespace
}  // namespace kap::test
