// Home-run tally: the verdict for each margin, the distance shown whole, the bonus row, and the score
// asked for in order: the distance once, then each bonus once, then play goes on.
#include <gtest/gtest.h>

#include <optional>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Runs the "Homerun" and "FastForwardMessage" scripts against a host whose answers are plain
// fields set by each test, so a margin, streak or bonus list can be chosen without playing a
// swing. A test installs its host with setGame before starting a script on a root object, then
// lets time run and reads back texts, screen rectangles or positions. Score requests land in one
// list, `asked`, where their order and number can be compared in one step. Tests that loop over
// cases build a new harness and host for each pass and then put the fixture's host back.
class SwingHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    // A negative margin lies past the target: the default -20 falls in the plain home-run band,
    // between the -50 and -0.5 rows of the verdict table.
    double fromTarget = -20, distance = 320;
    int streak = 0;
    std::vector<std::string> bonuses;
    std::vector<std::string> asked;
    double getDistanceFromTarget() override { return fromTarget; }
    int numConsecutiveHomeRuns() override { return streak; }
    double getFinalDistance() override { return distance; }
    std::vector<std::string> getBonuses() override { return bonuses; }
    // This and applyBonus only log; the base versions are not run. sendContinueGame logs and then
    // forwards.
    void addDistanceToScore() override { asked.push_back("distance"); }
    void applyBonus(int index) override { asked.push_back("bonus " + std::to_string(index)); }
    void sendContinueGame() override {
        asked.push_back("continue");
        ReferenceHost::sendContinueGame();
    }
};

class HomerunTest : public ::testing::TestWithParam<int> {
protected:
    // The test parameter is already set when the fixture is constructed, so it can size the
    // members: 1 gives 480 x 320, 2 gives 960 x 640. `host` is declared after `h` because it is
    // built on h.runtime.
    Harness h{480 * GetParam(), 320 * GetParam()};
    SwingHost host{h.runtime, testHostConfig()};
    ObjectId root;
    void SetUp() override {
        setGame(&host);
        root = h.runtime.scene.create("HomerunRoot");
        h.runtime.scene.setAlpha(root, 0);
    }
    // `host` is destroyed before `h`, so the game is pointed back at the harness's own host first.
    void TearDown() override { setGame(&h.host); }
    // Looks at the graphics of the root's direct children only; texts on the root itself or deeper
    // down are not collected.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (ObjectId child : h.runtime.scene.children(root))
            for (GraphicId g : h.runtime.scene.graphics(child))
                if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
};

TEST_P(HomerunTest, TheVerdictFollowsTheMarginAndTheStreak) {
    // The rows sit on the band edges: exactly -100 is already "great", exactly -50 a plain home
    // run, 0 a near miss and 10 a "nice try". A streak of exactly 2 overrides any home-run
    // verdict, but 3 does not, and a near miss keeps its own text.
    struct Case {
        double fromTarget;
        int streak;
        const char* key;
    } cases[] = {
        {-150, 0, "RESULT_SCREEN_AMAZING_HOME_RUN"}, {-100, 0, "RESULT_SCREEN_GREAT_HOME_RUN"},
        {-50, 0, "RESULT_SCREEN_HOME_RUN"},          {-0.5, 0, "RESULT_SCREEN_HOME_RUN"},
        {0, 0, "RESULT_SCREEN_SO_CLOSE"},            {9.9, 0, "RESULT_SCREEN_SO_CLOSE"},
        {10, 0, "RESULT_SCREEN_NICE_TRY"},           {-150, 2, "RESULT_SCREEN_YOURE_ON_FIRE"},
        {-1, 2, "RESULT_SCREEN_YOURE_ON_FIRE"},      {-150, 3, "RESULT_SCREEN_AMAZING_HOME_RUN"},
        {5, 2, "RESULT_SCREEN_SO_CLOSE"},
    };
    for (auto& c : cases) {
        // A fresh scene for each row, so a text left by an earlier verdict cannot match.
        Harness one(480 * GetParam(), 320 * GetParam());
        SwingHost swing(one.runtime, testHostConfig());
        setGame(&swing);
        swing.fromTarget = c.fromTarget;
        swing.streak = c.streak;
        ObjectId r = one.runtime.scene.create("HomerunRoot");
        ASSERT_TRUE(one.start("Homerun", {r}));
        one.runSeconds(0.5);
        bool found = false;
        for (ObjectId child : one.runtime.scene.children(r))
            for (GraphicId g : one.runtime.scene.graphics(child))
                if (const Graphic* gr = one.runtime.scene.graphic(g); gr->text && gr->text->text == swing.getLocalizedText(c.key)) found = true;
        EXPECT_TRUE(found) << c.fromTarget << " with a streak of " << c.streak << ": " << c.key;
    }
    setGame(&host);
}

TEST_P(HomerunTest, TheVerdictRestsAboveTheDistanceLine) {
    for (double fromTarget : {-150.0, -60.0, 5.0, 40.0}) {  // two lines, and one line of each width
        Harness one(480 * GetParam(), 320 * GetParam());
        SwingHost swing(one.runtime, testHostConfig());
        setGame(&swing);
        swing.fromTarget = fromTarget;
        ObjectId r = one.runtime.scene.create("HomerunRoot");
        ASSERT_TRUE(one.start("Homerun", {r}));
        one.runSeconds(1.6);  // both have come to rest
        std::optional<Rect> verdict, distance;
        for (ObjectId child : one.runtime.scene.children(r))
            for (GraphicId g : one.runtime.scene.graphics(child))
                if (const Graphic* gr = one.runtime.scene.graphic(g); gr->text)
                    (gr->text->text.rfind("Distance", 0) == 0 ? distance : verdict) = one.runtime.scene.screenRect(g);
        ASSERT_TRUE(verdict && distance) << fromTarget;
        const float s = float(swing.menuScale());
        // Screen y grows downwards: the verdict's bottom edge plus a gap of 2 scaled pixels must
        // not pass the distance's top.
        EXPECT_LE(verdict->y + verdict->h + 2 * s, distance->y) << fromTarget << ": the verdict overlaps the distance";
        EXPECT_GE(verdict->y, 0) << fromTarget << ": the verdict rests on screen";
    }
    setGame(&host);
}

TEST_P(HomerunTest, DistanceThenEachBonusGoToTheScoreOnceAndInOrder) {
    // The fraction tells rounding down from rounding to nearest, which would show 124.
    host.distance = 123.9;
    host.bonuses = {"ticket_0", "basic_currency_gold_coin_b", "ticket_1"};
    ASSERT_TRUE(h.start("Homerun", {root}));
    h.runSeconds(2.5);
    const std::vector<std::string> shown = texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Distance: 123 ft"), shown.end()) << "rounded down";
    // The wait grows with the menu scale: 2.25 s at scale 1, 2.95 s at scale 2.
    h.runSeconds(0.7 * host.menuScale() + 1.55);  // the title and three icons have dropped in
    const float s = float(host.menuScale()), W = float(h.runtime.width());
    std::vector<ObjectId> icons;
    // The icons are one level deeper than the texts: children of a child of the root.
    for (ObjectId child : h.runtime.scene.children(root))
        for (ObjectId b : h.runtime.scene.children(child)) icons.push_back(b);
    ASSERT_EQ(icons.size(), 3u);
    // The row is centred on the screen with 64 scaled pixels between icons: 176, 240 and 304 at
    // scale 1.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(h.screenPos(icons[size_t(i)]).x, W / 2 + (i - 1) * 64 * s, 1e-3) << i;
    EXPECT_TRUE(host.asked.empty()) << "nothing scored before the distance flies off";
    h.runSeconds(8);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"distance", "bonus 0", "bonus 1", "bonus 2", "continue"}));
    EXPECT_TRUE(h.runtime.scene.alive(root)) << "the root is the host's to remove";
}

TEST_P(HomerunTest, WithoutBonusesThereIsNoTitleAndTheTallyTakesAboutFourSeconds) {
    ASSERT_TRUE(h.start("Homerun", {root}));
    h.runSeconds(4.0);
    // Only "continue" is ruled out here, since the distance may already have been asked for. With
    // the next check this pins the end between 4.0 and 4.5 s.
    EXPECT_EQ(std::find(host.asked.begin(), host.asked.end(), "continue"), host.asked.end());
    h.runSeconds(0.5);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"distance", "continue"}));
    const std::vector<std::string> shown = texts();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Bonuses"), shown.end());
}

TEST_P(HomerunTest, FastForwardRisesStaysAndDrops) {
    ObjectId label = h.runtime.scene.create("FastForward");
    ASSERT_TRUE(h.start("FastForwardMessage", {label}));
    const float s = float(host.menuScale()), H = float(h.runtime.height());
    h.runSeconds(0.6);
    EXPECT_NEAR(h.screenPos(label).y, H - 20 * s, 1e-3);
    h.runSeconds(1.6);
    // 2.2 s after the start the label is half a screen below its resting place: from y = 300 to
    // 460 at scale 1.
    EXPECT_NEAR(h.screenPos(label).y, H + H / 2 - 20 * s, 1e-3);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(MenuScale, HomerunTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
