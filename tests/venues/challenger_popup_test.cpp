// Challenges open by their rule (a venue's five main objectives) and the challenger popup: what it shows
// by venue, pausing and resuming play only when opened in play, and Accept handing the screen to the host.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Opens the popup either directly, with a venue and a flag for being in play, or through the host,
// which supplies both. Most checks compare the host's log, because pausing, resuming and starting
// the challenge all appear there as calls.
class ChallengerPopupTest : public ::testing::TestWithParam<int> {
protected:
    // Menu scale 1 and 2.
    Harness h{480 * GetParam(), 320 * GetParam()};
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& d : h.runtime.scene.drawList())
            if (const Graphic* g = h.runtime.scene.graphic(d.graphic); g->text) out.push_back(g->text->text);
        return out;
    }
    // Matches a whole log entry, arguments included, so it suits operations logged without any,
    // such as resumeGame.
    bool calledAny(const std::string& op) {
        const auto& c = h.host.calls();
        return std::find(c.begin(), c.end(), op) != c.end();
    }
};

// Objectives 0 to 4 are the main ones. With 0 to 3 and bonus objective 7 done, five are complete
// but the challenge stays shut, so the rule cannot be a plain count; objective 4 then opens it.
TEST_P(ChallengerPopupTest, AVenuesChallengeOpensWithItsFiveMainObjectivesAndNotBefore) {
    for (int mission = 0; mission < 4; ++mission) ASSERT_TRUE(h.host.missions().complete(1, mission));
    ASSERT_TRUE(h.host.missions().complete(1, 7));  // a bonus objective does not count
    EXPECT_FALSE(h.host.getVenueInfo(1).challengeUnlocked_);
    ASSERT_TRUE(h.host.missions().complete(1, 4));
    EXPECT_TRUE(h.host.getVenueInfo(1).challengeUnlocked_);
    EXPECT_FALSE(h.host.getVenueInfo(0).challengeUnlocked_) << "another venue's objectives open nothing here";
}

// Venue 3 must select the LA title and description and the picture challenger_03 together.
TEST_P(ChallengerPopupTest, ShowsTheVenuesChallengerTextsAndPicture) {
    ASSERT_TRUE(h.start("ChallengerPopup", {3.0, 0.0}));
    h.runSeconds(1);
    const auto shown = texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), h.host.getLocalizedText("CHALLENGER_TITLE_LA")), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), h.host.getLocalizedText("CHALLENGER_DESC_LA")), shown.end());
    bool picture = false;
    // The picture is recognised by its asset name, as it carries no text to search for.
    for (auto& d : h.runtime.scene.drawList()) picture |= h.runtime.scene.assetName(d.graphic) == "gfx/menu/character/challenger_03";
    EXPECT_TRUE(picture);
}

// The log is read before any time has run, so the pause must come from the start itself and not
// from the end of the opening animation.
TEST_P(ChallengerPopupTest, OpenedInPlayItPausesAtOnceAndDeclineResumesOnlyAfterClosing) {
    ASSERT_TRUE(h.start("ChallengerPopup", {0.0, 1.0}));
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"pauseGame"});
    h.runSeconds(1);
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("buttonDecline"));
    EXPECT_FALSE(calledAny("resumeGame")) << "the popup is still folding";
    EXPECT_TRUE(h.find("ChallengerPopup"));
    h.runSeconds(0.5);
    EXPECT_FALSE(h.find("ChallengerPopup"));
    // Comparing the whole log also rules out a second resume.
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"resumeGame"});
}

// Called without arguments, the host fills in the venue set just before and a 0 for not being in
// play, logged as "0 0". That entry must be the only one after Decline, so a stray pause or resume
// would fail the comparison.
TEST_P(ChallengerPopupTest, FromTheVenuePopupItNeitherPausesNorResumes) {
    h.host.loadMenu("venue_select");
    h.runSeconds(2);
    h.host.setVenueChallenge(0, true, false);
    h.host.clearCalls();
    h.host.showChallengerPopup({});
    h.runSeconds(1);
    ASSERT_TRUE(h.tapTag("buttonDecline"));
    h.runSeconds(1);
    EXPECT_FALSE(h.find("ChallengerPopup"));
    EXPECT_EQ(h.host.calls(), std::vector<std::string>{"showChallengerPopup 0 0"});
    EXPECT_TRUE(h.find("VenueSelect")) << "the map is underneath again";
}

// No time is run between the tap and the checks: by then the host has already removed the popup
// and the session is running in challenge mode.
TEST_P(ChallengerPopupTest, AcceptLeavesThePopupToTheHostWhichStartsTheChallenge) {
    h.host.setVenueChallenge(0, true, false);
    h.host.showChallengerPopup({});
    h.runSeconds(1);
    ASSERT_TRUE(h.tapTag("buttonAccept"));
    EXPECT_TRUE(calledAny("startChallenge"));
    EXPECT_FALSE(h.find("ChallengerPopup")) << "the host took the screen for the challenge";
    EXPECT_TRUE(h.host.session().running());
    EXPECT_EQ(std::string(h.host.session().mode().kind()), "challenge");
}

// Runs each test at both menu scales, named x1 and x2.
INSTANTIATE_TEST_SUITE_P(MenuScale, ChallengerPopupTest, ::testing::Values(1, 2), [](const auto& i) { return "x" + std::to_string(i.param); });

}  // namespace
}  // namespace kap::test
