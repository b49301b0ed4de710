#pragma once
// Mouse as touch: the window's mouse events turned into the runtime's touch input.
#include <SDL.h>

#include <optional>

#include "runtime/runtime.h"

namespace kap::sdl {

/// One finger from the left mouse button. Press on button down, Move while held, Release on button up,
/// Cancel when the pointer leaves the window (or the window loses focus) while held.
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
    bool held_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    int windowW_ = 0, windowH_ = 0;
};

}  // namespace kap::sdl
