// The venues' objectives counted from play: each event kind's rule over a scripted run of swings across
// rounds and an app restart, a reward credited once (the banner that shows it adds nothing, a restart
// credits nothing again), round objectives failing, the banners one at a time with their arguments, and a
// real round driven headless that shows its banners and banks everything once.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/reference/mission_progress.h"
#include "tests/fixture.h"
#include "tests/profile_sql.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;
using Phase = Field::Phase;

MissionData mission(int id, const char* kind, int target, double endTarget = 0, int rewardType = 0, int reward = 10) {
    MissionData m;
    m.venue = 0;
    m.id = id;
    m.main = id < 5;
    m.description = kind;
    m.targetOccurrences = target;
    m.endTarget = endTarget;
    m.rewardType = rewardType;
    m.rewardValue = reward;
    return m;
}

PlayEvent hit(double feet, bool homeRun, int streak, bool perfect = false) {
    return {.kind = PlayEvent::Kind::Swing, .swung = true, .contact = true, .perfect = perfect, .homeRun = homeRun, .feet = feet, .streak = streak};
}
PlayEvent miss() { return {.kind = PlayEvent::Kind::Swing, .swung = true}; }
PlayEvent letGo() { return {.kind = PlayEvent::Kind::Swing}; }
PlayEvent pickup(bool coin, int coins, int letters) {
    return {.kind = PlayEvent::Kind::Pickup, .coin = coin, .coins = coins, .letters = letters};
}
PlayEvent tally(double score) { return {.kind = PlayEvent::Kind::Tally, .score = score}; }

/// A profile file of its own, removed at the end.
struct ProfileFile {
    fs::path path = fs::temp_directory_path() / ("kap_missions_" + std::to_string(::getpid()) + ".db");
    ProfileFile() { remove(); }
    ~ProfileFile() { remove(); }
    void remove() {
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(path.string() + end);
    }
    HostConfig config() const {
        HostConfig c = testHostConfig();
        c.profilePath = path.string();
        return c;
    }
};

const Mission& saved(Harness& h, int id) { return *h.host.getMissionControl().getMissionById(id, 0); }

int64_t ledgerRows(Harness& h, const std::string& source) {
    return rawSql(h.host.profile()).queryInt("SELECT count(*) FROM ledger WHERE source = ?", {source}).value_or(-1);
}

TEST(MissionProgressRules, EveryTableKindHasOneRuleAndEachCountsAsItsTextSays) {
    {
        // Every kind the shipped objectives use is counted.
        Harness shipped;
        for (const auto& venue : shipped.host.missions().table())
            for (const MissionData& m : venue) EXPECT_TRUE(MissionProgress::rule(m.description)) << m.description;
    }
    EXPECT_EQ(MissionProgress::rules().size(), 15u);

    struct Case {
        const char* kind;
        int target;
        double endTarget;
        int progress;  // saved occurrences after the script
    };
    // Targets out of reach: only the counts are looked at here.
    const Case cases[] = {
        {"OBJ_HOME_RUNS", 50, 0, 4},          // 320, 290, 270 and 310 ft home runs
        {"OBJ_DISTANCE", 50, 300, 2},         // 320.7 and 310
        {"OBJ_DISTANCE_COUNT", 50, 250, 4},   // the 200 ft hit is short
        {"OBJ_SCORE", 2, 1000, 0},            // 1500 in round A (1 of 2, failed); round B starts afresh
        {"OBJ_HOME_RUNS_ROW", 50, 0, 1},      // round B's first pitch, let go by, broke the run
        {"OBJ_GOLD", 50, 0, 1},               // round B's one coin; round A's two are behind
        {"OBJ_LETTERS", 50, 0, 1},            // the name spelled once; a seventh pickup does not spell it again
        {"OBJ_PICKUPS", 50, 0, 7},            // six letters and a trophy, no coins
        {"OBJ_PERFECT", 50, 0, 1},
        {"OBJ_FIRE", 50, 0, 1},               // the second home run in a row of round A
        {"OBJ_STREAK_DISTANCE", 50, 280, 1},  // the 270 ft home run broke the run; 310 began a new one
        {"OBJ_POWERUPS", 3, 0, 0},            // 2 of 3 in round A (failed); round B with none
        {"OBJ_NO_MISS", 50, 0, 2},            // the miss broke a run of three; a pitch let go by is no swing
        {"OBJ_TOTAL_DISTANCE", 1, 10000, 0},  // 1390 whole feet of 10000
        {"OBJ_ROUNDS", 50, 0, 1},             // round B was left, not played to its end
    };
    std::vector<std::vector<MissionData>> table(1);
    for (const Case& c : cases) table[0].push_back(mission(int(table[0].size()), c.kind, c.target, c.endTarget));
    auto id = [&](const char* kind) {
        for (const MissionData& m : table[0])
            if (m.description == kind) return m.id;
        return -1;
    };

    ProfileFile file;
    {
        Harness h(480, 320, file.config());
        h.host.missions().setTable(table);
        MissionProgress& p = h.host.missionProgress();
        // Round A, with two power-ups switched on.
        p.roundStarted(0, 2);
        for (const PlayEvent& e : {hit(320.7, true, 1, true), pickup(true, 1, 0), pickup(true, 2, 0), hit(290, true, 2)})
            p.onPlay(e);
        for (int letter = 1; letter <= 6; ++letter) p.onPlay(pickup(false, 2, letter));
        p.onPlay(pickup(false, 2, 6));  // a trophy after the name was spelled
        for (const PlayEvent& e : {hit(200, false, 0), tally(1500), miss(), hit(270, true, 1)}) p.onPlay(e);
        EXPECT_EQ(saved(h, id("OBJ_SCORE")).getCurrentOccurrences(), 1);
        EXPECT_EQ(saved(h, id("OBJ_POWERUPS")).getCurrentOccurrences(), 2);
        EXPECT_EQ(saved(h, id("OBJ_GOLD")).getCurrentOccurrences(), 2);
        p.roundEnded();
        EXPECT_TRUE(saved(h, id("OBJ_SCORE")).failed());
        EXPECT_TRUE(saved(h, id("OBJ_POWERUPS")).failed());
        EXPECT_TRUE(saved(h, id("OBJ_GOLD")).failed());
        EXPECT_FALSE(saved(h, id("OBJ_HOME_RUNS")).failed()) << "a count that adds up never fails";
        p.onPlay(hit(999, true, 3));  // after its end a round counts nothing more
    }
    {
        // The app starts again on the same profile; round B is left after one home run and a coin.
        Harness h(480, 320, file.config());
        h.host.missions().setTable(table);
        MissionProgress& p = h.host.missionProgress();
        p.roundStarted(0, 0);
        EXPECT_EQ(saved(h, id("OBJ_HOME_RUNS_ROW")).getCurrentOccurrences(), 1) << "a run goes on into the next round";
        p.onPlay(letGo());
        p.onPlay(hit(310, true, 1));
        p.onPlay(pickup(true, 1, 0));
        p.stop();
        p.onPlay(hit(999, true, 2));
        for (const Case& c : cases) {
            const Mission& m = saved(h, id(c.kind));
            EXPECT_EQ(m.getCurrentOccurrences(), c.progress) << c.kind;
            EXPECT_FALSE(m.failed()) << c.kind << ": round B was left, so nothing failed in it";
            EXPECT_FALSE(m.completed()) << c.kind;
        }
        EXPECT_EQ(h.host.missions().total(0, id("OBJ_TOTAL_DISTANCE")), 320 + 290 + 200 + 270 + 310);
        EXPECT_EQ(h.host.profile().gold(), 0) << "nothing was completed, nothing credited";
    }
}

TEST(MissionProgressRules, AnAmountReachesItsEndTargetOnceForEachOccurrence) {
    Harness h;
    h.host.missions().setTable({{mission(0, "OBJ_TOTAL_DISTANCE", 2, 500, 1, 3), mission(1, "OBJ_SCORE", 1, 1000)}});
    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 0);
    p.onPlay(hit(499.9, false, 0));
    EXPECT_EQ(saved(h, 0).getCurrentOccurrences(), 0) << "whole feet: 499";
    p.onPlay(hit(200, true, 1));
    EXPECT_EQ(saved(h, 0).getCurrentOccurrences(), 1);
    p.onPlay(tally(999.5));
    EXPECT_FALSE(saved(h, 1).completed());
    p.onPlay(tally(1000));
    EXPECT_TRUE(saved(h, 1).completed()) << "the round's score reached its end target";
    p.onPlay(hit(300, false, 0));
    p.onPlay(miss());
    EXPECT_FALSE(saved(h, 0).completed()) << "999 feet";
    p.onPlay(hit(1, false, 0));
    EXPECT_TRUE(saved(h, 0).completed());
    EXPECT_EQ(h.host.profile().platinum(), 3);
}

TEST(MissionProgressSaving, PickupsCostNoProfileWriteAndEachTallyOrReaderSavesWhatWasCounted) {
    // What another program's lock keeps from the profile is saved by a later tally.
    ProfileFile file;
    Harness h(480, 320, file.config());
    h.host.missions().setTable({{mission(0, "OBJ_GOLD", 100), mission(1, "OBJ_PICKUPS", 100), mission(2, "OBJ_HOME_RUNS", 100)}});
    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 0);
    sqlite3* db = rawSql(h.host.profile()).handle();
    const int before = sqlite3_total_changes(db);
    for (int coin = 1; coin <= 30; ++coin) p.onPlay(pickup(true, coin, 0));
    p.onPlay(pickup(false, 30, 1));
    p.onPlay(hit(300, true, 1));
    EXPECT_EQ(sqlite3_total_changes(db), before) << "counted in memory while the ball flies";
    p.onPlay(tally(600));
    EXPECT_EQ(sqlite3_total_changes(db), before + 3) << "one row per objective that moved, at the tally";
    p.onPlay(pickup(true, 31, 1));
    // A reader (the objective summary, a banner) sees the count of this moment.
    EXPECT_EQ(saved(h, 0).getCurrentOccurrences(), 31);
    EXPECT_EQ(saved(h, 1).getCurrentOccurrences(), 1);
    EXPECT_EQ(saved(h, 2).getCurrentOccurrences(), 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 'x');", nullptr, nullptr, nullptr), SQLITE_OK);
    p.onPlay(pickup(true, 32, 1));
    p.onPlay(tally(700));
    EXPECT_TRUE(h.runtime.console.contains("Objectives: the progress at venue 0 could not be saved yet"));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const int unlocked = sqlite3_total_changes(db);
    p.onPlay(tally(800));
    EXPECT_EQ(sqlite3_total_changes(db), unlocked + 1);
    EXPECT_EQ(saved(h, 0).getCurrentOccurrences(), 32);
}

TEST(MissionProgressRewards, ACompletionCreditsOnceAndNeitherTheBannerNorARestartCreditsAgain) {
    ProfileFile file;
    std::vector<std::vector<MissionData>> table{{mission(0, "OBJ_HOME_RUNS", 2, 0, 0, 100), mission(5, "OBJ_PICKUPS", 1, 0, 1, 3)}};
    table[0][1].id = 1;
    {
        Harness h(480, 320, file.config());
        h.host.missions().setTable(table);
        MissionProgress& p = h.host.missionProgress();
        p.roundStarted(0, 0);
        p.onPlay(hit(300, true, 1));
        EXPECT_EQ(h.host.getGoldCoins(), 0);
        p.onPlay(hit(300, true, 2));
        // Credited with the completion, and counted among the round's rewards and earned coins.
        EXPECT_EQ(h.host.getGoldCoins(), 100);
        EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 100);
        EXPECT_EQ(h.host.getGoldCoinsEarned(), 100);
        EXPECT_TRUE(h.host.called("mission complete 0 0"));
        p.onPlay(hit(300, true, 3));
        EXPECT_EQ(h.host.getGoldCoins(), 100);
        // The app dies before the banner has credited anything.
        h.runSeconds(1);
        EXPECT_FALSE(h.host.called("updateGoldRewardCoins 100"));
    }
    {
        Harness h(480, 320, file.config());
        h.host.missions().setTable(table);
        EXPECT_EQ(h.host.getGoldCoins(), 100) << "the reward was safe from the moment the objective was won";
        EXPECT_TRUE(saved(h, 0).completed());
        MissionProgress& p = h.host.missionProgress();
        p.roundStarted(0, 0);
        for (int i = 0; i < 3; ++i) p.onPlay(hit(300, true, i + 1));
        EXPECT_EQ(h.host.getGoldCoins(), 100);
        EXPECT_EQ(h.host.getGoldRewardCoinsEarned(), 0);
        // A platinum one, through its banner: the banner's credit is the one already made.
        p.onPlay(pickup(false, 0, 1));
        EXPECT_EQ(h.host.getPlatinumCoins(), 3);
        h.runSeconds(2.5);
        EXPECT_TRUE(h.host.called("updatePlatinumRewardCoins 3"));
        EXPECT_EQ(h.host.getPlatinumCoins(), 3);
        EXPECT_EQ(h.host.getPlatinumRewardCoinsEarned(), 3);
        EXPECT_EQ(ledgerRows(h, "mission:0:0"), 1);
        EXPECT_EQ(ledgerRows(h, "mission:0:1"), 1);
        // A reward credit that no mission banner on screen owes is an ordinary credit, as before.
        h.host.updatePlatinumRewardCoins(3);
        EXPECT_EQ(h.host.getPlatinumCoins(), 6);
    }
}

TEST(MissionProgressRounds, RoundObjectivesNotMetByTheEndFailAndGetAFreshChanceNextRound) {
    Harness h;
    h.host.missions().setTable({{mission(0, "OBJ_SCORE", 1, 1000), mission(1, "OBJ_GOLD", 3), mission(2, "OBJ_POWERUPS", 1),
                                 mission(3, "OBJ_HOME_RUNS", 5)}});
    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 1);  // the power-up objective is won as the round starts
    EXPECT_TRUE(saved(h, 2).completed());
    p.onPlay(pickup(true, 1, 0));
    p.onPlay(pickup(true, 2, 0));
    p.onPlay(tally(400));
    p.roundEnded();
    EXPECT_TRUE(saved(h, 0).failed());
    EXPECT_TRUE(saved(h, 1).failed());
    EXPECT_EQ(saved(h, 1).getCurrentOccurrences(), 2);
    EXPECT_FALSE(saved(h, 2).failed()) << "a completed objective never changes";
    EXPECT_FALSE(saved(h, 3).failed()) << "only round objectives fail";

    // The next round gives them another chance: not failed while it runs, the count from 0.
    p.roundStarted(0, 0);
    EXPECT_FALSE(saved(h, 0).failed());
    EXPECT_EQ(saved(h, 1).getCurrentOccurrences(), 0);
    for (int coins = 1; coins <= 3; ++coins) p.onPlay(pickup(true, coins, 0));
    EXPECT_TRUE(saved(h, 1).completed());
    p.roundEnded();
    EXPECT_TRUE(saved(h, 0).failed());
    EXPECT_FALSE(saved(h, 1).failed());
    EXPECT_TRUE(saved(h, 2).completed());

    // A round left before its end fails nothing.
    p.roundStarted(0, 0);
    p.stop();
    EXPECT_FALSE(saved(h, 0).failed());
}

TEST(MissionProgressRules, ADistanceExactlyAtItsEndTargetIsNotFartherAndACountExactlyAtItsTargetCompletes) {
    Harness h;
    h.host.missions().setTable({{mission(0, "OBJ_DISTANCE", 2, 300), mission(1, "OBJ_DISTANCE_COUNT", 2, 250),
                                 mission(2, "OBJ_STREAK_DISTANCE", 3, 280), mission(3, "OBJ_TOTAL_DISTANCE", 2, 565),
                                 mission(4, "OBJ_HOME_RUNS", 3)}});
    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 0);
    struct Step {
        PlayEvent event;
        std::vector<int> occurrences;  // of missions 0 to 4 after it
        std::vector<bool> completed;
    };
    const Step steps[] = {
        {hit(300, true, 1), {0, 1, 1, 0, 1}, {false, false, false, false, false}},   // at 300: not farther than it
        {hit(250, false, 0), {0, 1, 0, 0, 1}, {false, false, false, false, false}},  // at 250: no count; the run broken
        {hit(280, true, 1), {0, 2, 0, 1, 2}, {false, true, false, false, false}},    // at 280: the run does not begin
        {hit(300.5, true, 2), {1, 2, 1, 2, 3}, {false, true, false, true, true}},    // 1130 ft: exactly twice 565
        {hit(450, true, 3), {2, 2, 2, 2, 3}, {true, true, false, true, true}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        p.onPlay(steps[i].event);
        p.save();
        for (int id = 0; id < 5; ++id) {
            EXPECT_EQ(saved(h, id).getCurrentOccurrences(), steps[i].occurrences[size_t(id)]) << "step " << i << ", mission " << id;
            EXPECT_EQ(saved(h, id).completed(), steps[i].completed[size_t(id)]) << "step " << i << ", mission " << id;
        }
    }
    EXPECT_EQ(h.host.profile().gold(), 4 * 10) << "four rewards, each once";
}

/// What the stand-in banners were started with.
struct BannerStart {
    std::string module;
    std::vector<double> numbers;
    ObjectId banner;
};
std::vector<BannerStart>& bannerStarts() {
    static std::vector<BannerStart> all;
    return all;
}

TEST(MissionProgressBanners, CompletionsInOneSwingShowOneBannerAtATimeEachProgressAfterItsKind) {
    Harness h;
    bannerStarts().clear();
    static double bannerSeconds = 0.5;
    bannerSeconds = 0.5;
    for (const char* name : {"MissionComplete", "MissionCompleteProgress"})
        h.runtime.modules.add(name, [name](Args a) -> Task {
            BannerStart s{name, {}, a.object(0)};
            for (size_t i = 1; i < a.size(); ++i) s.numbers.push_back(a.number(i));
            bannerStarts().push_back(s);
            const ObjectId banner = a.object(0);
            co_await sleepFor(bannerSeconds, banner);
            rt().scene.destroy(banner);
        });
    std::vector<MissionData> venue;
    for (int i = 0; i < 15; ++i) venue.push_back(mission(i, "OBJ_ROUNDS", 50));
    venue[0] = mission(0, "OBJ_HOME_RUNS", 1);
    venue[2] = mission(2, "OBJ_DISTANCE", 1, 300);
    venue[7] = mission(7, "OBJ_PERFECT", 1, 0, 1, 3);
    h.host.missions().setTable({venue});

    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 0);
    p.onPlay(hit(320, true, 1, true));  // three objectives at once: two main, one bonus
    EXPECT_TRUE(bannerStarts().empty()) << "banners start with the frames, not inside play's step";
    std::vector<ObjectId> seen;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        h.runFrames(1);
        if (ObjectId b = h.find("MissionBanner"); b && std::find(seen.begin(), seen.end(), b) == seen.end()) seen.push_back(b);
        int up = 0;
        for (ObjectId b : seen) up += h.runtime.scene.alive(b) ? 1 : 0;
        ASSERT_LE(up, 1) << "frame " << frame;
    }
    using V = std::vector<double>;
    ASSERT_EQ(bannerStarts().size(), 5u);
    EXPECT_EQ(bannerStarts()[0].module, "MissionComplete");
    EXPECT_EQ(bannerStarts()[0].numbers, (V{0, 0}));
    EXPECT_EQ(bannerStarts()[1].module, "MissionComplete");
    EXPECT_EQ(bannerStarts()[1].numbers, (V{0, 2}));
    EXPECT_EQ(bannerStarts()[2].module, "MissionCompleteProgress");
    EXPECT_EQ(bannerStarts()[2].numbers, (V{1}));
    EXPECT_EQ(bannerStarts()[3].module, "MissionComplete");
    EXPECT_EQ(bannerStarts()[3].numbers, (V{0, 7}));
    EXPECT_EQ(bannerStarts()[4].module, "MissionCompleteProgress");
    EXPECT_EQ(bannerStarts()[4].numbers, (V{0}));
    EXPECT_FALSE(p.bannersPending());

    // A banner that never leaves is taken down after its time, and the queue goes on.
    bannerSeconds = 100;
    bannerStarts().clear();
    venue[3] = mission(3, "OBJ_NO_MISS", 1);
    h.host.missions().setTable({venue});
    p.roundStarted(0, 0);
    p.onPlay(hit(100, false, 0));
    h.runSeconds(MissionProgress::kCompleteBannerLimit + 0.1);
    ASSERT_EQ(bannerStarts().size(), 2u);
    EXPECT_FALSE(h.runtime.scene.alive(bannerStarts()[0].banner));
    EXPECT_TRUE(h.runtime.console.contains("Objectives: a mission banner was still up after 4 s; taken down"));
}

TEST(MissionProgressBanners, LeavingTheRoundEndsItsBannersAndTheirTaskSoTheNextRoundsBannerGetsItsFullTime) {
    Harness h;
    bannerStarts().clear();
    h.runtime.modules.add("MissionComplete", [](Args a) -> Task {
        bannerStarts().push_back({"MissionComplete", {a.number(2)}, a.object(0)});
        co_await sleepFor(100, a.object(0));  // never leaves by itself
    });
    std::vector<MissionData> venue;
    for (int i = 0; i < 15; ++i) venue.push_back(mission(i, "OBJ_ROUNDS", 50));
    venue[0] = mission(0, "OBJ_HOME_RUNS", 1);
    venue[1] = mission(1, "OBJ_PERFECT", 1);
    venue[2] = mission(2, "OBJ_DISTANCE", 1, 200);
    h.host.missions().setTable({venue});
    MissionProgress& p = h.host.missionProgress();
    p.roundStarted(0, 0);
    p.onPlay(hit(320, true, 1, true));  // three completions: one banner up, two queued
    h.runFrames(2);
    ASSERT_EQ(bannerStarts().size(), 1u);
    const ObjectId first = bannerStarts()[0].banner;
    ASSERT_TRUE(h.runtime.scene.alive(first));
    p.stop();  // as quitting or restarting the round does
    EXPECT_FALSE(h.runtime.scene.alive(first));
    EXPECT_FALSE(p.bannersPending());

    // The next round starts at once (a restart) and completes an objective as it starts. Its banner is
    // the only one shown and is paced by one task alone: up for its whole time, then taken down.
    venue[3] = mission(3, "OBJ_POWERUPS", 1);
    h.host.missions().setTable({venue});
    p.roundStarted(0, 1);
    h.runFrames(1);
    ASSERT_EQ(bannerStarts().size(), 2u) << "nothing queued before the stop shows after it";
    EXPECT_EQ(bannerStarts()[1].numbers, std::vector<double>{3});
    const ObjectId second = bannerStarts()[1].banner;
    h.runSeconds(MissionProgress::kCompleteBannerLimit - 0.1);
    EXPECT_TRUE(h.runtime.scene.alive(second)) << "taken down before its time";
    h.runSeconds(0.2);
    EXPECT_FALSE(h.runtime.scene.alive(second));
    h.runSeconds(MissionProgress::kCompleteBannerLimit * 2);
    EXPECT_EQ(bannerStarts().size(), 2u);
}

class MissionRoundTest : public ScreenTest {
protected:
    PlaySession& session() { return h.host.session(); }
    Field& field() { return h.host.session().field(); }
    VenueRound& venueRound() { return *h.host.session().modeAs<VenueRound>(); }
    void startRound(const VenueRound::Setup& setup) { h.host.session().play(std::make_unique<VenueRound>(setup)); }
    /// Swings on time until the round is over (its results may still be to come).
    void playToTheEnd() {
        for (int i = 0; i < 60 * 600 && field().phase() != Phase::Over; ++i) {
            if (field().phase() == Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
            step();
        }
        ASSERT_EQ(field().phase(), Phase::Over);
    }
    /// One frame, noting every banner and its text.
    void step() {
        h.runFrames(1);
        const ObjectId b = h.find("NotificationMessage");
        if (!b || (!banners.empty() && banners.back().first == b)) return;
        std::string text;
        // The first text is the banner's own: the objective's name or the count (a completion adds its word after).
        for (GraphicId g : scene().graphics(b))
            if (const Graphic* gr = scene().graphic(g); gr->text && text.empty()) text = gr->text->text;
        for (auto& [object, _] : banners) EXPECT_FALSE(scene().alive(object)) << "two banners at once: " << text;
        banners.emplace_back(b, text);
    }
    std::vector<std::string> texts(const std::string& tag) {
        std::vector<std::string> out;
        for (GraphicId g : scene().graphics(h.find(tag)))
            if (const Graphic* gr = scene().graphic(g); gr->text) out.push_back(gr->text->text);
        return out;
    }
    std::vector<int> completedMissions() const {
        std::vector<int> out;
        for (const std::string& c : h.host.calls())
            if (c.rfind("mission complete 0 ", 0) == 0) out.push_back(std::stoi(c.substr(19)));
        return out;
    }
    std::vector<std::pair<ObjectId, std::string>> banners;
};

TEST_F(MissionRoundTest, ARealRoundShowsWhatItCompletedOneBannerAtATimeAndBanksEverythingOnce) {
    h.host.setCurrentVenue(0);
    h.host.startKapwinDada();
    playToTheEnd();
    const std::vector<int> done = completedMissions();
    ASSERT_GE(done.size(), 2u) << "on-time swings at the first venue win some of its objectives";
    int64_t rewards = 0, platinumRewards = 0;
    const MissionControl& missions = h.host.getMissionControl();
    for (int id : done) {
        const Mission* m = missions.getMissionById(id, 0);
        ASSERT_TRUE(m->completed());
        (m->getRewardType() == 0 ? rewards : platinumRewards) += m->getRewardValue();
    }
    // The results wait for the last banners, then bank the collected coins; the rewards are in already.
    for (int i = 0; i < 60 * 30 && !h.find("GameOverMenu"); ++i) step();
    ASSERT_TRUE(h.find("GameOverMenu"));
    using S = std::vector<std::string>;
    EXPECT_EQ(texts("totalCoinObj"), (S{"0", "0"})) << "the balance without the round's coins and rewards";
    EXPECT_FALSE(h.host.missionProgress().bannersPending());
    EXPECT_FALSE(h.find("NotificationMessage")) << "the results cover no banner";
    const int collected = venueRound().coinsCollected();
    EXPECT_TRUE(h.host.called("addGoldCoins " + std::to_string(collected)));
    EXPECT_EQ(h.host.getGoldCoins(), collected + rewards);
    EXPECT_EQ(h.host.getGoldCoinsEarned(), collected + rewards);
    EXPECT_EQ(h.host.getPlatinumCoins(), platinumRewards);
    EXPECT_EQ(h.host.getPlatinumCoinsEarned(), platinumRewards);
    // Each completion's banner showed its objective's name, and the count of its kind followed.
    std::vector<std::string> names;
    for (auto& [_, text] : banners) names.push_back(text);
    size_t at = 0;
    for (int id : done) {
        const Mission* m = missions.getMissionById(id, 0);
        const std::string name = fillPlaceholders(h.host.getLocalizedText(m->getDescription()), formatNumber(m->getTargetOccurrences()),
                                                  formatNumber(m->getEndTarget()));
        auto it = std::find(names.begin() + long(at), names.end(), name);
        ASSERT_NE(it, names.end()) << "no banner, or out of order: " << name;
        at = size_t(it - names.begin()) + 1;
        EXPECT_TRUE(h.host.called((m->getRewardType() == 0 ? "updateGoldRewardCoins " : "updatePlatinumRewardCoins ") +
                                  formatNumber(m->getRewardValue())));
    }
    EXPECT_NE(std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.find("objectives:") != std::string::npos; }),
              names.end());
    for (int id : done) EXPECT_EQ(ledgerRows(h, "mission:0:" + std::to_string(id)), 1);
    // The count ends exactly at the balance.
    h.runSeconds(12);
    EXPECT_EQ(texts("totalCoinObj"), (S{std::to_string(collected + rewards), std::to_string(platinumRewards)}));
    EXPECT_EQ(h.host.getGoldCoins(), collected + rewards);
    EXPECT_EQ(h.host.getPlatinumCoins(), platinumRewards);
}

TEST_F(MissionRoundTest, ARoundLeftWhileItsLastBannersShowIsBankedAndItsRewardsKept) {
    // Played rounds count at the round's end: this one completes as the last tally ends.
    h.host.missions().setTable({{mission(0, "OBJ_ROUNDS", 1, 0, 0, 40)}});
    h.host.setCurrentVenue(0);
    h.host.startKapwinDada();
    playToTheEnd();
    EXPECT_TRUE(h.host.called("mission complete 0 0"));
    h.runFrames(2);
    EXPECT_FALSE(h.find("GameOverMenu")) << "held back while the banner shows";
    EXPECT_TRUE(h.find("NotificationMessage"));
    const int collected = venueRound().coinsCollected();
    h.host.quitGame("main_menu");
    EXPECT_EQ(h.host.getGoldCoins(), collected + 40);
    h.runSeconds(5);
    EXPECT_FALSE(h.find("GameOverMenu"));
    EXPECT_EQ(h.host.getGoldCoins(), collected + 40);
}

}  // namespace
}  // namespace kap::test

namespace kap::test {
namespace {

// Another program holds the profile's write lock for as long as this lives.
struct HeldProfile {
    sqlite3* other = nullptr;
    explicit HeldProfile(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 'x');", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldProfile() { release(); }
    void release() {
        if (!other) return;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
};

TEST(ProfileWritePath, AnObjectiveCompletedWhileTheProfileIsBusyKeepsItsRewardAndItsMarkTogether) {
    ProfileFile file;
    Harness h(480, 320, file.config());
    h.host.missions().setTable({{mission(0, "OBJ_HOME_RUNS", 1, 0, 0, 100)}});
    h.host.profile().setWriteWait(std::chrono::milliseconds(0));
    HeldProfile held(file.path);
    EXPECT_TRUE(h.host.missions().complete(0, 0)) << "kept: the profile takes it as soon as it can";
    EXPECT_TRUE(h.host.missions().complete(0, 0)) << "asked again while kept: still once";
    EXPECT_EQ(h.host.profile().gold(), 100) << "the balance counts what is kept";
    held.release();
    ASSERT_TRUE(h.host.profile().retryPending(true));
    EXPECT_EQ(ledgerRows(h, "mission:0:0"), 1);
    const auto states = h.host.profile().missions();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0].completed) << "the mark was kept with the reward, not lost";
    EXPECT_EQ(h.host.profile().gold(), 100);
}

TEST(ProfileWritePath, PowerUpsPickedUpWhileTheProfileIsBusyAreCreditedLaterOnce) {
    ProfileFile file;
    Harness h(480, 320, file.config());
    h.host.profile().setWriteWait(std::chrono::milliseconds(0));
    const int before = int(h.host.profile().powerup(2).owned);
    const std::string kind = [&] {
        for (const StoreItem& item : h.host.powerups().catalogue())
            if (item.id_ == 2) return item.spriteName_.substr(std::string("powerup_").size());
        return std::string();
    }();
    ASSERT_FALSE(kind.empty());
    {
        HeldProfile held(file.path);
        EXPECT_EQ(h.host.powerups().creditCollected("round:9:powerups", {kind, kind}), 2);
        EXPECT_EQ(h.host.powerups().creditCollected("round:9:powerups", {kind, kind}), 0) << "the same round again, while kept";
        EXPECT_EQ(h.host.profile().powerup(2).owned, before + 2) << "the count shows what is kept";
    }
    ASSERT_TRUE(h.host.profile().retryPending(true));
    EXPECT_EQ(h.host.profile().powerup(2).owned, before + 2);
    EXPECT_EQ(h.host.powerups().creditCollected("round:9:powerups", {kind}), 0) << "written, the key holds";
    EXPECT_EQ(h.host.profile().powerup(2).owned, before + 2);
}

}  // namespace
}  // namespace kap::test
