#include "platform/sdl/input.h"

namespace kap::sdl {

std::optional<TouchInput> MouseTouch::translate(const SDL_Event& e) {
    auto at = [&](TouchInput::Kind kind, int x, int y) { return TouchInput{kind, float(x) * scaleX_, float(y) * scaleY_}; };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || held_) return std::nullopt;
        held_ = true;
        return at(TouchInput::Kind::Press, e.button.x, e.button.y);
    case SDL_MOUSEMOTION:
        if (!held_) return std::nullopt;
        // While the button is held SDL keeps reporting motion outside the window: that is leaving it.
        if (windowW_ > 0 && (e.motion.x < 0 || e.motion.y < 0 || e.motion.x >= windowW_ || e.motion.y >= windowH_)) {
            held_ = false;
            return TouchInput{TouchInput::Kind::Cancel, 0, 0};
        }
        return at(TouchInput::Kind::Move, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !held_) return std::nullopt;
        held_ = false;
        return at(TouchInput::Kind::Release, e.button.x, e.button.y);
    case SDL_WINDOWEVENT:
        if ((e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) && held_) {
            held_ = false;
            return TouchInput{TouchInput::Kind::Cancel, 0, 0};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace kap::sdl
