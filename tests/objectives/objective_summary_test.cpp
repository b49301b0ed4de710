// Objectives: an entry's look in each state and its name with both placeholders; the summary's headers,
// progress texts, scrolling limits, its three ways out (and a second button during the slide-out), and
// an entry's details on a tap; at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/objectives/ObjectiveEntry.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

/// The calls the screens made: what the round logs of itself once it has started is left out.
std::vector<std::string> screenCalls(const std::vector<std::string>& calls) {
    // A prefix counts only at position 0 (rfind with start 0), so "round ..." is dropped while
    // "startKapwinDada" stays. The order is kept, because the tests compare the whole list.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("round ", 0) != 0 && c.rfind("pitch ", 0) != 0 && c.rfind("swing ", 0) != 0) out.push_back(c);
    return out;
}
/// No object of the summary is left (the round's own view may be there).
bool summaryGone(Scene& scene, const char* tag) { return !scene.find(tag); }

// Walks depth first: the object's own graphics, then those of each child in the scene's order.
// textsUnder keeps this order, and tests compare its result as an ordered list. The pointers come
// straight from the scene, so use them before it changes.
std::vector<const Graphic*> graphicsUnder(Scene& scene, ObjectId o) {
    std::vector<const Graphic*> out;
    for (GraphicId g : scene.graphics(o)) out.push_back(scene.graphic(g));
    for (ObjectId c : scene.children(o))
        for (const Graphic* g : graphicsUnder(scene, c)) out.push_back(g);
    return out;
}
std::vector<std::string> textsUnder(Scene& scene, ObjectId o) {
    std::vector<std::string> out;
    for (const Graphic* g : graphicsUnder(scene, o))
        if (g->text) out.push_back(g->text->text);
    return out;
}
// Matches the whole text, not a part of it: "250" does not find "1250". Returns the first hit of
// the walk, or null, which the tests read as "this text is not shown".
const Graphic* textGraphic(Scene& scene, ObjectId o, const std::string& text) {
    for (const Graphic* g : graphicsUnder(scene, o))
        if (g->text && g->text->text == text) return g;
    return nullptr;
}
bool hasFrame(Scene& scene, ObjectId o, const std::string& frame) {
    for (const Graphic* g : graphicsUnder(scene, o))
        if (scene.name(g->frame) == frame) return true;
    return false;
}

// The values go into MissionData by position, so the parameter order here has to follow it. Left
// to the defaults, a mission wants 3 occurrences, has no end target and pays 100 of reward type 0.
MissionData mission(int venue, int id, bool main, const std::string& key, int target = 3, double end = 0, int rewardType = 0,
                    int reward = 100) {
    return {venue, id, main, key, target, end, rewardType, reward};
}

// The parameter is the screen's width and height in pixels; each test runs once per size. Expected
// lengths are written in design units and multiplied by s, so a length that is scaled twice or not
// at all fails at the larger size.
class ObjectiveTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // Declared first because members are initialised in order of declaration, and s, W and H are
    // read from the running harness.
    Harness h{GetParam().first, GetParam().second};
    float s = float(h.host.menuScale());
    float W = float(h.runtime.width()), H = float(h.runtime.height());
    Scene& scene() { return h.runtime.scene; }

    // Builds one entry without the summary, under a new "list" object in the middle of the screen.
    // The spec is a copy, so a parent or priority set by the caller is overwritten here.
    ObjectiveEntry entry(ObjectiveEntrySpec spec) {
        ObjectId parent = scene().create("list");
        scene().setPosition(parent, {W / 2, H / 2});
        spec.parent = parent;
        spec.priority = 43;
        return ObjectiveEntry::create(ScreenContext::current(), spec);
    }
    // Only direct children of the summary count, in the scene's child order, which the tests use
    // as the row number. Reopening the summary makes new objects, so tests ask again instead of
    // keeping the ids.
    std::vector<ObjectId> rows() {
        std::vector<ObjectId> out;
        for (ObjectId c : scene().children(h.find("ObjectiveSummary")))
            if (scene().tag(c) == "Objective") out.push_back(c);
        return out;
    }
    // Waits until the summary is at rest, then empties the call log and the console. What a test
    // reads afterwards was therefore caused by its own taps, not by the opening or by an earlier
    // pass of a loop.
    void open(bool inGame) {
        h.host.showObjectiveSummary({inGame});
        h.runSeconds(1.1);
        h.host.clearCalls();
        h.runtime.console.clear();
    }
    // Texts on the summary's root object only. The rows are children and are not visited, which
    // leaves the headers.
    std::vector<std::string> rootTexts() {
        std::vector<std::string> out;
        for (GraphicId g : scene().graphics(h.find("ObjectiveSummary")))
            if (auto* gr = scene().graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
};

TEST_P(ObjectiveTest, AnEntryShowsItsStateInIconFontAndRightHandSide) {
    // The expected columns follow two rules: the progress text shows once the entry is complete,
    // failed or in play, and the reward shows unless it is complete. The red font needs failed
    // without complete.
    struct Case {
        bool complete, failed, inGame;
        const char* icon;
        const char* font;
        bool progressShown, rewardShown;
    } cases[] = {
        {false, true, false, "objective_gray", "vorlan_font_description_red", true, true},  // says so before play too
        {true, true, false, "objective_check", "vorlan_font_description", true, false},  // completed wins over failed
        {false, false, false, "objective_gray", "vorlan_font_description", false, true},
        {false, false, true, "objective_gray", "vorlan_font_description", true, true},
        {false, true, true, "objective_gray", "vorlan_font_description_red", true, true},
        {true, false, true, "objective_check", "vorlan_font_description", true, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.complete ? "complete" : "open") + (c.failed ? " failed" : "") + (c.inGame ? " in play" : "");
        // Every case passes the same progress text and reward, so whether they appear is decided
        // by the entry from its three flags, not by a missing value.
        ObjectiveEntry e = entry({.name = "Hit 3 home runs", .rewardValue = 250, .progressText = "PROGRESS", .isComplete = c.complete,
                                  .isFailed = c.failed, .inGame = c.inGame});
        EXPECT_EQ(scene().tag(e.gameobject), "Objective");
        EXPECT_TRUE(hasFrame(scene(), e.gameobject, c.icon)) << what;
        EXPECT_EQ(scene().graphic(e.name)->text->style.font, c.font) << what;
        const Graphic* progress = textGraphic(scene(), e.gameobject, "PROGRESS");
        EXPECT_EQ(progress != nullptr, c.progressShown) << what;
        if (progress) {
            EXPECT_EQ(progress->text->style.font, c.font) << what;
        }
        EXPECT_EQ(textGraphic(scene(), e.gameobject, "250") != nullptr, c.rewardShown) << what;
        EXPECT_EQ(hasFrame(scene(), e.gameobject, "coin_gold"), c.rewardShown) << what;
        // Each case starts from an empty scene.
        scene().clear();
    }
}

TEST_P(ObjectiveTest, EntryPartsSitAtTheirDesignPositionsTimesTheScale) {
    ObjectiveEntry open = entry({.name = "Hit 3 home runs", .rewardType = 1, .rewardValue = 5, .progressText = "1 / 3",
                                 .isMainObjective = true, .inGame = true});
    const Vec2 centre = h.screenPos(open.gameobject);
    // The box has to be the entry's first graphic: it is fetched by index here and again in the
    // header test. Its width is measured, since the icon below is placed from the box's left edge.
    const Rect box = scene().screenRect(scene().graphics(open.gameobject)[0]);
    EXPECT_EQ(scene().frameName(scene().graphics(open.gameobject)[0]), "box_small_important");
    EXPECT_FLOAT_EQ(box.h, open.height * s);
    // Offsets are from the entry's centre, with y growing downwards. At scale 2 the coin sits at
    // 316, -24 and the icon's offset is 6 pixels in from the box's left edge.
    for (const Graphic* g : graphicsUnder(scene(), open.gameobject)) {
        if (scene().name(g->frame) == "coin_platinum") {
            EXPECT_FLOAT_EQ(g->style.offset.x, 158 * s);
            EXPECT_FLOAT_EQ(g->style.offset.y, -12 * s);
        }
        if (scene().name(g->frame) == "objective_gray") {
            EXPECT_FLOAT_EQ(g->style.offset.x, -box.w / 2 + 3 * s);
        }
    }
    // The amount ends left of the coin; the progress text below it ends a little further right.
    Rect amount;
    for (GraphicId g : scene().graphics(open.gameobject))
        if (auto* gr = scene().graphic(g); gr->text && gr->text->text == "5") amount = scene().screenRect(g);
    // Checks the right edge instead of the offset, so the number may grow to the left without
    // reaching the coin. At scale 1 it ends 145 right of the centre, 13 short of the coin's offset
    // of 158.
    EXPECT_NEAR(amount.x + amount.w, centre.x + 145 * s, 1);
    EXPECT_LT(amount.y + amount.h / 2, centre.y);
    const Graphic* progress = textGraphic(scene(), open.gameobject, "1 / 3");
    ASSERT_TRUE(progress);
    // The progress text mirrors the coin: 12 units below the centre line where the coin is 12
    // above.
    EXPECT_FLOAT_EQ(progress->style.offset.y, 12 * s);
    EXPECT_FLOAT_EQ(progress->style.scale.x, 0.4f * s);
}

TEST_P(ObjectiveTest, ANameIsRaisedByItsLineCountAndFourLinesSitLikeThree) {
    // Design units by line count: 0, -8, -14, and -14 again for four lines. At scale 2 the
    // two-line name is raised by 16 pixels.
    const std::pair<const char*, float> cases[] = {{"One", 0}, {"One\nTwo", -8}, {"One\nTwo\nThree", -14}, {"1\n2\n3\n4", -14}};
    for (auto [name, y] : cases) {
        ObjectiveEntry e = entry({.name = name});
        EXPECT_FLOAT_EQ(scene().graphic(e.name)->style.offset.y, y * s) << name;
        // Left-aligned from 120 units left of the centre.
        EXPECT_FLOAT_EQ(scene().graphic(e.name)->style.offset.x, -120 * s) << name;
    }
}

TEST_P(ObjectiveTest, AnyRewardTypeButZeroIsPlatinumAndNamesFillBothPlaceholders) {
    // Type 7 stands for a value with no case of its own: it must fall to platinum, as 1 does.
    for (auto [type, coin] : {std::pair{0, "coin_gold"}, std::pair{1, "coin_platinum"}, std::pair{7, "coin_platinum"}}) {
        ObjectiveEntry e = entry({.name = "x", .rewardType = type});
        EXPECT_TRUE(hasFrame(scene(), e.gameobject, coin)) << type;
        EXPECT_FALSE(hasFrame(scene(), e.gameobject, type == 0 ? "coin_platinum" : "coin_gold")) << type;
    }
    // The mission's description is a key; the text behind it carries the placeholders. XXX takes
    // targetOccurrences wherever it occurs, YYY takes endTarget, and 250.5 must keep its fraction.
    h.host.setText("OBJ_T", "Hit XXX balls past YYY feet, XXX in all");
    Mission m;
    m.description = "OBJ_T";
    m.targetOccurrences = 3;
    m.endTarget = 250.5;
    EXPECT_EQ(objectiveName(h.host, m), "Hit 3 balls past 250.5 feet, 3 in all");
}

TEST_P(ObjectiveTest, HeadersCountWhatIsDoneAndTheBonusHeaderMakesRoom) {
    // Arguments are venue, then mission id. Id 1 is among the five main objectives, 7 and 8 among
    // the ten bonus ones, which gives the counts 1 and 2 below.
    h.host.missions().complete(0, 1);
    h.host.missions().complete(0, 7);
    h.host.missions().complete(0, 8);
    open(false);
    auto list = rows();
    ASSERT_EQ(list.size(), 15u);
    EXPECT_EQ(rootTexts(), (std::vector<std::string>{"Main objectives: 1 of 5 done", "Bonus objectives: 2 of 10 done"}));
    const float y0 = scene().position(list[0]).y;
    // Row positions are relative to the summary's root. At 480x320 the first row is at -160 + 70 =
    // -90, the fifth at 150, and the sixth at 245 instead of 210, because the bonus header adds
    // 35.
    EXPECT_FLOAT_EQ(y0, -H / 2 + 70 * s);
    EXPECT_FLOAT_EQ(scene().position(list[4]).y, y0 + 4 * 60 * s);
    EXPECT_FLOAT_EQ(scene().position(list[5]).y, y0 + 5 * 60 * s + 35 * s);
    // Each header 40 units above its row.
    std::vector<float> headerY;
    for (GraphicId g : scene().graphics(h.find("ObjectiveSummary")))
        if (scene().graphic(g)->text) headerY.push_back(scene().graphic(g)->style.offset.y);
    // This compares floats exactly, which works because both scales are whole numbers. At scale 1
    // the headers are at -130 and 205.
    EXPECT_EQ(headerY, (std::vector<float>{y0 - 40 * s, scene().position(list[5]).y - 40 * s}));
    // No header overlaps the row above it.
    Rect above = scene().screenRect(scene().graphics(list[4])[0]);
    for (GraphicId g : scene().graphics(h.find("ObjectiveSummary"))) {
        Rect r = scene().screenRect(g);
        if (scene().graphic(g)->text->text.rfind("Bonus", 0) == 0) {
            EXPECT_GE(r.y, above.y + above.h);
        }
    }
}

TEST_P(ObjectiveTest, HeadersOnlyFollowMainObjectives) {
    // The outer list is indexed by venue. Venue 0 has its only main objective between two bonus
    // ones; venue 1 has no main objective at all.
    h.host.missions().setTable({{mission(0, 0, false, "OBJ_HOME_RUNS"), mission(0, 1, true, "OBJ_HOME_RUNS"), mission(0, 2, false, "OBJ_FIRE")},
                                {mission(1, 0, false, "OBJ_HOME_RUNS"), mission(1, 1, false, "OBJ_FIRE")}});
    open(false);
    // Mission 0 is a bonus one: no main header; the bonus header follows the main objective.
    EXPECT_EQ(rootTexts(), std::vector<std::string>{"Bonus objectives: 0 of 10 done"});
    h.tapTag("ContinueButton");  // leaves: no power-ups, tutorial on
    h.runSeconds(1);
    scene().clear();
    h.host.setCurrentVenue(1);
    open(false);
    // With no main objective before them, bonus objectives get no header either.
    EXPECT_TRUE(rootTexts().empty());
}

TEST_P(ObjectiveTest, ProgressTextsBeforeAndDuringPlayReachTheDetails) {
    // Four states for ids 0 to 3: part done, complete, failed with some progress, untouched. The
    // progress on the failed one shows that "Failed" takes the place of "1 / ...". Both passes use
    // these states, so the closing before play must leave them readable.
    h.host.missions().setProgress(0, 0, 1);
    h.host.missions().complete(0, 1);
    h.host.missions().fail(0, 2);
    h.host.missions().setProgress(0, 2, 1);
    for (bool inGame : {false, true}) {
        open(inGame);
        std::vector<std::string> details;
        for (int i : {0, 1, 2, 3}) {
            // Cleared before each tap so that the first logged call is the one that opens the
            // details.
            h.host.clearCalls();
            h.tap(rows()[size_t(i)]);
            ASSERT_FALSE(h.host.calls().empty());
            details.push_back(h.host.calls()[0]);
            // The details get time to open before the closing tap, and to go away before the next
            // row is tapped.
            h.runSeconds(0.7);
            h.tapAt(W / 2, H / 2);  // the details close on a tap anywhere
            h.runSeconds(0.5);
            EXPECT_FALSE(h.find("ObjectiveItemInfo"));
        }
        const Mission* m0 = h.host.getMissionControl().getMissionById(0, 0);
        // getMissionById takes the mission id first and the venue second, the reverse of
        // setProgress, complete and fail above.
        const std::string name0 = objectiveName(h.host, *m0), name2 = objectiveName(h.host, *h.host.getMissionControl().getMissionById(2, 0));
        // The logged call holds the name twice, then the reward type 0, the amount and the
        // progress text, separated by spaces.
        EXPECT_EQ(details[0], "showObjectiveInfo " + name0 + " " + name0 + " 0 " + formatNumber(m0->getRewardValue()) + " " +
                                  "1 / " + formatNumber(m0->getTargetOccurrences()))
            << "an objective part done is not \"Not started\"";
        EXPECT_NE(details[1].find(" Complete!"), std::string::npos) << details[1];
        // The last 7 characters are the space and "Failed". The same tail check for the untouched
        // row takes its text's length plus one for the space.
        EXPECT_EQ(details[2].substr(details[2].size() - 7), " Failed") << details[2];
        EXPECT_NE(details[2].find(name2), std::string::npos);
        const std::string untouched = inGame ? "0 / " + formatNumber(h.host.getMissionControl().getMissionById(3, 0)->getTargetOccurrences())
                                             : std::string("Not started");
        EXPECT_EQ(details[3].substr(details[3].size() - untouched.size() - 1), " " + untouched) << details[3];
        // The failed row says so in red in either setting, as its details do.
        const Graphic* failed = textGraphic(scene(), rows()[2], "Failed");
        ASSERT_TRUE(failed) << (inGame ? "in play" : "before play");
        EXPECT_EQ(failed->text->style.font, "vorlan_font_description_red");
        // In play an unfinished objective shows its progress; before play only its reward.
        EXPECT_EQ(textGraphic(scene(), rows()[0], "1 / " + formatNumber(m0->getTargetOccurrences())) != nullptr, inGame);
        // The button that leads into play is offered only before play; in play the summary can
        // just be closed.
        EXPECT_EQ(bool(h.find("ContinueButton")), !inGame);
        h.tapAt(20 * s, 20 * s);  // close
        h.runSeconds(0.6);
        EXPECT_FALSE(h.find("ObjectiveSummary"));
    }
}

TEST_P(ObjectiveTest, ADragScrollsTheListAndIsNoTap) {
    open(false);
    ObjectId root = h.find("ObjectiveSummary");
    const Vec2 start = scene().position(root);
    const Vec2 row = h.screenPos(rows()[2]);
    // The slide leaves the finger down, so the list can be held still before the release. The 100
    // is in screen pixels and is not scaled: the list follows the finger one to one at both sizes.
    h.slide(row, {row.x, row.y - 100}, 10);
    h.runFrames(10);  // held still: no glide
    h.release(row.x, row.y - 100);
    h.runFrames(2);
    EXPECT_FLOAT_EQ(scene().position(root).y, start.y - 100);
    EXPECT_FALSE(h.host.called("showObjectiveInfo"));
    // Log entries carry their arguments after the name, so each is checked by its beginning.
    for (auto& c : h.host.calls()) EXPECT_EQ(c.rfind("showObjectiveInfo", 0), std::string::npos) << c;
}

TEST_P(ObjectiveTest, FiveObjectivesScrollUpToTheWorkedLimit) {
    std::vector<MissionData> five;
    for (int id = 0; id < 5; ++id) five.push_back(mission(0, id, true, "OBJ_HOME_RUNS"));
    h.host.missions().setTable({five});
    open(false);
    // 5 × 60 + 150 units high; the swipe zone covers whole screens; the list may rise by the height
    // above the 340 units that show.
    const float listHeight = 450 * s;
    ObjectId swipe = h.find("SwipeComponent");
    ASSERT_TRUE(swipe);
    // Dragged up as far as the screen allows, then let go past the limit: it springs back to it.
    const float x = W / 2 - 100 * s;
    // The drag covers 300 pixels at 480x320 and 620 at 960x640, well past the 110 and 220 the list
    // may rise. Without that overshoot the spring back would not be tested.
    h.slide({x, H - 10}, {x, 10}, 10);
    h.release(x, 10);
    h.runSeconds(0.6);
    // At scale 1 this is 160 - (450 - 340) = 50, at scale 2 it is 320 - 220 = 100. The min keeps a
    // list shorter than 340 units from getting a limit below its resting place.
    const float upper = std::min(H / 2, H / 2 - (listHeight - 340 * s));
    EXPECT_FLOAT_EQ(scene().position(h.find("ObjectiveSummary")).y, upper);
    if (s == 1) {
        EXPECT_FLOAT_EQ(upper, 50);
    }
}

TEST_P(ObjectiveTest, ClosingBeforePlayClearsTheMissionsAndInPlayDoesNot) {
    // The pass before play comes first and logs clearMissions; open() empties the log, so the
    // second pass sees only its own closing.
    for (bool inGame : {false, true}) {
        open(inGame);
        h.tapAt(20 * s, 20 * s);
        h.runSeconds(0.6);
        EXPECT_EQ(h.host.called("clearMissions"), !inGame) << inGame;
        EXPECT_EQ(scene().objectCount(), 0u) << inGame;
    }
}

TEST_P(ObjectiveTest, ContinueLeadsToThePowerUpsWhenThePlayerHasSome) {
    h.host.powerups().add(2, 1);
    h.host.powerups().add(-1, 1);  // earned in play: never listed before play
    open(false);
    EXPECT_EQ(textsUnder(scene(), h.find("ContinueButton")), std::vector<std::string>{"Continue"});
    // The checks follow with no time run in between, which is what shows that the change of
    // screens is immediate.
    h.tapTag("ContinueButton");
    EXPECT_TRUE(h.host.called("showPowerUpSummary"));
    EXPECT_FALSE(h.host.called("clearMissions"));
    // No slide-out: the power-up summary takes over at once and the objectives are gone.
    EXPECT_FALSE(h.find("ObjectiveSummary"));
    EXPECT_TRUE(h.find("PowerUpSummary"));
}

TEST_P(ObjectiveTest, PlayBallStartsTheRoundAfterTheHelpPageWhileItIsDue) {
    h.host.powerups().add(-1, 1);  // only a fire ball: nothing to list, so straight into play
    open(false);
    EXPECT_EQ(textsUnder(scene(), h.find("ContinueButton")), std::vector<std::string>{"Play Ball"});
    h.tapTag("ContinueButton");
    // Long enough for the slide-out to end and the help page to take over. The round must still be
    // waiting for that page's own button.
    h.runSeconds(0.6);
    EXPECT_TRUE(h.find("HelpScreen"));
    EXPECT_FALSE(h.find("ObjectiveSummary"));
    EXPECT_FALSE(h.host.called("startKapwinDada"));
    h.runSeconds(0.5);
    ASSERT_TRUE(h.tapTag("ContinueButton"));  // the help page's
    h.runSeconds(0.5);
    // The order matters: the help page is recorded as seen before the round starts. screenCalls
    // drops what the started round logs.
    EXPECT_EQ(screenCalls(h.host.calls()), (std::vector<std::string>{"setTutorialComplete main_01", "startKapwinDada"}));

    // Tutorial off and the page seen: the round starts right after the slide-out.
    h.host.profile().setSetting("tutorials", "0");
    scene().clear();
    open(false);
    h.tapTag("ContinueButton");
    // The start has to fall on the 30th or 31st frame after the tap: not yet after 29, done after
    // 31. A changed slide-out length needs new numbers here.
    h.runFrames(29);
    EXPECT_FALSE(h.host.called("startKapwinDada"));
    h.runFrames(2);
    EXPECT_EQ(screenCalls(h.host.calls()), std::vector<std::string>{"startKapwinDada"});
    EXPECT_TRUE(summaryGone(scene(), "ObjectiveSummary"));
}

TEST_P(ObjectiveTest, TwoButtonsTappedDuringTheSlideOutCloseOnce) {
    // With the tutorial off and its page seen, a second accepted tap would start the round
    // directly, so it would show up as startKapwinDada in the log.
    h.host.profile().setSetting("tutorials", "0");
    h.host.setTutorialComplete("main_01");
    open(false);
    h.host.clearCalls();
    ObjectId play = h.find("ContinueButton");
    h.tapAt(20 * s, 20 * s);  // close
    h.runFrames(2);
    h.tap(play);  // where it is now, on its way out
    h.runSeconds(1);
    // The first tap decides the way out. The button tapped two frames later must neither add a
    // call nor replace clearMissions.
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"clearMissions"});
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_P(ObjectiveTest, NoMapMarkerTakesATapThroughTheSummary) {
    // Every venue on the map, the last ones with the frontmost zones.
    for (int v = 0; v < 4; ++v) h.host.setVenueChallenge(v, true, true);
    h.host.loadMenu("venue_select");
    h.runSeconds(3);
    open(false);
    const ObjectId map = h.find("MapObject");
    ASSERT_TRUE(map);
    for (const VenueInfo& v : h.host.getPlayerVenues()) {
        ASSERT_TRUE(v.unlocked_);
        // The map is fitted to the screen: its pixels scale with the smaller ratio.
        const float k = std::min(W / 480, H / 320);
        // Aims a little inside each marker, 10 and 5 map pixels from its corner. The factor is 1
        // at 480x320 and 2 at 960x640.
        const Vec2 at = scene().worldPosition(map) + Vec2{float(v.map_x_ + 10) * k, float(v.map_y_ + 5) * k};
        ZoneId z = scene().zoneAt(at.x, at.y);
        ASSERT_TRUE(z);
        // Climbs from the touched zone's owner through all its parents. Meeting the map on the way
        // would mean that the tap reaches a marker behind the summary.
        for (ObjectId o = scene().zone(z)->owner; o; o = scene().parent(o)) EXPECT_NE(o, map) << "venue " << v.id_;
    }
}

TEST_P(ObjectiveTest, TheDetailsLookUpTheirTextsShowOneCoinAndNeverTouchPlay) {
    // Any type other than 0 means platinum here too, so 3 serves as well as 1.
    for (auto [type, coin, other] : {std::tuple{0.0, "coin_gold", "coin_platinum"}, std::tuple{3.0, "coin_platinum", "coin_gold"}}) {
        // The same key is passed twice: one is shown as its localized text, the other as it
        // stands. A text that is no key comes through unchanged.
        h.host.showObjectiveInfo({std::string("OBJ_FIRE"), std::string("A finished text"), type, 40.0, std::string("OBJ_FIRE")});
        h.runSeconds(0.7);
        EXPECT_EQ(textsUnder(scene(), h.find("ObjectiveItemInfoText")),
                  (std::vector<std::string>{h.host.getLocalizedText("OBJ_FIRE"), "OBJ_FIRE", "A finished text", "40"}));
        EXPECT_TRUE(hasFrame(scene(), h.find("ObjectiveItemInfo"), coin));
        EXPECT_FALSE(hasFrame(scene(), h.find("ObjectiveItemInfo"), other));
        h.host.clearCalls();
        h.tapAt(W - 5, H - 5);
        h.runSeconds(0.5);
        EXPECT_EQ(scene().objectCount(), 0u);
        EXPECT_TRUE(h.host.calls().empty());  // no resume, no message
    }
}

// The sizes give menu scales 1 and 2. The lambda names the runs "480x320" and "960x640", since
// gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Scales, ObjectiveTest, ::testing::Values(std::pair{480, 320}, std::pair{960, 640}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
}  // namespace kap::test
