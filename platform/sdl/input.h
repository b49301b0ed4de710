#pragma once
// Mouse as touch: the window's mouse events turned into the runtime's touch input.
#include <SDL.h>

#include <optional>
#include <vector>

#include "runtime/runtime.h"

namespace kap::sdl {

/// The left mouse button as finger 0: Press on button down, Move while held, Release on button up,
/// Cancel when the pointer leaves the window (or the window loses focus) while held. A touch screen's
/// fingers are fingers 1, 2, ... in the order they came down (the mouse events SDL makes from them are
/// left out, so a finger is never seen twice).
///
///   event                         held   gives
///   left button down              no     Press (x, y)   then held
///   motion inside the window      yes    Move (x, y)
///   motion (not held)             no     nothing
///   left button up                yes    Release (x, y) then not held
///   leave / focus lost / outside  yes    Cancel         then not held
///   left button up after Cancel   no     nothing
class MouseTouch {
public:
    /// Window pixels to screen pixels (they differ on high-density displays); `windowW/H` bound the window.
    void setMapping(float scaleX, float scaleY, int windowW, int windowH) {
        scaleX_ = scaleX, scaleY_ = scaleY, windowW_ = windowW, windowH_ = windowH;
    }
    std::optional<TouchInput> translate(const SDL_Event& event);
    bool held() const { return held_; }

private:
    std::optional<TouchInput> finger(const SDL_Event& event);
    bool held_ = false;
    std::vector<SDL_FingerID> fingers_;  // down now; a finger's number is its place here + 1
    float scaleX_ = 1, scaleY_ = 1;
    int windowW_ = 0, windowH_ = 0;
};

}  // namespace kap::sdl
