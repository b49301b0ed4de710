// Venue map: layout at two screen sizes, the opening's timing, the marker of each venue state, taps,
// purchases swapping markers at once (also while markers still fall in), and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

/// The reference host with a settable count of completed missions per venue.
class MissionsHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    // A venue that was not set reads as 0, because the lookup through operator[] adds a zero entry
    // for it.
    std::map<int, int> done;
    // One entry per question, repeats included, so a test can check both which venues were asked
    // about and how often.
    std::vector<int> asked;
    int allMissionsCompleted(int venueId) override {
        asked.push_back(venueId);
        return done[venueId];
    }
};

// Texts and pictures cycle through five sets: id 11 gets VENUE_NAME_1 and "venue_1". An
// unlockAfter of -1 leaves the venue open from the start; another value names the venue whose
// challenge it waits for.
VenueData venue(int id, double x, double y, int gold, int platinum, int unlockAfter = -1) {
    VenueData v;
    v.id = id;
    v.name = "VENUE_NAME_" + std::to_string(id % 5);
    v.description = "VENUE_DESC_" + std::to_string(id % 5);
    v.picture = "venue_" + std::to_string(id % 5);
    v.mapX = x;
    v.mapY = y;
    v.goldPrice = gold;
    v.platinumPrice = platinum;
    v.unlockAfter = unlockAfter;
    return v;
}

// A copy taken at one moment. The object id may outlive the marker it names, which lets a test
// compare the markers before and after a purchase.
struct MarkerSeen {
    std::string frame;
    Vec2 at;  // screen position of the marker's centre
    int priority = 0;
    ObjectId object;
};

class VenueSelectTest : public ::testing::Test {
protected:
    explicit VenueSelectTest(int w = 480, int hgt = 320) : h(w, hgt), host(h.runtime, testHostConfig()) {}
    // Must stay declared before the host: members are built in declaration order and destroyed in
    // reverse, and the host is constructed on this harness's runtime.
    Harness h;
    MissionsHost host;
    float s = 1;
    std::vector<std::string> arrivals;

    void SetUp() override {
        // Puts this fixture's host in place of the one the harness brings, so the screens ask the
        // host whose mission counts the test controls.
        setGame(&host);
        s = float(host.menuScale());
        // Stands in for the main menu and notes whether the map was still in the scene when the
        // menu was asked for.
        h.runtime.modules.add("MainMenu", "main_menu", [this](Args) -> Task {
            arrivals.push_back(h.find("VenueSelect") ? "map still there" : "map gone");
            co_return;
        });
    }
    Scene& scene() { return h.runtime.scene; }
    // Opening: 0.6 s of slide, 0.2 s per marker, then the last marker's 0.5 s fall.
    void open(double extra = 0.1) {
        host.loadMenu("venue_select");
        int unlocked = 0;
        for (auto& v : host.getPlayerVenues()) unlocked += v.unlocked_;
        h.runSeconds(0.6 + 0.2 * unlocked + 0.5 + extra);
    }
    // Walks map, marker, button and picture, and keeps the visible pictures whose frame name
    // starts with "arrow", which leaves out the stars. The position is that of the marker object,
    // not of the button inside it.
    std::vector<MarkerSeen> markers() {
        std::vector<MarkerSeen> out;
        for (ObjectId child : scene().children(h.find("MapObject")))
            for (ObjectId button : scene().children(child))
                for (GraphicId g : scene().graphics(button)) {
                    const Graphic* gr = scene().graphic(g);
                    const std::string_view frame = scene().frameName(g);
                    if (!frame.starts_with("arrow") || !gr->style.visible) continue;
                    out.push_back({std::string(frame), h.screenPos(child), gr->style.priority, child});
                }
        // In list order, whichever marker was made last.
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
        return out;
    }
    std::vector<std::string> frames() {
        std::vector<std::string> out;
        for (auto& m : markers()) out.push_back(m.frame);
        return out;
    }
    // Reads the draw list, so the result comes in drawing order. Tests that index into it depend
    // on that order.
    std::vector<GraphicId> graphicsWithFrame(const std::string& frame) {
        std::vector<GraphicId> out;
        for (auto& d : scene().drawList())
            if (scene().frameName(d.graphic) == frame) out.push_back(d.graphic);
        return out;
    }
    // Tops up far beyond any price used here, so a refusal cannot come from missing coins. A
    // failed ASSERT returns from this helper only; the calling test goes on.
    void buy(int venueId) {
        ASSERT_TRUE(host.profile().changeCoins(100000, 1000));
        ASSERT_TRUE(host.purchaseVenue(venueId));
    }
};

TEST_F(VenueSelectTest, OneMarkerStarAndZonePerUnlockedVenueInItsStateOrder) {
    // Four venues, three markers: venue 2 stays off the map until the challenge of venue 1 is won,
    // yet it keeps its place in the list.
    host.setVenueTable({venue(0, 70, 200, 0, 0), venue(1, 150, 95, 500, 0), venue(2, 245, 180, 0, 0, 1),
                        venue(3, 330, 70, 0, 20)});
    open();
    auto seen = markers();
    ASSERT_EQ(seen.size(), 3u);  // venue 2 waits for venue 1's challenge
    EXPECT_EQ(frames(), (std::vector<std::string>{"arrow", "arrow_lock", "arrow_lock"}));
    // Priorities by list position, holes included.
    EXPECT_EQ(seen[0].priority, 48);
    EXPECT_EQ(seen[1].priority, 47);
    // Venue 3 is the third marker but sits at list position 3, so it has 48 - 3 = 45 and not 46.
    EXPECT_EQ(seen[2].priority, 45);
    EXPECT_EQ(seen[2].at, (Vec2{330, 70}));
    auto stars = graphicsWithFrame("star_gold");
    ASSERT_EQ(stars.size(), 3u);
    // One above the 45 of its own marker.
    EXPECT_EQ(scene().graphic(stars[2])->style.priority, 46);
    EXPECT_EQ(h.screenPos(scene().graphic(stars[2])->owner), (Vec2{330, 70}));
    EXPECT_EQ(scene().graphic(stars[2])->style.offset, (Vec2{4, 0}));
}

TEST_F(VenueSelectTest, MarkerFrameFollowsTheVenueState) {
    struct Case {
        const char* what;
        VenueData data;
        bool purchased, challengeUnlocked, challengeComplete;
        // 15 is the turning point: 14 gives the gold arrow, 15 the platinum one, and 16 falls back
        // to the plain or locked arrow, depending on whether the venue is bought.
        int missions;
        const char* frame;
    } cases[] = {
        {"gold price, not bought", venue(0, 50, 50, 500, 0), false, false, false, 0, "arrow_lock"},
        {"platinum price only", venue(0, 50, 50, 0, 20), false, false, false, 0, "arrow_lock"},
        {"bought", venue(0, 50, 50, 500, 0), true, false, false, 0, "arrow"},
        {"free", venue(0, 50, 50, 0, 0), false, false, false, 0, "arrow"},
        {"challenge open, still to buy", venue(0, 50, 50, 500, 0), false, true, false, 0, "arrow_challenge"},
        {"challenge won, missions left", venue(0, 50, 50, 500, 0), true, true, true, 14, "arrow_gold"},
        {"challenge won, all missions", venue(0, 50, 50, 500, 0), true, true, true, 15, "arrow_platinum"},
        {"challenge won, count above 15, bought", venue(0, 50, 50, 500, 0), true, true, true, 16, "arrow"},
        {"challenge won, count above 15, to buy", venue(0, 50, 50, 500, 0), false, true, true, 16, "arrow_lock"},
    };
    for (auto& c : cases) {
        // Each case has its own harness and host, so neither the profile row nor the log of
        // questions carries over to the next one.
        Harness fresh;
        MissionsHost mh(fresh.runtime, testHostConfig());
        setGame(&mh);
        // Venue 0 only fills list position 0. The case then sits at position 1, which gives its
        // marker priority 47 and makes its mission question distinct from a default 0.
        mh.setVenueTable({venue(0, 20, 20, 0, 0), [&] {  // the case is venue 1
                              VenueData d = c.data;
                              d.id = 1;
                              return d;
                          }()});
        auto& p = mh.profile();
        // The row is written before the menu loads, as the map chooses each marker's picture from
        // the state it finds when it is built.
        ASSERT_TRUE(rawSql(p).exec("INSERT INTO venues VALUES(1, ?, ?, ?)",
                           {c.purchased ? "1" : "0", c.challengeUnlocked ? "1" : "0", c.challengeComplete ? "1" : "0"}));
        mh.done[1] = c.missions;
        mh.loadMenu("venue_select");
        fresh.runSeconds(2);
        // Stays empty if no visible arrow has priority 47, and the comparison then fails with the
        // name of the case.
        std::string frame;
        for (ObjectId child : fresh.runtime.scene.children(fresh.find("MapObject")))
            for (ObjectId button : fresh.runtime.scene.children(child))
                for (GraphicId g : fresh.runtime.scene.graphics(button)) {
                    auto* gr = fresh.runtime.scene.graphic(g);
                    const std::string_view name = fresh.runtime.scene.frameName(g);
                    if (gr->style.visible && gr->style.priority == 47 && name.starts_with("arrow")) frame = name;
                }
        EXPECT_EQ(frame, c.frame) << c.what;
        // The mission count is asked by list position, and only for a won challenge.
        EXPECT_EQ(mh.asked, c.challengeComplete ? std::vector<int>{1} : std::vector<int>{}) << c.what;
    }
    // The last case's host died with its loop pass, so the game pointer has to go back to one that
    // is still alive.
    setGame(&host);
}

TEST_F(VenueSelectTest, OpeningSlidesTheMapInThenDropsMarkersOneAfterAnother) {
    host.setVenueTable({venue(0, 100, 100, 0, 0), venue(1, 200, 150, 500, 0)});
    host.loadMenu("venue_select");
    ObjectId map = h.find("MapObject");
    // The map starts one screen width to the right of its place.
    EXPECT_EQ(scene().position(map), (Vec2{480, 0}));
    auto m = markers();
    ASSERT_EQ(m.size(), 2u);
    // A waiting marker hangs one screen height above the map and 50 to the left of its target: x
    // is 50 for a venue at 100, and 150 for the one at 200.
    EXPECT_EQ(scene().position(m[0].object), (Vec2{50, -320}));
    h.runSeconds(0.6);
    EXPECT_EQ(scene().position(map), (Vec2{0, 0}));
    h.runSeconds(0.1);  // marker 0 is falling, marker 1 still waits above the map
    EXPECT_GT(scene().position(m[0].object).y, -320);
    EXPECT_EQ(scene().position(m[1].object), (Vec2{150, -320}));
    // Now 1.15 s in. Marker 0 began at 0.6 s and has finished its 0.5 s fall; marker 1 began 0.2 s
    // later and is still on its way until about 1.3 s.
    h.runSeconds(0.45);
    EXPECT_EQ(scene().position(m[0].object), (Vec2{100, 100}));
    EXPECT_LT(scene().position(m[1].object).y, 150);
    h.runSeconds(0.3);
    EXPECT_EQ(scene().position(m[1].object), (Vec2{200, 150}));
    // The title, the home button and the bars never moved.
    auto title = graphicsWithFrame("map_title");
    ASSERT_EQ(title.size(), 1u);
    Rect r = scene().screenRect(title[0]);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 240);
    EXPECT_FLOAT_EQ(r.y + r.h / 2, 22);
}

TEST_F(VenueSelectTest, WithNoVenueOnTheMapTheRestStillAppears) {
    // The two venues wait for each other, so neither unlocks and the map has no marker at all.
    host.setVenueTable({venue(0, 100, 100, 0, 0, 1), venue(1, 200, 150, 500, 0, 0)});
    host.loadMenu("venue_select");
    // Just past the 0.6 s slide, which has to finish although no marker follows it.
    h.runSeconds(0.7);
    EXPECT_TRUE(markers().empty());
    EXPECT_TRUE(graphicsWithFrame("star_gold").empty());
    EXPECT_EQ(scene().children(h.find("MapObject")).size(), 0u);
    EXPECT_EQ(scene().position(h.find("MapObject")), (Vec2{0, 0}));
    EXPECT_EQ(graphicsWithFrame("stat_empty").size(), 3u);
    EXPECT_EQ(graphicsWithFrame("btn_home_small").size(), 1u);
    EXPECT_EQ(graphicsWithFrame("map").size(), 1u);
}

TEST_F(VenueSelectTest, ZoneTapAsksForTheVenuePopupAndTheMapStaysListening) {
    host.setVenueTable({venue(0, 100, 100, 0, 0), venue(1, 250, 150, 500, 0)});
    open();
    host.clearCalls();
    // The 75 x 75 zone is centred 10 right of and 5 below the marker: its far corner still counts.
    h.tapAt(250 + 10 + 36, 150 + 5 + 36);
    EXPECT_EQ(host.calls().front(), "showVenuePopup 1");
    EXPECT_TRUE(h.find("VenuePopup"));
    EXPECT_TRUE(h.find("VenueSelect"));
    h.runSeconds(1);
    h.tapAt(10, 300);  // beside the popup's box: it closes
    EXPECT_FALSE(h.find("VenuePopup"));
    host.clearCalls();
    h.runFrames(30);
    // The zone reaches 37.5 from its centre, so 36 is inside and 40 is outside.
    h.tapAt(250 + 10 + 40, 150 + 5 + 40);  // just outside
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(VenueSelectTest, WithManyVenuesNoMapZoneTakesATapThroughAnOpenPopup) {
    // Twelve venues on one spot under the popup's box: marker zones once ran 47 − i, in front of the
    // popup's base of 40 from the eighth venue on, so a tap on the popup opened a second one.
    std::vector<VenueData> venues;
    for (int i = 0; i < 12; ++i) venues.push_back(venue(i, 240, 160, 0, 0));
    host.setVenueTable(venues);
    open();
    host.clearCalls();
    // The centre of the shared zone, where all twelve overlap.
    h.tapAt(240 + 10, 160 + 5);
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"showVenuePopup 11"})) << "the last venue's marker is in front";
    h.runSeconds(1);
    ObjectId popup = h.find("VenuePopup");
    ASSERT_TRUE(popup);
    host.clearCalls();
    h.tapAt(240 + 10, 160 + 5);  // on the popup's box, over the markers: the popup closes, nothing opens
    h.runSeconds(1);
    // rfind with start 0 matches only at the beginning of the string, so this asks whether any
    // call starts with "showVenuePopup", whatever its venue.
    EXPECT_TRUE(std::none_of(host.calls().begin(), host.calls().end(),
                             [](const std::string& c) { return c.rfind("showVenuePopup", 0) == 0; }));
    EXPECT_FALSE(h.find("VenuePopup"));
    // Counting down from 48 by list position would give the twelfth marker 37, in front of the
    // popup. This check keeps the numbering from going that far however long the list is.
    for (auto& m : markers()) EXPECT_GT(m.priority, 40) << m.frame;
}

TEST_F(VenueSelectTest, BoughtVenueSwapsItsMarkerAtOnceInPlaceWhileOthersStay) {
    host.setVenueTable({venue(0, 100, 100, 0, 0), venue(1, 250, 150, 500, 0), venue(2, 350, 80, 0, 20)});
    open();
    auto before = markers();
    // No frame runs between this call and the next look at the map, so the swap has to be complete
    // when the purchase returns.
    buy(1);  // the host's purchase message reaches the map inside the call
    auto after = markers();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(frames(), (std::vector<std::string>{"arrow", "arrow", "arrow_lock"}));
    EXPECT_EQ(after[1].at, before[1].at);
    EXPECT_EQ(after[1].priority, before[1].priority);
    // The bought venue gets a new object at the old one's place and priority, while the marker of
    // venue 2 below must still be the very same object.
    EXPECT_FALSE(scene().alive(before[1].object));
    EXPECT_EQ(after[2].object, before[2].object);
    EXPECT_EQ(rt().actions.activeCount(), 0u);  // no animation
    // A message for a venue with no marker changes nothing.
    rt().sched.send(kGameReceiver, MsgPurchasedVenue{9});
    rt().sched.send(kGameReceiver, MsgPurchasedVenue{-1});
    EXPECT_EQ(markers().size(), 3u);
}

TEST_F(VenueSelectTest, VenueBoughtWhileMarkersFallLandsAtItsPlace) {
    host.setVenueTable({venue(0, 100, 100, 500, 0), venue(1, 250, 150, 500, 0), venue(2, 350, 80, 500, 0)});
    host.loadMenu("venue_select");
    // Halfway through the 0.6 s slide, so no marker has started to fall.
    h.runSeconds(0.3);
    buy(2);  // during the slide: not yet falling
    // 0.75 s in: marker 0 started at 0.6 s and would land at 1.1 s.
    h.runSeconds(0.45);
    buy(0);  // in mid-fall
    auto m = markers();
    ASSERT_EQ(m.size(), 3u);
    // The new marker stands at its final place at once; it does not take over the height the
    // falling one had reached.
    EXPECT_EQ(m[0].at, (Vec2{100, 100}));
    // Runs past the whole opening, which takes 0.6 + 0.6 + 0.5 = 1.7 s. What is left of it must
    // neither move the replaced markers nor bring old ones back.
    h.runSeconds(1.5);
    m = markers();
    EXPECT_EQ(frames(), (std::vector<std::string>{"arrow", "arrow_lock", "arrow"}));
    EXPECT_EQ(m[0].at, (Vec2{100, 100}));
    EXPECT_EQ(m[2].at, (Vec2{350, 80}));
}

TEST_F(VenueSelectTest, BoughtVenueWithAnOpenChallengeKeepsItsChallengeMarker) {
    host.setVenueTable({venue(0, 100, 100, 500, 0)});
    // Challenge unlocked but not won. That state outranks both the lock and the plain arrow, so
    // the purchase changes nothing to be seen.
    host.setVenueChallenge(0, true, false);
    open();
    EXPECT_EQ(frames(), std::vector<std::string>{"arrow_challenge"});
    buy(0);
    EXPECT_EQ(frames(), std::vector<std::string>{"arrow_challenge"});
}

TEST_F(VenueSelectTest, OnlyItsOwnKillEndsTheMapsListening) {
    host.setVenueTable({venue(0, 100, 100, 500, 0), venue(1, 250, 150, 500, 0)});
    open();
    host.killCoroutine("Options");
    buy(0);
    EXPECT_EQ(frames(), (std::vector<std::string>{"arrow", "arrow_lock"}));
    // Once its own task is ended the map no longer hears of purchases: venue 1 is bought below,
    // yet its lock stays.
    host.killCoroutine("VenueSelect");
    h.runFrames(1);
    buy(1);
    EXPECT_EQ(frames(), (std::vector<std::string>{"arrow", "arrow_lock"}));
}

TEST_F(VenueSelectTest, HomeTakesTheMapDownThenEndsItsWaitAndLoadsTheMainMenu) {
    // Some fatigue, so that the map also has a PlayerFatigue object, which going home must remove
    // with the rest.
    host.fatigue().setFatigue(0.3);
    open();
    EXPECT_EQ(std::count(host.calls().begin(), host.calls().end(), "sendPlayerFatigue"), 1);
    EXPECT_TRUE(h.find("PlayerFatigue"));
    host.clearCalls();
    auto home = graphicsWithFrame("btn_home_small");
    ASSERT_EQ(home.size(), 1u);
    h.tap(scene().graphic(home[0])->owner);
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"killCoroutine VenueSelect", "loadMenu main_menu"}));
    EXPECT_EQ(arrivals, std::vector<std::string>{"map gone"});
    for (auto tag : {"VenueSelect", "VenueSelectStatic", "MapObject", "PlayerFatigue"}) EXPECT_FALSE(h.find(tag)) << tag;
    h.runFrames(2);
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(VenueSelectTest, HomeDuringTheOpeningEndsEverything) {
    // Stops 1.5 s short of the opening's end, while its task is still running.
    open(-1.5);
    auto home = graphicsWithFrame("btn_home_small");
    ASSERT_EQ(home.size(), 1u);
    h.tap(scene().graphic(home[0])->owner);
    // Longer than the 1.5 s that were left, so a marker drop that outlived the map would have had
    // time to show itself.
    h.runSeconds(2);
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

// The parameter is the screen's width and height. It goes through the base constructor because the
// harness needs the size when it is built, before SetUp runs.
class VenueSelectLayoutTest : public VenueSelectTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    VenueSelectLayoutTest() : VenueSelectTest(GetParam().first, GetParam().second) {}
};

TEST_P(VenueSelectLayoutTest, MapFitsTheScreenAndTheCornersHoldTheirParts) {
    const float W = float(GetParam().first), H = float(GetParam().second);
    host.setVenueTable({venue(0, 70, 200, 0, 0), venue(1, 330, 70, 500, 0)});
    open();
    // The map picture (480 x 320 here) is fitted by the smaller ratio and centred.
    const float f = std::min(W / 480, H / 320);
    const Vec2 origin{(W - 480 * f) / 2, (H - 320 * f) / 2};
    // (Within float rounding of the slide's increments.)
    constexpr float kNear = 1e-2f;
    Rect map = scene().screenRect(graphicsWithFrame("map")[0]);
    EXPECT_NEAR(map.x, origin.x, kNear);
    EXPECT_NEAR(map.y, origin.y, kNear);
    EXPECT_FLOAT_EQ(map.w, 480 * s);
    auto m = markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[1].at.x, origin.x + 330 * s, kNear);
    EXPECT_NEAR(m[1].at.y, origin.y + 70 * s, kNear);
    Rect marker = scene().screenRect(graphicsWithFrame("arrow_lock")[0]);
    EXPECT_FLOAT_EQ(marker.w, 34 * s);

    Rect home = scene().screenRect(graphicsWithFrame("btn_home_small")[0]);
    // The button is measured from the screen's corner, not from the map's origin, so it stays in
    // the corner even where the fitted map leaves a band at the side.
    EXPECT_FLOAT_EQ(home.x + home.w / 2, 20 * s);
    EXPECT_FLOAT_EQ(home.y + home.h / 2, 20 * s);
    auto bars = graphicsWithFrame("stat_empty");
    ASSERT_EQ(bars.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        Rect r = scene().screenRect(bars[size_t(k - 1)]);
        EXPECT_FLOAT_EQ(r.x + r.w / 2, 75 * s) << k;
        // Counted from the bottom edge: at 480 x 320 the three centres lie at 250, 275 and 300.
        EXPECT_NEAR(r.y + r.h / 2, H - 95 * s + k * 25 * s, 1e-3) << k;
        EXPECT_EQ(scene().graphic(bars[size_t(k - 1)])->style.layer, Layer::MAP);
    }
    // Contact, vision, power from the top.
    std::vector<std::string> labels;
    // Priority 46 is four in front of a bar's own 50, where the stat labels are drawn. The stars
    // may share that number, but they carry no text.
    for (auto& d : scene().drawList())
        if (auto* g = scene().graphic(d.graphic); g->text && g->style.priority == 46) labels.push_back(g->text->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"Contact: 30", "Vision: 25", "Power: 35"}));
    // The zone of venue 1 answers at its far corner at this scale too.
    host.clearCalls();
    h.tapAt(m[1].at.x + (10 + 36) * s, m[1].at.y + (5 + 36) * s);
    EXPECT_EQ(host.calls().front(), "showVenuePopup 1");
}

// One size that the map fits exactly, one wider than the map and one narrower.
INSTANTIATE_TEST_SUITE_P(Sizes, VenueSelectLayoutTest,
                         ::testing::Values(std::pair{480, 320}, std::pair{1920, 1080}, std::pair{1024, 768}));

}  // namespace
}  // namespace kap::test
