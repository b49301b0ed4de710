// Pickups: which contacts collect each, the direct flight and the magnet's pursuit, the sounds, and when
// each reports its collection.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// Starts each pickup script on a bare object and sends its contacts by hand, so no physics is
// involved. The outcome is read from three places: the object's position and whether it is alive,
// the host's call log, and the log of played sounds. A contact is only taken up once frames run,
// so each touch is followed by runFrames or a loop of frames before anything is checked. The
// counting helpers go through a whole log, so loops clear the logs they count before each pass.
constexpr const char* kPowerupSound = "audio/sfx/collect_powerup.wav";
constexpr const char* kCoinSound = "audio/sfx/collect_coin.wav";

class PickupTest : public ScreenTest {
protected:
    ObjectId make(Vec2 at) {
        ObjectId o = scene().create("Pickup");
        scene().setPosition(o, at);
        return o;
    }
    // `other` is the object touched; it stays empty where the test needs no ball to pursue.
    void touch(ObjectId pickup, ObjectId other, const char* shape) { h.runtime.sched.send(Receiver(pickup), MsgContact{other, shape}); }
    // Matches the whole log line, so `kind` must be spelled as the script reports it: the module
    // "PowerUpPickup" reports as "PowerupPickup".
    int reports(const std::string& kind) {
        return int(std::count(h.host.calls().begin(), h.host.calls().end(), "MsgPickupCollected " + kind));
    }
    int played(const char* sound) {
        return int(std::count(h.runtime.sound().played().begin(), h.runtime.sound().played().end(), sound));
    }
};

TEST_F(PickupTest, LettersPowerUpsAndTrophiesWaitForTheBallAndReportAsTheirRowsSay) {
    struct Case {
        const char* module;
        const char* kind;
        const char* shape;
        bool reportedAtContact;
        int soundsDirect;  // collect_powerup plays on the direct path
    } cases[] = {
        {"KapwinPickup", "KapwinPickup", "BALL", false, 1},
        {"PowerUpPickup", "PowerupPickup", "BALL", true, 1},
        {"TrophyPickup", "TrophyPickup", "BALL", false, 0},
    };
    for (auto& c : cases) {
        h.host.clearCalls();
        h.runtime.sound().clearPlayed();
        ObjectId pickup = make({300, 100});
        ASSERT_TRUE(h.start(c.module, {pickup}));
        touch(pickup, {}, "HERO");  // any other shape leaves it waiting
        h.runFrames(5);
        EXPECT_EQ(scene().position(pickup), (Vec2{300, 100})) << c.module;
        touch(pickup, {}, c.shape);
        h.runFrames(1);
        EXPECT_EQ(reports(c.kind), c.reportedAtContact ? 1 : 0) << c.module << " at the contact";
        EXPECT_EQ(played(kPowerupSound), c.soundsDirect) << c.module;
        h.runSeconds(1.1);  // flown to the origin
        EXPECT_FALSE(scene().alive(pickup)) << c.module;
        // Counted again after the flight: a power-up that reported at the contact must not report
        // a second time on arrival.
        EXPECT_EQ(reports(c.kind), 1) << c.module << " once";
    }
}

TEST_F(PickupTest, TheMagnetPathChasesAMovingBallAndRingsOnArrival) {
    for (const char* module : {"KapwinPickup", "PowerUpPickup", "TrophyPickup"}) {
        h.runtime.sound().clearPlayed();
        ObjectId ball = make({100, 200});
        ObjectId pickup = make({400, 50});
        h.start(module, {pickup});
        touch(pickup, ball, "BALL_MAGNET");
        int frames = 0;
        // The cap ends the loop if the ball is never caught; by then it would have moved 1800
        // pixels.
        for (; scene().alive(pickup) && frames < 600; ++frames) {
            scene().move(ball, 3, 0);  // the ball keeps flying
            h.runFrames(1);
        }
        EXPECT_LT(frames, 600) << module << ": the growing step catches the ball";
        // The trophy rings here too, though it is silent on the direct path.
        EXPECT_EQ(played(kPowerupSound), 1) << module;
        scene().destroy(ball);
    }
}

TEST_F(PickupTest, APursuitThatStartsOnTheBallEndsInOneFrameWithoutMoving) {
    // Both points cut down to (100, 200). Rounded to nearest they would differ, 101 against 100 in
    // x, and the pursuit would not begin as arrived.
    ObjectId ball = make({100.6f, 200.2f});
    ObjectId pickup = make({100.2f, 200.9f});  // the same whole pixels
    h.start("TrophyPickup", {pickup});
    touch(pickup, ball, "BALL_MAGNET");
    h.runFrames(1);  // the contact is taken up; the pursuit hears its first update in the next frame
    EXPECT_EQ(played(kPowerupSound), 0);
    h.runFrames(1);
    EXPECT_EQ(played(kPowerupSound), 1) << "arrived on its first update";
    EXPECT_FALSE(scene().alive(pickup));
    EXPECT_EQ(reports("TrophyPickup"), 1);
}

TEST_F(PickupTest, CoinsRingAndFlyOrAreCaughtByTheMagnetWhenFarOnBothAxes) {
    // Touched directly: a ring at once, the report after the flight.
    ObjectId coin = make({200, 100});
    // No contact is sent: starting the script is itself the collection.
    h.start("Coin", {coin});
    h.runFrames(1);
    EXPECT_EQ(played(kCoinSound), 1);
    EXPECT_EQ(reports("Coin"), 0);
    h.runSeconds(1.1);
    EXPECT_EQ(reports("Coin"), 1);
    EXPECT_FALSE(scene().alive(coin));

    // With the ball at (100, 200), a coin is pulled only when it is more than 75 pixels away on
    // both axes. (175, 300) is 75 and 100 away and (300, 125) is 200 and 75, so both are caught at
    // once; (176, 276) is 76 away on each and is pulled. (10, 10) shows that the distance counts
    // in either direction.
    struct Case {
        Vec2 coin;
        bool pulled;
    } cases[] = {{{100 + 75, 300}, false}, {{300, 200 - 75}, false}, {{100 + 76, 200 + 76}, true}, {{10, 10}, true}};
    for (auto& c : cases) {
        h.host.clearCalls();
        h.runtime.sound().clearPlayed();
        ObjectId ball = make({100, 200});
        ObjectId magnetCoin = make(c.coin);
        h.start("CoinMag", {magnetCoin, ball});
        h.runFrames(1);
        // A near coin reports within the first frame and makes no sound; a pulled one reports and
        // rings later, within the 2 s that follow.
        EXPECT_EQ(reports("Coin"), c.pulled ? 0 : 1) << c.coin.x << "," << c.coin.y;
        h.runSeconds(2);
        EXPECT_EQ(reports("Coin"), 1) << c.coin.x << "," << c.coin.y;
        EXPECT_EQ(played(kCoinSound), c.pulled ? 1 : 0) << c.coin.x << "," << c.coin.y;
        scene().destroy(ball);
    }
}

TEST_F(PickupTest, TheHeroCollectsTicketsAndTheLeftBoundLosesThem) {
    for (const char* end : {"HERO", "WORLD_LEFT"}) {
        h.host.clearCalls();
        ObjectId ticket = make({300, 280});
        h.start("Ticket", {ticket});
        touch(ticket, {}, "BALL");  // the ball does not collect tickets
        h.runFrames(2);
        EXPECT_TRUE(scene().alive(ticket));
        touch(ticket, {}, end);
        h.runFrames(2);
        EXPECT_FALSE(scene().alive(ticket)) << end;
        // Both ends remove the ticket, so only the report tells a collected one from a lost one.
        EXPECT_EQ(reports("Ticket"), std::string(end) == "HERO" ? 1 : 0) << end;
    }
    h.runFrames(2);
    EXPECT_EQ(h.runtime.sched.liveTaskCount(), 0u) << "the other wait of each ticket went with its object";
}

}  // namespace
}  // namespace kap::test
