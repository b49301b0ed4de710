// The power-ups in the reference host's round: what each one changes, measured against the same seeded
// round without it; what the round shows of them; the fire earned in play; rounds without power-ups
// playing as they did before there were any effects; and the host's side (the hot tub, the stat boosts
// the pause menu shows).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/reference/play/modes/venue_round.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

using Kind = PickupKind;
using Phase = Field::Phase;
using RoundSetup = VenueRound::Setup;

class PowerUpRoundTest : public ScreenTest {
public:
    // Whole rounds here play on past the on-fire tip, which waits for OK.
    PowerUpRoundTest() { h.host.setTutorialComplete("on_fire"); }
    PlaySession& session() { return h.host.session(); }
    Field& field() { return h.host.session().field(); }
    VenueRound& venueRound() { return *h.host.session().modeAs<VenueRound>(); }
    void startRound(const VenueRound::Setup& setup) { h.host.session().play(std::make_unique<VenueRound>(setup)); }

    /// Runs frames until `done`, swinging `lead` seconds before each ball reaches the plate (negative: late).
    void playUntil(const std::function<bool()>& done, double lead = 0.0, int maxFrames = 60 * 600) {
        for (int i = 0; i < maxFrames && !done() && field().phase() != Phase::Over; ++i) {
            if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival() - lead) session().tap();
            h.runFrames(1);
        }
    }
    /// The first pitch's distance in feet (0: the bat missed).
    double firstHit(RoundSetup s, double lead = 0.0) {
        startRound(s);
        playUntil([&] { return field().phase() == Phase::Tally; }, lead);
        return venueRound().finalDistance();
    }
    /// The coins earned by the first three pitches.
    double coinsEarned(RoundSetup s) {
        startRound(s);
        playUntil([&] { return field().pitch() > 3; });
        return h.host.getGoldCoinsEarned();
    }
    /// The first pitch's pickups of one kind (by their tag) over many seeds.
    int firstFields(RoundSetup s, const char* tag, int seeds = 100) {
        int n = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            s.seed = uint64_t(seed);
            startRound(s);
            for (ObjectId o : scene().children(field().worldRoot()))
                if (scene().tag(o) == tag) ++n;
        }
        return n;
    }
    std::vector<std::string> iconFrames() {
        std::vector<std::string> out;
        for (ObjectId icon : scene().children(h.find("PlayPowerUps")))
            for (GraphicId g : scene().graphics(icon)) out.emplace_back(scene().frameName(g));
        return out;
    }
    std::string ballFrameShown() {
        for (GraphicId g : scene().graphics(field().ball()))
            if (scene().graphic(g)->style.visible) return std::string(scene().frameName(g));
        return "";
    }
};

RoundSetup seeded(uint64_t seed) {
    RoundSetup s;
    s.seed = seed;
    s.targetFeet = 250;
    return s;
}

TEST_F(PowerUpRoundTest, EachPowerUpChangesTheRoundAsItsDescriptionSays) {
    enum class Holds { Greater, Twice };
    struct Effect {
        const char* kind;
        const char* what;
        RoundSetup base;
        std::function<double(PowerUpRoundTest&, RoundSetup)> measure;
        Holds holds;
    };
    auto tired = [](RoundSetup s) {
        s.fatigue = 1;
        return s;
    };
    const Effect effects[] = {
        {"power", "an on-time hit flies farther", seeded(5), [](PowerUpRoundTest& t, RoundSetup s) { return t.firstHit(s); }, Holds::Greater},
        {"contact", "a late swing is met squarer and flies farther", seeded(5),
         [](PowerUpRoundTest& t, RoundSetup s) { return t.firstHit(s, -0.04); }, Holds::Greater},
        // 0.095 s early is outside a new player's window (0.085 s) and inside the boosted one (0.105 s).
        {"vision", "a swing that early still meets the ball", seeded(5),
         [](PowerUpRoundTest& t, RoundSetup s) { return t.firstHit(s, 0.095) > 0 ? 1.0 : 0.0; }, Holds::Greater},
        {"hot_tub", "a fully tired player hits as far as a rested one", tired(seeded(5)),
         [](PowerUpRoundTest& t, RoundSetup s) { return t.firstHit(s); }, Holds::Greater},
        {"fire", "the first hit flies on fire, farther", seeded(5), [](PowerUpRoundTest& t, RoundSetup s) { return t.firstHit(s); },
         Holds::Greater},
        {"double_coins", "every coin counts twice", seeded(3),
         [](PowerUpRoundTest& t, RoundSetup s) { return t.coinsEarned(s); }, Holds::Twice},
        {"magnet", "the ball pulls in more coins", seeded(3), [](PowerUpRoundTest& t, RoundSetup s) { return t.coinsEarned(s); },
         Holds::Greater},
        {"clover", "more letters on the field", seeded(1),
         [](PowerUpRoundTest& t, RoundSetup s) { return double(t.firstFields(s, "KapwinPickup")); }, Holds::Greater},
        {"clover", "more power-ups on the field", seeded(1),
         [](PowerUpRoundTest& t, RoundSetup s) { return double(t.firstFields(s, "PowerupPickup")); }, Holds::Greater},
        {"clover", "more trophies on the field", seeded(1),
         [](PowerUpRoundTest& t, RoundSetup s) { return double(t.firstFields(s, "TrophyPickup")); }, Holds::Greater},
        {"clover", "more tickets on the field", seeded(1),
         [](PowerUpRoundTest& t, RoundSetup s) { return double(t.firstFields(s, "Ticket")); }, Holds::Greater},
    };
    for (const Effect& e : effects) {
        RoundSetup with = e.base;
        with.powerUps = {e.kind};
        const double without = e.measure(*this, e.base), measured = e.measure(*this, with);
        if (e.holds == Holds::Twice) {
            EXPECT_GT(without, 0) << e.kind << ": " << e.what;
            EXPECT_EQ(measured, 2 * without) << e.kind << ": " << e.what;
        } else {
            EXPECT_GT(measured, without) << e.kind << ": " << e.what;
        }
    }
}

TEST_F(PowerUpRoundTest, TheNumbersBehindTheEffects) {
    // Stats: boosts after fatigue; the hot tub plays at full strength.
    RoundSetup s = seeded(5);
    s.stats = {40, 30, 20};
    s.fatigue = 0.5;
    s.powerUps = {"power", "contact", "vision"};
    startRound(s);
    EXPECT_EQ(venueRound().stats().power, 40 * 0.75 + 20);
    EXPECT_EQ(venueRound().stats().contact, 30 * 0.75 + 20);
    EXPECT_EQ(venueRound().stats().vision, 20 * 0.75 + 20);
    s.powerUps = {"hot_tub"};
    startRound(s);
    EXPECT_EQ(venueRound().stats().power, 40);
    EXPECT_EQ(venueRound().stats().vision, 20);
    // A tired player's hit with the hot tub is the rested player's hit.
    s.fatigue = 1;
    const double soaked = firstHit(s);
    s.fatigue = 0;
    s.powerUps = {};
    EXPECT_EQ(soaked, firstHit(s));

    // The clover: 40 coins a pitch instead of 30, the rest of the chances raised.
    EXPECT_EQ(firstFields(seeded(1), "Coin", 10), 300);
    RoundSetup lucky = seeded(1);
    lucky.powerUps = {"clover"};
    EXPECT_EQ(firstFields(lucky, "Coin", 10), 400);
    // Chance never takes launch speed away: no lucky first hit is shorter than the plain one.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        lucky.seed = seed;
        EXPECT_GE(firstHit(lucky), firstHit(seeded(seed))) << "seed " << seed;
    }
}

TEST_F(PowerUpRoundTest, TheRoundShowsItsPowerUpsAndTheBallOnFire) {
    startRound(seeded(5));
    EXPECT_TRUE(iconFrames().empty()) << "no power-ups, no icons";

    RoundSetup s = seeded(5);
    s.powerUps = {"fire", "power", "magnet", "no_such_power_up"};
    startRound(s);
    // In a fixed order whatever the order given; an unknown kind shows nothing.
    EXPECT_EQ(iconFrames(), (std::vector<std::string>{"powerup_magnet", "powerup_power", "powerup_fire"}));
    const Vec2 first = h.screenPos(scene().children(h.find("PlayPowerUps")).front());
    EXPECT_LT(first.x, 40);
    EXPECT_LT(first.y, 40);
    EXPECT_EQ(ballFrameShown(), "ball");
    EXPECT_TRUE(venueRound().fireLit());
    playUntil([&] { return field().phase() == Phase::Flight; });
    EXPECT_TRUE(venueRound().flightOnFire());
    EXPECT_EQ(ballFrameShown(), "fire_ball");
    EXPECT_EQ(iconFrames().back(), "powerup_fire") << "the fire shows while its ball flies";
    playUntil([&] { return field().phase() == Phase::Tally; });
    EXPECT_EQ(venueRound().hitsOnFire(), 1);
    EXPECT_EQ(ballFrameShown(), "ball");
    EXPECT_EQ(iconFrames(), (std::vector<std::string>{"powerup_magnet", "powerup_power"})) << "one hit, then the fire is out";
    h.host.quitGame("main_menu");
    EXPECT_FALSE(h.find("PlayPowerUps"));
}

TEST_F(PowerUpRoundTest, VisionMarksTheStretchOfThePitchASwingMeets) {
    startRound(seeded(5));
    EXPECT_FALSE(h.find("PlayVisionMark"));
    RoundSetup s = seeded(5);
    s.powerUps = {"vision"};
    startRound(s);
    const ObjectId mark = h.find("PlayVisionMark");
    ASSERT_TRUE(mark);
    const GraphicId g = scene().graphics(mark).front();
    playUntil([&] { return field().phase() == Phase::Pitch; });
    EXPECT_TRUE(scene().graphic(g)->style.visible);
    EXPECT_EQ(scene().graphic(g)->style.alpha, 110) << "dim while the ball is too far to meet";
    // Its width is the ball's travel over the window either side of the plate.
    const double window = swingWindow(venueRound().stats());
    const double metres = 2 * Field::kPitchDistance * window / field().pitchArrival();
    EXPECT_NEAR(scene().screenRect(g).w, metres * Field::kPixelsPerMeter, 0.01);
    while (field().phaseTime() + kDt < field().pitchArrival() - window) h.runFrames(1);
    EXPECT_EQ(scene().graphic(g)->style.alpha, 110);
    h.runFrames(2);
    EXPECT_EQ(scene().graphic(g)->style.alpha, 255) << "lit: a swing now meets the ball";
    ASSERT_TRUE(session().tap());
    EXPECT_FALSE(scene().graphic(g)->style.visible) << "gone once the ball is hit";
}

TEST_F(PowerUpRoundTest, AFirePowerUpPickedUpInPlayLightsTheNextHit) {
    startRound(seeded(5));
    // On the first hit's path: met by the ball in flight, so the ball in the air is not the one lit.
    const ObjectId fire = field().addPickup(Kind::PowerUp, 4, 2.5, "fire");
    playUntil([&] { return field().phase() == Phase::Tally; });
    EXPECT_FALSE(scene().alive(fire));
    EXPECT_EQ(venueRound().powerUpsCollected(), std::vector<std::string>{"fire"});
    EXPECT_EQ(venueRound().hitsOnFire(), 0);
    EXPECT_TRUE(venueRound().fireLit());
    EXPECT_EQ(iconFrames(), std::vector<std::string>{"powerup_fire"});
    // A miss keeps it lit; the next hit takes it.
    playUntil([&] { return field().pitch() == 2 && field().phase() == Phase::Tally; }, 10.0);
    EXPECT_EQ(venueRound().finalDistance(), 0);
    EXPECT_TRUE(venueRound().fireLit());
    playUntil([&] { return venueRound().flightOnFire(); });
    EXPECT_EQ(field().pitch(), 3);
    EXPECT_EQ(venueRound().hitsOnFire(), 1);
    EXPECT_FALSE(venueRound().fireLit());
}

// Recorded before the power-ups changed play: a round with none plays exactly as it did. The bot swings
// on time, or 0.03 s early; none of these rounds picks up a fire ball. Change them only with the round's
// own rules.
TEST_F(PowerUpRoundTest, RoundsWithoutPowerUpsPlayAsTheyDidBefore) {
    struct Recorded {
        uint64_t seed;
        double lead;
        SwingStats stats;
        double target, score;
        int coins, homeRuns;
    };
    const SwingStats fresh{}, strong{60, 50, 40};
    const std::vector<std::string> none, unknown{"no_such_power_up"};
    const Recorded rounds[] = {
        {1, 0.0, fresh, 250, 6564, 70, 5},     {7, 0.0, fresh, 250, 7350, 61, 5},     {11, 0.03, fresh, 250, 2104, 42, 0},
        {42, 0.0, strong, 320, 11580, 85, 9},  {42, 0.03, strong, 320, 3379, 56, 1},
    };
    for (const Recorded& r : rounds) {
        // The first also with a kind the round does not know, which must change nothing either.
        for (const std::vector<std::string>* powerUps : {&none, &unknown}) {
            if (powerUps == &unknown && &r != &rounds[0]) continue;
            RoundSetup s;
            s.seed = r.seed;
            s.stats = r.stats;
            s.targetFeet = r.target;
            s.powerUps = *powerUps;
            startRound(s);
            playUntil([] { return false; }, r.lead);
            ASSERT_EQ(field().phase(), Phase::Over);
            EXPECT_EQ(venueRound().score(), r.score) << "seed " << r.seed << " lead " << r.lead;
            EXPECT_EQ(venueRound().coinsCollected(), r.coins) << "seed " << r.seed << " lead " << r.lead;
            EXPECT_EQ(venueRound().homeRuns(), r.homeRuns) << "seed " << r.seed << " lead " << r.lead;
            EXPECT_EQ(venueRound().hitsOnFire(), 0);
        }
    }
}

StoreItem item(ReferenceHost& host, int id) {
    for (const StoreItem& p : host.powerups().catalogue())
        if (p.id_ == id) return p;
    return {};
}

// Shipped ids: 0 hot tub, 4 power.
TEST_F(PowerUpRoundTest, TheHotTubSoaksTheFatigueAwayAndIsKeptWhileThePlayerIsRested) {
    h.host.powerups().add(0, 2);
    ASSERT_TRUE(h.host.fatigue().setFatigue(0.5) == ProfileStore::Write::Done);
    h.host.togglePowerUp(item(h.host, 0), true);
    h.host.startKapwinDada();
    EXPECT_TRUE(venueRound().hasPowerUp("hot_tub"));
    EXPECT_EQ(venueRound().stats().power, h.host.playerTotalPower()) << "full strength";
    EXPECT_EQ(h.host.getPowerStatInfo(false).fatigue_, 0) << "and rested after the round too";
    EXPECT_EQ(h.host.powerups().owned(0), 1);
    // Rested, the switched-on hot tub is not used up on a round it could not help.
    h.host.restartGame();
    EXPECT_FALSE(venueRound().hasPowerUp("hot_tub"));
    EXPECT_EQ(h.host.powerups().owned(0), 1);
    EXPECT_EQ(h.host.isPowerupActivated(item(h.host, 0)), 1);
    ASSERT_TRUE(h.host.fatigue().setFatigue(0.2) == ProfileStore::Write::Done);
    h.host.restartGame();
    EXPECT_TRUE(venueRound().hasPowerUp("hot_tub"));
    EXPECT_EQ(h.host.powerups().owned(0), 0);
}

TEST_F(PowerUpRoundTest, InPlayTheStatsShowTheRoundsBoosts) {
    h.host.powerups().add(4, 1);
    h.host.togglePowerUp(item(h.host, 4), true);
    EXPECT_EQ(h.host.getPowerStatInfo(true).statBoost_, 0) << "no round yet";
    h.host.startKapwinDada();
    EXPECT_EQ(h.host.getPowerStatInfo(true).statBoost_, VenueRound::kStatBoost);
    EXPECT_EQ(h.host.getContactStatInfo(true).statBoost_, 0);
    EXPECT_EQ(h.host.getPowerStatInfo(false).statBoost_, 0) << "outside play's screens, no boost";
    // The pause menu's power bar reads the boost in its label.
    h.host.showPauseMenu();
    h.runSeconds(1);
    EXPECT_TRUE(h.runtime.scene.find("PauseMenu"));
    bool shown = false;
    for (auto& d : scene().drawList())
        if (const Graphic* gr = scene().graphic(d.graphic); gr->kind == GraphicKind::Text && gr->text->text.find("Power: ") == 0)
            shown = gr->text->text.find("(+20)") != std::string::npos;
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kap::test
