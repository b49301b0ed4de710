// Options: the checkboxes show the saved settings and each tap switches one once, the settings survive a
// restart, the box slides in and out at menu scale 1 and 2, close goes back to the main menu, the
// credits come back to the options over the same background, and login results reach the login popup
// only while the options are open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/fixture.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Runs each test at the menu scale given as the parameter, on a screen of 480 x 320 times that
// scale. Offsets in the tests are in design units and are multiplied by s() before they are
// compared with pixels.
class OptionsTest : public ::testing::TestWithParam<int> {
protected:
    // GetParam() already works in a member initialiser, because gtest sets the parameter before it
    // constructs the fixture.
    Harness h{480 * GetParam(), 320 * GetParam()};
    float s() { return float(h.host.menuScale()); }
    float W() { return float(h.runtime.width()); }
    float H() { return float(h.runtime.height()); }
    // Leaves the box at rest with the call and sound records empty, so a test counts only what it
    // causes itself. A failed ASSERT here returns from this helper only; the calling test goes on.
    void open() {
        ASSERT_TRUE(h.start("Options"));
        h.runSeconds(1.6);  // 0.5 s wait, 1 s slide
        h.host.clearCalls();
        h.runtime.sound().clearPlayed();
    }
    /// The frame the checkbox shows.
    std::string checkboxFrame(const char* labelKey) {
        // The first visible graphic decides. With none visible the result is empty, which matches
        // neither checkbox frame.
        auto& scene = h.runtime.scene;
        for (GraphicId g : scene.graphics(h.find(labelKey)))
            if (const Graphic* gr = scene.graphic(g); gr && gr->style.visible) return std::string(scene.name(gr->frame));
        return {};
    }
    // Compares whole strings, arguments included: "showFacebookPrompt 1" does not count as
    // "showFacebookPrompt 0".
    int count(const std::string& call) { return int(std::count(h.host.calls().begin(), h.host.calls().end(), call)); }
    // Counts duplicates, which find() cannot show since it returns a single object. Only root
    // objects are looked at, not their children.
    int objectsTagged(const std::string& tag) {
        int n = 0;
        for (ObjectId o : h.runtime.scene.roots())
            if (h.runtime.scene.tag(o) == tag) ++n;
        return n;
    }
};

TEST_P(OptionsTest, CheckboxesShowTheSettingsAndEachTapSwitchesOnce) {
    // The two settings are made to differ, so checkboxes wired to each other's setting would show.
    // The record is cleared next, or this toggle would break the zero count below.
    h.host.toggleMusic();  // sound on, music off
    h.host.clearCalls();
    ASSERT_TRUE(h.start("Options"));
    h.runSeconds(1.6);
    EXPECT_EQ(checkboxFrame("OPTIONS_SOUND"), "btn_checkbox_checked");
    EXPECT_EQ(checkboxFrame("OPTIONS_MUSIC"), "btn_checkbox_unchecked");
    EXPECT_EQ(count("toggleSound") + count("toggleMusic"), 0) << "building switches nothing";

    h.tapTag("OPTIONS_MUSIC");
    EXPECT_EQ(count("toggleMusic"), 1);
    EXPECT_EQ(count("toggleSound"), 0);
    EXPECT_EQ(h.host.isMusicOn(), 1);
    EXPECT_EQ(checkboxFrame("OPTIONS_MUSIC"), "btn_checkbox_checked");
    h.tapTag("OPTIONS_SOUND");
    EXPECT_EQ(count("toggleSound"), 1);
    EXPECT_EQ(h.host.isSoundOn(), 0);
    EXPECT_EQ(checkboxFrame("OPTIONS_SOUND"), "btn_checkbox_unchecked");
}

TEST_P(OptionsTest, TheBoxRestsAtTheCentreWithItsControlsWhereTheyBelong) {
    open();
    const Vec2 root = h.screenPos(h.find("Options"));
    EXPECT_NEAR(root.x, W() / 2, 1e-3);
    EXPECT_NEAR(root.y, H() / 2, 1e-2);
    // Offsets from the box's centre in design units: at scale 2 the close button's (-175, -81)
    // becomes (-350, -162) pixels.
    struct Place {
        const char* tag;
        float x, y;
    } places[] = {{"closeButton", -175, -81}, {"OPTIONS_SOUND", -30, -25}, {"OPTIONS_MUSIC", -30, 5},
                  {"buttonTutorials", -70, 45}, {"buttonCredits", 85, 45}, {"buttonFacebook", 60, -15},
                  {"buttonGameCenter", 115, -15}};
    for (const Place& p : places) {
        const Vec2 at = h.screenPos(h.find(p.tag));
        EXPECT_NEAR(at.x, root.x + p.x * s(), 1e-2) << p.tag;
        EXPECT_NEAR(at.y, root.y + p.y * s(), 1e-2) << p.tag;
    }
    // Facebook and Game Center side by side, not overlapping.
    auto& scene = h.runtime.scene;
    const Rect fb = scene.screenRect(scene.graphics(h.find("buttonFacebook"))[0]);
    const Rect gc = scene.screenRect(scene.graphics(h.find("buttonGameCenter"))[0]);
    EXPECT_LE(fb.x + fb.w, gc.x);
}

TEST_P(OptionsTest, CloseDuringTheSlideInStillSlidesOutAndGoesBackToTheMainMenu) {
    ASSERT_TRUE(h.start("Options"));
    // 0.5 s of waiting, then 0.3 s of the 1 s slide.
    h.runSeconds(0.8);  // sliding in
    h.host.clearCalls();
    // The tap point is worked out once, before the press, so the release a frame later lands where
    // the button was, while the box may have moved on.
    ASSERT_TRUE(h.tapTag("closeButton"));
    h.runSeconds(0.8);
    // The whole record is compared, so the order counts and any further call fails the test.
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"killCoroutine Options", "loadMenu main_menu"}));
    EXPECT_FALSE(h.find("Options"));
    EXPECT_FALSE(h.find("OptionsBackground")) << "the main menu draws its own background";
    EXPECT_TRUE(h.find("MainMenu"));
}

TEST_P(OptionsTest, CreditsSlideTheBoxAwayShowAPageAndBackOpensTheOptionsAgain) {
    open();
    ASSERT_TRUE(h.tapTag("buttonCredits"));
    h.runSeconds(0.8);
    EXPECT_EQ(h.host.calls(), (std::vector<std::string>{"killCoroutine Options", "pushMenu credits"}));
    EXPECT_FALSE(h.find("Options"));
    EXPECT_TRUE(h.find("Credits")) << "a page, never a bare background";
    EXPECT_TRUE(h.find("OptionsBackground"));
    EXPECT_FALSE(h.find("MainMenu"));

    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("CreditsBack"));
    h.runSeconds(1.6);
    EXPECT_FALSE(h.find("Credits"));
    EXPECT_NEAR(h.screenPos(h.find("Options")).y, H() / 2, 1e-2);
    EXPECT_EQ(objectsTagged("OptionsBackground"), 1) << "the background is taken over, not drawn twice";
    EXPECT_EQ(objectsTagged("Options"), 1);

    ASSERT_TRUE(h.tapTag("closeButton"));
    h.runSeconds(0.8);
    EXPECT_EQ(objectsTagged("OptionsBackground"), 0);
    EXPECT_TRUE(h.find("MainMenu"));
}

TEST_P(OptionsTest, LoginResultsReachTheLoginPopupOnlyWhileOpen) {
    open();
    // Sends the login result straight to the frame receiver, so no real login is needed.
    h.runtime.sched.send(kFrameReceiver, MsgLoginFacebook{true});
    h.runFrames(2);
    EXPECT_EQ(count("showFacebookPrompt 1"), 1);
    h.runSeconds(1);
    ASSERT_TRUE(h.find("SocialPopUp"));
    ASSERT_TRUE(h.tapTag("buttonOK"));  // the popup takes every touch until OK
    h.runSeconds(1);
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("closeButton"));
    h.runSeconds(0.8);
    // Drops the calls made by closing, so the count below covers only the message sent after the
    // options are gone.
    h.host.clearCalls();
    h.runtime.sched.send(kFrameReceiver, MsgLoginFacebook{false});
    h.runFrames(2);
    EXPECT_EQ(count("showFacebookPrompt 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(MenuScales, OptionsTest, ::testing::Values(1, 2));

TEST(OptionsSettings, SoundMusicAndTutorialsSurviveARestart) {
    // The process id keeps test processes running at the same time out of each other's file.
    const fs::path file = fs::temp_directory_path() / ("kap_options_" + std::to_string(::getpid()) + ".db");
    auto removeFile = [&] {
        // SQLite may keep "-wal" and "-shm" files beside the database; they have to go with it.
        // fs::remove just returns false for a file that does not exist.
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(file.string() + end);
    };
    removeFile();
    HostConfig config = testHostConfig();
    // The default ":memory:" profile would vanish with the first host, so a restart needs a real
    // file.
    config.profilePath = file.string();
    {
        // The inner scope destroys this harness before the next one opens the same file; that is
        // the restart.
        Harness h(480, 320, config);
        EXPECT_EQ(h.host.isSoundOn(), 1);
        EXPECT_EQ(h.host.isMusicOn(), 1);
        EXPECT_TRUE(h.host.isTutorialOn());
        h.host.toggleSound();
        // Three toggles take music from on to off, on and off again, so the last of several
        // changes must be the one kept.
        h.host.toggleMusic();
        h.host.toggleMusic();
        h.host.toggleMusic();
        h.host.setTutorialsOn(false);
    }
    {
        Harness h(480, 320, config);
        // A new profile starts with all three on, as checked above, so finding them off shows that
        // they were read back from the file.
        EXPECT_EQ(h.host.isSoundOn(), 0);
        EXPECT_EQ(h.host.isMusicOn(), 0);
        EXPECT_FALSE(h.host.isTutorialOn());
    }
    // Runs after both harnesses are gone. The checks above are EXPECTs, which do not return early,
    // so a failed one still reaches this cleanup.
    removeFile();
}

}  // namespace
}  // namespace kap::test
