// The main menu photographed after its entrance, against the reference picture in tests/golden.
// Regenerate on purpose with KAP_UPDATE_GOLDENS=1 (then look at the new picture before committing it).
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "app/shots.h"
#include "tests/platform/pixels.h"

namespace kap::test {
namespace {

TEST(Golden, MainMenuMatchesItsReferencePicture) {
    std::string golden = std::string(KAP_TEST_GOLDENS) + "/main_menu_480x320.png";
    app::Session s(app::defaultSessionConfig());
    s.host.loadMenu("main_menu");
    s.steps(120);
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
    EXPECT_EQ(differing, 0) << "pixels off by more than 2 (worst " << worst << "); if the change is meant, "
                            << "regenerate with KAP_UPDATE_GOLDENS=1 and look at " << golden;
    if (differing) IMG_SavePNG(shot, (std::filesystem::temp_directory_path() / "main_menu_480x320.actual.png").c_str());
}

}  // namespace
}  // namespace kap::test
