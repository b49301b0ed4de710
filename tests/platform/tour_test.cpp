// The tour: a picture of every registered screen and a contact sheet that links them all.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shots.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

TEST(Tour, WritesAPictureOfEveryRegisteredScreenAndAContactSheet) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // pictures.
    fs::path dir = fs::temp_directory_path() / ("kap_tour_test_" + std::to_string(getpid()));
    app::SessionConfig config = app::defaultSessionConfig();
    EXPECT_EQ(app::runTour(config, dir.string()), 0);
    std::ifstream in(dir / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    app::Session probe(config);
    // The expected list comes from a second session built from the same config, so a newly
    // registered screen is checked here without editing the test.
    auto modules = probe.runtime.modules.names();
    ASSERT_FALSE(modules.empty());
    for (auto& m : modules) {
        SCOPED_TRACE(m);
        SDL_Surface* png = IMG_Load((dir / (m + ".png")).string().c_str());
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->w, 480);
        EXPECT_EQ(png->h, 320);
        SDL_FreeSurface(png);
        // The match stops at the quote that ends the file name, so attributes after src are free
        // to change.
        EXPECT_NE(html.str().find("<img src=\"" + m + ".png\""), std::string::npos);
    }
    SDL_Surface* large = IMG_Load((dir / "MainMenu_1920x1080.png").string().c_str());
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->w, 1920);
    SDL_FreeSurface(large);
    // With an error code passed in, a failed removal is not thrown and cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kap::test
