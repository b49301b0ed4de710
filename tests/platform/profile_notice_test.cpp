// The app's notice that progress is not being saved: drawn along the bottom of the screen over every
// screen, back after the scene is cleared, absent while the profile saves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "app/shots.h"
#include "tests/platform/pixels.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;
using app::Session;

/// The texts drawn this frame by the notice's object.
std::vector<std::string> noticeTexts(Session& s) {
    // Goes through the draw list, so a text counts only when the scene lists it for drawing, and
    // the result keeps draw order.
    std::vector<std::string> out;
    ObjectId notice = s.runtime.scene.find(Session::kProfileNoticeTag);
    for (const DrawItem& item : s.runtime.scene.drawList()) {
        const Graphic* g = s.runtime.scene.graphic(item.graphic);
        if (g && g->owner == notice && g->text) out.push_back(g->text->text);
    }
    return out;
}

TEST(ProfileNoticeTest, AProfileThatCannotBeSavedShowsANoticeOverEveryScreen) {
    const fs::path dir = fs::temp_directory_path() / ("kap_notice_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the byte is on disk before the
    // session opens the file.
    std::ofstream(dir / "profile.db") << "x";  // one byte: damaged, and left alone
    auto config = app::defaultSessionConfig();
    config.profilePath = (dir / "profile.db").string();
    {
        // The block ends the session before the file is read back, so that check also covers
        // whatever closing the session does.
        Session s(config);
        s.host.loadMenu("main_menu");
        s.step();
        const std::string notice = "Progress is not being saved: the profile is damaged";
        EXPECT_EQ(noticeTexts(s), (std::vector<std::string>{notice, notice}));  // the text and its shadow
        s.host.showVenuePopup(Args{1.0});
        s.steps(30);
        EXPECT_EQ(noticeTexts(s).size(), 2u);
        // Clearing takes the notice away with everything else; a single frame must bring it back,
        // without a menu being loaded again.
        s.runtime.scene.clear();
        s.step();
        EXPECT_EQ(noticeTexts(s).size(), 2u);

        // Drawn in yellow along the bottom, where nothing else of the menu is yellow.
        app::Camera camera(s);
        ASSERT_TRUE(camera.draw());
        int yellow = 0;
        SDL_Surface* surface = camera.surface();
        for (int y = surface->h - 24; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                Pixel p = pixelAt(surface, x, y);
                // The condition adds 0 or 1, so this counts pixels. White fails on its blue of
                // 255.
                yellow += p.r > 200 && p.g > 170 && p.b < 110;
            }
        EXPECT_GT(yellow, 100);
    }
    std::ifstream in(dir / "profile.db");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
    fs::remove_all(dir);
}

TEST(ProfileNoticeTest, WritesKeptWhileAnotherProgramHoldsTheProfileAreRetriedFrameByFrame) {
    const fs::path dir = fs::temp_directory_path() / ("kap_notice_busy_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto config = app::defaultSessionConfig();
    // The short session below leaves a database with its tables behind; without it the DELETE from
    // settings would fail.
    config.profilePath = (dir / "profile.db").string();
    { Session first(config); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(config.profilePath.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until COMMIT, so the session
    // below can't write meanwhile.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM settings;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Session s(config);
        // With no interval, a retry is due on each frame and the test doesn't depend on the real
        // clock.
        s.host.profile().retryInterval = std::chrono::milliseconds(0);
        s.host.loadMenu("main_menu");
        s.host.addGoldCoins(25);
        s.step();
        EXPECT_EQ(noticeTexts(s).front(), "Not saved yet: the profile is in use; retrying");
        s.steps(3);  // retried, still held
        // Still one: failed retries neither drop the write nor queue it again.
        EXPECT_EQ(s.host.profile().pendingWrites(), 1u);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // One frame after the lock is released must be enough both to write and to take the notice
        // down.
        s.step();
        EXPECT_EQ(s.host.profile().pendingWrites(), 0u);
        EXPECT_FALSE(s.runtime.scene.find(Session::kProfileNoticeTag));
        EXPECT_EQ(s.host.getGoldCoins(), 625);
    }
    sqlite3_close(other);
    fs::remove_all(dir);
}

TEST(ProfileNoticeTest, AProfileThatSavesShowsNone) {
    Session s(app::defaultSessionConfig());
    s.host.loadMenu("main_menu");
    // Several frames pass first, since a notice appears during a step and not at loading.
    s.steps(5);
    EXPECT_FALSE(s.runtime.scene.find(Session::kProfileNoticeTag));
}

}  // namespace
}  // namespace kap::test
