// Popup frame: building, the modal zones, the faded background, closing variants, overlapping hides,
// the after-closing requests and the currency row.
#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/widgets/PopupFrame.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

/// A popup with two buttons that log their tap after hide has returned.
class TestPopup final : public PopupFrame {
public:
    explicit TestPopup(PopupLook l) : PopupFrame(std::move(l)) {}
    std::vector<std::string> log;
    // Weak, so the test popup adds no ownership of its buttons: they can go with the popup's
    // objects even while a test still holds the popup itself.
    std::weak_ptr<Button> left, right;
    int equipMessages = 0;
    // Dereferences the locked pointer without a check, so call it only while the popup's buttons
    // exist. Tests that need a position during the closing read it before the first tap.
    ObjectId leftObject() const { return left.lock()->gameobject; }
    ObjectId rightObject() const { return right.lock()->gameobject; }

private:
    // Listens on the game receiver, where the tests also send the equip message. The counter lets
    // a test tell a message that was heard from one that merely ended the listening.
    void listeners(Listeners& add) override { add.push_back(on<&TestPopup::onEquip>(kGameReceiver, this)); }
    void onEquip(const MsgPlayerEquipItem&) { ++equipMessages; }
    void content() override {
        addText("message", u(0, -35), descriptionStyle(0.5f * s, u(355)));
        ButtonPtr l = addButton(art::sprite_menu::btn_green, u(-60, 25), "buttonLeft", "MAIN_YES");
        ButtonPtr r = addButton(art::sprite_menu::btn_red, u(60, 25), "buttonRight", "MAIN_NO");
        left = l;
        right = r;
        // Both buttons get the same handler and differ only in the name they log, so the log shows
        // which tap got through and in what order.
        for (auto [button, name] : {std::pair{l, "left"}, std::pair{r, "right"}}) {
            // The handler holds its own reference to the popup, as it still writes to the log
            // after hide has finished. The name is copied into a string so that it doesn't depend
            // on the loop variable.
            button->onTouchUp = [self = self<TestPopup>(), name = std::string(name)]() -> Task {
                co_await self->hide();
                // Looks for the root only once hide has returned. A root that outlived hide would
                // turn "left" into "left (popup still there)" and fail the exact comparison of the
                // log.
                self->log.push_back(name + (rt().scene.find("TestPopup") ? " (popup still there)" : ""));
            };
        }
    }
};

// Common starting point: each test changes only the fields it is about. The two tags are what the
// tests search the scene for, and base 30 is the number that the priorities behind the popup are
// measured against.
PopupLook params(Closing closing = closings::fadeThenShrink) {
    PopupLook p;
    p.tag = "TestPopup";
    p.faded = "FadedBG_test";
    p.base = 30;
    p.box.frame = art::sprite_menu::box_medium;
    p.closing = closing;
    return p;
}

class PopupFrameTest : public ScreenTest {
protected:
    std::shared_ptr<TestPopup> open(PopupLook p) {
        auto popup = std::make_shared<TestPopup>(std::move(p));
        h.runtime.sched.spawn(popup->run());
        // Long enough for the default opening to end: the first test finds the box unfolded and
        // the text fully shown at 0.65 s. Tests that look at the opening itself spawn show or run
        // directly instead.
        h.runSeconds(0.7);
        return popup;
    }
    // Only starts the closing. The caller must run frames or seconds afterwards before checking
    // what is gone, even with animate false.
    void hide(const std::shared_ptr<TestPopup>& popup, bool animate = true) { h.runtime.sched.spawn(popup->close(animate)); }
    int count(const std::string& call) const {
        // Compares whole entries, so a call with an argument has to be given in full, as in
        // "killCoroutine TestPopup".
        return int(std::count(h.host.calls().begin(), h.host.calls().end(), call));
    }
};

TEST_F(PopupFrameTest, OpensFromAFoldedRootAndFadesTheTextInAfterTheUnfold) {
    auto popup = std::make_shared<TestPopup>(params());
    EXPECT_FALSE(h.find("TestPopup"));  // created in show
    // The spawned task runs up to its first wait at once, which is why the objects can be looked
    // up on the next line without running a frame.
    h.runtime.sched.spawn(popup->show());
    ObjectId root = h.find("TestPopup"), text = h.find("TestPopupText");
    ASSERT_TRUE(root && text);
    EXPECT_EQ(scene().scale(root), (Vec2{0, 1}));
    EXPECT_EQ(h.screenPos(text), (Vec2{240, 160}));
    EXPECT_FALSE(scene().parent(text));  // alone: the unfold does not squeeze the texts
    // The two samples lie on either side of the text fade: at 0.4 s it has not begun, and at 0.4 +
    // 0.25 = 0.65 s both the unfold and the fade are over.
    h.runSeconds(0.4);
    EXPECT_EQ(scene().alpha(text), 0);
    h.runSeconds(0.25);
    EXPECT_EQ(scene().scale(root), (Vec2{1, 1}));
    EXPECT_EQ(scene().alpha(text), 1);
}

TEST_F(PopupFrameTest, ObjectsCreatedAtLoadExistBeforeShowWithTheTextOnTheRoot) {
    PopupLook p = params();
    p.made = Made::AtLoad;
    p.textOnRoot = true;
    auto popup = std::make_shared<TestPopup>(p);
    // Nothing has been spawned yet, so these objects can only come from the construction of the
    // popup.
    ObjectId root = h.find("TestPopup"), text = h.find("TestPopupText");
    ASSERT_TRUE(root && text && h.find("FadedBG_test"));
    EXPECT_EQ(h.screenPos(root), (Vec2{240, 160}));
    EXPECT_EQ(scene().scale(root), (Vec2{0, 1}));
    EXPECT_EQ(scene().parent(text), root);
    h.runtime.sched.spawn(popup->show());
    EXPECT_EQ(h.find("TestPopup"), root);  // show builds on them, not on new ones
    h.runSeconds(0.7);
    EXPECT_EQ(scene().alpha(text), 1);
}

TEST_F(PopupFrameTest, OpeningVariantsTimeTheUnfoldAndTheTextFadeAndFreeTheSwallowingZone) {
    struct Case {
        double unfold, textFade;
        bool swallowWhileOpening;
        // The sum of the two times, as the fade follows the unfold: 0.45 + 0.15 = 0.6 and 0.7 +
        // 0.45 = 1.15. With no fade the text is visible from the start, while the box is still
        // folded.
        double textShownBy;  // seconds after show when the text is fully shown
    } cases[] = {{0.45, 0.15, true, 0.6}, {0.7, 0.45, true, 1.15}, {0.45, 0, false, 0}};
    for (auto c : cases) {
        PopupLook p = params();
        p.opening.unfold = c.unfold;
        p.opening.textFade = c.textFade;
        p.swallow.when = c.swallowWhileOpening ? PopupSwallow::When::Always : PopupSwallow::When::AfterOpening;
        auto popup = std::make_shared<TestPopup>(p);
        h.runtime.sched.spawn(popup->show());
        ObjectId root = h.find("TestPopup"), text = h.find("TestPopupText");
        // The point (5, 5) is in the screen corner, well away from the box and its buttons, so a
        // zone found there is the swallowing one.
        EXPECT_EQ(bool(scene().zoneAt(5, 5)), c.swallowWhileOpening) << c.unfold;
        if (c.textShownBy > 0) {
            // Stops 0.05 s before the expected end and then 0.05 s after it, for example at 0.55 s
            // and 0.65 s in the first case. This catches a fade that is too fast as well as one
            // that is too slow.
            h.runSeconds(c.textShownBy - 0.05);
            EXPECT_LT(scene().alpha(text), 1) << c.unfold;
            h.runSeconds(0.1);
        }
        EXPECT_EQ(scene().alpha(text), 1) << c.unfold;
        // One more full unfold time. The case without a text fade has run no time at all so far,
        // so this is what brings its box to full width.
        h.runSeconds(c.unfold);
        EXPECT_EQ(scene().scale(root), (Vec2{1, 1})) << c.unfold;
        EXPECT_TRUE(scene().zoneAt(5, 5)) << c.unfold;  // swallowing once the opening has ended
        // Each case looks its objects up by the same tags, so this popup has to be gone before the
        // next one is built.
        hide(popup, false);
        h.runFrames(1);
    }
}

TEST_F(PopupFrameTest, TapOutsideClosesOnlyAPopupThatHasTheZone) {
    for (bool tapOutside : {true, false}) {
        PopupLook p = params();
        if (tapOutside) p.tapOutside = PopupTapOutside{};
        auto popup = open(p);
        h.tapAt(240, 110);  // on the box, above the buttons
        h.tapAt(20, 20);    // outside the box
        h.runSeconds(0.5);
        EXPECT_EQ(bool(h.find("TestPopup")), !tapOutside) << tapOutside;
        // The popup went, or stayed, without either button's handler running.
        EXPECT_TRUE(popup->log.empty());
        if (!tapOutside) {
            // Without the outside zone the two earlier taps must leave the popup usable, so its
            // own button still closes it.
            h.tap(popup->rightObject());
            h.runSeconds(0.5);
            EXPECT_FALSE(h.find("TestPopup"));
        }
    }
}

TEST_F(PopupFrameTest, NothingBehindAnOpenPopupReactsWhateverItsLayer) {
    int pressed = 0;
    std::vector<ButtonPtr> behind;
    // Everything behind the popup's base 30: below it on its own layer, and on the layers under it.
    struct Behind {
        // A higher priority number on the same layer lies further back: 31 is just behind the
        // popup's base of 30. The lower layers are behind it whatever their number.
        Layer layer;
        int priority;
    } cases[] = {{Layer::POPUP, 31}, {Layer::POPUP, 200}, {Layer::HUD, 45}, {Layer::MAP, 60}, {Layer::BG, 100}};
    // One point on the box, one near the top left corner and one near the bottom right. All five
    // zones are stacked at each point, which makes fifteen.
    for (auto [x, y] : {std::pair{240.0f, 110.0f}, std::pair{20.0f, 20.0f}, std::pair{460.0f, 300.0f}}) {
        for (auto c : cases) {
            auto b = Button::zone({.layer = c.layer, .priority = c.priority, .at = {x, y}, .size = {30, 30}});
            b->onTouchUp = [&pressed]() -> Task {
                ++pressed;
                co_return;
            };
            // Kept until the end of the test, since the last tap needs these zones to be still
            // there.
            behind.push_back(b);
        }
    }
    h.runFrames(1);
    auto popup = open(params());
    for (auto [x, y] : {std::pair{240.0f, 110.0f}, std::pair{20.0f, 20.0f}, std::pair{460.0f, 300.0f}}) h.tapAt(x, y);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(h.find("TestPopup"));
    // Once the popup is gone they work again.
    h.tap(popup->leftObject());
    h.runSeconds(0.5);
    h.tapAt(20, 20);
    // Five zones lie under this tap but only one of them reacts, so the expected count is 1 and
    // not 5.
    EXPECT_EQ(pressed, 1);
}

TEST(PopupFrameLayout, FadedBackgroundCoversScreensOfAnyAspect) {
    for (auto [w, hgt] : {std::pair{480, 320}, std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{320, 480}}) {
        // Builds its own harness for each size instead of using the fixture, as the screen size is
        // given at construction. The sizes include wide, 4:3 and upright screens.
        Harness h(w, hgt);
        auto popup = std::make_shared<TestPopup>(params());
        h.runtime.sched.spawn(popup->show());
        ObjectId faded = h.find("FadedBG_test");
        auto graphics = h.runtime.scene.graphics(faded);
        // With a single graphic, its rectangle alone has to match the screen. No time is run after
        // show, so the background must cover everything from the first moment.
        ASSERT_EQ(graphics.size(), 1u);
        Rect r = h.runtime.scene.screenRect(graphics[0]);
        EXPECT_NEAR(r.x, 0, 1e-3) << w << "x" << hgt;
        EXPECT_NEAR(r.y, 0, 1e-3) << w << "x" << hgt;
        EXPECT_NEAR(r.w, w, 1e-3) << w << "x" << hgt;
        EXPECT_NEAR(r.h, hgt, 1e-3) << w << "x" << hgt;
        EXPECT_EQ(h.runtime.scene.graphic(graphics[0])->style.alpha, 200);
    }
}

TEST_F(PopupFrameTest, ClosingVariantsTakeTheirTimeAndDropTheFadedBackgroundWhenTheySay) {
    // The samples at 0.2 s and 0.4 s are placed around the closing times. A 0.25 s shrink still
    // has both objects at the first and neither at the second, while fading first drops the
    // background at 0.1 s but keeps the root until 0.35 s.
    struct Case {
        Closing closing;
        bool animate;
        bool fadedAt0_2;  // faded background still there 0.2 s after hide
        bool rootAt0_2;
        bool rootAt0_4;
    } cases[] = {
        {closings::shrink, true, true, true, false},  // 0.25 s
        {closings::shrink, false, false, false, false},
        {closings::fadeThenShrink, true, false, true, false},  // faded gone at 0.1 s, root at 0.35 s
        {closings::fadeAndShrink, true, true, true, false},    // everything at 0.35 s
        {closings::fadeAndShrink, false, false, false, false},
        {closings::now, true, false, false, false},
    };
    for (auto c : cases) {
        auto popup = open(params(c.closing));
        hide(popup, c.animate);
        h.runSeconds(0.2);
        std::string what = std::to_string(&c - cases) + (c.animate ? " animated" : " at once");
        EXPECT_EQ(bool(h.find("FadedBG_test")), c.fadedAt0_2) << what;
        EXPECT_EQ(bool(h.find("TestPopup")), c.rootAt0_2) << what;
        h.runSeconds(0.2);
        EXPECT_EQ(bool(h.find("TestPopup")), c.rootAt0_4) << what;
        // By 0.4 s every variant has finished, so the text, the background and the buttons must be
        // gone along with the root.
        EXPECT_FALSE(h.find("TestPopupText")) << what;
        EXPECT_FALSE(h.find("FadedBG_test")) << what;
        EXPECT_FALSE(h.find("buttonLeft")) << what;
    }
}

TEST_F(PopupFrameTest, ASecondButtonTappedDuringTheClosingReachesNothing) {
    PopupLook p = params();
    p.routine = "TestPopup";
    p.after.resumeFlag = true;
    p.after.storeKill = true;
    p.after.continueMessage = true;
    auto popup = open(p);
    popup->resume = true;
    // Read before the first tap, because the buttons may no longer exist once the closing has
    // begun.
    Vec2 left = h.screenPos(popup->leftObject()), right = h.screenPos(popup->rightObject());
    h.tapAt(left.x, left.y);
    // Two frames are far less than the 0.35 s that this closing takes, so the second tap falls in
    // the middle of it.
    h.runFrames(2);
    h.tapAt(right.x, right.y);  // the box is still folding
    h.runSeconds(1);
    EXPECT_FALSE(h.find("TestPopup"));
    // The first way out taken wins: the second button is inert from the first tap; the requests are made once.
    EXPECT_EQ(popup->log, (std::vector<std::string>{"left"}));
    EXPECT_EQ(count("MsgContinueGame"), 1);
    EXPECT_EQ(count("killStoreRoutine"), 1);
    EXPECT_EQ(count("resumeGame"), 1);
    EXPECT_EQ(count("killCoroutine TestPopup"), 1);
    // No task is left waiting, neither the listening one nor a second hide begun by the other
    // button.
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(PopupFrameTest, AfterHideTheListeningTaskHasEndedAndASecondKillChangesNothing) {
    PopupLook p = params();
    p.routine = "TestPopup";
    auto popup = open(p);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 3u);  // listening, and the two buttons
    // A kill for another name must leave the popup listening, which the unchanged count of three
    // tasks confirms below.
    h.host.killCoroutine("SomethingElse");
    h.runtime.sched.send(kGameReceiver, MsgPlayerEquipItem{});  // the popup's own entry: heard, not ended
    h.runFrames(1);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 3u);
    EXPECT_EQ(popup->equipMessages, 1);
    h.tap(popup->leftObject());
    h.runSeconds(0.5);
    EXPECT_EQ(h.runtime.console.lines(), (std::vector<std::string>{"Killing TestPopup Routine..."}));
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
    // The routine has already ended, so this kill must not add a second "Killing" line to the
    // console.
    h.host.killCoroutine("TestPopup");
    h.runFrames(1);
    EXPECT_EQ(h.runtime.console.lines(), (std::vector<std::string>{"Killing TestPopup Routine..."}));
}

TEST_F(PopupFrameTest, HideWhenAlreadyGoneStillResumesAndKillsByName) {
    PopupLook p = params();
    p.routine = "TestPopup";
    p.after.resumeFlag = true;
    p.after.storeKill = true;
    p.after.continueMessage = true;
    auto popup = open(p);
    popup->resume = true;
    hide(popup);
    h.runSeconds(0.5);
    // Compares the whole list, so the order counts too: the continue message and the store kill
    // come before the resume, and the kill by name is last.
    EXPECT_EQ(h.host.calls(),
              (std::vector<std::string>{"MsgContinueGame", "killStoreRoutine", "resumeGame", "killCoroutine TestPopup"}));
    // Cleared so that the next comparison sees only what the second hide asks for.
    h.host.clearCalls();
    size_t objects = scene().objectCount();
    hide(popup);
    h.runFrames(1);
    // With nothing left to close, the continue message and the store kill are not repeated. The
    // resume flag is still set from before, so the game is resumed again.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"resumeGame", "killCoroutine TestPopup"}));
    // An equal object count shows that the late hide neither built nor removed anything.
    EXPECT_EQ(scene().objectCount(), objects);
}

TEST_F(PopupFrameTest, HideClosesItsOwnObjectsWhenAnotherPopupHasTheSameTags) {
    auto first = open(params(closings::now));
    ObjectId firstRoot = h.find("TestPopup");
    auto second = open(params(closings::now));
    // Both popups are open under the same tags here, and the checks below need this lookup to give
    // the newer one. Closing by tag instead of by the popup's own objects could remove the wrong
    // popup.
    ObjectId secondRoot = h.find("TestPopup"), secondFaded = h.find("FadedBG_test");
    hide(first);
    h.runFrames(1);
    EXPECT_FALSE(scene().alive(firstRoot));
    EXPECT_TRUE(scene().alive(secondRoot));
    EXPECT_TRUE(scene().alive(secondFaded));
    EXPECT_TRUE(h.find("TestPopupText"));
}

TEST_F(PopupFrameTest, CurrencyRowShowsBalanceLessThisPlaysRewardsAndFollowsUpdates) {
    h.host.addGoldCoins(1000);
    h.host.addPlatinumCoins(30);
    // The rewards of 200 and 5 must not show in the row, which is expected to read 1000 and 30,
    // the same amounts as were added above.
    h.host.updateGoldRewardCoins(200);
    h.host.updatePlatinumRewardCoins(5);
    PopupLook p = params();
    p.routine = "TestPopup";
    p.currencyRow = true;
    auto popup = std::make_shared<TestPopup>(p);
    // Spawned directly and not through open, since the row has to be seen while it is still
    // transparent.
    h.runtime.sched.spawn(popup->run());
    ObjectId row = h.find("totalCoinObj");
    ASSERT_TRUE(row);
    auto texts = [&] {
        std::vector<std::string> out;
        for (GraphicId g : scene().graphics(row))
            if (auto* gr = scene().graphic(g); gr->kind == GraphicKind::Text) out.push_back(gr->text->text);
        // Sorted as text so that the order of the graphics in the row doesn't matter: "1000" comes
        // before "30", and "1050" before "32".
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"1000", "30"}));
    EXPECT_EQ(scene().alpha(row), 0);
    h.runSeconds(1);
    EXPECT_EQ(scene().alpha(row), 1);
    h.runSeconds(1);
    EXPECT_EQ(h.screenPos(row), (Vec2{30, 290}));  // 30·s in from the bottom-left corner
    h.host.addGoldCoins(50);
    h.host.addPlatinumCoins(2);
    // Read without running a frame, so the row has to take the new amounts over as soon as the
    // coins are added.
    EXPECT_EQ(texts(), (std::vector<std::string>{"1050", "32"}));
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 3u);  // the update did not end the listening wait
    hide(popup);
    h.runSeconds(0.5);
    h.host.addGoldCoins(1);  // after the popup: nobody listens, nothing breaks
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u);
}

TEST_F(PopupFrameTest, CloseButtonSitsByTheBoxTopAndMayResumeFirst) {
    PopupLook p = params();
    p.close = PopupClose::fromTop(10, 1.0f);
    p.close.resumes = true;
    p.after.resumeFlag = true;
    auto popup = open(p);
    ObjectId close = popup->closeButton()->gameobject;
    // Screen y grows downwards: half the box height of 170 above the centre gives a top edge at
    // 75, and 10 below it gives 85. The x is 240 - 175 = 65.
    EXPECT_EQ(h.screenPos(close), (Vec2{240 - 175, 160 - 170 / 2 + 10}));
    h.tap(close);
    h.runSeconds(0.5);
    EXPECT_FALSE(h.find("TestPopup"));
    // The test never sets the popup's resume flag itself, so the request comes from tapping this
    // button, and it is made once. No routine is named here, and no kill is expected in the list.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"resumeGame"}));
}

}  // namespace
}  // namespace kap::test
