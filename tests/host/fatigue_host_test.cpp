// The reference host's fatigue: rest as a deadline against the wall clock (running while the app is
// closed, clock jumps either way), the hot tub and rejuvenating, each priced and taken once by the host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

// Sets up a known amount of rest through the fatigue service, moves the clock or spends something,
// and reads the result back through the calls the screens use. setFatigue takes a share of a full
// rest, while getFatigueTime answers in seconds: the literal numbers below need a full rest of
// 7200, so that 0.5 is 3600. Running frames moves the host's clock too, so exact comparisons are
// made before frames run or allow for the time passed. Prices and counts are checked against the
// profile and its ledger.
constexpr int kHotTub = 0;  // the shipped power-up table's

class FatigueHostTest : public ::testing::Test {
protected:
    Harness h;
    FatigueService& fatigue() { return h.host.fatigue(); }
    int64_t platinum() { return h.host.profile().platinum(); }
    // Counts the ledger entries booked under one source; -1 stands for a query that gave no value,
    // so it can't pass for zero entries.
    int64_t ledgerRows(const std::string& source) {
        return rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = ?", {source}).value_or(-1);
    }
};

TEST_F(FatigueHostTest, SwingsAddRestUpToAFullRestAndTheRestRunsWithTheClock) {
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    fatigue().swung();
    fatigue().swung();
    EXPECT_EQ(h.host.getFatigueTime(), 2 * fatigue().rule.perSwing);
    // The stat carries fatigue as a share of a full rest, 0 to 1, not as seconds.
    EXPECT_DOUBLE_EQ(h.host.getPowerStatInfo(false).fatigue_, 2 * fatigue().rule.perSwing / fatigue().rule.fullRest);
    h.runSeconds(10);
    EXPECT_EQ(h.host.getFatigueTime(), 2 * fatigue().rule.perSwing - 10);
    for (int i = 0; i < 100; ++i) fatigue().swung();
    EXPECT_EQ(h.host.getFatigueTime(), fatigue().rule.fullRest) << "never beyond a full rest";
    EXPECT_EQ(h.host.getPowerStatInfo(false).fatigue_, 1);
}

TEST_F(FatigueHostTest, ARoundTiresThePlayerByThePitchesSwungAtNotThoseLetGo) {
    h.host.setTutorialComplete("on_fire");  // no tip waiting for OK
    h.host.setCurrentVenue(0);
    for (bool swing : {false, true}) {
        // Clears what the pass before left, so each round's rest starts from zero.
        fatigue().rest();
        h.host.startKapwinDada();
        Field& field = h.host.session().field();
        int swings = 0;
        // The frame limit ends the loop if a round never finishes; the assertion after it then
        // reports that.
        for (int i = 0; i < 60 * 600 && field.phase() != Field::Phase::Over; ++i) {
            // Half a frame of slack picks the frame nearest the ball's arrival instead of the
            // first one after it.
            if (swing && field.phase() == Field::Phase::Pitch && field.phaseTime() + kDt / 2 >= field.pitchArrival())
                swings += h.host.session().tap() ? 1 : 0;
            h.runFrames(1);
        }
        ASSERT_EQ(field.phase(), Field::Phase::Over);
        const double rested = h.host.getFatigueTime();
        // Rest runs down while the round is played, so the reading may differ from the swings'
        // total by up to 600 seconds.
        EXPECT_NEAR(rested, swings * fatigue().rule.perSwing, 60 * 10) << swing << ": minus the round's own minutes";
        // Makes sure the swinging pass did swing; with no swings the check above would compare
        // zero with zero.
        EXPECT_EQ(swings > 0, swing);
    }
}

TEST_F(FatigueHostTest, AClockSetBackNeverLengthensTheRestAndOneSetForwardEndsIt) {
    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    const double start = h.host.clock().now();
    h.host.clock().set(start - 10 * 3600);  // ten hours back
    EXPECT_EQ(h.host.getFatigueTime(), fatigue().rule.fullRest);
    // The old deadline would still be 32400 seconds away here, so capping just the number shown
    // would give 7200. Zero means the deadline itself was pulled in.
    h.host.clock().set(start - 10 * 3600 + fatigue().rule.fullRest);
    EXPECT_EQ(h.host.getFatigueTime(), 0) << "a full rest after the jump, not ten hours more";

    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    h.host.clock().set(h.host.clock().now() + 3 * 3600);
    // Two hours past the deadline the answer stays at 0 and does not go negative.
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    EXPECT_EQ(h.host.getVisionStatInfo(false).fatigue_, 0);
}

TEST_F(FatigueHostTest, ADeadlineSavedAsSomethingElseCountsAsRested) {
    // Writes text where the deadline's number belongs, going round the service, which would save a
    // number.
    ASSERT_TRUE(rawSql(h.host.profile()).exec("INSERT INTO clocks VALUES('rest', 'soon')"));
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    fatigue().swung();
    EXPECT_EQ(h.host.getFatigueTime(), fatigue().rule.perSwing) << "and a swing starts a sound one";
}

TEST_F(FatigueHostTest, TheRestRunsWhileTheAppIsClosed) {
    const auto file = (std::filesystem::temp_directory_path() / ("kap_fatigue_" + std::to_string(getpid()) + ".db")).string();
    HostConfig config = testHostConfig();
    config.profilePath = file;
    {
        // The inner scope destroys this host before the next one opens the same profile file.
        Harness first(480, 320, config);
        ASSERT_EQ(first.host.fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    }
    config.clockStart = *testHostConfig().clockStart + 1800;  // opened again half an hour later
    {
        Harness again(480, 320, config);
        EXPECT_EQ(again.host.getFatigueTime(), 1800);
    }
    // Adds to the start already moved by 1800, so this host opens 9000 seconds after the first,
    // 5400 past the deadline.
    config.clockStart = *config.clockStart + 7200;  // and long after the rest ended
    {
        Harness later(480, 320, config);
        EXPECT_EQ(later.host.getFatigueTime(), 0);
    }
    // Takes SQLite's side files and the payments file along with the profile; removing one that
    // does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm", ".payments"}) std::filesystem::remove(file + suffix);
}

TEST_F(FatigueHostTest, AHotTubTakesOneAndSoaksTheRestAway) {
    ASSERT_TRUE(h.host.powerups().add(kHotTub, 2));
    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    EXPECT_EQ(h.host.useFatiguePowerUp(), 1) << "one left";
    EXPECT_EQ(h.host.powerups().owned(kHotTub), 1);
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    // A host whose hot tub soaks only part of it: time is still left.
    fatigue().rule.hotTub = 600;
    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    // Returns how many are left, so 0 comes back both for using the last one and for owning none;
    // the time and the console message tell the two apart.
    EXPECT_EQ(h.host.useFatiguePowerUp(), 0) << "the last one";
    EXPECT_EQ(h.host.getFatigueTime(), 3600 - 600);
    // None left: nothing taken, nothing soaked.
    EXPECT_EQ(h.host.useFatiguePowerUp(), 0);
    EXPECT_EQ(h.host.getFatigueTime(), 3600 - 600);
    EXPECT_TRUE(h.runtime.console.contains("useFatiguePowerUp: the player owns no hot tub; nothing used"));
}

TEST_F(FatigueHostTest, RejuvenatingIsPricedByTheHostAndChargedOnce) {
    ASSERT_TRUE(h.host.profile().changeCoins(0, 10));
    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);  // an hour: four quarter hours
    // The ledger source is built from the deadline, so it must be read before rejuvenating ends
    // the rest.
    const std::string key = "rejuvenate:" + std::to_string(*h.host.profile().clockEnd(FatigueService::kClock));
    h.runSeconds(1);  // three quarters and a started one
    // 3599 seconds are left, and a started quarter hour of 900 is charged whole: 3.999 becomes 4.
    EXPECT_EQ(fatigue().rejuvenateCost(), 4);
    EXPECT_TRUE(h.host.rejuvenatePlayer(1)) << "the screen's number is not the price";
    EXPECT_EQ(platinum(), 6);
    EXPECT_EQ(ledgerRows(key), 1);
    EXPECT_EQ(h.host.getFatigueTime(), 0);
    // Asked again, or after the rest ended: succeeds and takes nothing.
    EXPECT_TRUE(h.host.rejuvenatePlayer(4));
    EXPECT_EQ(platinum(), 6);
}

TEST_F(FatigueHostTest, ARejuvenateThatCannotBePaidChangesNothing) {
    ASSERT_TRUE(h.host.profile().changeCoins(0, 3));
    ASSERT_EQ(fatigue().setFatigue(0.5), ProfileStore::Write::Done);
    EXPECT_EQ(fatigue().rejuvenateCost(), 4);
    EXPECT_FALSE(h.host.rejuvenatePlayer(4));
    EXPECT_EQ(platinum(), 3);
    // A refused payment leaves the whole hour in place, and no frame has run to shorten it.
    EXPECT_EQ(h.host.getFatigueTime(), 3600);
    // The rest ends while the prompt is up: the cure is free.
    h.host.clock().set(h.host.clock().now() + 3600);
    EXPECT_TRUE(h.host.rejuvenatePlayer(4));
    EXPECT_EQ(platinum(), 3);
}

TEST_F(FatigueHostTest, TheFatigueScreensTakeTheHostsOwnNumbers) {
    ASSERT_TRUE(h.host.powerups().add(kHotTub, 1));
    ASSERT_EQ(fatigue().setFatigue(0.25), ProfileStore::Write::Done);
    h.host.showFatigueInfo({});
    h.host.showRejuvenatePrompt({99.0});
    // A quarter of a full rest is 1800 seconds, which makes two quarter hours, so the 99 passed in
    // must not show up in the prompt's call.
    EXPECT_TRUE(h.host.called("showFatigueInfo 1800 1"));
    EXPECT_TRUE(h.host.called("showRejuvenatePrompt 2"));
}

}  // namespace
}  // namespace kap::test
