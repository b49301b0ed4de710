// Scene objects, tags, draw order, touch routing and atlas/text loading.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Exercises the scene through the handles it gives out: objects own images, text and touch zones,
// and destroying an object takes its children and graphics with it. Slots are used again, so the
// tests check that a stale handle stays dead and that a new record inherits nothing. Creation
// order settles ties in tag lookup, drawing and touch. Touch tests push input and then run frames,
// since the router works frame by frame. The atlas parser is called directly, without a screen.
TEST_F(ScreenTest, HandlesGoStaleAndDestroyingTwiceIsHarmless) {
    ObjectId parent = scene().create("box");
    ObjectId child = scene().create("label", parent);
    GraphicId g = scene().addImage(child, "gfx/none", {});
    scene().destroy(parent);
    scene().destroy(parent);
    EXPECT_FALSE(scene().alive(child));
    EXPECT_EQ(scene().graphic(g), nullptr);
    ObjectId reused = scene().create("other");
    EXPECT_FALSE(scene().alive(parent));
    EXPECT_TRUE(scene().alive(reused));
    EXPECT_FALSE(scene().find("box"));
}

// Two live objects may share a tag. Destroying the newer one has to bring the older one back into
// view, so the lookup cannot simply keep the last object per tag.
TEST_F(ScreenTest, FindReturnsTheLatestLiveObjectWithTheTag) {
    ObjectId a = scene().create("FadedBG");
    ObjectId b = scene().create("FadedBG");
    EXPECT_EQ(scene().find("FadedBG"), b);
    scene().destroy(b);
    EXPECT_EQ(scene().find("FadedBG"), a);
}

TEST_F(ScreenTest, FindKnowsOnlyTagsNotTheNamesOfGraphics) {
    // Tags, asset paths and frame names share one name table.
    ObjectId o = scene().create();
    // The frame name enters the shared table with the same text that is later used as a tag, so a
    // lookup that took any known name for a tag would find something here.
    scene().addFrame(o, "xml_resources/sprite_main.xml", "FadedBG", {});
    EXPECT_FALSE(scene().find("FadedBG"));
    EXPECT_FALSE(scene().find("xml_resources/sprite_main.xml"));
    EXPECT_FALSE(scene().find(""));
    ObjectId tagged = scene().create("FadedBG");
    EXPECT_EQ(scene().find("FadedBG"), tagged);
    EXPECT_EQ(scene().tag(tagged), "FadedBG");
    EXPECT_EQ(scene().tag(o), "");
}

TEST_F(ScreenTest, AGraphicInAReusedSlotHasItsOwnNamesAndNoClip) {
    ObjectId o = scene().create();
    GraphicId a = scene().addFrame(o, "xml_resources/sprite_main.xml", "play", {});
    GraphicId b = scene().addAnimated(o, "xml_bin/anim_pickup.bin", "pickup_ticket", {});
    scene().setClip(a, Rect{1, 2, 3, 4});
    scene().setClip(b, Rect{5, 6, 7, 8});
    scene().setClip(a, Rect{1, 1, 1, 1});  // a second clip replaces the first
    EXPECT_EQ(scene().clip(a)->w, 1);
    scene().removeGraphic(a);
    EXPECT_EQ(scene().assetName(a), "");
    EXPECT_FALSE(scene().clip(a));
    GraphicId c = scene().addImage(o, "gfx/menu/bg/background", {});
    EXPECT_EQ(c.index, a.index);  // the slot is reused
    EXPECT_FALSE(scene().clip(c));
    EXPECT_EQ(scene().assetName(c), "gfx/menu/bg/background");
    EXPECT_EQ(scene().frameName(c), "");
    scene().setClip(c, Rect{9, 9, 9, 9});  // takes the freed clip, leaving b's alone
    EXPECT_EQ(scene().clip(b)->x, 5);
    EXPECT_EQ(scene().clip(c)->x, 9);
    EXPECT_EQ(scene().assetName(b), "xml_bin/anim_pickup.bin");
    EXPECT_EQ(scene().frameName(b), "pickup_ticket");
    scene().setClip(b, std::nullopt);
    EXPECT_FALSE(scene().clip(b));
    // Destroys b and c along with their owner while c still has a clip, so d must come out without
    // one even if it lands in c's slot.
    scene().destroy(o);
    ObjectId p = scene().create();
    GraphicId d = scene().addImage(p, "gfx/x", {});
    EXPECT_FALSE(scene().clip(d));
    EXPECT_EQ(scene().assetName(d), "gfx/x");
}

// With the counter four short of UINT32_MAX, the loop's twelve records run past its end. Compared
// as plain numbers, the records made after the wrap would count as the oldest, and find, drawList
// and zoneAt would answer wrongly.
TEST_F(ScreenTest, CreationOrderHoldsWhenItsCounterRunsOut) {
    // Ties go by creation: find's latest object, the draw order of equal priorities, the zone that takes
    // a touch. Records made on both sides of the counter's end keep their order.
    scene().setCreationCounterForTest(UINT32_MAX - 4);
    std::vector<ObjectId> tagged;
    std::vector<GraphicId> drawn;
    std::vector<ZoneId> zones;
    for (int i = 0; i < 4; ++i) {
        tagged.push_back(scene().create("same"));
        drawn.push_back(scene().addImage(tagged.back(), "gfx/x", {.priority = 10}));
        zones.push_back(scene().addZone(tagged.back(), 50, 50, 10));
    }
    EXPECT_EQ(scene().find("same"), tagged[3]);
    std::vector<GraphicId> order;
    for (auto& d : scene().drawList()) order.push_back(d.graphic);
    // Drawing runs from back to front, so the newest of equals is drawn last and lies on top;
    // zoneAt gives the touch to that same newest one.
    EXPECT_EQ(order, drawn);
    EXPECT_EQ(scene().zoneAt(0, 0), zones[3]);
    scene().destroy(tagged[3]);
    EXPECT_EQ(scene().find("same"), tagged[2]);
    EXPECT_EQ(scene().zoneAt(0, 0), zones[2]);
    ObjectId later = scene().create("same");
    scene().addZone(later, 50, 50, 10);
    EXPECT_EQ(scene().find("same"), later);
    EXPECT_EQ(scene().zone(scene().zoneAt(0, 0))->owner, later);
}

// The child's offset is scaled by the parent before the parent's position is added: x is 100 + 2 *
// 10 = 120 and y is 50 + 3 * 10 = 80.
TEST_F(ScreenTest, ParentCarriesPositionAndScaleButNotAlpha) {
    ObjectId p = scene().create();
    scene().setPosition(p, {100, 50});
    scene().setScale(p, {2, 3});
    scene().setAlpha(p, 0.5f);
    ObjectId c = scene().create({}, p);
    scene().setPosition(c, {10, 10});
    EXPECT_EQ(scene().worldPosition(c), (Vec2{120, 80}));
    EXPECT_EQ(scene().worldScale(c), (Vec2{2, 3}));
    EXPECT_FLOAT_EQ(scene().alpha(c), 1.0f);
}

// The list runs back to front. Priority 30 is drawn before 10 within POPUP, and the two at 10 keep
// the order they were made in. Layer comes first: bg has the lowest priority number, 0, and is
// still drawn before everything else.
TEST_F(ScreenTest, DrawOrderIsLayerThenLowerPriorityInFrontThenCreation) {
    ObjectId o = scene().create();
    auto add = [&](Layer layer, int priority) {
        GraphicStyle st;
        st.layer = layer;
        st.priority = priority;
        return scene().addImage(o, "gfx/x", st);
    };
    GraphicId popupBack = add(Layer::POPUP, 30), hudFront = add(Layer::HUD, 1), popupFront = add(Layer::POPUP, 10),
              bg = add(Layer::BG, 0), popupTie = add(Layer::POPUP, 10);
    std::vector<GraphicId> order;
    for (auto& d : scene().drawList()) order.push_back(d.graphic);
    EXPECT_EQ(order, (std::vector<GraphicId>{bg, hudFront, popupBack, popupFront, popupTie}));
}

TEST_F(ScreenTest, TouchGoesToTheFrontmostZoneWhateverItsLayer) {
    std::vector<std::string> got;
    auto listen = [&](const char* name, int priority) {
        ObjectId o = scene().create(name);
        scene().setPosition(o, {100, 100});
        scene().addZone(o, 200, 200, priority);
        // The lambda captures nothing and takes its data as parameters, because parameters are
        // kept in the coroutine frame while captures would die with the lambda object at the end
        // of this statement.
        h.runtime.sched.spawn([](ObjectId obj, std::string n, std::vector<std::string>& out) -> Task {
            for (;;) {
                TouchEvent ev{};
                // Returning true ends the wait after one touch, and the loop then listens again.
                // ev lives in the coroutine frame, so the handler can write to it while the task
                // is suspended.
                co_await wait(on<MsgTouch>(obj, [&](const MsgTouch& m) { ev = m.event; return true; }));
                static const char* names[] = {"none", "down", "up", "drag", "cancel"};
                out.push_back(n + ":" + names[int(ev)]);
            }
        }(o, name, got));
        return o;
    };
    listen("behind", 40);
    ObjectId front = listen("front", 10);
    // One input per frame, so each event resumes the task and is listed before the next arrives.
    // The last release adds nothing, because the cancel already ended the capture and no zone lies
    // under 300, 300.
    for (auto input : {TouchInput{TouchInput::Kind::Press, 100, 100}, TouchInput{TouchInput::Kind::Move, 110, 110},
                       TouchInput{TouchInput::Kind::Move, 300, 300},  // off the zone: cancel ends the capture
                       TouchInput{TouchInput::Kind::Release, 300, 300}}) {
        h.runtime.pushTouch(input);
        h.runFrames(1);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"front:down", "front:drag", "front:cancel"}));
    got.clear();
    // Up goes to the zone under the finger even when the touch began elsewhere; a press and a release
    // pushed together reach the router one frame apart.
    h.press(500, 500);
    h.release(100, 100);
    h.runFrames(1);
    EXPECT_TRUE(got.empty());
    h.runFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"front:up"}));
    got.clear();
    scene().setZoneEnabled(scene().zoneAt(100, 100), false);
    h.press(100, 100);
    h.runFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"behind:down"}));
    (void)front;
}

// The key drops the .png ending, so btn.png is found as btn. The negative frameX is kept as
// written, and plain, which has no frame size, takes its own width of 5.
TEST(Atlas, ReadsFramesWithTrimmingAndRejectsMalformedFiles) {
    std::string error;
    auto atlas = Assets::parseAtlas(R"(<TextureAtlas imagePath="a.png">
        <SubTexture name="btn.png" x="1" y="2" width="30" height="40" frameX="-3" frameY="-4" frameWidth="36" frameHeight="48"/>
        <SubTexture name="plain" x="0" y="0" width="5" height="6"/></TextureAtlas>)",
                                    "dir", error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->imagePath, "dir/a.png");
    const AtlasFrame& f = atlas->frames.at("btn");
    EXPECT_EQ(f.frameW, 36);
    EXPECT_EQ(f.frameX, -3);
    EXPECT_EQ(atlas->frames.at("plain").frameW, 5);
    struct Bad {
        const char* xml;
        const char* error;
    } bad[] = {{"<TextureAtlas imagePath='a.png'><SubTexture name='x' x='0'", "XML error"},
               {"<Atlas/>", "no TextureAtlas element"},
               {"<TextureAtlas><SubTexture name='x' width='1' height='1'/></TextureAtlas>", "TextureAtlas has no imagePath"},
               {"<TextureAtlas imagePath='a'><SubTexture name='x' width='1'/></TextureAtlas>", "SubTexture without"}};
    for (auto& b : bad) {
        // Cleared so that a message left from the case before cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(Assets::parseAtlas(b.xml, "", error));
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

// The two requests for nothing.xml must share one line, so the failure has to be remembered rather
// than reported per graphic.
TEST_F(ScreenTest, MissingAssetsGiveOneConsoleLineAndAnEmptyGraphic) {
    ObjectId o = scene().create();
    GraphicId g = scene().addFrame(o, "xml_resources/nothing.xml", "x", {});
    scene().addFrame(o, "xml_resources/nothing.xml", "y", {});
    scene().addFrame(o, "xml_resources/sprite_main.xml", "no_such_frame", {});
    EXPECT_EQ(scene().naturalSize(g), (Vec2{0, 0}));
    auto& lines = h.runtime.console.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Atlas xml_resources/nothing.xml: file not found"), 1);
    EXPECT_TRUE(h.runtime.console.contains("Atlas xml_resources/sprite_main.xml: no frame 'no_such_frame'"));
    size_t said = lines.size();
    scene().addFrame(o, "xml_resources/sprite_main.xml", "", {});  // an empty name draws nothing, quietly
    EXPECT_EQ(lines.size(), said);
}

TEST_F(ScreenTest, TextWrapsByRealFontMetrics) {
    ObjectId o = scene().create();
    TextStyle ts;
    ts.scale = 1;
    ts.wrapWidth = 200;
    GraphicId one = scene().addText(o, "Play", ts, {});
    GraphicId many = scene().addText(o, "You do not have enough gold coins to buy this venue right now", ts, {});
    EXPECT_EQ(scene().lineCount(one), 1);
    int lines = scene().lineCount(many);
    EXPECT_GE(lines, 3);
    ts.scale = 0.5f;  // same wrap width in screen pixels holds more at a smaller scale
    // At scale 0.5 the 200 pixels hold what 400 would at scale 1.
    GraphicId small = scene().addText(o, "You do not have enough gold coins to buy this venue right now", ts, {});
    EXPECT_LT(scene().lineCount(small), lines);
    EXPECT_EQ(scene().lineCount(scene().addText(o, "a\nb\nc", ts, {})), 3);
    EXPECT_GT(h.runtime.text.measure("vorlan_font_description", "WWW"), h.runtime.text.measure("vorlan_font_description", "iii"));
}

}  // namespace
}  // namespace kap::test
