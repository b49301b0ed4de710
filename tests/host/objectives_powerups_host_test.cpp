// The reference host's missions, power-ups and tutorials: the data files and their bad lines, progress
// and rewards kept in the profile, the clover rule, switches that survive a restart of the app, and
// power-ups taken once per round start, never on a toggle.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch file and its own console. A test writes the file, runs a loader on it,
// then checks both the returned table and the messages printed. A rejected line must show up in
// both places: absent from the first, named in the second.
class DataFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file. Tests within one process run in turn and share the name, so TearDown has to remove it.
    fs::path file = fs::temp_directory_path() / ("kap_data_" + std::to_string(::getpid()) + ".tsv");
    Console console;
    // The stream is a temporary, so it is flushed and closed by the end of the statement and the
    // loader reads the full text. A second call replaces the contents.
    void write(const std::string& text) { std::ofstream(file) << text; }
    void TearDown() override { fs::remove(file); }
    // Looks for a part of a line, so callers need not know the path or the rest of the message.
    bool printed(const std::string& part) {
        for (auto& l : console.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DataFileTest, BadMissionLinesAreReportedByLineAndLeftOut) {
    write("# header\n"
          "0\t0\tmain\tOBJ_A\t3\t0\tgold\t100\n"
          "0\t1\tmain\tOBJ_B\t0\t0\tgold\t100\n"          // 3: target 0
          "0\t1\tside\tOBJ_B\t1\t0\tgold\t100\n"          // 4: kind
          "0\t1\tbonus\tOBJ_B\t1\t-5\tgold\t100\n"        // 5: negative end target
          "0\t1\tbonus\tOBJ_B\t1\t0\tsilver\t100\n"       // 6: reward type
          "0\t1\tbonus\tOBJ_B\t1\t0\tgold\t1.5\n"         // 7: fractional amount
          "0\t1\tbonus\t\t1\t0\tgold\t10\n"               // 8: no key
          "0\t1\tbonus\tOBJ_B\t1\t0\tgold\n"              // 9: 7 fields
          "x\t1\tbonus\tOBJ_B\t1\t0\tgold\t10\n"          // 10: venue
          "0\t1\tbonus\tOBJ_B\t2\t250\tplatinum\t5\n"     // 11: good
          "0\t1\tbonus\tOBJ_C\t2\t250\tplatinum\t5\n"     // 12: twice
          "0\t3\tbonus\tOBJ_D\t2\t250\tplatinum\t5\n"     // 13: after a gap
          "2\t0\tbonus\tOBJ_E\t1\t0\tgold\t5\n");
    auto table = loadMissionTable(file.string(), console);
    // The outer index is the venue id. The last row names venue 2, so the table has three entries
    // although no row mentions venue 1.
    ASSERT_EQ(table.size(), 3u);
    ASSERT_EQ(table[0].size(), 2u);
    EXPECT_EQ(table[0][1].description, "OBJ_B");
    EXPECT_EQ(table[0][1].rewardType, 1);
    EXPECT_EQ(table[0][1].endTarget, 250);
    EXPECT_TRUE(table[1].empty());
    EXPECT_EQ(table[2].size(), 1u);
    for (int line : {3, 4, 5, 6, 7, 8, 9, 10, 12}) EXPECT_TRUE(printed(":" + std::to_string(line) + ": ")) << line;
    EXPECT_TRUE(printed("venue 0 has no mission 2"));
    // A venue with too few objectives is reported but still loaded, as the two entries above show.
    EXPECT_TRUE(printed("venue 0 has 1 main and 1 bonus objectives (5 and 10 expected)"));
}

TEST_F(DataFileTest, BadPowerupLinesAreReportedAndLeftOut) {
    write("1\tPOWER_UP_CLOVER\tD\txml_resources/kp_icons.xml\tpowerup_clover\t0\t8\t0\tyes\t1\n"
          "2\tPOWER_UP_MAGNET\tD\txml_resources/kp_icons.xml\tpowerup_magnet\t-1\t0\t0\tno\t1\n"  // 2: price
          "3\tPOWER_UP_X\tD\txml_resources/kp_icons.xml\tpowerup_power\t0\t0\t2\tno\t1\n"       // 3: rare
          "4\tPOWER_UP_X\tD\txml_resources/kp_icons.xml\tpowerup_power\t0\t0\t1\tmaybe\t1\n"    // 4: clover
          "1\tPOWER_UP_X\tD\txml_resources/kp_icons.xml\tpowerup_power\t0\t0\t1\tno\t1\n"       // 5: twice
          "-1\tPOWER_UP_FIRE\tD\txml_resources/kp_icons.xml\tpowerup_fire\t0\t0\t0\tno\t0\n");
    auto table = loadPowerupTable(file.string(), console);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_TRUE(table[0].clover);
    // A negative id is valid although a negative price is not. The entries stay in file order, so
    // -1 comes after 1.
    EXPECT_EQ(table[1].id, -1);
    for (int line : {2, 3, 4, 5}) EXPECT_TRUE(printed(":" + std::to_string(line) + ": ")) << line;
}

TEST_F(ScreenTest, ShippedMissionsAreFiveMainThenTenBonusPerVenueWithTheirTexts) {
    const MissionControl& missions = h.host.getMissionControl();
    ASSERT_EQ(missions.venues.size(), h.host.venueTable().size());
    // Set by any one text that holds both XXX and YYY. It proves the shipped data still covers the
    // case with two placeholders, not that each text has them.
    bool bothPlaceholders = false;
    for (int v = 0; v < int(missions.venues.size()); ++v) {
        // Asserted rather than expected, so that a venue with the wrong count ends the test before
        // its missions are looked up by id.
        ASSERT_EQ(missions.totalMissions(v), 15) << v;
        for (int id = 0; id < 15; ++id) {
            const Mission* m = missions.getMissionById(id, v);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->isMainObjective(), id < 5) << v << " " << id;
            const std::string text = h.host.getLocalizedText(m->getDescription());
            // A text equal to its own key counts as missing.
            EXPECT_NE(text, m->getDescription()) << "no text for " << m->getDescription();
            bothPlaceholders |= text.find("XXX") != std::string::npos && text.find("YYY") != std::string::npos;
        }
    }
    EXPECT_TRUE(bothPlaceholders);
    for (const StoreItem& p : h.host.powerups().catalogue())
        EXPECT_NE(h.host.getLocalizedText(p.name_), p.name_) << "no text for " << p.name_;
    // Loading the shipped data must not print a single complaint. The message after the check is
    // evaluated only on failure, when there is at least one line to index.
    EXPECT_TRUE(h.runtime.console.lines().empty()) << h.runtime.console.lines()[0];
}

// Works on venue 1 and leaves venue 0 untouched, so that the counts at the end also show that
// venues are kept apart.
TEST_F(ScreenTest, ProgressAndCompletionsAreSavedAndARewardIsCreditedOnce) {
    MissionService& missions = h.host.missions();
    EXPECT_TRUE(missions.setProgress(1, 0, 2));
    EXPECT_TRUE(missions.setProgress(1, 1, 999));  // kept at the target
    EXPECT_TRUE(missions.fail(1, 2));
    // Taken before the first completion, as the base for the sum below.
    const int64_t gold = h.host.profile().gold();
    // Fetched before the mission is completed and read again afterwards, so the record must be
    // updated in place, not replaced.
    const Mission* reward = h.host.getMissionControl().getMissionById(3, 1);
    EXPECT_TRUE(missions.complete(1, 3));
    // The second call returns false and must pay nothing.
    EXPECT_FALSE(missions.complete(1, 3));
    EXPECT_TRUE(missions.complete(1, 2));  // a failed one can still be won later
    EXPECT_FALSE(missions.setProgress(1, 99, 1));
    EXPECT_TRUE(h.runtime.console.contains("setMissionProgress: venue 1 has no mission 99"));

    const MissionControl& c = h.host.getMissionControl();
    EXPECT_EQ(c.getMissionById(0, 1)->getCurrentOccurrences(), 2);
    EXPECT_EQ(c.getMissionById(1, 1)->getCurrentOccurrences(), c.getMissionById(1, 1)->getTargetOccurrences());
    EXPECT_TRUE(c.getMissionById(2, 1)->completed());
    EXPECT_FALSE(c.getMissionById(2, 1)->failed());
    // Missions 2 and 3. Mission 1 has reached its target but is not counted: progress alone does
    // not complete a mission.
    EXPECT_EQ(c.totalMissionsCompleted(1, true), 2);
    EXPECT_EQ(h.host.allMissionsCompleted(1), 2);
    EXPECT_EQ(h.host.allMissionsCompleted(0), 0);
    // Each reward is in the sum once. This relies on missions 2 and 3 of venue 1 paying gold in
    // the shipped data; a change to platinum there would break the sum.
    EXPECT_EQ(h.host.profile().gold(), gold + reward->getRewardValue() + c.getMissionById(2, 1)->getRewardValue());
    // The records handed out earlier still read the saved state.
    EXPECT_TRUE(reward->completed());

    // Leaving before play forgets the prepared round only.
    h.host.setCurrentVenue(1);
    // Showing the summary prepares a round for the current venue, so the venue has to be set
    // first.
    h.host.showObjectiveSummary({});
    EXPECT_EQ(missions.roundVenue(), 1);
    h.host.clearMissions();
    EXPECT_FALSE(missions.roundVenue());
    EXPECT_EQ(h.host.allMissionsCompleted(1), 2);
    EXPECT_EQ(h.host.getMissionControl().getMissionById(0, 1)->getCurrentOccurrences(), 2);
}

TEST_F(ScreenTest, AllFifteenCompletedShowTheVenueAsDone) {
    for (int id = 0; id < 15; ++id) h.host.missions().complete(0, id);
    EXPECT_EQ(h.host.allMissionsCompleted(0), 15);
}

/// Power-up messages on the game receiver, from a task that listens for the whole test.
struct ToggleLog {
    std::vector<std::pair<int, bool>> seen;
    // Waits again after each message, so the task never ends by itself. It holds only a pointer,
    // so the log has to outlive the last message delivered.
    static Task listen(ToggleLog* log) {
        for (;;)
            co_await wait(on<MsgPlayerTogglePowerup>(kGameReceiver, [log](const MsgPlayerTogglePowerup& m) {
                log->seen.push_back({m.itemId, m.isClover});
            }));
    }
};

// Asks the host about each catalogue entry instead of reading the flag in the record. The set is
// sorted, so catalogue order does not matter to the comparisons.
std::set<int> activeIds(ReferenceHost& host) {
    std::set<int> out;
    for (const StoreItem& p : host.powerups().catalogue())
        if (host.isPowerupActivated(p) == 1) out.insert(p.id_);
    return out;
}
// Returns a copy, or a default record when the id is not in the catalogue.
StoreItem item(ReferenceHost& host, int id) {
    for (const StoreItem& p : host.powerups().catalogue())
        if (p.id_ == id) return p;
    return {};
}

// Shipped ids: 0 hot tub, 1 clover, 2 magnet, 3 double coins (rare), 4 power (rare), -1 fire ball.
TEST_F(ScreenTest, TheCloverSwitchesTheRarePowerUpsOffEitherWay) {
    ToggleLog log;
    // Must start before the first toggle, or the log would miss messages.
    h.runtime.sched.spawn(ToggleLog::listen(&log));
    // Something must be owned of each, because a power-up with none left cannot be switched on.
    for (int id : {1, 2, 3, 4}) h.host.powerups().add(id, 2);
    for (int id : {2, 3, 4}) h.host.togglePowerUp(item(h.host, id), true);
    EXPECT_EQ(activeIds(h.host), (std::set<int>{2, 3, 4}));
    h.host.togglePowerUp(item(h.host, 1), true);
    EXPECT_EQ(activeIds(h.host), (std::set<int>{1, 2}));
    // The clover stays on here. Had this switched it off, the next toggle would turn it on and the
    // result would be {1, 2} instead of {2}.
    h.host.togglePowerUp(item(h.host, 3), true);
    h.host.togglePowerUp(item(h.host, 1), true);  // the clover off clears the rare ones again
    EXPECT_EQ(activeIds(h.host), (std::set<int>{2}));
    // One message per toggle, six in all. The rare ones that the clover switches off send none of
    // their own.
    EXPECT_EQ(log.seen, (std::vector<std::pair<int, bool>>{{2, false}, {3, false}, {4, false}, {1, true}, {3, false}, {1, true}}));

    // One not owned stays off and sends nothing; an unknown one is reported.
    h.host.togglePowerUp(item(h.host, 5), true);
    // Built by hand, since item() would return a default record for an id outside the catalogue.
    StoreItem unknown;
    unknown.id_ = 77;
    h.host.togglePowerUp(unknown, true);
    EXPECT_EQ(log.seen.size(), 6u);
    EXPECT_FALSE(h.host.isPowerupActivated(item(h.host, 5)));
    EXPECT_TRUE(h.runtime.console.contains("togglePowerUp: there is no power-up 77"));
}

TEST_F(ScreenTest, PowerUpsAreTakenOncePerRoundStartAndNeverOnAToggle) {
    h.host.powerups().add(2, 2);
    h.host.powerups().add(3, 1);
    // An odd number of toggles leaves the magnet on. Had a toggle taken one, the count checked
    // below would no longer be 2.
    for (int i = 0; i < 3; ++i) h.host.togglePowerUp(item(h.host, 2), true);  // on, off, on
    h.host.togglePowerUp(item(h.host, 3), true);
    EXPECT_EQ(h.host.powerups().owned(2), 2);
    // Takes one of each power-up that is switched on: magnets go from 2 to 1, double coins from 1
    // to 0.
    h.host.startKapwinDada();
    EXPECT_EQ(h.host.powerups().owned(2), 1);
    EXPECT_EQ(h.host.powerups().owned(3), 0);
    EXPECT_TRUE(h.runtime.console.contains("startKapwinDada: a round at venue 0 with 2 power-ups"));
    // In play both are listed as active, though the last double coins is used up.
    std::vector<std::pair<int, bool>> inPlay;
    for (const StoreItem& p : h.host.getPlayerItems(6, true)) inPlay.push_back({p.id_, p.activated_});
    EXPECT_EQ(inPlay, (std::vector<std::pair<int, bool>>{{2, true}, {3, true}}));
    // The magnet stays switched on while some are left; the used-up one is off.
    EXPECT_EQ(activeIds(h.host), (std::set<int>{2}));
    // A restart is a round start too, so it takes the last magnet.
    h.host.restartGame();
    EXPECT_EQ(h.host.powerups().owned(2), 0);
    // With none left the magnet is off, so this round starts without power-ups and the count stays
    // at 0.
    h.host.startKapwinDada();
    EXPECT_EQ(h.host.powerups().owned(2), 0);
    EXPECT_TRUE(h.host.getPlayerItems(6, false).empty());
}

TEST_F(ScreenTest, PowerUpsPickedUpInARoundAreThePlayersOnceForItsKey) {
    PowerupService& p = h.host.powerups();
    // Compared as differences, so the test does not depend on what the profile starts with.
    const int magnets = p.owned(2), doubles = p.owned(3);
    // The fire ball is used in play and an unknown kind is nobody's: neither is given.
    const std::vector<std::string> kinds{"magnet", "double_coins", "magnet", "fire", "no_such"};
    // Two magnets and one double coins make 3. The result counts what was given, not what was
    // passed in.
    EXPECT_EQ(p.creditCollected("round:7:powerups", kinds), 3);
    EXPECT_EQ(p.owned(2), magnets + 2);
    EXPECT_EQ(p.owned(3), doubles + 1);
    // The same round banked again (results shown twice, or after a restart of the app) gives nothing.
    EXPECT_EQ(p.creditCollected("round:7:powerups", kinds), 0);
    EXPECT_EQ(p.owned(2), magnets + 2);
    // A new key is credited even though the same kind was given before.
    EXPECT_EQ(p.creditCollected("round:8:powerups", {"magnet"}), 1);
    EXPECT_EQ(p.owned(2), magnets + 3);
    EXPECT_EQ(p.creditCollected("round:9:powerups", {"fire"}), 0);
}

TEST(PowerupHost, SwitchesAndTipsSurviveARestartOfTheApp) {
    fs::path file = fs::temp_directory_path() / ("kap_powerups_" + std::to_string(::getpid()) + ".db");
    // Clears a leftover of an earlier run with the same process id, which would otherwise count as
    // an existing profile.
    fs::remove(file);
    HostConfig config = testHostConfig();
    config.profilePath = file.string();
    config.startingPowerups = true;
    {
        // The inner scope destroys this harness before the second one opens the same file, as
        // closing and reopening the app would.
        Harness h(480, 320, config);
        EXPECT_EQ(h.host.powerups().owned(2), 2);
        h.host.togglePowerUp(item(h.host, 2), true);
        h.host.disablePowerupTutorial();
        h.host.setTutorialComplete("main_01");
    }
    {
        Harness h(480, 320, config);
        // A second gift would make this 4.
        EXPECT_EQ(h.host.powerups().owned(2), 2);  // the starting counts are given once
        EXPECT_EQ(h.host.isPowerupActivated(item(h.host, 2)), 1);
        EXPECT_FALSE(h.host.showPowerupTutorial());
        EXPECT_TRUE(h.host.tutorialComplete("main_01"));
    }
    fs::remove(file);
    // SQLite may leave these two files beside a database in write-ahead mode. Removing a file that
    // does not exist is no error.
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
}

// Writes an old profile with plain SQLite calls, without ProfileStore, whose own files would have
// the current schema. The missions and powerups tables are absent from it, and user_version=1
// marks its age.
TEST(ProfileMigration, AProfileOfTheFirstSchemaKeepsItsCoinsAndGainsTheNewTables) {
    fs::path file = fs::temp_directory_path() / ("kap_schema1_" + std::to_string(::getpid()) + ".db");
    fs::remove(file);
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.string().c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE wallet(id INTEGER PRIMARY KEY CHECK(id = 1), gold INTEGER NOT NULL CHECK(gold >= 0),"
                     "  platinum INTEGER NOT NULL CHECK(platinum >= 0));"
                     "INSERT INTO wallet VALUES(1, 321, 7);"
                     "CREATE TABLE items(category INTEGER NOT NULL, item_id INTEGER NOT NULL, owned INTEGER NOT NULL DEFAULT 0,"
                     "  equipped INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(category, item_id));"
                     "CREATE TABLE venues(venue_id INTEGER PRIMARY KEY, purchased INTEGER NOT NULL DEFAULT 0,"
                     "  challenge_unlocked INTEGER NOT NULL DEFAULT 0, challenge_complete INTEGER NOT NULL DEFAULT 0);"
                     "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                     "CREATE TABLE tutorials_seen(page_id TEXT PRIMARY KEY);"
                     "CREATE TABLE grants(txn_id TEXT PRIMARY KEY, gold INTEGER NOT NULL, platinum INTEGER NOT NULL);"
                     "PRAGMA user_version=1;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ProfileStore p;
    ASSERT_TRUE(p.open(file.string())) << p.error();
    // An upgraded profile is not a new one, so created() stays false.
    EXPECT_FALSE(p.created());
    EXPECT_EQ(p.gold(), 321);
    // Compared with the store's own number, so the test still holds when a later schema raises it.
    EXPECT_EQ(rawSql(p).queryInt("PRAGMA user_version"), ProfileStore::schemaVersion());
    EXPECT_TRUE(rawSql(p).exec("INSERT INTO missions(venue_id, mission_id, progress) VALUES(0, 0, 1)"));
    EXPECT_FALSE(rawSql(p).exec("INSERT INTO powerups(item_id, owned) VALUES(1, -1)"));  // counts never go below 0
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
}

TEST_F(ScreenTest, PowerUpInfoIsAskedByIdAndOpensWithTheRecordsValues) {
    std::vector<std::string> opened;
    // Stands in for the info screen: it records the arguments it gets and finishes at once.
    // Argument 3 is not recorded.
    h.runtime.modules.add("PowerUpItemInfo", "showPowerUpInfo", [&opened](Args a) -> Task {
        opened.push_back(a.text(0) + " " + a.text(1) + " " + formatNumber(a.number(2)) + " " + a.text(4) + " " +
                         formatNumber(a.number(5)));
        co_return;
    });
    h.host.powerups().add(2, 3);
    // Outside a round the count is the 3 owned and the last value is 0. With true, the count is
    // what the round holds, 0 here, and the last value is 1.
    h.host.showPowerUpInfo({2.0, false});
    h.host.showPowerUpInfo({2.0, true});  // active in the round: none started yet
    // The second argument may be left out. An unknown id opens nothing, so the list below has two
    // entries for three calls.
    h.host.showPowerUpInfo({42.0});
    EXPECT_EQ(opened, (std::vector<std::string>{"POWER_UP_MAGNET POWER_UP_MAGNET_DESC 3 powerup_magnet 0",
                                                "POWER_UP_MAGNET POWER_UP_MAGNET_DESC 0 powerup_magnet 1"}));
    EXPECT_TRUE(h.runtime.console.contains("showPowerUpInfo: there is no power-up 42"));
}

}  // namespace
}  // namespace kap::test
