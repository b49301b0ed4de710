// Mouse as touch: synthetic SDL events through the window backend's translation, and on into the runtime.
#include <gtest/gtest.h>

#include "app/session.h"
#include "platform/sdl/input.h"

namespace kap::test {
namespace {

// Coordinates are in window units, as SDL reports them; the mapping under test turns them into
// drawable pixels.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x, e.button.y = y;
    return e;
}
// The state field stays zero, so the event itself says no button is held: a Move can only come
// from a press the translator saw earlier.
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    return e;
}
SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// The names are indexed by the kind's value, so they must stay in the order of the enum. A Cancel
// is written without a position, and fractions are cut off.
std::string describe(const std::optional<TouchInput>& t) {
    if (!t) return "-";
    static const char* names[] = {"Press", "Move", "Release", "Cancel"};
    std::string s = names[int(t->kind)];
    if (t->kind != TouchInput::Kind::Cancel) s += " " + std::to_string(int(t->x)) + "," + std::to_string(int(t->y));
    return s;
}

// One translator runs through the whole table, so each step depends on the ones before it. With a
// scale of 2 a press at 10,20 gives 20,40; x = 250 lies past the 240-wide window and ends the
// touch.
TEST(MouseTouch, MapsButtonMotionAndLeavingToTouches) {
    sdl::MouseTouch mouse;
    mouse.setMapping(2, 2, 240, 160);  // a 240 x 160 window on a 480 x 320 drawable
    struct Step {
        SDL_Event event;
        const char* gives;
    } steps[] = {
        {motion(10, 10), "-"},  // hovering is not touching
        {button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), "-"},
        {button(SDL_MOUSEBUTTONDOWN, 10, 20), "Press 20,40"},
        {button(SDL_MOUSEBUTTONDOWN, 10, 20), "-"},  // a second down while held
        {motion(15, 25), "Move 30,50"},
        {button(SDL_MOUSEBUTTONUP, 15, 25, SDL_BUTTON_RIGHT), "-"},
        {button(SDL_MOUSEBUTTONUP, 16, 26), "Release 32,52"},
        {button(SDL_MOUSEBUTTONUP, 16, 26), "-"},  // no touch left to end
        {button(SDL_MOUSEBUTTONDOWN, 100, 100), "Press 200,200"},
        {window(SDL_WINDOWEVENT_LEAVE), "Cancel"},
        {motion(101, 101), "-"},
        {button(SDL_MOUSEBUTTONUP, 101, 101), "-"},  // the touch was cancelled
        {button(SDL_MOUSEBUTTONDOWN, 200, 100), "Press 400,200"},
        {motion(250, 100), "Cancel"},  // dragged out of the window while SDL keeps reporting motion
        {button(SDL_MOUSEBUTTONDOWN, 5, 5), "Press 10,10"},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), "Cancel"},
        {window(SDL_WINDOWEVENT_LEAVE), "-"},
    };
    int i = 0;
    for (auto& s : steps) EXPECT_EQ(describe(mouse.translate(s.event)), s.gives) << "step " << i++;
}

TEST(MouseTouch, AClickOnSettingsAsksTheHostForTheOptions) {
    app::Session s(app::defaultSessionConfig());
    sdl::MouseTouch mouse;
    mouse.setMapping(1, 1, 480, 320);
    s.host.loadMenu("main_menu");
    s.steps(120);  // the entrance has ended
    for (auto e : {motion(430, 40), button(SDL_MOUSEBUTTONDOWN, 430, 40), motion(431, 41), button(SDL_MOUSEBUTTONUP, 431, 41)}) {
        // Not every event yields a touch: the first motion, with nothing held, gives none, yet
        // still takes a frame.
        if (auto t = mouse.translate(e)) s.runtime.pushTouch(*t);
        s.step();
    }
    s.step();
    EXPECT_TRUE(s.host.called("loadMenu options"));
}

// Starts on the same point as the click above. x = 470 is still inside the 480-wide window and
// moves the touch; 500 is outside and cancels it, so the button-up that follows yields no Release.
TEST(MouseTouch, ADragOffAButtonCancelsItsPress) {
    app::Session s(app::defaultSessionConfig());
    sdl::MouseTouch mouse;
    mouse.setMapping(1, 1, 480, 320);
    s.host.loadMenu("main_menu");
    // Without this wait a press could miss a button still coming in, and the check for no call
    // would pass for the wrong reason.
    s.steps(120);
    for (auto e : {button(SDL_MOUSEBUTTONDOWN, 430, 40), motion(470, 40), motion(500, 40), button(SDL_MOUSEBUTTONUP, 500, 40)}) {
        if (auto t = mouse.translate(e)) s.runtime.pushTouch(*t);
        s.step();
    }
    // Gives a late call time to show up before its absence is checked.
    s.steps(2);
    EXPECT_FALSE(s.host.called("loadMenu options"));
}

}  // namespace
}  // namespace kap::test
