// Scripts: a recorded run replays to the same picture; malformed scripts name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/script.h"
#include "app/shots.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> pixels(SDL_Surface* s) {
    std::vector<uint8_t> out(size_t(s->w) * size_t(s->h) * 4);
    // Copies row by row because a surface's pitch may be larger than its width * 4; padding bytes
    // would otherwise take part in the comparison.
    for (int y = 0; y < s->h; ++y) std::memcpy(&out[size_t(y * s->w * 4)], static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    return out;
}

// Plays the file in a new session of its own, so nothing carries over between replays. Returns the
// pixels of the last shot, or nothing if the script doesn't load, and hands the host calls back
// through `calls`.
std::vector<uint8_t> replay(const std::string& file, std::vector<std::string>& calls) {
    std::string error;
    auto script = app::loadScript(file, error);
    EXPECT_TRUE(script) << error;
    // The expectation above only records the failure, so the function has to leave before using
    // the script.
    if (!script) return {};
    app::Session s(app::defaultSessionConfig());
    app::Camera camera(s);
    std::vector<uint8_t> shot;
    // The shot's name is ignored, and a later shot overwrites an earlier one.
    app::ScriptPlayer player(s, [&](const std::string&) {
        camera.draw();
        shot = pixels(camera.surface());
        return true;
    });
    EXPECT_TRUE(player.run(*script));
    calls = s.host.calls();
    return shot;
}

// A person taps More Games, presses Play and holds it (its pressed frame shows), slides off it and lets go
// elsewhere, then clicks Settings just before the run ends: the recording replays to the same pixels and
// the same host calls, twice.
TEST(Replay, ARecordedRunReplaysToTheSamePicture) {
    fs::path file = fs::temp_directory_path() / ("kap_replay_test_" + std::to_string(getpid()) + ".txt");
    std::vector<uint8_t> live;
    std::vector<std::string> liveCalls;
    {
        app::Recorder rec;
        ASSERT_TRUE(rec.open(file.string(), 480, 320));
        app::Session s(app::defaultSessionConfig());
        app::Camera camera(s);
        rec.command(s.runtime.frameNumber(), "menu main_menu");
        s.host.loadMenu("main_menu");
        // Records and delivers a touch under the same frame number, before the next step, so a
        // replay can feed it to the same frame.
        auto touch = [&](TouchInput t) {
            rec.touch(s.runtime.frameNumber(), t);
            s.runtime.pushTouch(t);
        };
        s.steps(97);
        // The fractions in these positions have to survive being written to the file and read
        // back.
        touch({TouchInput::Kind::Press, 70.25f, 280});
        s.step();
        touch({TouchInput::Kind::Release, 70.25f, 280});
        s.steps(13);
        touch({TouchInput::Kind::Press, 431.5f, 271});
        s.steps(3);
        touch({TouchInput::Kind::Move, 433, 272.75f});
        s.steps(20);
        // Recorded at the frame at which the live picture is taken, after the 20 steps and before
        // the next move, so the replay's shot shows the same moment.
        rec.command(s.runtime.frameNumber(), "shot held");
        camera.draw();
        live = pixels(camera.surface());
        touch({TouchInput::Kind::Move, 300, 300});
        s.step();
        touch({TouchInput::Kind::Release, 300, 300});
        s.steps(30);
        // A quick click comes as press and release before one frame; the run ends soon after it.
        touch({TouchInput::Kind::Press, 430, 40});
        touch({TouchInput::Kind::Release, 430, 40});
        s.steps(2);
        // Stores where the run ended. Only two frames follow the last click, and the replay has to
        // play them too for its call to appear.
        rec.finish(s.runtime.frameNumber());
        liveCalls = s.host.calls();
    }
    std::vector<std::string> calls1, calls2;
    auto first = replay(file.string(), calls1);
    auto second = replay(file.string(), calls2);
    // Two empty pictures would compare equal, so the live one must hold something.
    ASSERT_FALSE(live.empty());
    EXPECT_TRUE(first == live);
    EXPECT_TRUE(second == first);
    // Play has no call here, since it was let go of elsewhere; the other two taps each add one
    // after the menu's own.
    const std::vector<std::string> expected{"loadMenu main_menu", "showMoreGames", "loadMenu options"};
    EXPECT_EQ(liveCalls, expected);
    EXPECT_EQ(calls1, expected);
    EXPECT_EQ(calls2, expected);
    std::error_code ec;
    fs::remove(file, ec);
}

// A whole round at venue 0, a player tapping as each ball reaches the plate: the recording replays to the
// same pictures of the field and the same host calls, and every replay plays the same ten pitches.
TEST(Replay, ARecordedRoundReplaysToTheSamePictureAndScore) {
    fs::path file = fs::temp_directory_path() / ("kap_replay_round_" + std::to_string(getpid()) + ".txt");
    std::vector<uint8_t> live;
    std::vector<std::string> liveCalls;
    double liveScore = 0;
    {
        app::Recorder rec;
        ASSERT_TRUE(rec.open(file.string(), 480, 320));
        app::Session s(app::defaultSessionConfig());
        app::Camera camera(s);
        PlaySession& play = s.host.session();
        Field& field = play.field();
        rec.command(s.runtime.frameNumber(), "play 0");
        s.host.setCurrentVenue(0);
        s.host.startKapwinDada();
        // Number of the last pitch tapped, which limits the player to one tap per pitch.
        int tapped = 0;
        // The limit is 18000 frames, five minutes at 60 frames a second, so a round that never
        // ends fails the test instead of hanging it.
        for (int f = 0; f < 60 * 300 && field.phase() != Field::Phase::Over; ++f) {
            // The tap goes in once the ball is within one and a half frames (0.025 s) of arriving,
            // as a pushed touch is taken up by a later step.
            if (field.phase() == Field::Phase::Pitch && tapped != field.pitch() &&
                field.phaseTime() + 1.5 / 60 >= field.pitchArrival()) {
                tapped = field.pitch();
                // Every third pitch a little late, so the round is not all perfect swings.
                const float x = 200 + float(tapped * 7 % 80);
                // x moves with the pitch number and stays within 200 to 279: pitch 3 gives 200 +
                // 21 = 221.
                rec.touch(s.runtime.frameNumber(), {TouchInput::Kind::Press, x, 150});
                s.runtime.pushTouch({TouchInput::Kind::Press, x, 150});
                // The release then follows three frames after the press instead of one.
                if (tapped % 3 == 0) s.steps(2);
                s.step();
                rec.touch(s.runtime.frameNumber(), {TouchInput::Kind::Release, x, 150});
                s.runtime.pushTouch({TouchInput::Kind::Release, x, 150});
            }
            s.step();
            // The empty check makes this happen once, on the first frame found in the fourth
            // pitch's flight.
            if (field.pitch() == 4 && field.phase() == Field::Phase::Flight && live.empty()) {
                rec.command(s.runtime.frameNumber(), "shot flight");
                camera.draw();
                live = pixels(camera.surface());
            }
        }
        // Tells a finished round from one stopped by the frame limit.
        ASSERT_EQ(field.phase(), Field::Phase::Over);
        liveScore = play.mode().score();
        rec.finish(s.runtime.frameNumber());
        liveCalls = s.host.calls();
    }
    std::vector<std::string> calls1, calls2;
    auto first = replay(file.string(), calls1);
    auto second = replay(file.string(), calls2);
    ASSERT_FALSE(live.empty());
    EXPECT_TRUE(first == live);
    EXPECT_TRUE(second == first);
    EXPECT_EQ(calls1, liveCalls);
    EXPECT_EQ(calls2, liveCalls);
    EXPECT_NE(std::find(liveCalls.begin(), liveCalls.end(), "round over"), liveCalls.end());
    EXPECT_GT(liveScore, 0);
    std::error_code ec;
    fs::remove(file, ec);
}

TEST(Script, MalformedLinesAreRejectedWithTheirLineNumber) {
    // The whole message is compared, so the wording is fixed as well as the number. In cases of
    // two lines the first is valid, which shows that the count moves on.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 2s\nwait soon", "line 2: wait needs seconds (1.5s) or frames (30)"},
        {"tap", "line 1: tap needs a tag or a point X,Y"},
        {"press 10", "line 1: press needs a point X,Y"},
        {"drag 1,2", "line 1: drag needs two points X,Y X,Y"},
        {"jump 3", "line 1: unknown command 'jump'"},
        {"wait 1\nsize 480x320", "line 2: size WxH comes before every other command"},
        {"@x press 1,2", "line 1: '@' needs a frame number and a command"},
        {"start VenuePopup \"open", "line 1: unterminated quote"},
        {"shot ../escape", "line 1: shot names are plain file names"},
        {"play", "line 1: play needs a venue id"},
        {"play -1", "line 1: play needs a venue id"},
        {"play 1.5", "line 1: play needs a venue id"},
        {"@100000000000 press 1,2", "line 1: '@' frame numbers go up to 2160000 (ten hours)"},
        {"@18446744073709551616 press 1,2", "line 1: '@' frame numbers go up to 2160000 (ten hours)"},
        {"wait 1\n@1e300 tap 1,2", "line 2: '@' frame numbers go up to 2160000 (ten hours)"},
        {"start VenuePopup 1e300", "line 1: start's numbers must be between -1000000000 and 1000000000 (got 1e300)"},
        {"start VenuePopup 0 -5e9", "line 1: start's numbers must be between -1000000000 and 1000000000 (got -5e9)"},
    };
    for (auto& c : cases) {
        // New for each case, so a message left from the case before can't satisfy the comparison.
        std::string error;
        EXPECT_FALSE(app::parseScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // Also tries the limits from the accepted side: frame 2160000 is 10 * 3600 * 60, and
    // 1000000000 is the largest number start takes. The quoted "1e300" is text, so the range
    // doesn't apply to it.
    auto ok = app::parseScript("# a comment\nsize 960x640\nmenu main_menu\nwait 1.5s\ntap settings # trailing\n@200 press 1.5,2\nshot one\n"
                               "@2160000 start VenuePopup 1000000000 \"1e300\"\n",
                               error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->size, std::make_pair(960, 640));
    // The comment and the size aren't commands, which leaves menu, wait, tap, press, shot and
    // start.
    ASSERT_EQ(ok->commands.size(), 6u);
    EXPECT_EQ(ok->commands[3].atFrame, 200u);
    // The trailing comment must not turn into further arguments.
    EXPECT_EQ(ok->commands[2].args, std::vector<std::string>{"settings"});
}

TEST(Script, WaitsTapsAndStartsScreensByName) {
    std::string error;
    auto script = app::parseScript("start MainMenu\nwait 1.5s\nwait 30\ntap 430,40\nwait 2\n", error);
    ASSERT_TRUE(script) << error;
    app::Session s(app::defaultSessionConfig());
    // No shot handler is needed, as the script takes no shots.
    app::ScriptPlayer player(s, nullptr);
    EXPECT_TRUE(player.run(*script));
    // 1.5 s is 90 frames, then 30, then 2 for the tap and 2 for the last wait: 124. Starting a
    // screen takes none.
    EXPECT_EQ(s.runtime.frameNumber(), 90u + 30 + 2 + 2);
    EXPECT_TRUE(s.host.called("loadMenu options"));
}

}  // namespace
}  // namespace kap::test

namespace kap::test {
namespace {

// A whole challenge from a script: the player taps through the turns at fixed frames, the challenger bats
// by itself from the seeded generator; two runs end with the same scores and the same host calls.
TEST(Replay, ARecordedChallengeReplaysToTheSameScores) {
    std::string text = "challenge 3\n";
    // Each round is 60 frames of waiting and 2 for the tap, so 90 of them give 62 * 90 = 5580
    // frames for the challenge to finish in.
    for (int second = 0; second < 90; ++second) text += "wait 1s\ntap 240,200\n";  // a tap a second, to the end
    std::string error;
    auto script = app::parseScript(text, error);
    ASSERT_TRUE(script) << error;
    // Each run gets its own session, so equal results can't come from shared state. The scores go
    // out through the references, the player's first.
    auto run = [&](double& player, double& challenger) {
        app::Session s(app::defaultSessionConfig());
        app::ScriptPlayer p(s, nullptr);
        EXPECT_TRUE(p.run(*script));
        player = s.host.getScore(true);
        challenger = s.host.getScore(false);
        return s.host.calls();
    };
    double p1 = 0, c1 = 0, p2 = 0, c2 = 0;
    const auto first = run(p1, c1);
    const auto second = run(p2, c2);
    // Two runs that both stopped halfway could still agree, so the end must have been reached.
    EXPECT_TRUE(std::find(first.begin(), first.end(), "challenge over") != first.end()) << "played to its end";
    EXPECT_EQ(first, second);
    // Compared exactly, with no tolerance: the same seed and touches must give the same
    // arithmetic.
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(c1, c2);
}

}  // namespace
}  // namespace kap::test
