// The social bridges: a login only ever reported when it succeeded, a second toggle while one is under
// way, friends' scores in order with ties, pictures by known id only, achievements and posts answered
// (refused ones too), and the login result popup.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

using Outcome = SocialBridge::Outcome;

/// Every answer the bridges send on the frame receiver, as text.
Task recordAnswers(std::vector<std::string>* out) {
    // Each handler returns false and the wait goes on, so one spawned task hears every answer of a
    // test: the first test gets both its login and its logout this way. All four receivers write
    // to one list, whose order is therefore the order of arrival across the kinds of message. The
    // task keeps the bare pointer, so the list must exist for as long as messages can come in.
    co_await wait(on<MsgLoginFacebook>(kFrameReceiver,
                                       [out](const MsgLoginFacebook& m) {
                                           out->push_back(m.login ? "login 1" : "login 0");
                                           return false;
                                       }),
                  on<MsgFacebookLeaderboardScores>(kFrameReceiver,
                                                   [out](const MsgFacebookLeaderboardScores& m) {
                                                       std::string line = "scores";
                                                       // Ids and scores are joined in the order received,
                                                       // so a comparison with the line checks the sorting
                                                       // too: b with 340 and a with 12 give "scores b:340
                                                       // a:12". An empty list would still leave a bare
                                                       // "scores", which sets it apart from no answer.
                                                       for (const FacebookScore& f : m.scores) line += " " + f.id + ":" + formatNumber(f.score);
                                                       out->push_back(line);
                                                       return false;
                                                   }),
                  on<MsgFacebookAchievement>(kFrameReceiver,
                                             [out](const MsgFacebookAchievement& m) {
                                                 out->push_back(m.result ? "achievement 1" : "achievement 0");
                                                 return false;
                                             }),
                  on<MsgTweetStatus>(kFrameReceiver, [out](const MsgTweetStatus& m) {
                      // Written as the number it is, not folded to 0 or 1 as the login and
                      // achievement answers are.
                      out->push_back("tweet " + std::to_string(m.result_));
                      return false;
                  }));
}

class SocialBridgeTest : public ScreenTest {
protected:
    std::vector<std::string> answers;
    // Spawned before the test body runs, so no answer to the body's own calls can slip past.
    void SetUp() override { h.runtime.sched.spawn(recordAnswers(&answers)); }
    // Works by toggling, so it must start logged out; called while connected it would log out. It
    // empties the list afterwards, and a test that uses it compares just the answers to its later
    // calls.
    void logIn() {
        h.host.toggleFacebook();
        h.runSeconds(1);
        ASSERT_EQ(h.host.isConnectedToFacebook(), 1);
        answers.clear();
    }
};

TEST_F(SocialBridgeTest, ALoginThatSucceedsIsReportedAfterAShortDelayAndKept) {
    h.host.toggleFacebook();
    // The checks at 0.3 s and at 0.8 s bracket the bridge's delay: a login answered sooner or
    // later than that fails here.
    h.runSeconds(0.3);
    EXPECT_TRUE(answers.empty()) << "the network takes a while";
    EXPECT_EQ(h.host.isConnectedToFacebook(), 0);
    h.runSeconds(0.5);
    EXPECT_EQ(answers, std::vector<std::string>{"login 1"});
    EXPECT_EQ(h.host.isConnectedToFacebook(), 1);
    // The same call logs out when connected. The list is not cleared in between, so the expected
    // one holds both answers.
    h.host.toggleFacebook();
    h.runSeconds(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"login 1", "login 0"}));
    EXPECT_EQ(h.host.isConnectedToFacebook(), 0);
}

TEST(SocialLogin, ALoginThatFailsIsCancelledOrGetsNoAnswerIsNeverShownAsASuccessOrALogout) {
    const struct {
        Outcome outcome;
        // Time given to the bridge to settle the login. With no answer at all it has to give up by
        // itself, which takes far longer than a refusal, hence 9 s against 1 s.
        double wait;
        const char* line;
    } cases[] = {{Outcome::Fail, 1, "Facebook login failed: the network refused it"},
                 {Outcome::Cancel, 1, "Facebook login failed: cancelled"},
                 {Outcome::NoNetwork, 1, "Facebook login failed: no network"},
                 {Outcome::NoAnswer, 9, "Facebook login failed: no answer, given up"}};
    for (const auto& c : cases) {
        // A fresh harness for each case, so that neither the console lines nor the login of one
        // case can satisfy the next.
        Harness hh;
        std::vector<std::string> heard;
        hh.runtime.sched.spawn(recordAnswers(&heard));
        hh.start("Options");
        hh.runSeconds(1.6);
        // Set before the tap that starts the request. It holds for one request: the second tap
        // below succeeds without setting it back.
        hh.host.social().setNextOutcome(c.outcome);
        hh.tapTag("buttonFacebook");
        hh.runSeconds(c.wait);
        // A failed login sends nothing at all. A "login 0" would read as a logout to the
        // listeners, so the console line is what tells the failure.
        EXPECT_TRUE(heard.empty()) << c.line;
        EXPECT_EQ(hh.host.isConnectedToFacebook(), 0) << c.line;
        EXPECT_TRUE(hh.runtime.console.contains(c.line)) << c.line;
        EXPECT_FALSE(hh.find("SocialPopUp")) << c.line;
        // The pending mark has to be gone after each kind of failure, since a toggle during a
        // pending login is turned away and the retry below would do nothing.
        EXPECT_FALSE(hh.host.social().loginPending()) << c.line;
        // And the next try goes through.
        hh.tapTag("buttonFacebook");
        hh.runSeconds(1);
        EXPECT_EQ(heard, std::vector<std::string>{"login 1"}) << c.line;
        EXPECT_TRUE(hh.find("SocialPopUp")) << c.line;
    }
}

TEST_F(SocialBridgeTest, ASecondToggleWhileALoginIsPendingDoesNotUndoIt) {
    h.host.toggleFacebook();
    // 0.2 s lies inside the login's delay, so the second toggle meets a login still under way.
    h.runSeconds(0.2);
    h.host.toggleFacebook();
    // Long enough for a second answer to turn up. A toggle that was queued instead of dropped
    // would add "login 0" and leave the host disconnected.
    h.runSeconds(2);
    EXPECT_EQ(answers, std::vector<std::string>{"login 1"});
    EXPECT_EQ(h.host.isConnectedToFacebook(), 1);
    EXPECT_TRUE(h.runtime.console.contains("toggleFacebook: a login is already under way"));
}

TEST_F(SocialBridgeTest, FriendsScoresComeHighestFirstWithTiesByName) {
    // Logged out, the request is met with silence, not with an empty list of scores.
    h.host.getFBHigscores();
    h.runSeconds(1);
    EXPECT_TRUE(answers.empty()) << "no scores while logged out";
    logIn();
    // Handed over unsorted, with c ahead of b at the same 340. Bea comes before Cleo, so b goes
    // first, which keeping the given order would get wrong. A score of 0 still has its place at
    // the end.
    h.host.social().setFriends({{"c", "Cleo", 340, ""}, {"a", "Abe", 12, ""}, {"b", "Bea", 340, ""}, {"d", "Dan", 0, ""}});
    h.host.getFBHigscores();
    h.runSeconds(1);
    EXPECT_EQ(answers, std::vector<std::string>{"scores b:340 c:340 a:12 d:0"});
    h.host.social().setNextOutcome(Outcome::NoNetwork);
    h.host.getFBHigscores();
    h.runSeconds(1);
    // Still the one line from the fetch that worked: a failed fetch does not send an empty list
    // that could wipe scores already shown.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(h.runtime.console.contains("Friends' scores not fetched: no network"));
}

TEST_F(SocialBridgeTest, AFriendsPictureIsLookedUpNeverMadeFromTheId) {
    // No login is needed for a picture.
    EXPECT_EQ(h.host.getFBProfilePic("fb_1001"), "gfx/menu/social/friend_1");
    EXPECT_EQ(h.host.getFBProfilePic("fb_1009"), SocialBridge::kDefaultPicture) << "ninth in the file: no picture of its own";
    // A picture's own name, an empty id and a known id with something added all get the default
    // picture: the whole id has to match an entry.
    for (const char* id : {"../../../etc/passwd", "friend_1", "", "fb_1001/.."})
        EXPECT_EQ(h.host.getFBProfilePic(id), SocialBridge::kDefaultPicture) << id;
}

TEST_F(SocialBridgeTest, AchievementsArePublishedOnlyWhileLoggedInAndARefusedPostSaysSo) {
    // Sent while logged out. Its evidence is the console line checked at the end, because logIn()
    // empties the answers.
    h.host.submitAchievement("ach_01");
    h.runSeconds(1);
    logIn();
    h.host.submitAchievement("ach_01");
    h.runSeconds(1);
    h.host.sendTweet("I did it", "data/achievements/ach_01.png");
    h.runSeconds(1);
    // Applies to the next post alone. Unlike a failed login, a refused post is answered, with
    // "tweet 0", and the console gives the reason as well.
    h.host.social().setNextOutcome(Outcome::Fail);
    h.host.sendTweet("Again", "data/achievements/ach_01.png");
    h.runSeconds(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"achievement 1", "tweet 1", "tweet 0"}));
    EXPECT_TRUE(h.runtime.console.contains("Achievement not published: not logged in"));
    EXPECT_TRUE(h.runtime.console.contains("Post not sent: the network refused it"));
}

TEST_F(SocialBridgeTest, GiftsGoOnlyToKnownFriends) {
    // Neither request is preceded by a login; what decides here is whether the id is in the friend
    // table.
    h.host.sendGiftRequest("fb_1002");
    h.host.sendGiftRequest("nobody");
    h.runSeconds(1);
    EXPECT_TRUE(h.runtime.console.contains("Gift request sent to Ben Okafor"));
    EXPECT_TRUE(h.runtime.console.contains("sendGiftRequest: no friend with that id"));
}

TEST(FriendTable, BadRowsAreReportedAndLeftOut) {
    const std::string file = testing::TempDir() + "kap_friends.tsv";
    FILE* f = std::fopen(file.c_str(), "w");
    // Of six rows, four are bad: a score that is no number, an id used before, a control character
    // in a name and a negative score. The first row with id a wins over the later one. The escape
    // \x01 ends at the x, which is no hex digit; a letter from a to f there would become part of
    // it.
    std::fputs("a\tAda\t10\nb\tBo\tlots\na\tAgain\t3\nc\tC\x01x\t4\nd\tDee\t-1\ne\tEve\t7\n", f);
    std::fclose(f);
    Console console;
    const std::vector<Friend> friends = loadFriendTable(file, console);
    // Removed before the checks, so a failing ASSERT leaves no file behind.
    std::remove(file.c_str());
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[1].name, "Eve");
    // Pictures are numbered by the rows kept: Eve is on the sixth row but is the second friend, so
    // she gets friend_2.
    EXPECT_EQ(friends[1].picture, "gfx/menu/social/friend_2");
    EXPECT_EQ(console.lines().size(), 4u);
}

class SocialPopUpTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter multiplies the 480 by 320 window, so each test runs with the popup at two
    // sizes.
    Harness h{480 * GetParam(), 320 * GetParam()};
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (GraphicId g : h.runtime.scene.graphics(h.find("SocialPopUpText")))
            if (const Graphic* gr = h.runtime.scene.graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
};

TEST_P(SocialPopUpTest, SaysLoggedInOrOutAndOnlyOkClosesIt) {
    const struct {
        // The prompt takes a number, and 2 reads as logged in just as 1 does.
        double result;
        const char* message;
    } cases[] = {{1, "Successfully logged in"}, {2, "Successfully logged in"}, {0, "Successfully logged out"}};
    for (const auto& c : cases) {
        h.host.showFacebookPrompt({c.result});
        h.runSeconds(1);
        EXPECT_EQ(texts(), (std::vector<std::string>{"Facebook", c.message}));
        h.host.clearCalls();
        h.tapAt(5, 5);
        // 60 design units right of the centre, beside OK. The offset is multiplied by the menu
        // scale to hit the same spot in both windows: (300, 160) at scale 1.
        h.tapAt(float(h.runtime.width()) / 2 + 60 * float(h.host.menuScale()), float(h.runtime.height()) / 2);
        h.runSeconds(1);
        EXPECT_TRUE(h.find("SocialPopUp")) << "touches beside OK do nothing";
        ASSERT_TRUE(h.tapTag("buttonOK"));
        h.runSeconds(1);
        EXPECT_FALSE(h.find("SocialPopUp"));
        // The calls were cleared before the two stray taps, so a single entry shows both that OK
        // continues the game once and that the taps beside it called nothing.
        EXPECT_EQ(h.host.calls(), std::vector<std::string>{"MsgContinueGame"});
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScales, SocialPopUpTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace kap::test
