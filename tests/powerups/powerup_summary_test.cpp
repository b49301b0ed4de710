// Power-ups: a row's checkbox, picture and name in each case (the resting hot tub, an active one, a
// restart), the summary in its three modes, its scrolling limits, the clover message, "Play Ball" with
// and without the help page, and the info popups; at menu scale 1 and 2.
#include <gtest/gtest.h>

#include "scripts/powerups/PowerUpItem.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

/// The calls the screens made: what the round logs of itself once it has started is left out.
std::vector<std::string> screenCalls(const std::vector<std::string>& calls) {
    // A search from position 0 backwards can match only at the start, so these tests are prefix
    // tests. A name that merely contains "round " further on is kept.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("round ", 0) != 0 && c.rfind("pitch ", 0) != 0 && c.rfind("swing ", 0) != 0 && c != "MsgContinueGame")
            out.push_back(c);
    return out;
}
/// No object of the summary is left (the round's own view may be there).
bool summaryGone(Scene& scene, const char* tag) { return !scene.find(tag); }

// Builds a table entry with the picture and price held fixed. The tests vary the id, the rare
// flag, the clover flag and the name, and the description's key is the name with _DESC added.
PowerupData powerup(int id, int rare = 0, bool clover = false, const std::string& name = "POWER_UP_MAGNET") {
    return {id, name, name + "_DESC", "xml_resources/kp_icons.xml", "powerup_magnet", 100, 0, rare, clover, 0};
}

class PowerUpTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // The order of these members matters: the scale, width and height are read from the harness as
    // they are initialised, so it has to come first.
    Harness h{GetParam().first, GetParam().second};
    float s = float(h.host.menuScale());
    float W = float(h.runtime.width()), H = float(h.runtime.height());
    Scene& scene() { return h.runtime.scene; }

    // One of each id; a test that needs a larger stock adds it directly.
    void own(std::initializer_list<int> ids) {
        for (int id : ids) h.host.powerups().add(id, 1);
    }
    // The tutorial is switched off first, or its tip would open in front of the summary and take
    // the taps. The log is emptied last, after the slide, so it holds nothing from the opening
    // itself.
    void open(Args args = {}) {
        h.host.disablePowerupTutorial();
        h.host.showPowerUpSummary(std::move(args));
        h.runSeconds(1.1);
        h.host.clearCalls();
    }
    // Rows are the summary's direct children with the row's tag, in the scene's child order. The
    // tests index this list by place, so row 0 is the first power-up listed.
    std::vector<ObjectId> rows() {
        std::vector<ObjectId> out;
        for (ObjectId c : scene().children(h.find("PowerUpSummary")))
            if (scene().tag(c) == "PowerUpItem") out.push_back(c);
        return out;
    }
    /// The row's checkbox object: the child with the checkbox frames, or none.
    ObjectId checkbox(ObjectId row) {
        // The box is known by its unchecked frame, which it must carry even while ticked. An empty
        // id means that the row has no checkbox, and the tests convert it to bool to ask just
        // that.
        for (ObjectId c : scene().children(row))
            for (GraphicId g : scene().graphics(c))
                if (scene().frameName(g) == "btn_checkbox_unchecked") return c;
        return {};
    }
    // The tick is a second graphic on the same object that is shown or hidden, so its visibility
    // is read and not merely its presence.
    bool ticked(ObjectId box) {
        for (GraphicId g : scene().graphics(box))
            if (scene().frameName(g) == "btn_checkbox_checked") return scene().graphic(g)->style.visible;
        return false;
    }
    // Collects the texts that hang on the row objects themselves; texts on a row's children, such
    // as its buttons, are not looked at.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (ObjectId r : rows())
            for (GraphicId g : scene().graphics(r))
                if (auto* gr = scene().graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
};

TEST_P(PowerUpTest, TheRestingHotTubHasNoCheckboxAndIsDimmedATiredOneIsNormal) {
    // Id 0 is the hot tub, the row whose look depends on the fatigue set below.
    own({0});
    for (const char* fatigue : {"0", "0.5"}) {
        h.host.fatigue().setFatigue(std::stod(fatigue));
        open();
        ObjectId row = rows().at(0);
        const bool tired = std::string(fatigue) != "0";
        // At fatigue 0 there is nothing to relieve, so the box is absent rather than disabled.
        EXPECT_EQ(bool(checkbox(row)), tired) << fatigue;
        for (GraphicId g : scene().graphics(row)) {
            const Graphic* gr = scene().graphic(g);
            if (scene().frameName(g) == "powerup_hot_tub" || gr->text) {
                // Picture and name are dimmed together, to 100 out of 255; other graphics of the
                // row are left unchecked.
                EXPECT_EQ(gr->style.alpha, tired ? 255 : 100) << fatigue;
            }
        }
        // The info button stays in both cases, so a resting player can still read what the hot tub
        // does.
        EXPECT_TRUE(h.find("MoreInfoButton"));
        // This is the place of the close button. The summary has to be gone before the next pass
        // opens it again.
        h.tapAt(20 * s, 20 * s);
        h.runSeconds(0.6);
    }
}

TEST_P(PowerUpTest, AnActiveOneStartsTickedWithoutAHostCallAndATapReportsTheRestartFlag) {
    own({2, 5});
    // Switched on before the summary opens, so the tick seen below comes from the host's state and
    // not from a tap. Entry 0 is id 2, the first of the two owned.
    h.host.togglePowerUp(h.host.getPlayerItems(6, false)[0], true);
    for (bool restart : {false, true}) {
        open({false, restart});
        auto list = rows();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_TRUE(ticked(checkbox(list[0])));
        EXPECT_FALSE(ticked(checkbox(list[1])));
        EXPECT_TRUE(h.host.calls().empty());
        h.tap(checkbox(list[1]));
        // The flag reported is the opposite of restart: "togglePowerUp 5 true" on the way to a new
        // round, "togglePowerUp 5 false" when the summary was opened for a restart.
        EXPECT_EQ(h.host.calls(), std::vector<std::string>{std::string("togglePowerUp 5 ") + (restart ? "false" : "true")});
        EXPECT_TRUE(ticked(checkbox(list[1])));
        h.tap(checkbox(list[1]));  // back off for the next round of the test
        // Clears the open summary directly, without its closing slide, so that the next mode
        // starts on an empty scene.
        scene().clear();
    }
}

TEST_P(PowerUpTest, ATickDuringTheSlideInIsHeardOnce) {
    own({2});
    h.host.disablePowerupTutorial();
    h.host.showPowerUpSummary({});
    // Half a second is partway through the slide that open() otherwise waits out.
    h.runSeconds(0.5);
    ObjectId box = checkbox(rows().at(0));
    const Vec2 at = h.screenPos(box);
    // The moving box must already be on screen, or the tap would miss for a reason that has
    // nothing to do with this test.
    ASSERT_GT(at.x, 0);
    ASSERT_LT(at.x, W);
    h.tapAt(at.x, at.y);
    h.runSeconds(1);
    EXPECT_EQ(h.host.isPowerupActivated(h.host.getPlayerItems(6, false)[0]), 1);
    int toggles = 0;
    for (auto& c : h.host.calls()) toggles += c.rfind("togglePowerUp", 0) == 0;
    // Together with the state above this rules out a second toggle once the slide ends, which
    // would turn the power-up off again.
    EXPECT_EQ(toggles, 1);
}

TEST_P(PowerUpTest, TheModesListTitleRowsAndButtons) {
    own({2, 3, -1});
    // Entry 1 is id 3. Being active changes nothing in the two modes outside play, but decides
    // what is listed during play.
    h.host.togglePowerUp(h.host.getPlayerItems(6, false)[1], true);  // double coins on
    struct Case {
        bool inGame, restart;
        const char* title;
        std::vector<std::string> rows;
        bool close, play;
    } cases[] = {
        {false, false, "Power-ups", {"Coin Magnet", "Double Coins"}, true, true},  // the fire ball (-1) is not listed
        {false, true, "Power-ups", {"Coin Magnet", "Double Coins"}, false, true},
    };
    for (const Case& c : cases) {
        open({c.inGame, c.restart});
        EXPECT_EQ(names(), c.rows);
        std::vector<std::string> title;
        // The title is the one graphic on the summary object itself; the rows are children with
        // graphics of their own. A graphic without text added to this object would break the read
        // here.
        for (GraphicId g : scene().graphics(h.find("PowerUpSummary"))) title.push_back(scene().graphic(g)->text->text);
        EXPECT_EQ(title, std::vector<std::string>{c.title});
        bool close = false;
        // The close button is looked for by its frame among the children of the fixed layer, and
        // must be missing in a restart.
        for (ObjectId b : scene().children(h.find("StaticObjLayer")))
            for (GraphicId g : scene().graphics(b)) close |= scene().frameName(g) == "btn_close";
        EXPECT_EQ(close, c.close);
        EXPECT_EQ(bool(h.find("ContinueButton")), c.play);
        scene().clear();
    }
    // During play: only the power-ups active in the round, no checkboxes, no "Play Ball".
    h.host.startKapwinDada();
    open({true});
    // The magnet is owned but was not switched on, so the list during play leaves it out.
    EXPECT_EQ(names(), std::vector<std::string>{"Double Coins"});
    EXPECT_FALSE(checkbox(rows()[0]));
    EXPECT_FALSE(h.find("ContinueButton"));
    scene().clear();
    // With an empty table the screen still has to open: no rows, but the fixed layer is there, and
    // with it a way out.
    h.host.powerups().setTable({});
    open({true});
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(h.find("ContinueButton"));
    EXPECT_TRUE(h.find("StaticObjLayer"));
}

TEST_P(PowerUpTest, SixRowsScrollBy170AndThreeDoNotScroll) {
    for (int n : {6, 3}) {
        std::vector<PowerupData> table;
        for (int id = 0; id < n; ++id) table.push_back(powerup(id));
        // The table is replaced so that exactly n power-ups exist, numbered from 0.
        h.host.powerups().setTable(table);
        for (int id = 0; id < n; ++id) h.host.powerups().add(id, 1);
        open();
        const float x = W / 2 - 100 * s;
        // The drag covers almost the whole height, 300 at scale 1, which is more than the 170 that
        // six rows allow, so the list has to stop at its limit.
        h.slide({x, H - 10}, {x, 10}, 10);
        h.release(x, 10);
        h.runSeconds(0.6);
        const float total = float(n) * 60 * s + 150 * s;
        // A row takes 60 and the rest 150, against 340 that fit. Six rows make 510, which is 170
        // too many, so the list rests at 160 less 170, or -10. Three make 330, which would give
        // 170; the minimum holds the list at the middle, 160.
        const float upper = std::min(H / 2, H / 2 - (total - 340 * s));
        EXPECT_FLOAT_EQ(scene().position(h.find("PowerUpSummary")).y, upper) << n;
        if (s == 1) {
            EXPECT_FLOAT_EQ(upper, n == 6 ? -10 : 160) << n;
        }
        scene().clear();
    }
}

TEST_P(PowerUpTest, ACloverMessageClearsTheOtherRareRowsOnly) {
    // Ids 3 and 4 are rare, 2 is not, and 1 is the clover, itself not marked rare. That is enough
    // to tell the rows the message may clear from those it must leave.
    h.host.powerups().setTable({powerup(1, 0, true, "POWER_UP_CLOVER"), powerup(2, 0), powerup(3, 1), powerup(4, 1)});
    own({1, 2, 3, 4});
    // The ids run from 1 without a gap, so id minus 1 is the place in the owned list. All but the
    // clover start active.
    for (int id : {2, 3, 4}) h.host.togglePowerUp(h.host.getPlayerItems(6, false)[size_t(id - 1)], true);
    open();
    auto list = rows();
    auto state = [&] {
        std::vector<bool> out;
        for (ObjectId r : list) out.push_back(ticked(checkbox(r)));
        return out;
    };
    EXPECT_EQ(state(), (std::vector<bool>{false, true, true, true}));
    h.runtime.sched.send(kGameReceiver, MsgPlayerTogglePowerup{2, false});
    // A toggle message without the clover flag leaves the ticks alone, even those of the rare
    // rows.
    EXPECT_EQ(state(), (std::vector<bool>{false, true, true, true}));
    h.tap(checkbox(list[0]));  // the clover on: the host sends isClover
    // The clover takes its own tick and the rare 3 and 4 lose theirs, while the ordinary 2 keeps
    // its own.
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false}));
    // What the rows show is what the host holds.
    std::vector<bool> host;
    for (const StoreItem& p : h.host.getPlayerItems(6, false)) host.push_back(h.host.isPowerupActivated(p) == 1);
    // The host has to drop the same power-ups as the rows; otherwise the round would start with
    // something the player sees unticked.
    EXPECT_EQ(host, state());
}

TEST_P(PowerUpTest, PlayBallStartsOrRestartsAfterTheHelpPageWhileItIsDue) {
    own({2});
    // The second pass meets the help page again although the first reported main_01 complete,
    // because the tutorials setting is still on.
    for (bool restart : {false, true}) {
        open({false, restart});
        h.tapTag("ContinueButton");
        h.runSeconds(0.6);
        // The summary ends its own routine before the page comes, and the round has not been asked
        // for yet.
        EXPECT_EQ(screenCalls(h.host.calls()), std::vector<std::string>{"killCoroutine PowerupSummary"});
        ASSERT_TRUE(h.find("HelpScreen"));
        h.runSeconds(0.5);
        // The help page has a button with the same tag; the summary's own is gone by now, so this
        // tap reaches the page.
        h.tapTag("ContinueButton");
        h.runSeconds(0.5);
        // The page is marked as seen before the round is asked for, and the restart flag given to
        // the summary has survived the detour.
        EXPECT_EQ(screenCalls(h.host.calls()), (std::vector<std::string>{"killCoroutine PowerupSummary", "setTutorialComplete main_01",
                                                                        restart ? "restartGame" : "startKapwinDada"}));
        EXPECT_TRUE(h.runtime.console.contains("Killing PowerupSummary Routine..."));
    }
    // Tutorial off and the page seen: the round starts right after the slide-out.
    h.host.profile().setSetting("tutorials", "0");
    h.host.powerups().add(2, 1);
    open();
    h.tapTag("ContinueButton");
    // 31 frames are just over half a second, so the round must follow the slide-out with no
    // further wait.
    h.runFrames(31);
    // Without the page the order is reversed: the round starts first, and the summary's routine is
    // ended after it.
    EXPECT_EQ(screenCalls(h.host.calls()), (std::vector<std::string>{"startKapwinDada", "killCoroutine PowerupSummary"}));
    EXPECT_TRUE(summaryGone(scene(), "PowerUpSummary"));
    h.runFrames(2);
    EXPECT_TRUE(h.runtime.console.contains("Killing PowerupSummary Routine...")) << "its listening has ended; the round runs on";
}

TEST_P(PowerUpTest, TheCloseButtonLeavesWithoutPlayAndTheTipComesOnceOnTheWayToARound) {
    own({2});
    // Called directly and not through open(), which would switch off the tip this test is about.
    h.host.showPowerUpSummary({});
    h.runSeconds(1.1);
    ASSERT_TRUE(h.find("PopupPowerupInfo"));  // the tip, in front of the summary
    // Showing the tip is what switches it off, before the player has answered it.
    EXPECT_TRUE(h.host.called("disablePowerupTutorial"));
    ASSERT_TRUE(h.tapTag("buttonOK"));
    h.runSeconds(0.5);
    EXPECT_FALSE(h.find("PopupPowerupInfo"));
    EXPECT_TRUE(h.host.called("MsgContinueGame"));
    h.host.clearCalls();
    h.tapAt(20 * s, 20 * s);
    h.runSeconds(0.6);
    // The exact list shows that closing asks for no round: neither startKapwinDada nor restartGame
    // is in it.
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"killCoroutine PowerupSummary"});
    // Counting objects also catches a leftover background or layer, which a search by tag would
    // miss.
    EXPECT_EQ(scene().objectCount(), 0u);
    h.host.showPowerUpSummary({});
    h.runSeconds(1.1);
    EXPECT_FALSE(h.find("PopupPowerupInfo"));
}

TEST_P(PowerUpTest, ARowsNameIsRaisedByItsLinesAndItsInfoButtonAsksByIdAndFlag) {
    ObjectId parent = scene().create("list");
    // The name's offset goes by its number of lines: 0 for one, -8 for two and -14 for three,
    // times the menu scale. Longer names move up to stay centred beside the picture.
    for (auto [name, y] : {std::pair{"One", 0.0f}, std::pair{"One\nTwo", -8.0f}, std::pair{"1\n2\n3", -14.0f}}) {
        h.host.setText("NAME_T", name);
        StoreItem item;
        item.id_ = 2;
        item.name_ = "NAME_T";
        item.spriteSheetFile_ = "xml_resources/kp_icons.xml";
        item.spriteName_ = "powerup_magnet";
        // The row is made from an item filled in by hand, without the summary or the host's list,
        // so only its own layout is measured.
        auto row = PowerUpItem::create(ScreenContext::current(), {.data = item, .parent = parent, .at = {W / 2, H / 2}, .inGame = true});
        EXPECT_FLOAT_EQ(scene().graphic(row->name)->style.offset.y, y * s) << name;
        EXPECT_FALSE(row->checkbox);
        row->updateToggle(true);  // nothing to show on a row without a checkbox
        // The loop reuses the parent, so the row is removed before the next one is placed at the
        // same point.
        scene().destroy(row->gameobject);
    }
    h.host.powerups().add(2, 1);
    StoreItem magnet = h.host.getPlayerItems(6, false)[0];
    auto row = PowerUpItem::create(ScreenContext::current(), {.data = magnet, .parent = parent, .at = {W / 2, H / 2}, .inGame = true});
    h.runFrames(1);
    h.tap(row->moreInfoButton->gameobject);
    // The name and description go out as text keys, not as translated text, so the popup does its
    // own lookup.
    EXPECT_EQ(h.host.calls().back(), "showPowerUpInfo POWER_UP_MAGNET POWER_UP_MAGNET_DESC 0 xml_resources/kp_icons.xml powerup_magnet 1");
}

TEST_P(PowerUpTest, TheInfoPopupCountsOwnedOrActiveAndClosesOnAnyTap) {
    h.host.powerups().add(2, 3);
    for (bool inGame : {false, true}) {
        // The arguments are the power-up's id and whether play is on. The flag chooses which count
        // the last line shows.
        h.host.showPowerUpInfo({2.0, inGame});
        h.runSeconds(0.7);
        std::vector<std::string> texts;
        for (GraphicId g : scene().graphics(h.find("PowerUpItemInfoText")))
            if (auto* gr = scene().graphic(g); gr->text) texts.push_back(gr->text->text);
        // Three are owned and none was switched on, so the same power-up reads "Owned: 3" outside
        // play and "Active: 0" during it.
        EXPECT_EQ(texts, (std::vector<std::string>{"Coin Magnet", h.host.getLocalizedText("POWER_UP_MAGNET_DESC"),
                                                   inGame ? "Active: 0" : "Owned: 3"}));
        // Unlike the tip, which needs its button, this popup must also close on a tap on its own
        // box.
        h.tapAt(W / 2 - 100 * s, H / 2 + 50 * s);  // on the box, away from the close button
        h.runSeconds(0.5);
        EXPECT_FALSE(h.find("PowerUpItemInfo"));
        EXPECT_EQ(scene().objectCount(), 0u);
    }
}

TEST_P(PowerUpTest, TheTipSendsTheContinueMessageOncePerClose) {
    int continues = 0;
    // The counter is passed as a parameter because parameters are copied into the coroutine's
    // frame. A capture would live in the lambda object, a temporary that is gone once this
    // statement ends, while the task goes on waiting.
    h.runtime.sched.spawn([](int* n) -> Task {
        // A wait ends with one message, so the loop sets up a new one; without it the second close
        // would go uncounted.
        for (;;) co_await wait(on<MsgContinueGame>(kGameReceiver, [n](const MsgContinueGame&) { ++*n; }));
    }(&continues));
    for (int i = 1; i <= 2; ++i) {
        h.host.showPopupPowerupInfo({});
        h.runSeconds(0.7);
        // A tap on the box beside the button must neither close the tip nor send the message.
        h.tapAt(W / 2 - 100 * s, H / 2);  // beside the button: nothing
        EXPECT_TRUE(h.find("PopupPowerupInfo"));
        ASSERT_TRUE(h.tapTag("buttonOK"));
        h.runSeconds(0.5);
        // The count equals the number of closings so far, so a message sent twice, or one sent on
        // opening, fails here.
        EXPECT_EQ(continues, i);
        EXPECT_FALSE(h.find("PopupPowerupInfo"));
    }
}

// The name function labels the cases by size, such as 480x320, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Scales, PowerUpTest, ::testing::Values(std::pair{480, 320}, std::pair{960, 640}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
}  // namespace kap::test
