#pragma once
// Swipe list: makes a vertical list scroll under the finger. The owner builds its items under one content
// object; the swipe list's own object carries a tall touch zone, follows every drag, glides on after a
// flick with decaying speed, stops the glide at the limits and springs back when a drag ends past one.
// Its y is the scroll position, copied to the content object on every frame step.
#include <functional>
#include <memory>
#include <optional>

#include "runtime/runtime.h"
#include "scripts/ui/Context.h"

namespace kap {

struct SwipeSpec {
    float width = 0, height = 0;  // of the zone, in pixels
    Layer layer = Layer::HUD;     // kept, not used
    int priority = 50;
    ObjectId content;             // moved with the list
    std::optional<Vec2> at;       // default (0, H/2)
};

class SwipeComponent {
public:
    static std::shared_ptr<SwipeComponent> create(const ScreenContext& ctx, const SwipeSpec& spec);
    explicit SwipeComponent(const ScreenContext& ctx) : ctx_(ctx) {}

    static constexpr float kFriction = 0.96f;      // per frame step
    static constexpr float kStopSpeed = 0.08f;     // pixels per frame step
    static constexpr int kFlingReset = 6;          // frame steps without a drag event before release
    static constexpr double kSpringSeconds = 0.5;  // back ease-out

    void setUpperLimit(float y) { upperLimit = y; }
    void setLowerLimit(float y) { lowerLimit = y; }
    /// Removes the list's object (and so its zone); the content stays where it is.
    void destroy();

    ObjectId obj;          // tagged "SwipeComponent"
    ObjectId gameobjects;  // the content
    float upperLimit = 0;  // smallest y: the list scrolled up as far as it goes
    float lowerLimit = 0;  // largest y: the list at rest
    Layer layer = Layer::HUD;
    int priority = 50;
    ZoneId zone;  // on obj
    /// A touch that went down and up without moving the list (less than a few pixels): the owner's items
    /// under the point can take it as a tap. Never waits.
    std::function<void(Vec2 at)> onTap;

    float velocity = 0;

private:
    static Task inputLoop(std::shared_ptr<SwipeComponent> self);
    /// Tweens the content back to `limit`, waits, then sets the list there.
    Task springBack(float limit);
    void moveBy(float dy);

    ScreenContext ctx_;
    bool dragging_ = false;
    float lastDragStep_ = 0;
    float lastTouchY_ = 0;
    int framesSinceDrag_ = 0;
    Vec2 downAt_;
    float travelled_ = 0;
};

using SwipePtr = std::shared_ptr<SwipeComponent>;

/// The owners' rules: the zone is a whole number of screens high, at least one, ...
float swipeZoneHeight(float totalHeight, float screenHeight);
/// ... and the list scrolls up until its last `allowance` pixels show, never past its start.
float swipeUpperLimit(float totalHeight, float allowance, float screenHeight);

}  // namespace kap
