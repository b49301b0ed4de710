// The road from the venue map to the first pitch, played from a script twice: the same pictures and the
// same host calls each time, ending with the round's start with the ticked power-up taken.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/script.h"
#include "app/shots.h"

namespace kap::test {
namespace {

struct ScriptRun {
    std::vector<std::vector<uint8_t>> shots;
    std::vector<std::string> calls, console;
    bool mapShown = false;  // the venue map's objects are still in the scene at the end
};

ScriptRun play(const std::string& file) {
    std::string error;
    auto script = app::loadScript(file, error);
    EXPECT_TRUE(script) << error;
    ScriptRun run;
    if (!script) return run;
    app::Session s(app::defaultSessionConfig());
    app::Camera camera(s);
    app::ScriptPlayer player(s, [&](const std::string&) {
        camera.draw();
        SDL_Surface* surface = camera.surface();
        std::vector<uint8_t> px(size_t(surface->w) * size_t(surface->h) * 4);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[size_t(y * surface->w * 4)], static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, size_t(surface->w) * 4);
        run.shots.push_back(std::move(px));
        return true;
    });
    EXPECT_TRUE(player.run(*script));
    run.calls = s.host.calls();
    run.console = s.runtime.console.lines();
    run.mapShown = s.runtime.scene.find("VenueSelectStatic") || s.runtime.scene.find("MapObject");
    return run;
}

TEST(Road, FromTheVenueMapToTheFirstPitchReplaysExactly) {
    const std::string file = (std::filesystem::path(__FILE__).parent_path().parent_path() / "scripts/venue_to_first_pitch.txt").string();
    ScriptRun first = play(file), second = play(file);
    ASSERT_EQ(first.shots.size(), 4u);
    EXPECT_TRUE(first.shots == second.shots);
    EXPECT_EQ(first.calls, second.calls);
    const std::vector<std::string> road{"showVenuePopup 0", "setCurrentVenue 0", "showObjectiveSummary 0 0",
                                        "showPowerUpSummary", "showPopupPowerupInfo", "togglePowerUp 2 true",
                                        "setTutorialComplete main_01", "startKapwinDada"};
    auto at = first.calls.begin();
    for (const std::string& step : road) {
        at = std::find(at, first.calls.end(), step);
        EXPECT_NE(at, first.calls.end()) << "missing, or out of order: " << step;
    }
    EXPECT_NE(std::find(first.calls.begin(), first.calls.end(),
                        "showObjectiveInfo Hit a ball farther than 300 feet Hit a ball farther than 300 feet 0 150 Not started"),
              first.calls.end());
    EXPECT_NE(std::find(first.console.begin(), first.console.end(),
                        "startKapwinDada: a round at venue 0 with 1 power-ups"),
              first.console.end());
    // Play took the screen: the map under it ended, and its pictures went with it.
    EXPECT_FALSE(first.mapShown);
    EXPECT_NE(std::find(first.console.begin(), first.console.end(), "Killing VenueSelect Routine..."), first.console.end());
}

}  // namespace
}  // namespace kap::test
