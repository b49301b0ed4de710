/*
 * Steers a running game back to its main menu by tapping, one round at a time. Each round lists
 * the zones a tap can reach now, ranks them by how directly they lead home, and taps one of the
 * lowest rank. The list is rebuilt every round, since the last tap may have changed the scene. The
 * walk ends early once an object named MainMenu exists or nothing is left to tap.
 */
#include "tests/reach_main_menu.h"

#include <algorithm>

namespace kap::test {
namespace {

bool hasFrame(const Scene& scene, ObjectId o, std::string_view frame) {
    for (GraphicId g : scene.graphics(o))
        if (scene.frameName(g) == frame) return true;
    return false;
}

// The first match wins, so order matters. A buttonYes counts as 2 only while a QuitGamePrompt
// exists; otherwise it falls through, to 3 if it shows btn_close and else to 9.
int rankOf(const Scene& scene, ObjectId owner) {
    const std::string tag(scene.tag(owner));
    if (tag == "buttonMainMenu") return 0;
    if (tag == "homeButton" || hasFrame(scene, owner, "btn_home_small")) return 1;
    if (tag == "buttonYes" && scene.find("QuitGamePrompt")) return 2;
    if (hasFrame(scene, owner, "btn_close")) return 3;
    if (tag == "buttonNo") return 4;
    if (tag == "PlayPauseButton") return 5;
    return 9;
}

}  // namespace

std::vector<Tappable> tappables(const Runtime& runtime) {
    const Scene& scene = runtime.scene;
    const float W = float(runtime.width()), H = float(runtime.height());
    std::vector<Tappable> out;
    for (ZoneId z : scene.enabledZones()) {
        const Rect r = scene.zoneRect(z);
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        if (c.x < 0 || c.y < 0 || c.x >= W || c.y >= H) continue;
        // A zone with another in front of its centre is dropped, even if its edges could still be
        // tapped.
        if (scene.zoneAt(c.x, c.y) != z) continue;
        out.push_back({z, c, rankOf(scene, scene.zone(z)->owner)});
    }
    return out;
}

const char* reachedName(Reached r) {
    switch (r) {
        case Reached::MainMenu: return "the main menu";
        case Reached::NothingLeft: return "nothing left to tap";
        case Reached::Stuck: return "stuck";
    }
    return "?";
}

Reached reachMainMenu(Runtime& runtime, const std::function<void(Vec2)>& tap, const std::function<void(double)>& run,
                      int maxTaps) {
    // The fixed seed makes the choice among equals repeat from run to run.
    std::minstd_rand rng(7);
    run(2.0);  // whatever was under way ends first
    for (int i = 0; i < maxTaps; ++i) {
        if (runtime.scene.find("MainMenu")) return Reached::MainMenu;
        std::vector<Tappable> options = tappables(runtime);
        if (options.empty()) return Reached::NothingLeft;
        // The list is not empty here, so the result can be dereferenced. Ranks 9, 3, 3 give 3, and
        // the two threes stay, which also keeps the modulo below from dividing by zero.
        const int best = std::min_element(options.begin(), options.end(), [](auto& a, auto& b) { return a.rank < b.rank; })->rank;
        std::erase_if(options, [best](const Tappable& t) { return t.rank != best; });
        tap(options[rng() % options.size()].at);
        run(2.0);
    }
    // The loop looks before each tap, so a menu opened by the last one is seen only here.
    return runtime.scene.find("MainMenu") ? Reached::MainMenu : Reached::Stuck;
}

}  // namespace kap::test
