// Reading the texts and data files again while the game runs: a sound file is taken, one with an error
// keeps the old table and says why, and the menu on screen starts again with what was read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/fixture.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

struct DataCopy {
    fs::path dir = fs::temp_directory_path() / ("kap_reload_" + std::to_string(::getpid()));
    DataCopy() {
        fs::remove_all(dir);
        fs::copy(std::string(KAP_SOURCE_ASSETS) + "/data", dir, fs::copy_options::recursive);
    }
    ~DataCopy() { fs::remove_all(dir); }
    void append(const char* file, const std::string& line) { std::ofstream(dir / file, std::ios::app) << line << "\n"; }
};

TEST(Reload, ASoundFileIsTakenAnErrorKeepsTheOldTableAndTheMenuStartsAgain) {
    DataCopy data;
    HostConfig config = testHostConfig();
    config.dataDir = data.dir.string();
    Harness h(480, 320, config);
    h.host.loadMenu("main_menu");
    h.runSeconds(2);
    const size_t venues = h.host.venueTable().size();
    ASSERT_GT(venues, 0u);

    const ObjectId shown = h.find("MainMenu");
    data.append("texts.tsv", "RELOAD_TEST_KEY\tread again");
    data.append("venues.tsv", "this line is not a venue");
    h.host.reloadData();
    EXPECT_EQ(h.host.getLocalizedText("RELOAD_TEST_KEY"), "read again");
    EXPECT_EQ(h.host.venueTable().size(), venues);
    EXPECT_TRUE(h.runtime.console.contains("Reload: " + (data.dir / "venues.tsv").string() + " has errors; its old data stays"));
    h.runFrames(1);
    EXPECT_FALSE(h.runtime.scene.alive(shown));
    EXPECT_TRUE(h.find("MainMenu")) << "the menu on screen started again";
    EXPECT_EQ(std::count(h.host.calls().begin(), h.host.calls().end(), "reloadData"), 1);
}

TEST(Reload, DuringPlayTheRoundGoesOn) {
    Harness h;
    h.host.setCurrentVenue(0);
    h.host.startKapwinDada();
    h.runSeconds(1);
    ASSERT_TRUE(h.host.session().running());
    h.host.reloadData();
    h.runFrames(1);
    EXPECT_TRUE(h.host.session().running());
    EXPECT_TRUE(h.find("PlayPauseButton"));
}

}  // namespace
}  // namespace kap::test
