// kapwin: the game's screens in a window, or headless: a scripted run with screenshots, or the tour.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef KAP_INSPECTOR
#include "app/inspector.h"
#endif
#include "app/script.h"
#include "app/session.h"
#include "art/names.h"
#include "app/shots.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/input.h"
#include "platform/sdl/renderer.h"

namespace {

using namespace kap;
using namespace kap::app;

const char* kUsage =
    "usage: kapwin [options]\n"
    "  (no options)        a window on the main menu; with no display (DISPLAY and WAYLAND_DISPLAY unset)\n"
    "                      the tour: a PNG of every screen and index.html, in ./tour\n"
    "  --size WxH          screen size in pixels (default 480x320; the menu scale is min(W/480, H/320))\n"
    "  --profile PATH      the player's profile (default $XDG_DATA_HOME/kapwin/profile.db or\n"
    "                      ~/.local/share/kapwin/profile.db; headless runs use a temporary one)\n"
    "  --record FILE       write the window's input as a script that replays it\n"
    "  --headless          no window: play --script, or else make the tour\n"
    "  --script FILE       play an input script (format in the README) at 1/60 s per frame\n"
    "  --shots DIR         where a script's screenshots go (default ./shots)\n"
    "  --tour DIR          make the tour into DIR\n"
    "  --print-calls       print the host operations the screens asked for, on exit\n"
    "  --play VENUE        open the window on a round at that venue (tap or click to swing)\n"
    "  --menu-scale S      lay the screens out at menu scale S (0.25 to 8) whatever the size: a preview\n"
    "In the window: P pauses a round, F1 opens the inspector, F5 reads texts and data again, F12 writes a\n"
    "screenshot into the shots folder,\n"
    "Escape is the phone's back button (the pause menu in play, the quit question on the main menu).\n";

// The defaults double as "not given": an empty string, a play of -1, and a menuScale of 0, which
// lies outside the 0.25 to 8 that the option accepts. tourAsked is kept apart from tour so that
// asking for the tour counts even when the folder given is empty.
struct Options {
    std::optional<std::pair<int, int>> size;
    std::string profile, record, script, shots = "shots", tour;
    bool headless = false, printCalls = false, tourAsked = false;
    int play = -1;  // a venue: the window opens on a round there
    double menuScale = 0;
};

// Reads from left to right, so a repeated option keeps its last value. On a bad option it prints
// the reason to stderr and returns false, which main turns into exit code 2; --help ends the
// process from in here with 0.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves i past it, so that the loop does not read
        // it as an option. It is taken as it stands, even when it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kapwin: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!(o.size = parseSize(v))) {
                std::fprintf(stderr, "kapwin: --size wants WxH, for example 960x640 (got '%s')\n", v.c_str());
                return false;
            }
        } else if (a == "--profile") {
            if (!value(o.profile)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--shots") {
            if (!value(o.shots)) return false;
        } else if (a == "--tour") {
            if (!value(o.tour)) return false;
            o.tourAsked = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--print-calls") {
            o.printCalls = true;
        } else if (a == "--menu-scale") {
            if (!value(v)) return false;
            char* end = nullptr;
            const double scale = std::strtod(v.c_str(), &end);
            // strtod leaves end at the first character it could not use, so "1.5x" fails on *end;
            // an empty value needs its own test, since end then already points at the terminator.
            // The range is written as a negated "and" so that NaN, which fails both comparisons,
            // is refused as well.
            if (v.empty() || *end != 0 || !(scale >= 0.25 && scale <= 8)) {
                std::fprintf(stderr, "kapwin: --menu-scale wants a number from 0.25 to 8, for example 1.5 (got '%s')\n", v.c_str());
                return false;
            }
            o.menuScale = scale;
        } else if (a == "--play") {
            if (!value(v)) return false;
            char* end = nullptr;
            const long venue = std::strtol(v.c_str(), &end, 10);
            // A number too big for a long comes back from strtol as LONG_MAX or LONG_MIN, so the
            // range test turns it away too.
            if (v.empty() || *end != 0 || venue < 0 || venue > 999) {
                std::fprintf(stderr, "kapwin: --play wants a venue id, for example 0 (got '%s')\n", v.c_str());
                return false;
            }
            o.play = int(venue);
        } else {
            std::fprintf(stderr, "kapwin: unknown option '%s'\n%s", a.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

void printCalls(Session& s) {
    for (auto& call : s.host.calls()) std::printf("host: %s\n", call.c_str());
}

// Returns the exit code: 2 when the script cannot be read or parsed, 1 when a screenshot failed, 0
// otherwise. A tap on a tag that is not found does not count as a failure.
int runScript(const Options& o, SessionConfig config) {
    std::string error;
    auto script = loadScript(o.script, error);
    if (!script) {
        std::fprintf(stderr, "kapwin: %s\n", error.c_str());
        return 2;
    }
    // --size beats the script's own size line, and the default holds when neither is given. This
    // has to be settled before the session is built from config.
    if (!o.size && script->size) config.width = script->size->first, config.height = script->size->second;
    Session s(config);
    Camera camera(s);
    // The player calls this for each "shot" command. Returning false marks the run as failed, but
    // the commands after it are still played.
    ScriptPlayer player(s, [&](const std::string& name) {
        std::string file = o.shots + "/" + name + ".png", why;
        if (!camera.shoot(file, why)) {
            std::fprintf(stderr, "kapwin: screenshot %s: %s\n", file.c_str(), why.c_str());
            return false;
        }
        std::printf("Screenshot %s\n", file.c_str());
        return true;
    });
    bool ok = player.run(*script);
    if (o.printCalls) printCalls(s);
    return ok ? 0 : 1;
}

// Opens the window and runs the game in it until it is closed. When SDL, the window or the
// renderer cannot be set up, it undoes what was made and falls back to the tour, whose result
// becomes the exit code.
int runWindow(const Options& o, SessionConfig config) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kapwin: no window (%s); making the tour instead\n", SDL_GetError());
        return runTour(config, o.tour.empty() ? "tour" : o.tour) == 0 ? 0 : 1;
    }
    SDL_Window* window = SDL_CreateWindow("Kapwin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                          config.height, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    // Some machines have no accelerated renderer; the software one is tried before giving up on
    // the window.
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // A missing window also leaves renderer null, so this one test covers both failures. The
    // message is printed first because the clean-up calls could replace SDL's last error.
    if (!renderer) {
        std::fprintf(stderr, "kapwin: no window (%s); making the tour instead\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return runTour(config, o.tour.empty() ? "tour" : o.tour) == 0 ? 0 : 1;
    }
    int outW = config.width, outH = config.height;
    // On a high-DPI display the drawable can be larger than the window asked for: a 480x320 window
    // may have 960x640 pixels to draw on.
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    config.width = outW, config.height = outH;  // W and H are the drawable's pixels
    {
        // The enclosing block ends before the renderer and window are destroyed below, so
        // everything built on them goes first. Within it, the session is declared before the
        // sound, the drawing and the recorder, and so outlives them; the lambdas that capture it
        // rely on that.
        Session s(config);
        sdl::MixerSound sound(s.runtime.assets, s.runtime.console, [&s] { return s.host.isSoundOn() == 1; });
        sound.open();
        sound.setMusic(art::sound::theme, [&s] { return s.host.isMusicOn() == 1; });
        sound.updateMusic();
        s.runtime.setSoundPlayer(&sound);
        sdl::Renderer draw(renderer, s.runtime);
        sdl::MouseTouch mouse;
        int winW = 0, winH = 0;
        SDL_GetWindowSize(window, &winW, &winH);
        // The factors turn window coordinates into drawable pixels: a drawable 960 wide on a
        // window 480 wide gives 2. The max keeps a reported size of 0 from dividing by zero.
        mouse.setMapping(float(outW) / float(std::max(1, winW)), float(outH) / float(std::max(1, winH)), winW, winH);
        Recorder recorder;
        // A recording that cannot be opened does not stop the game. In that case, as without
        // --record, the recorder calls below write nothing.
        if (!o.record.empty() && !recorder.open(o.record, config.width, config.height))
            std::fprintf(stderr, "kapwin: cannot write %s; not recording\n", o.record.c_str());
        if (o.play >= 0) {
            // Written before the round starts, with the frame number of that moment. The script's
            // play command makes the same two host calls, so a replay opens on the same venue.
            recorder.command(s.runtime.frameNumber(), "play " + std::to_string(o.play));
            s.host.setCurrentVenue(o.play);
            s.host.startKapwinDada();
        } else {
            recorder.command(s.runtime.frameNumber(), "menu main_menu");
            s.host.loadMenu("main_menu");
        }
        // Fixed steps of 1/60 s, as many as real time asks for: a recording replays frame for frame.
        // Between steps the loop sleeps in the event queue, and it draws only when the picture changed.
        uint64_t last = SDL_GetPerformanceCounter();
        // owed is real time, in seconds, that has passed but has not yet been spent on steps.
        double freq = double(SDL_GetPerformanceFrequency()), owed = 0;
        std::unique_ptr<Camera> camera;
        bool running = true, redraw = true;
        // The digest of the picture last presented, compared below to skip drawing the same one
        // again.
        uint64_t shown = 0;
#ifdef KAP_INSPECTOR
        Inspector inspector(window, renderer);
#endif
        // The order of the tests matters: F1 comes before the inspector, so it can close the
        // panels even while they hold the keyboard, and the inspector comes before everything
        // meant for the game. What changes the game is recorded with the current frame number,
        // which is the frame a replay steps to before doing the same.
        auto handle = [&](const SDL_Event& e) {
            if (e.type == SDL_QUIT) running = false;
#ifdef KAP_INSPECTOR
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
                inspector.toggle();
                redraw = true;
                return;
            }
            // What the inspector takes (a click on its panels) never reaches the game, nor the recording.
            if (inspector.handle(e)) return;
#endif
            // Escape is the phone's back button: it pauses play and asks before quitting on the main menu.
            if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                recorder.command(s.runtime.frameNumber(), "back");
                s.host.backButton();
            }
            if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                recorder.command(s.runtime.frameNumber(), "background");
                s.host.enteringBackground();
                sound.pauseAll();
            }
            // The game itself gets no call here, only the sound does, so there is nothing to
            // record.
            if (e.type == SDL_APP_DIDENTERFOREGROUND) sound.resumeAll();
            if (e.type == SDL_WINDOWEVENT) redraw = true;  // exposed, resized, restored: draw again
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) {
                // A screenshot of what the replay would show at this frame; recorded, so a replay takes it too.
                if (!camera) camera = std::make_unique<Camera>(s);
                std::string name = "window_" + std::to_string(s.runtime.frameNumber()), why;
                if (camera->shoot(o.shots + "/" + name + ".png", why)) std::printf("Screenshot %s/%s.png\n", o.shots.c_str(), name.c_str());
                else std::fprintf(stderr, "kapwin: screenshot: %s\n", why.c_str());
                recorder.command(s.runtime.frameNumber(), "shot " + name);
            }
            // Only events that translate to a touch get in here. The touch is recorded and queued
            // under the same frame number, as no step runs between the two calls.
            if (auto touch = mouse.translate(e)) {
                recorder.touch(s.runtime.frameNumber(), *touch);
                s.runtime.pushTouch(*touch);
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F5) {
                // Texts and data read again, the menu on screen started again; recorded, so a replay does it too.
                recorder.command(s.runtime.frameNumber(), "reload");
                s.host.reloadData();
                redraw = true;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_p) {
                // P taps the round's pause button: as touches, so that a recording replays it too.
                if (ObjectId pause = s.runtime.scene.find("PlayPauseButton")) {
                    // The button is found by tag at the moment of the key press, so P does nothing
                    // on a screen without one. Press and release are both queued at its place on
                    // screen, ahead of the same step.
                    const Vec2 at = s.runtime.scene.worldPosition(pause);
                    for (auto kind : {TouchInput::Kind::Press, TouchInput::Kind::Release}) {
                        const TouchInput t{kind, at.x, at.y};
                        recorder.touch(s.runtime.frameNumber(), t);
                        s.runtime.pushTouch(t);
                    }
                }
            }
        };
        while (running) {
            SDL_Event e;
            // With nothing owed, 1/60 s is 16.67 ms and rounds up to 17. Rounding down would wake
            // the loop just before the step is due, only to find nothing to do.
            int wait = int(std::ceil((kDt - owed) * 1000.0));  // until the next step is due
            // Sleeps until the first event or the time-out; the inner loop then takes whatever
            // else has queued up without waiting.
            if (wait > 0 && SDL_WaitEventTimeout(&e, wait)) handle(e);
            while (running && SDL_PollEvent(&e)) handle(e);
            if (s.host.exitRequested()) running = false;
            if (!running) break;
            uint64_t now = SDL_GetPerformanceCounter();
            // The cap is worth about 15 steps: after a stall of two seconds the game goes on from
            // there and the rest of the time is dropped, rather than being played in one burst.
            owed = std::min(owed + double(now - last) / freq, 0.25);  // after a stall, catch up a little only
            last = now;
            bool stepped = false;
            // Spends whole steps and carries the remainder over: 0.040 s owed gives two steps and
            // leaves about 0.007 s for the next turn.
            while (owed >= kDt) {
                s.step();
                owed -= kDt;
                stepped = true;
            }
            if (stepped) sound.updateMusic();  // the music option may have changed in the step
#ifdef KAP_INSPECTOR
            if (inspector.isOpen()) redraw = true;  // its panels follow the pointer and the game every frame
#endif
            if (!stepped && !redraw) continue;
            uint64_t picture = draw.digest(s.time());
            // redraw skips the comparison because an exposed or restored window needs its picture
            // again even when the game's has not changed.
            if (!redraw && picture == shown) continue;
            draw.draw(s.time());
#ifdef KAP_INSPECTOR
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            // The mouse position is scaled by the same ratios as the touch mapping above, so the
            // Touch tab looks at the point a click would reach. This comes after the game's
            // drawing and before the present, which puts the panels on top.
            inspector.draw(s, {float(mx) * float(outW) / float(std::max(1, winW)), float(my) * float(outH) / float(std::max(1, winH))});
#endif
            SDL_RenderPresent(renderer);
            shown = picture;
            redraw = false;
        }
        // Gone from the screen at once; what follows (the profile, the renderer) takes its time unseen.
        SDL_HideWindow(window);
        recorder.finish(s.runtime.frameNumber());
        if (o.printCalls) printCalls(s);
        // The sound is destroyed before the session when this block ends, so the runtime must let
        // go of its pointer first.
        s.runtime.setSoundPlayer(nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// A variable that is set but empty counts as no display. This reads only the environment; a
// display that is named but cannot be opened is met by the fallback in runWindow.
bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    SessionConfig config = defaultSessionConfig();
    config.echoConsole = true;
    if (o.size) config.width = o.size->first, config.height = o.size->second;
    config.menuScale = o.menuScale;
    // A script, a request for the tour or a missing display each imply headless, without the
    // option itself.
    bool headless = o.headless || !o.script.empty() || o.tourAsked || !haveDisplay();
    // Tested before the tour, so --script wins when both are given.
    if (!o.script.empty()) {
        // Without --profile the path from defaultSessionConfig stays; only the window run below
        // falls back to the player's own profile.
        if (!o.profile.empty()) config.profilePath = o.profile;
        return runScript(o, config);
    }
    if (headless) {
        if (!o.profile.empty()) config.profilePath = o.profile;
        std::string dir = o.tour.empty() ? "tour" : o.tour;
        return runTour(config, dir) == 0 ? 0 : 1;
    }
    config.profilePath = o.profile.empty() ? userProfilePath() : o.profile;
    return runWindow(o, config);
}
