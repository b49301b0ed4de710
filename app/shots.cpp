/*
 * Renders sessions offscreen to PNG files and gathers the tour's pictures in an HTML contact
 * sheet. runTour lists the modules from a short-lived session, then gives each run a session of
 * its own, steps it and photographs it. tourRound plays a round afterwards and calls back into the
 * same shoot lambda at chosen moments. Every shot leaves a record, failed ones too, and the sheet
 * is written from these records at the end.
 */
#include "app/shots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

namespace kap::app {

// The renderer stays null when the offscreen surface failed, and draw() tests just that. The
// camera keeps a reference to the session, so the session must outlive it.
Camera::Camera(Session& session) : s_(session), offscreen_(session.runtime.width(), session.runtime.height()) {
    if (offscreen_.ok()) renderer_ = std::make_unique<sdl::Renderer>(offscreen_.renderer(), session.runtime);
}

bool Camera::draw() {
    if (!renderer_) return false;
    renderer_->draw(s_.time());
    return true;
}

bool Camera::shoot(const std::string& file, std::string& error) {
    // A missing renderer is the one case in which draw() returns false, hence the wording of the
    // error.
    if (!draw()) {
        error = std::string("no offscreen renderer: ") + SDL_GetError();
        return false;
    }
    return offscreen_.savePng(file, error);
}

Args tourArguments(const std::string& module, Session& session) {
    const ModuleSpec* spec = session.runtime.modules.spec(module);
    if (!spec) return {};
    Args args(spec->sample);
    if (spec->sampleObject) {
        // Effect modules animate an object the host gives them; the tour gives one at the screen centre.
        auto& scene = session.runtime.scene;
        ObjectId o = scene.create("TourObject");
        if (spec->sampleObjectHidden) {
            // A hidden object is left where create() put it; only a visible one is moved to the
            // centre.
            scene.setAlpha(o, 0);
        } else {
            scene.setPosition(o, {float(session.runtime.width()) / 2, float(session.runtime.height()) / 2});
        }
        // The object goes first and the samples move up by one: samples 0.5, true become object,
        // 0.5, true.
        args = Args{o};
        for (const Arg& a : spec->sample) args.push(a);
    }
    return args;
}

// A round at the first venue played by the tour itself: it swings on time at every pitch and taps OK on
// the on-fire tip, and pictures the moments a player sees. Seeded like every round, so it shows the
// same pictures on every run.
static void tourRound(const SessionConfig& config, const std::function<void(const std::string&, Session&)>& shoot) {
    SessionConfig c = config;
    // Progress goes to memory, so the round neither reads nor changes the profile named in the
    // config.
    c.profilePath = ":memory:";
    Session s(c);
    s.host.setCurrentVenue(0);
    s.host.startKapwinDada();
    PlaySession& play = s.host.session();
    Field& field = play.field();
    auto& scene = s.runtime.scene;
    std::set<std::string> taken;
    // A name is marked as taken only when its moment has come, because insert() is not reached
    // while `now` is false. Later frames that meet the same condition then take no second picture.
    auto once = [&](const std::string& name, bool now) {
        if (now && taken.insert(name).second) shoot(name, s);
    };
    // At most 36000 passes, ten minutes of game time at 60 frames a second, so a round that never
    // reaches its results still ends.
    for (int i = 0; i < 60 * 600 && !(field.phase() == Field::Phase::Over && taken.count("Round_results")); ++i) {
        once("Round_pitch", field.phase() == Field::Phase::Pitch && field.phaseTime() >= field.pitchArrival() / 2);
        once("Round_flight", field.phase() == Field::Phase::Flight && field.flightTime() >= 0.8);
        once("Round_tally", field.phase() == Field::Phase::Tally && scene.find("HomerunRoot") && field.pitch() == 1 &&
                                (i % 60) == 0);
        // Half a step of tolerance picks the frame nearest to the arrival: with frames at 1.000
        // and 1.017 and an arrival at 1.010, 1.000 + 0.008 falls short and the tap waits for
        // 1.017. It is sent before step(), so that frame can act on it.
        if (field.phase() == Field::Phase::Pitch && field.phaseTime() + kDt / 2 >= field.pitchArrival()) play.tap();
        // Both objects must be present, so an OK button without the tip's popup is not pressed.
        if (ObjectId ok = scene.find("buttonOK"); ok && scene.find("PopupStatInfo")) {
            // The picture is taken before the touches are queued, while the popup is still up.
            once("Round_on_fire_tip", true);
            const Vec2 at = scene.worldPosition(ok);
            for (auto kind : {TouchInput::Kind::Press, TouchInput::Kind::Release}) s.runtime.pushTouch({kind, at.x, at.y});
        }
        s.step();
        if (field.phase() == Field::Phase::Over && scene.find("GameOverMenu")) {
            // 240 steps are 4 seconds of game time; they do not count towards the loop's limit.
            s.steps(240);  // the count comes in
            once("Round_results", true);
        }
    }
}

// Quotes pass through unchanged, so the result suits text between tags, not attribute values.
static std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

int runTour(const SessionConfig& config, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Shot {
        std::string name, file;
        std::vector<std::string> console;
        bool ok;
    };
    std::vector<Shot> shots;
    std::vector<std::string> modules;
    {
        // The probe ends with this block, before the next session is built: its destructor calls
        // setGame(nullptr), which would otherwise undo the later session's setGame.
        Session probe(config);
        modules = probe.runtime.modules.names();
    }
    // The title screen also at the common larger sizes, where scaling shows.
    std::vector<std::pair<std::string, std::pair<int, int>>> runs;
    for (auto& m : modules) runs.push_back({m, {config.width, config.height}});
    for (auto size : {std::make_pair(960, 640), std::make_pair(1920, 1080)})
        if (std::find(modules.begin(), modules.end(), "MainMenu") != modules.end()) runs.push_back({"MainMenu", size});
    int failures = 0;
    auto shoot = [&](const std::string& name, Session& s, std::vector<std::string> console) {
        std::string file = name + ".png", error;
        // A camera is bound to one session and each run has its own, so one is made per shot.
        Camera camera(s);
        bool ok = camera.shoot(dir + "/" + file, error);
        if (!ok) {
            std::fprintf(stderr, "Tour: %s: %s\n", name.c_str(), error.c_str());
            ++failures;
        }
        shots.push_back({name, file, std::move(console), ok});
        std::printf("Tour: %s/%s\n", dir.c_str(), file.c_str());
    };
    for (auto& [module, size] : runs) {
        SessionConfig c = config;
        c.width = size.first, c.height = size.second;
        c.profilePath = ":memory:";  // the tour never touches a player's profile
        Session s(c);
        s.runtime.modules.start(module, tourArguments(module, s));
        s.steps(120);
        // Only sizes other than the configured one get a suffix, as in MainMenu_960x640, which
        // keeps the larger title pictures from overwriting the plain one.
        std::string name = size == std::make_pair(config.width, config.height)
                               ? module
                               : fmt::format("{}_{}x{}", module, size.first, size.second);
        shoot(name, s, s.runtime.console.lines());
    }
    // Round pictures carry no console lines, so the sheet shows no text block under them.
    tourRound(config, [&](const std::string& name, Session& s) { shoot(name, s, {}); });
    std::ofstream html(dir + "/index.html");
    html << "<!doctype html>\n<meta charset=\"utf-8\">\n<title>kapwin screens</title>\n"
         << "<style>body{font-family:sans-serif;background:#1d2a44;color:#eee}figure{display:inline-block;margin:10px;"
         << "vertical-align:top;max-width:500px}img{width:480px;border:1px solid #567}figcaption{font-weight:bold}"
         << "pre{font-size:11px;white-space:pre-wrap;color:#fc9}</style>\n"
         << "<h1>kapwin: every registered screen, 2 s after it was started, then a round played</h1>\n";
    for (auto& s : shots) {
        // Links hold bare file names because index.html lies in the same folder as the pictures;
        // the folder can be moved as a whole.
        html << "<figure><a href=\"" << s.file << "\"><img src=\"" << s.file << "\" alt=\"" << s.name << "\"></a><figcaption>"
             << htmlEscape(s.name) << (s.ok ? "" : " (no picture)") << "</figcaption>";
        if (!s.console.empty()) {
            html << "<pre>";
            for (auto& l : s.console) html << htmlEscape(l) << "\n";
            html << "</pre>";
        }
        html << "</figure>\n";
    }
    std::printf("Tour: %zu screens, contact sheet %s/index.html\n", shots.size(), dir.c_str());
    return failures;
}

}  // namespace kap::app
