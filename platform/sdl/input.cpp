#include "platform/sdl/input.h"

#include <algorithm>

namespace kap::sdl {

std::optional<TouchInput> MouseTouch::finger(const SDL_Event& e) {
    const SDL_FingerID id = e.tfinger.fingerId;
    auto it = std::find(fingers_.begin(), fingers_.end(), id);
    if (e.type == SDL_FINGERDOWN && it == fingers_.end()) {
        // A free place first: numbers stay small however many touches come and go.
        it = std::find(fingers_.begin(), fingers_.end(), SDL_FingerID(-1));
        if (it == fingers_.end()) it = fingers_.insert(fingers_.end(), id);
        else *it = id;
    }
    if (it == fingers_.end()) return std::nullopt;  // a finger we never saw come down
    const int number = int(it - fingers_.begin()) + 1;
    const float x = e.tfinger.x * float(windowW_) * scaleX_, y = e.tfinger.y * float(windowH_) * scaleY_;
    TouchInput::Kind kind = TouchInput::Kind::Move;
    if (e.type == SDL_FINGERDOWN) kind = TouchInput::Kind::Press;
    if (e.type == SDL_FINGERUP) {
        kind = TouchInput::Kind::Release;
        *it = SDL_FingerID(-1);
    }
    return TouchInput{kind, x, y, number};
}

std::optional<TouchInput> MouseTouch::translate(const SDL_Event& e) {
    auto at = [&](TouchInput::Kind kind, int x, int y) { return TouchInput{kind, float(x) * scaleX_, float(y) * scaleY_}; };
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) return finger(e);
    // SDL also reports a touch as the mouse: the finger events above have it already.
    if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
    if (e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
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
