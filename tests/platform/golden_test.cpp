// The main menu after its entrance, and frames of a round with power-ups, photographed against the
// reference pictures in tests/golden. Regenerate on purpose with KAP_UPDATE_GOLDENS=1 (then look at the
// new pictures before committing them).
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/shots.h"
#include "host/reference/play/modes/venue_round.h"
#include "tests/platform/pixels.h"

namespace kap::test {
namespace {

/// Draws the session and compares it with tests/golden/<name>.png (±2 per channel); in update mode writes it.
void expectMatchesGolden(app::Session& s, const std::string& name) {
    std::string golden = std::string(KAP_TEST_GOLDENS) + "/" + name + ".png";
    app::Camera camera(s);
    ASSERT_TRUE(camera.draw());
    SDL_Surface* shot = camera.surface();
    const char* update = std::getenv("KAP_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(IMG_SavePNG(shot, golden.c_str()), 0) << IMG_GetError();
        GTEST_SKIP() << "wrote " << golden;
    }
    SDL_Surface* loaded = IMG_Load(golden.c_str());
    ASSERT_NE(loaded, nullptr) << "no reference picture " << golden << "; make it with KAP_UPDATE_GOLDENS=1";
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(ref->w, shot->w);
    ASSERT_EQ(ref->h, shot->h);
    int worst = 0, differing = 0;
    for (int y = 0; y < ref->h; ++y)
        for (int x = 0; x < ref->w; ++x) {
            Pixel a = pixelAt(ref, x, y), b = pixelAt(shot, x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            worst = std::max(worst, d);
            if (d > 2) ++differing;
        }
    SDL_FreeSurface(ref);
    EXPECT_EQ(differing, 0) << name << ": pixels off by more than 2 (worst " << worst << "); if the change is meant, "
                            << "regenerate with KAP_UPDATE_GOLDENS=1 and look at " << golden;
    if (differing) IMG_SavePNG(shot, (std::filesystem::temp_directory_path() / (name + ".actual.png")).c_str());
}

TEST(Golden, MainMenuMatchesItsReferencePicture) {
    app::Session s(app::defaultSessionConfig());
    s.host.loadMenu("main_menu");
    s.steps(120);
    expectMatchesGolden(s, "main_menu_480x320");
}

StoreItem powerUp(ReferenceHost& host, int id) {
    for (const StoreItem& p : host.powerups().catalogue())
        if (p.id_ == id) return p;
    return {};
}

// A tired player's round at venue 0 with six power-ups switched on (hot tub, magnet, double coins, power,
// contact, vision), the first pitch just inside the swing window: the icon row at the top left and
// vision's lit mark at the plate.
TEST(Golden, ARoundShowsItsPowerUpsAndVisionsMarkAtThePlate) {
    for (auto [w, h] : {std::pair{480, 320}, std::pair{960, 540}}) {
        app::SessionConfig config = app::defaultSessionConfig();
        config.width = w, config.height = h;
        app::Session s(config);
        ASSERT_TRUE(s.host.fatigue().setFatigue(0.5) == ProfileStore::Write::Done);
        s.host.setCurrentVenue(0);
        // Won already: its banner would cover the row at the round's start.
        ASSERT_TRUE(s.host.missions().complete(0, 11));
        for (int id : {0, 2, 3, 4, 5, 6}) {
            s.host.powerups().add(id, 1);
            if (!s.host.isPowerupActivated(powerUp(s.host, id))) s.host.togglePowerUp(powerUp(s.host, id), true);
        }
        s.host.startKapwinDada();
        PlaySession& play = s.host.session();
    Field& field = play.field();
        ASSERT_EQ(play.modeAs<VenueRound>()->setup().powerUps.size(), 6u);
        const double window = swingWindow(play.modeAs<VenueRound>()->stats());
        for (int i = 0; i < 600 && !(field.phase() == Field::Phase::Pitch && field.phaseTime() >= field.pitchArrival() - window / 2); ++i)
            s.step();
        ASSERT_EQ(field.phase(), Field::Phase::Pitch);
        expectMatchesGolden(s, "round_powerups_" + std::to_string(w) + "x" + std::to_string(h));
    }
}

// The first hit of a round with the fire ball lit, in the air: drawn as a fire ball, its icon in the row.
TEST(Golden, AHitOnFireFliesAsAFireBall) {
    app::Session s(app::defaultSessionConfig());
    VenueRound::Setup setup;
    setup.seed = 5;
    setup.targetFeet = 250;
    setup.powerUps = {"fire", "magnet"};
    PlaySession& play = s.host.session();
    Field& field = play.field();
    play.play(std::make_unique<VenueRound>(setup));
    for (int i = 0; i < 900 && !(field.phase() == Field::Phase::Flight && field.flightTime() >= 0.6); ++i) {
        if (field.phase() == Field::Phase::Pitch && field.phaseTime() + app::kDt / 2 >= field.pitchArrival()) play.tap();
        s.step();
    }
    ASSERT_TRUE(play.modeAs<VenueRound>()->flightOnFire());
    expectMatchesGolden(s, "round_on_fire_480x320");
}

}  // namespace
}  // namespace kap::test
