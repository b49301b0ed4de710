// Tutorial list: the grid in rows of three at menu scale 1 and 2, an empty list, a help page over the list
// that starts nothing when it closes, the close button, and the data file's bad rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/reference/tutorials.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Drives the tutorial list through the harness and checks it from the scene: where its buttons
// stand, what is still on screen and which host calls were made. A test that wants its own list
// sets it before open(), which shows the screen, waits a second and clears the call log, so later
// checks see just the calls made after that. The parameter multiplies the 480 by 320 window, and
// s() turns unscaled layout distances into screen ones.
class TutorialSelectTest : public ::testing::TestWithParam<int> {
protected:
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s() { return float(h.host.menuScale()); }
    // Walks the scene from its roots with a stack, so buttons turn up in no useful order until the
    // sort by index; the grid test relies on that order to match button k with grid place k.
    std::vector<ObjectId> buttons() {
        std::vector<ObjectId> out;
        std::vector<ObjectId> todo = h.runtime.scene.roots();
        while (!todo.empty()) {
            ObjectId o = todo.back();
            todo.pop_back();
            if (h.runtime.scene.tag(o) == "TutorialButton") out.push_back(o);
            for (ObjectId c : h.runtime.scene.children(o)) todo.push_back(c);
        }
        std::sort(out.begin(), out.end(), [](ObjectId a, ObjectId b) { return a.index < b.index; });
        return out;
    }
    void open() {
        h.host.showTutorialSelect({});
        h.runSeconds(1);
        h.host.clearCalls();
    }
};

TEST_P(TutorialSelectTest, SevenTutorialsMakeRowsOfThreeThreeAndOne) {
    std::vector<TutorialInfo> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back({"TUTORIAL_" + std::to_string(i), "tutorial_0" + std::to_string(i)});
    h.host.setTutorialList(seven);
    open();
    const std::vector<ObjectId> b = buttons();
    ASSERT_EQ(b.size(), 7u);
    const Vec2 centre = h.screenPos(h.find("TutorialSelect"));
    // At scale 1 the first button stands 114 left of the centre and 48 above it, at scale 2 twice
    // that.
    const float x0 = centre.x - 0.3f * 380 * s(), y0 = centre.y - 0.2f * 240 * s();
    for (int k = 0; k < 7; ++k) {
        const Vec2 at = h.screenPos(b[size_t(k)]);
        // The remainder gives the column and the integer quotient the row: k = 5 is column 2, row
        // 1, so 220 right and 55 down from the first button at scale 1.
        EXPECT_NEAR(at.x, x0 + float(k % 3) * 110 * s(), 1e-2) << k;
        EXPECT_NEAR(at.y, y0 + float(k / 3) * 55 * s(), 1e-2) << k;
    }
}

TEST_P(TutorialSelectTest, TheShippedListFitsInsideTheBox) {
    open();
    const std::vector<ObjectId> b = buttons();
    ASSERT_EQ(b.size(), h.host.getTutorials().size());
    // With no buttons the loop below would pass having checked nothing.
    ASSERT_FALSE(b.empty());
    auto& scene = h.runtime.scene;
    const Rect box = scene.screenRect(scene.graphics(h.find("TutorialSelect"))[0]);
    for (ObjectId o : b) {
        const Rect r = scene.screenRect(scene.graphics(o)[0]);
        EXPECT_GE(r.x, box.x);
        EXPECT_GE(r.y, box.y);
        EXPECT_LE(r.x + r.w, box.x + box.w);
        EXPECT_LE(r.y + r.h, box.y + box.h);
    }
}

TEST_P(TutorialSelectTest, AnEmptyListShowsOnlyTheTitleAndTheCloseButton) {
    h.host.setTutorialList({});
    open();
    EXPECT_TRUE(buttons().empty());
    const Vec2 root = h.screenPos(h.find("TutorialSelect"));
    h.tapAt(root.x - 175 * s(), root.y - 120 * s() + 3 * s());  // the close button, 3 below the box's top
    h.runSeconds(1);
    EXPECT_FALSE(h.find("TutorialSelect"));
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"killCoroutine TutorialSelect"});
}

TEST_P(TutorialSelectTest, AHelpPageOpensOverTheListAndClosingItStartsNothing) {
    open();
    h.tap(buttons()[1]);
    h.runSeconds(1);
    ASSERT_TRUE(h.find("HelpScreen"));
    EXPECT_TRUE(h.find("TutorialSelect"));
    ASSERT_TRUE(h.tapTag("ContinueButton"));
    h.runSeconds(1);
    EXPECT_FALSE(h.find("HelpScreen"));
    EXPECT_TRUE(h.find("TutorialSelect"));
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(h.host.calls().empty()) << h.host.calls().front();
    // The list is usable again: another page opens.
    h.tap(buttons()[2]);
    h.runSeconds(1);
    EXPECT_TRUE(h.find("HelpScreen"));
}

INSTANTIATE_TEST_SUITE_P(MenuScales, TutorialSelectTest, ::testing::Values(1, 2));

TEST(TutorialTable, ABadRowIsReportedAndLeftOut) {
    const fs::path file = fs::temp_directory_path() / ("kap_tutorials_" + std::to_string(::getpid()) + ".tsv");
    std::ofstream(file) << "# comment\nTUTORIAL_A\tmain_01\nTUTORIAL_B\t../../etc/passwd\n\ttutorial_01\nTUTORIAL_C\ttutorial_02\n";
    Console console;
    const std::vector<TutorialInfo> list = loadTutorialTable(file.string(), console);
    fs::remove(file);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].spriteId_, "main_01");
    EXPECT_EQ(list[1].name_, "TUTORIAL_C");
    EXPECT_TRUE(console.contains("Tutorials " + file.string() + ":3: help id '../../etc/passwd' must be letters, digits and '_'; line left out"));
    EXPECT_TRUE(console.contains("Tutorials " + file.string() + ":4: the label key must not be empty; line left out"));
}

}  // namespace
}  // namespace kap::test
