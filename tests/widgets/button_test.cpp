// Button: presses through the real touch router, spam delay, cancel, overlays and labels.
#include <gtest/gtest.h>

#include "scripts/widgets/Button.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

constexpr const char* kSheet = "xml_resources/sprite_main.xml";

class ButtonTest : public ScreenTest {
public:
    using ScreenTest::h;
    using ScreenTest::scene;
    int presses = 0;
    ButtonPtr make(int delay = Button::kDefaultSpamDelay) {
        auto b = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {100, 100}});
        if (delay != Button::kDefaultSpamDelay) b->setSpamDelay(delay);
        b->onTouchUp = [this]() -> Task {
            ++presses;
            co_return;
        };
        return b;
    }
    bool downShown(const ButtonPtr& b) { return scene().graphic(b->downSprite)->style.visible; }
};

// The release that completes the second tap arrives with update number `updatesAtRelease` after the
// frame in which the first press's handler ran; says whether that second tap counted.
bool secondTapCounts(ButtonTest& t, int delay, int updatesAtRelease) {
    t.presses = 0;
    auto b = t.make(delay);
    t.h.runFrames(1);
    t.h.tapAt(100, 100);  // the handler runs in the frame of the release
    EXPECT_EQ(t.presses, 1);
    t.h.runFrames(updatesAtRelease - 2);
    t.h.press(100, 100);
    t.h.runFrames(1);
    t.h.release(100, 100);
    t.h.runFrames(1);
    bool counted = t.presses == 2;
    t.scene().destroy(b->gameobject);
    t.h.runFrames(1);
    return counted;
}

TEST_F(ButtonTest, SpamDelayAcceptsTheNextPressOnlyAfterDelayPlusOneUpdates) {
    for (int delay : {25, 50, 75}) {
        EXPECT_FALSE(secondTapCounts(*this, delay, delay)) << "delay " << delay;
        EXPECT_TRUE(secondTapCounts(*this, delay, delay + 1)) << "delay " << delay;
    }
    EXPECT_EQ(h.clicks(), 9);  // a refused tap plays no click
}

TEST_F(ButtonTest, ATouchThatEndsElsewhereLeavesNoButtonPressed) {
    // Each way a touch on A can end away from A without a drag across its edge. Afterwards a touch that
    // begins elsewhere and ends on A must not fire it, and a real tap on A still does.
    enum class End { OnAnotherButton, OnAZoneThatAppeared, ByASecondPress };
    for (End end : {End::OnAnotherButton, End::OnAZoneThatAppeared, End::ByASecondPress}) {
        presses = 0;
        auto a = make(0);
        auto other = Button::zone({.layer = Layer::HUD, .priority = 40, .at = {300, 100}, .size = {40, 40}});
        h.runFrames(2);
        h.press(100, 100);
        h.runFrames(1);
        ASSERT_TRUE(downShown(a));
        ObjectId cover;
        if (end == End::OnAZoneThatAppeared) {
            cover = scene().create("cover");
            scene().addZone(cover, 480, 320, 1);
            scene().setPosition(cover, {240, 160});
        }
        if (end == End::ByASecondPress) {
            h.press(300, 100);  // the release of the first touch never came
        } else {
            h.release(end == End::OnAnotherButton ? 300 : 100, 100);
        }
        h.runFrames(2);
        EXPECT_FALSE(downShown(a)) << int(end);
        scene().destroy(cover);
        h.release(300, 100);
        h.runFrames(2);
        // Begins on the other button, ends on A: an Up with no Down of its own.
        h.press(300, 100);
        h.runFrames(1);
        h.release(100, 100);
        h.runFrames(2);
        EXPECT_EQ(presses, 0) << int(end);
        h.tapAt(100, 100);
        EXPECT_EQ(presses, 1) << int(end);
        scene().destroy(a->gameobject);
        scene().destroy(other->gameobject);
        h.runFrames(1);
    }
}

TEST_F(ButtonTest, ADefaultButtonRefusesPressesForTwentyFiveUpdates) {
    // The default delay itself, not only the arithmetic around a delay that is given.
    EXPECT_FALSE(secondTapCounts(*this, Button::kDefaultSpamDelay, 25));
    EXPECT_TRUE(secondTapCounts(*this, Button::kDefaultSpamDelay, 26));
    auto b = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {100, 100}});
    EXPECT_EQ(b->spamDelay, 25);
}

TEST_F(ButtonTest, ButtonMadeInTheFrameOfATapIgnoresIt) {
    // The button appears when a task resumes late in the very frame whose touches carry the tap.
    ButtonPtr b;
    h.runtime.sched.spawn([](ButtonTest* t, ButtonPtr& out) -> Task {
        co_await wait(onAny<MsgFrameUpdate>(kFrameReceiver));
        out = t->make();
    }(this, b));
    h.press(100, 100);
    h.release(100, 100);
    h.runFrames(1);
    ASSERT_TRUE(b);
    h.runFrames(3);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(h.clicks(), 0);
}

TEST_F(ButtonTest, CancelRestoresAndUpWithoutDownDoesNothing) {
    auto b = make();
    h.runFrames(1);
    h.press(100, 100);
    h.runFrames(1);
    EXPECT_TRUE(downShown(b));
    h.moveTo(400, 300);  // slides off
    h.runFrames(1);
    EXPECT_FALSE(downShown(b));
    h.release(100, 100);  // back on it, but the touch was cancelled
    h.runFrames(2);
    EXPECT_EQ(presses, 0);
    h.press(300, 300);  // down elsewhere, up on the button
    h.release(100, 100);
    h.runFrames(2);
    EXPECT_EQ(presses, 0);
}

TEST_F(ButtonTest, HandlerThatWaitsBlocksOnlyItsOwnButton) {
    auto slow = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {100, 100}});
    auto other = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {300, 100}});
    int slowPresses = 0, otherPresses = 0;
    ObjectId holder = scene().create();
    slow->onTouchUp = [&]() -> Task {
        ++slowPresses;
        co_await sleepFor(0.7, holder);
    };
    other->onTouchUp = [&]() -> Task {
        ++otherPresses;
        co_return;
    };
    h.runFrames(1);
    h.tapAt(100, 100);
    h.runSeconds(0.5);
    h.runFrames(30);
    h.tapAt(100, 100);  // still in its 0.7 s handler
    h.tapAt(300, 100);
    EXPECT_EQ(slowPresses, 1);
    EXPECT_EQ(otherPresses, 1);
    h.runSeconds(0.5);  // the handler has ended and the spam delay has passed since
    h.tapAt(100, 100);
    EXPECT_EQ(slowPresses, 2);
}

TEST_F(ButtonTest, AHandlerCutOffWithWhatItWaitedForLeavesTheButtonWorking) {
    // The handler opens something and waits for its opening; that is destroyed first (closed by the next
    // tap), so the handler's task is reclaimed without ever returning.
    ObjectId opened;
    auto b = make(50);
    b->onTouchUp = [&]() -> Task {
        ++presses;
        opened = scene().create("opened");
        co_await waitForAction(h.runtime.actions.moveBy(opened, 10, 0, 1.0, Ease::Linear));
    };
    h.runFrames(1);
    h.tapAt(100, 100);
    ASSERT_EQ(presses, 1);
    h.runFrames(5);
    scene().destroy(opened);
    h.runFrames(60);  // past the spam delay
    h.tapAt(100, 100);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(h.clicks(), 2);
}

TEST_F(ButtonTest, AButtonWhoseHandlerDestroysItLivesUntilTheHandlerEnds) {
    // A close button's handler takes its popup away and goes on waiting: the record outlives its object
    // while the handler runs, with no pointer of the screen's left, and nothing is left once it ends.
    const size_t tasksBefore = h.runtime.sched.liveTaskCount();
    ObjectId holder = scene().create();
    std::weak_ptr<Button> weak;
    bool ended = false;
    {
        auto b = make();
        weak = b;
        b->onTouchUp = [this, holder, &ended, raw = b.get()]() -> Task {
            scene().destroy(raw->gameobject);
            co_await sleepFor(0.5, holder);
            raw->setSpamDelay(3);
            ended = true;
        };
    }
    h.runFrames(1);
    h.tapAt(100, 100);
    h.runFrames(1);
    EXPECT_FALSE(weak.expired());
    EXPECT_FALSE(ended);
    h.runSeconds(1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), tasksBefore);
    EXPECT_EQ(h.clicks(), 1);
}

TEST_F(ButtonTest, NoHandlerMovesGraphicsOnlyAndDownFrameSwitch) {
    auto b = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {100, 100}, .down = DownFrame::Same});
    EXPECT_EQ(scene().frameName(b->downSprite), "play");
    auto pressed = Button::create({.sheet = kSheet, .frame = "play", .layer = Layer::HUD, .priority = 40, .at = {300, 100}});
    EXPECT_EQ(scene().frameName(pressed->downSprite), "play_down");
    h.runFrames(1);
    h.tapAt(100, 100);
    EXPECT_EQ(h.clicks(), 0);
    EXPECT_TRUE(b->isPressEnabled);
    // The zone covers the up graphic exactly, at the button's scale.
    auto big = Button::create({.sheet = kSheet, .frame = "btn_training", .layer = Layer::HUD, .priority = 40, .at = {200, 200}, .scale = 2.0f});
    EXPECT_EQ(scene().zoneRect(big->touch).w, 240);
    EXPECT_EQ(scene().zoneRect(big->touch).h, 100);
}

TEST_F(ButtonTest, TextOverlayDisableEnable) {
    auto b = make();
    b->setText("One");
    b->setText(12.5);
    int texts = 0;
    for (GraphicId g : scene().graphics(b->gameobject)) texts += scene().graphic(g)->kind == GraphicKind::Text;
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(scene().graphic(b->text())->text->text, "12.5");
    EXPECT_EQ(scene().graphic(b->text())->style.priority, 39);
    b->addOverlaySprite(kSheet, "settings");
    EXPECT_EQ(scene().frameName(b->downOverlaySprite()), "settings_down");
    b->disable();
    EXPECT_EQ(scene().graphic(b->upSprite)->style.alpha, 128);
    EXPECT_EQ(scene().graphic(b->text())->style.alpha, 0);
    EXPECT_FALSE(scene().zone(b->touch)->enabled);
    b->enable();
    for (GraphicId g : {b->upSprite, b->downSprite, b->upOverlaySprite(), b->downOverlaySprite(), b->text()})
        EXPECT_EQ(scene().graphic(g)->style.alpha, 255);
    EXPECT_TRUE(scene().zone(b->touch)->enabled);
}

TEST_F(ButtonTest, ZoneButtonAcceptsAgainAfterOneUpdate) {
    auto z = Button::zone({.layer = Layer::POPUP, .priority = 10, .at = {240, 160}, .size = {480, 320}});
    int n = 0;
    z->onTouchUp = [&]() -> Task {
        ++n;
        co_return;
    };
    EXPECT_FALSE(z->isPressEnabled);  // made between frames: not before its first update
    h.runFrames(1);
    EXPECT_TRUE(z->isPressEnabled);
    for (int tap = 1; tap <= 3; ++tap) {
        h.tapAt(10, 10);  // the handler ran in the frame of the release
        EXPECT_EQ(n, tap);
        EXPECT_FALSE(z->isPressEnabled) << tap;
        h.runFrames(1);
        EXPECT_TRUE(z->isPressEnabled) << "one update after press " << tap;
    }
    EXPECT_EQ(h.clicks(), 3);
    // A tap begun in the very next frame counts too, wherever on the zone it lands.
    h.tapAt(470, 310);
    EXPECT_EQ(n, 4);
    // The contrast: with a delay of 1 the same zone is still refusing one update after a press.
    z->setSpamDelay(1);
    h.runFrames(2);
    h.tapAt(10, 10);
    EXPECT_EQ(n, 5);
    h.runFrames(1);
    EXPECT_FALSE(z->isPressEnabled);
    h.runFrames(1);
    EXPECT_TRUE(z->isPressEnabled);
}

TEST_F(ButtonTest, TenThousandButtonsLeaveNothingBehind) {
    size_t objectsBefore = scene().objectCount();
    size_t tasksBefore = h.runtime.sched.liveTaskCount();
    std::weak_ptr<Button> sample;
    {
        std::vector<ObjectId> objects;
        for (int i = 0; i < 10000; ++i) {
            auto b = i % 2 ? make() : Button::zone({.layer = Layer::HUD, .priority = 40, .at = {float(i % 480), 100}, .size = {10, 10}});
            if (i == 0) sample = b;
            objects.push_back(b->gameobject);
        }
        h.runFrames(2);
        EXPECT_EQ(h.runtime.sched.liveTaskCount(), tasksBefore + 10000);
        for (ObjectId o : objects) scene().destroy(o);
    }
    h.runFrames(1);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), tasksBefore);
    EXPECT_EQ(h.runtime.sched.waitingCount(), tasksBefore);
    EXPECT_EQ(scene().objectCount(), objectsBefore);
    EXPECT_TRUE(sample.expired());
}

}  // namespace
}  // namespace kap::test
