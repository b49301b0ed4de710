// The reference host's round: the swing's judgement, a whole round played headless from the first pitch
// to the end and replayed, the pickups' contacts and bodies on the physics world, pause, the tally's
// hold, and the venues' target distances.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "host/reference/play/modes/venue_round.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using Kind = PickupKind;
using Phase = Field::Phase;

bool printed(const Console& console, const std::string& part) {
    for (const std::string& line : console.lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(SwingJudgement, TimingAndStatsDecideTheLaunch) {
    const SwingStats average{35, 30, 25}, strong{90, 30, 25}, keen{35, 30, 90};
    struct Case {
        const char* what;
        double error;
        SwingStats stats;
        bool contact, perfect;
    };
    const Case cases[] = {
        {"on time", 0.0, average, true, true},
        {"just inside the perfect moment", 0.015, average, true, true},
        {"a little late", 0.05, average, true, false},
        {"too early for an average eye", -0.10, average, false, false},
        {"the same swing with keen vision", -0.10, keen, true, false},
        {"far too late", 0.5, keen, false, false},
        {"not a number", std::nan(""), average, false, false},
    };
    for (const Case& c : cases) {
        SwingOutcome o = judgeSwing(c.error, c.stats, 0, 0);
        EXPECT_EQ(o.contact, c.contact) << c.what;
        EXPECT_EQ(o.perfect, c.perfect) << c.what;
        if (!o.contact) {
            EXPECT_EQ(o.speed, 0) << c.what;
        }
    }
    // Power hits harder; an early swing goes higher than a late one; a square hit beats a glancing one.
    EXPECT_GT(judgeSwing(0, strong, 0, 0).speed, judgeSwing(0, average, 0, 0).speed);
    EXPECT_GT(judgeSwing(-0.04, average, 0, 0).angleDeg, judgeSwing(0.04, average, 0, 0).angleDeg);
    EXPECT_GT(judgeSwing(0, average, 0, 0).speed, judgeSwing(0.05, average, 0, 0).speed);
    // Chance moves a swing less for a player with more contact.
    const SwingStats steady{35, 95, 25};
    EXPECT_LT(std::fabs(judgeSwing(0, steady, 1, 1).angleDeg - judgeSwing(0, steady, 0, 0).angleDeg),
              std::fabs(judgeSwing(0, average, 1, 1).angleDeg - judgeSwing(0, average, 0, 0).angleDeg));
}

/// What a round left behind, to compare replays.
struct RoundRecord {
    double score = 0;
    int homeRuns = 0, coins = 0, pitches = 0;
    std::vector<double> distances;
    std::vector<std::string> calls;
    friend bool operator==(const RoundRecord&, const RoundRecord&) = default;
};

class PlayTest : public ScreenTest {
protected:
    PlaySession& session() { return h.host.session(); }
    Field& field() { return h.host.session().field(); }
    VenueRound& venueRound() { return *h.host.session().modeAs<VenueRound>(); }
    void startRound(const VenueRound::Setup& setup) { h.host.session().play(std::make_unique<VenueRound>(setup)); }

    /// Plays the current round to its end, swinging `lead` seconds before the ball reaches the plate.
    RoundRecord playRound(double lead = 0.0, int maxFrames = 60 * 600) {
        RoundRecord r;
        int lastPitch = 0;
        for (int i = 0; i < maxFrames && field().phase() != Phase::Over; ++i) {
            if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival() - lead) session().tap();
            h.runFrames(1);
            if (field().phase() == Phase::Tally && lastPitch != field().pitch()) {
                lastPitch = field().pitch();
                r.distances.push_back(venueRound().finalDistance());
            }
        }
        r.score = h.host.getScore(true);
        r.homeRuns = venueRound().homeRuns();
        r.coins = int(h.host.getGoldCoinsEarned());
        r.pitches = field().pitch();
        for (const std::string& c : h.host.calls())
            if (c.rfind("pitch", 0) == 0 || c.rfind("swing", 0) == 0 || c.rfind("round", 0) == 0) r.calls.push_back(c);
        return r;
    }
    RoundRecord roundWithSeed(uint64_t seed, double lead = 0.0) {
        VenueRound::Setup s;
        s.seed = seed;
        s.targetFeet = 250;
        h.host.clearCalls();
        startRound(s);
        return playRound(lead);
    }
};

TEST_F(PlayTest, AHeadlessRoundRunsFromTheFirstPitchToTheEndAndReplaysExactly) {
    h.host.setTutorialComplete("on_fire");  // these rounds play on past the on-fire tip, which waits for OK
    h.host.setCurrentVenue(0);
    h.host.startKapwinDada();
    ASSERT_TRUE(field().running());
    EXPECT_EQ(venueRound().setup().targetFeet, 250);  // venue 0's fence
    RoundRecord first = playRound();
    ASSERT_EQ(field().phase(), Phase::Over);
    EXPECT_EQ(first.pitches, VenueRound::kPitchesPerRound);
    EXPECT_EQ(first.distances.size(), size_t(VenueRound::kPitchesPerRound));
    EXPECT_GT(first.score, 0);
    EXPECT_GT(first.homeRuns, 0) << "swings on time with a new player's stats reach venue 0's fence";
    EXPECT_GT(first.coins, 0);
    EXPECT_TRUE(printed(h.runtime.console, "Round over"));
    // The last swing's values answer through the host.
    EXPECT_DOUBLE_EQ(h.host.getDistanceFromTarget(), 250 - h.host.getFinalDistance());

    // The same seed plays the same round; another seed another one.
    RoundRecord again = roundWithSeed(venueRound().setup().seed);
    EXPECT_EQ(again.score, first.score);
    EXPECT_EQ(again.distances, first.distances);
    EXPECT_EQ(roundWithSeed(7), roundWithSeed(7));
    EXPECT_NE(roundWithSeed(7).distances, roundWithSeed(8).distances);
}

TEST_F(PlayTest, NoSwingMeansEveryPitchIsTakenAndNothingScores) {
    VenueRound::Setup s;
    startRound(s);
    RoundRecord r = playRound(10.0);  // "swings" ten seconds early: never in the pitch's window
    EXPECT_EQ(r.pitches, VenueRound::kPitchesPerRound);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.homeRuns, 0);
    EXPECT_EQ(venueRound().consecutiveHomeRuns(), 0);
    EXPECT_EQ(h.host.getFinalDistance(), 0);
    EXPECT_EQ(h.host.getDistanceFromTarget(), s.targetFeet);
}

/// Records the contacts a pickup object is told of.
struct ContactLog {
    std::vector<std::string> shapes;
    std::vector<ObjectId> others;
    static Task listen(ContactLog* log, ObjectId object) {
        for (;;)
            co_await wait(on<MsgContact>(object, [log](const MsgContact& m) {
                log->shapes.emplace_back(m.shapeB);
                log->others.push_back(m.other);
            }));
    }
};

TEST_F(PlayTest, PickupsAreToldWhatTouchedThemAndCountOnce) {
    struct Case {
        const char* what;
        Kind kind;
        double x, y;
        std::string detail;
        bool magnet;
        const char* firstShape;
    };
    const Case cases[] = {
        {"a letter on the ball's path", Kind::Letter, 4, 2.5, "K", false, "BALL"},
        {"a coin met by the magnet first", Kind::Coin, 9, 5.5, "", true, "BALL_MAGNET"},
        {"a low ticket rolls into the batter", Kind::Ticket, 6, 1.0, "", false, "HERO"},
        {"a high ticket sails over to the left bound", Kind::Ticket, 6, 4.5, "", false, "WORLD_LEFT"},
    };
    for (const Case& c : cases) {
        VenueRound::Setup s;
        s.seed = 3;
        if (c.magnet) s.powerUps = {"magnet"};
        h.host.clearCalls();
        startRound(s);
        ObjectId pickup = field().addPickup(c.kind, c.x, c.y, c.detail);
        ContactLog log;
        h.runtime.sched.spawn(ContactLog::listen(&log, pickup));
        for (int i = 0; i < 600 && field().phase() != Phase::Tally && scene().alive(pickup); ++i) {
            // A square swing at about 30 degrees, through the pickups placed on its way.
            if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
            h.runFrames(1);
        }
        ASSERT_FALSE(log.shapes.empty()) << c.what;
        EXPECT_EQ(log.shapes.front(), c.firstShape) << c.what;
        if (log.shapes.front() == std::string("HERO")) {
            EXPECT_EQ(log.others.front(), h.find("PlayBatter")) << c.what;
        }
        if (log.shapes.front() == std::string("BALL")) {
            EXPECT_EQ(log.others.front(), field().ball()) << c.what;
        }
        // Without the pickup screens the host collects the pickup itself, once; a lost ticket is not counted.
        EXPECT_FALSE(scene().alive(pickup)) << c.what;
        EXPECT_EQ(venueRound().tickets(), c.firstShape == std::string("HERO") ? 1 : 0) << c.what;
        if (c.kind == Kind::Letter) {
            EXPECT_EQ(h.host.getLettersCollected(), std::vector<std::string>{"K"});
        }
        if (c.kind == Kind::Coin) {
            // The pitch's own coins may be met too: each coin collected counts once.
            const auto& calls = h.host.calls();
            const long reported = std::count(calls.begin(), calls.end(), std::string("MsgPickupCollected Coin"));
            EXPECT_GE(reported, 1);
            EXPECT_EQ(venueRound().coinsCollected(), reported);
        }
        session().pickupCollected("Coin", pickup);  // a late second report of a gone pickup counts nothing
    }
}

TEST_F(PlayTest, ARemovedBodyMeetsNothingMore) {
    VenueRound::Setup s;
    startRound(s);
    // Two tickets on the batter: the one that keeps its body is collected, the other meets nothing.
    ObjectId ticket = field().addPickup(Kind::Ticket, -0.5, 1.0);
    ObjectId kept = field().addPickup(Kind::Ticket, -0.5, 1.0);
    ContactLog log, keptLog;
    h.runtime.sched.spawn(ContactLog::listen(&log, ticket));
    h.runtime.sched.spawn(ContactLog::listen(&keptLog, kept));
    ASSERT_TRUE(field().hasBody(ticket));
    removeBody(ticket);  // as a pickup's screen does on collection
    EXPECT_FALSE(field().hasBody(ticket));
    removeBody(ticket);  // twice is harmless
    h.runSeconds(2.1 + 0.5);  // the countdown first, then the tickets roll in
    EXPECT_TRUE(log.shapes.empty());
    EXPECT_TRUE(scene().alive(ticket));
    EXPECT_EQ(keptLog.shapes, std::vector<std::string>{"HERO"});
    EXPECT_EQ(venueRound().tickets(), 1);
    // A destroyed pickup leaves the world with its body.
    const size_t before = field().pickupCount();
    scene().destroy(ticket);
    h.runFrames(1);
    EXPECT_EQ(field().pickupCount(), before - 1);
}

TEST_F(PlayTest, PauseFreezesThePitchAndTheCountdownHoldsItOnResume) {
    VenueRound::Setup s;
    startRound(s);
    h.runSeconds(0.5);
    const double t = field().phaseTime();
    h.host.pauseGame();
    h.runSeconds(2);
    EXPECT_EQ(field().phaseTime(), t);
    EXPECT_FALSE(session().tap());
    // A countdown screen holds play until it says play may go on.
    h.runtime.modules.add("timer", [](Args) -> Task { co_return; });
    h.host.resumeGame();
    EXPECT_EQ(session().holds(), 1);
    h.runSeconds(1);
    EXPECT_EQ(field().phaseTime(), t);
    h.host.sendContinueGame();
    h.runFrames(2);
    EXPECT_GT(field().phaseTime(), t);
    EXPECT_FALSE(h.find("PlayCountdown")) << "the countdown's object goes once play goes on";
}

/// What the stand-in pickup screens were started with.
struct Started {
    std::string module;
    ObjectId pickup, attracting;
};
std::vector<Started>& started() {
    static std::vector<Started> all;
    return all;
}

TEST_F(PlayTest, WithTheirScreensPickupsAreLeftToThemAndCountOnlyWhenReported) {
    started().clear();
    for (const char* name : {"Coin", "CoinMag", "KapwinPickup", "PowerUpPickup", "TrophyPickup", "Ticket"}) {
        h.runtime.modules.add(name, [name](Args a) -> Task {
            started().push_back({name, a.object(0), a.object(1)});
            co_return;
        });
    }
    VenueRound::Setup s;
    s.seed = 3;
    s.powerUps = {"magnet"};
    startRound(s);
    // Placed letters, power-ups, trophies and tickets start their screens at once; coins wait for a touch.
    started().clear();
    ObjectId letter = field().addPickup(Kind::Letter, 4, 2.5, "K");
    ObjectId coin = field().addPickup(Kind::Coin, 9, 5.5);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].module, "KapwinPickup");
    EXPECT_EQ(started()[0].pickup, letter);
    for (int i = 0; i < 600 && field().phase() != Phase::Tally; ++i) {
        if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
        h.runFrames(1);
    }
    // The magnet touched the coin first: CoinMag, with the ball as the attracting object, once.
    int coinMags = 0;
    for (const Started& st : started()) {
        if (st.pickup != coin) continue;
        EXPECT_EQ(st.module, "CoinMag");
        EXPECT_EQ(st.attracting, field().ball());
        ++coinMags;
    }
    EXPECT_EQ(coinMags, 1);
    // Nothing counts until a screen reports it, and a report counts once.
    EXPECT_EQ(venueRound().coinsCollected(), 0);
    EXPECT_TRUE(h.host.getLettersCollected().empty());
    EXPECT_TRUE(scene().alive(letter));
    h.host.sendPickupCollected("Coin", coin);
    h.host.sendPickupCollected("Coin", coin);
    h.host.sendPickupCollected("KapwinPickup", letter);
    EXPECT_EQ(venueRound().coinsCollected(), 1);
    EXPECT_EQ(h.host.getGoldCoinsEarned(), 1);
    EXPECT_EQ(h.host.getLettersCollected(), std::vector<std::string>{"K"});
}

TEST_F(PlayTest, TheTallyAddsTheDistanceAndEachBonusOnceAndHoldsPlayUntilItIsDone) {
    // A tally screen that asks for everything twice and says play may go on only when told.
    static int tallies = 0;
    tallies = 0;
    h.runtime.modules.add("Homerun", [](Args) -> Task {
        ++tallies;
        for (int twice = 0; twice < 2; ++twice) {
            game().addDistanceToScore();
            for (size_t i = 0; i < game().getBonuses().size(); ++i) game().applyBonus(int(i));
            game().applyBonus(-1);  // no such bonuses
            game().applyBonus(int(game().getBonuses().size()));
        }
        co_return;
    });
    VenueRound::Setup s;
    s.seed = 5;
    startRound(s);
    for (int i = 0; i < 600 && field().phase() != Phase::Tally; ++i) {
        if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
        h.runFrames(1);
    }
    ASSERT_EQ(field().phase(), Phase::Tally);
    EXPECT_EQ(tallies, 1);
    const double feet = h.host.getFinalDistance();
    ASSERT_GT(feet, 0);
    const bool homeRun = h.host.getDistanceFromTarget() < 0;
    EXPECT_EQ(h.host.numConsecutiveHomeRuns(), homeRun ? 1 : 0);
    // Perfect timing earns its bonus; the swing's score is its distance (doubled for a home run) and bonuses.
    const auto bonuses = h.host.getBonuses();
    EXPECT_NE(std::find(bonuses.begin(), bonuses.end(), "bonus_perfect"), bonuses.end());
    double bonusPoints = 0;
    for (const std::string& b : bonuses) {
        if (b == "bonus_perfect") bonusPoints += 250;
        else if (b == "bonus_distance") bonusPoints += 500;
        else if (b == "bonus_streak") bonusPoints += 100.0 * h.host.numConsecutiveHomeRuns();
        else if (b == "bonus_coins") bonusPoints += 10.0 * venueRound().coinsCollected();
        else if (b == "bonus_letters") bonusPoints += 200.0 * double(h.host.getLettersCollected().size());
        else ADD_FAILURE() << "a bonus with no points known here: " << b;
    }
    EXPECT_EQ(h.host.getRoundScore(), std::floor(feet) * (homeRun ? 2 : 1) + bonusPoints) << "each part once";
    EXPECT_EQ(h.host.getScore(true), h.host.getRoundScore());
    const double score = h.host.getScore(true);
    h.runSeconds(2);
    EXPECT_EQ(field().phase(), Phase::Tally) << "held until the tally says play may go on";
    EXPECT_EQ(h.host.getScore(true), score);
    h.host.sendContinueGame();
    h.runFrames(2);
    EXPECT_EQ(field().pitch(), 2);
    EXPECT_FALSE(h.find("HomerunRoot"));
}

TEST_F(PlayTest, TheOnFireTipShowsOnceAfterTheTallyThatLitThePlayerAndHoldsPlayUntilClosed) {
    // A tip that stays until the test says play may go on.
    static int tips = 0;
    tips = 0;
    h.runtime.modules.add("TutorialOnFirePopup", [](Args) -> Task {
        ++tips;
        co_return;
    });
    VenueRound::Setup s;
    s.seed = 5;
    s.targetFeet = 120;  // every hit on time clears the fence
    auto swingUntil = [&](auto done) {
        for (int i = 0; i < 60 * 600 && !done(); ++i) {
            if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
            h.runFrames(1);
        }
    };
    startRound(s);
    swingUntil([&] { return tips > 0 || field().phase() == Phase::Over; });
    ASSERT_EQ(tips, 1);
    EXPECT_EQ(venueRound().consecutiveHomeRuns(), 2);
    EXPECT_EQ(field().phase(), Phase::Tally);
    EXPECT_FALSE(h.find("HomerunRoot")) << "the tip comes after the tally";
    const int pitch = field().pitch();
    h.runSeconds(2);
    EXPECT_EQ(field().pitch(), pitch) << "held while the tip is open";
    h.host.sendContinueGame();
    swingUntil([&] { return field().phase() == Phase::Over; });
    EXPECT_GT(venueRound().consecutiveHomeRuns(), 2);
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(h.host.tutorialComplete("on_fire"));
    // Once per player: the next round lights the player again without the tip.
    startRound(s);
    swingUntil([&] { return field().phase() == Phase::Over; });
    EXPECT_EQ(tips, 1);
}

TEST_F(PlayTest, ATapOnTheFieldSwingsAndTheCameraAndTheFastStepFollowALongFlight) {
    static int labels = 0;
    labels = 0;
    h.runtime.modules.add("FastForwardMessage", [](Args) -> Task {
        ++labels;
        co_return;
    });
    VenueRound::Setup s;
    s.seed = 2;
    s.stats = {100, 100, 100};
    s.targetFeet = 400;
    startRound(s);
    while (field().phase() != Phase::Pitch || field().phaseTime() + 1.5 * kDt < field().pitchArrival()) h.runFrames(1);
    h.tapAt(240, 160);  // through the touch router, like a finger
    ASSERT_EQ(field().phase(), Phase::Flight);
    double last = 0;
    bool faster = false;
    for (int i = 0; i < 1200 && field().phase() == Phase::Flight; ++i) {
        h.runFrames(1);
        if (field().phase() != Phase::Flight) break;
        const Vec2 ball = h.screenPos(field().ball());
        EXPECT_TRUE(ball.x >= 0 && ball.x < 480 && ball.y >= 0 && ball.y < 320) << "frame " << i << " at " << ball.x << "," << ball.y;
        const double step = field().flightTime() - last;
        last = field().flightTime();
        if (last > Field::kFastForwardAfter + 0.1) {
            EXPECT_NEAR(step, Field::kFastForwardRate * kDt, 1e-9);
            faster = true;
        }
    }
    EXPECT_TRUE(faster) << "a strong, square hit flies longer than the fast-forward takes to begin";
    EXPECT_EQ(labels, 1);
    EXPECT_GT(h.host.getFinalDistance(), 300);
}

TEST_F(PlayTest, AFrameFarLongerThanAStepPlaysAsAShortOneAndTheFlightLandsWhereFineFramesPutIt) {
    // The same swing flown at 1/60 s frames and at frames of 2 s: the world's fixed steps give the same
    // landing, and a long frame advances play by its cap (three times that once the flight runs faster).
    auto fly = [&](double frame, std::vector<double>* advances) {
        VenueRound::Setup s;
        s.seed = 2;
        s.stats = {100, 100, 100};
        s.targetFeet = 400;
        startRound(s);
        while (field().phase() != Phase::Pitch || field().phaseTime() + 1.5 * kDt < field().pitchArrival()) h.runFrames(1);
        EXPECT_TRUE(session().tap());
        for (int i = 0; i < 3000 && field().phase() == Phase::Flight; ++i) {
            const double before = field().flightTime();
            h.runtime.frame(frame);
            if (advances && field().phase() == Phase::Flight) advances->push_back(field().flightTime() - before);
        }
        EXPECT_EQ(field().phase(), Phase::Tally);
        return venueRound().finalDistance();
    };
    const double fine = fly(kDt, nullptr);
    std::vector<double> advances;
    const double coarse = fly(2.0, &advances);
    EXPECT_GT(fine, 300);
    EXPECT_DOUBLE_EQ(coarse, fine);
    ASSERT_FALSE(advances.empty());
    for (size_t i = 0; i < advances.size(); ++i) {
        const double expected = i < 15 ? 0.1 : 0.1 * Field::kFastForwardRate;  // 15 × 0.1 s reach the fast part
        EXPECT_NEAR(advances[i], expected, 1e-9) << "frame " << i;
    }
}

TEST_F(PlayTest, ATapDuringTheResumeCountdownSwingsNotAndThePitchWaitsForIt) {
    VenueRound::Setup s;
    startRound(s);
    while (field().phase() != Phase::Pitch || field().phaseTime() + 0.2 < field().pitchArrival()) h.runFrames(1);
    h.host.pauseGame();
    h.host.resumeGame();  // the countdown screen holds play until it is done
    ASSERT_EQ(session().holds(), 1);
    const double t = field().phaseTime();
    h.host.clearCalls();
    h.tapAt(240, 160);
    EXPECT_FALSE(session().tap());
    EXPECT_EQ(field().phase(), Phase::Pitch);
    EXPECT_EQ(field().phaseTime(), t);
    for (const std::string& c : h.host.calls()) EXPECT_NE(c.rfind("swing", 0), 0u) << c;
    // After the countdown the same pitch comes on, and a tap on time meets it.
    for (int i = 0; i < 600 && session().holds() > 0; ++i) h.runFrames(1);
    ASSERT_EQ(session().holds(), 0);
    while (field().phase() == Phase::Pitch && field().phaseTime() + 1.5 * kDt < field().pitchArrival()) h.runFrames(1);
    ASSERT_EQ(field().phase(), Phase::Pitch);
    h.tapAt(240, 160);
    EXPECT_EQ(field().phase(), Phase::Flight);
}

TEST_F(PlayTest, FatigueOutsideZeroToOneCountsAsItsNearestEnd) {
    struct Case {
        double fatigue;
        double strength;  // of each stat
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{-1, 1}, {0, 1}, {0.5, 0.75}, {1, 0.5}, {2, 0.5}, {inf, 1}, {-inf, 1}, {std::nan(""), 1}};
    for (const Case& c : cases) {
        VenueRound::Setup s;
        s.stats = {40, 60, 80};
        s.fatigue = c.fatigue;
        startRound(s);
        EXPECT_DOUBLE_EQ(venueRound().stats().power, 40 * c.strength) << c.fatigue;
        EXPECT_DOUBLE_EQ(venueRound().stats().contact, 60 * c.strength) << c.fatigue;
        EXPECT_DOUBLE_EQ(venueRound().stats().vision, 80 * c.strength) << c.fatigue;
    }
    // A saved rest beyond a full one (the clock went back) is a full rest; one already over is none.
    struct Saved {
        double hoursFromNow, fatigue;
    };
    for (const Saved& c : {Saved{30, 1}, Saved{-1, 0}}) {
        const int64_t end = h.host.clock().nowMs() + int64_t(c.hoursFromNow * 3600 * 1000);
        ASSERT_EQ(h.host.profile().setClockEnd(FatigueService::kClock, end), ProfileStore::Write::Done);
        h.host.startKapwinDada();
        EXPECT_EQ(venueRound().setup().fatigue, c.fatigue) << c.hoursFromNow;
    }
}

TEST_F(PlayTest, VenuesGiveTheirTargetDistanceAndBadOnesAreLeftOut) {
    const auto dir = std::filesystem::temp_directory_path() / ("kap_play_venues_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = (dir / "venues.tsv").string();
    std::ofstream(file) << "0\tN\tD\tvenue_0\t1\t2\t0\t0\tstart\n"         // no target: 300
                        << "1\tN\tD\tvenue_1\t1\t2\t0\t0\tstart\t420.5\n"
                        << "2\tN\tD\tvenue_2\t1\t2\t0\t0\tstart\t20\n"      // far too short
                        << "3\tN\tD\tvenue_3\t1\t2\t0\t0\tstart\tfar\n";
    Console console;
    auto venues = loadVenueTable(file, console);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(venues.size(), 2u);
    EXPECT_EQ(venues[0].targetFeet, 300);
    EXPECT_EQ(venues[1].targetFeet, 420.5);
    EXPECT_TRUE(printed(console, "target distance '20'"));
    EXPECT_TRUE(printed(console, "target distance 'far'"));
    // The shipped venues' fences grow farther as the map goes on.
    for (size_t i = 1; i < h.host.venueTable().size(); ++i)
        EXPECT_GT(h.host.venueTable()[i].targetFeet, h.host.venueTable()[i - 1].targetFeet);
}

TEST_F(PlayTest, TheRoundTakesTheVenueAndThePlayerAsTheyAreAtItsStart) {
    h.host.setCurrentVenue(3);
    ASSERT_TRUE(h.host.fatigue().setFatigue(1) == ProfileStore::Write::Done);
    h.host.setSelectedCharacter(1);
    h.host.startKapwinDada();
    const VenueRound::Setup& s = venueRound().setup();
    EXPECT_EQ(s.venueId, 3);
    EXPECT_EQ(s.targetFeet, 340);
    EXPECT_EQ(s.character, 1);
    // Fully tired: the round swings with half of each of a new player's stats.
    EXPECT_EQ(s.stats.power, h.host.playerTotalPower());
    EXPECT_EQ(s.fatigue, 1);
    EXPECT_DOUBLE_EQ(venueRound().stats().power, h.host.playerTotalPower() / 2);
    EXPECT_DOUBLE_EQ(venueRound().stats().contact, h.host.playerTotalContact() / 2);
    EXPECT_DOUBLE_EQ(venueRound().stats().vision, h.host.playerTotalVision() / 2);
    // Each round gets a seed of its own.
    const uint64_t seed = s.seed;
    h.host.restartGame();
    EXPECT_NE(venueRound().setup().seed, seed);
}

TEST_F(PlayTest, QuittingEndsTheRoundAndItsView) {
    h.host.startKapwinDada();
    h.runSeconds(1);
    ASSERT_TRUE(h.find("PlayWorld"));
    h.host.restartGame();
    EXPECT_TRUE(field().running());
    EXPECT_EQ(field().pitch(), 1);
    h.host.quitGame("main_menu");
    EXPECT_FALSE(field().running());
    EXPECT_FALSE(h.find("PlayWorld"));
    h.runSeconds(1);  // nothing of the round is left to run
}

TEST_F(PlayTest, ThePauseButtonHoldsTheRoundUnderThePauseMenuAndResumeGoesOnAfterTheCountdown) {
    h.host.startKapwinDada();
    h.runSeconds(3);  // the countdown, then the first wind-up
    ASSERT_TRUE(h.find("PlayPauseButton"));
    h.host.clearCalls();
    ASSERT_TRUE(h.tapTag("PlayPauseButton"));
    h.runSeconds(0.6);
    EXPECT_TRUE(h.host.called("pauseGame"));
    EXPECT_TRUE(session().paused());
    EXPECT_TRUE(h.find("PauseMenu"));
    ASSERT_TRUE(h.tapTag("PlayPauseButton"));  // behind the menu now: nothing more
    EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "pauseGame"), 1);
    ASSERT_TRUE(h.tapTag("buttonResume"));
    h.runSeconds(0.6);
    EXPECT_FALSE(h.find("PauseMenu"));
    EXPECT_TRUE(h.host.called("resumeGame"));
    h.runSeconds(2.5);  // the countdown
    EXPECT_FALSE(session().paused());
    EXPECT_TRUE(field().running());
}

TEST_F(PlayTest, TheTipsSayWhatEachStatDoesInTheSwing) {
    const SwingStats base{.power = 40, .contact = 40, .vision = 40};
    auto more = [&](double SwingStats::*stat) {
        SwingStats st = base;
        st.*stat += 40;
        return st;
    };
    const double late = 0.08;  // inside every window here, far from perfect
    // Vision alone widens the window; contact alone squares up a meeting; power alone speeds the ball.
    EXPECT_GT(swingWindow(more(&SwingStats::vision)), swingWindow(base));
    EXPECT_EQ(swingWindow(more(&SwingStats::contact)), swingWindow(base));
    EXPECT_GT(judgeSwing(late, more(&SwingStats::contact), 0, 0).quality, judgeSwing(late, base, 0, 0).quality);
    EXPECT_GT(judgeSwing(0, more(&SwingStats::power), 0, 0).speed, judgeSwing(0, base, 0, 0).speed);
    struct Case {
        const char* key;
        const char* says;
    } cases[] = {
        {"TUTORIAL_STATS", "vision widens your timing"}, {"TUTORIAL_STATS", "contact squares up your hits"},
        {"TUTORIAL_STATS", "power sends the ball further"}, {"POWER_UP_VISION_DESC", "Widens your timing"},
        {"POWER_UP_CONTACT_DESC", "Squares up every hit"},
    };
    for (const Case& c : cases) EXPECT_NE(h.host.getLocalizedText(c.key).find(c.says), std::string::npos) << c.key << ": " << c.says;
}

TEST_F(PlayTest, TheResultsOpenWithoutThePauseButtonAndTheNextRoundHasItAgain) {
    h.host.setTutorialComplete("on_fire");
    h.host.startKapwinDada();
    ASSERT_TRUE(h.find("PlayPauseButton"));
    playRound();
    ASSERT_EQ(field().phase(), Phase::Over);
    h.runFrames(2);
    ASSERT_TRUE(h.find("GameOverMenu"));
    EXPECT_FALSE(h.find("PlayPauseButton")) << "a round that is over shows no pause button behind the results' tabs";
    h.host.restartGame();
    EXPECT_TRUE(h.find("PlayPauseButton"));
}

TEST_F(PlayTest, ARoundIsBankedOnceWhateverShowsItsResults) {
    h.host.setTutorialComplete("on_fire");
    auto powerUpsOwned = [&] {
        int n = 0;
        for (int id = 0; id <= 6; ++id) n += h.host.powerups().owned(id);
        return n;
    };
    const int ownedBefore = powerUpsOwned();
    h.host.setCurrentVenue(0);
    h.host.startKapwinDada();
    RoundRecord round = playRound();
    ASSERT_EQ(field().phase(), Phase::Over);
    ASSERT_GT(round.coins, 0);
    const auto& picked = venueRound().powerUpsCollected();
    const int kept = int(picked.size()) - int(std::count(picked.begin(), picked.end(), "fire"));
    ASSERT_GT(kept, 0) << "the round picks up power-ups to bank";
    h.runFrames(2);
    const double banked = h.host.getGoldCoins();
    EXPECT_EQ(banked, round.coins) << "the results menu banked the round's coins as it loaded";
    EXPECT_EQ(powerUpsOwned(), ownedBefore + kept) << "and the power-ups picked up, but for the fire ball";
    // The results shown again for the same round, and the host's own banking after them, add nothing.
    ASSERT_TRUE(h.start("ResultsMenu"));
    h.runFrames(2);
    EXPECT_EQ(h.host.getGoldCoins(), banked);
    EXPECT_EQ(powerUpsOwned(), ownedBefore + kept);
    // Coins added after the round has been left are ordinary credits again.
    h.host.quitGame("main_menu");
    h.host.addGoldCoins(5);
    EXPECT_EQ(h.host.getGoldCoins(), banked + 5);
    // The next round has an id of its own, so its banking is not taken for this one's.
    h.host.startKapwinDada();
    const RoundRecord next = playRound();
    h.runFrames(2);
    EXPECT_EQ(h.host.getGoldCoins(), banked + 5 + next.coins);
}

}  // namespace
}  // namespace kap::test
