#pragma once
// Swipe list: a tall touch zone that moves an owner's content object up and down under the finger,
// lets it glide on after a flick with decaying speed, stops the glide at the scroll limits, and springs
// the content back when a drag ends beyond a limit.
#include <functional>
#include <memory>
#include <optional>

#include "runtime/runtime.h"

namespace kap {

struct SwipeSpec {
    float width = 0, height = 0;  // the zone, in pixels
    Layer layer = Layer::HUD;     // stored, not used
    int priority = 50;
    ObjectId objects;             // the owner's content object: its y follows the list's
    std::optional<float> xPos;    // default 0
    std::optional<float> yPos;    // default H/2
};

class SwipeComponent {
public:
    static constexpr float kFriction = 0.96f;       // per frame step
    static constexpr float kStopSpeed = 0.08f;      // pixels per frame step
    static constexpr int kFlingResetFrames = 6;     // a finger held still this long before release gives no flick
    static constexpr double kSpringBackSeconds = 0.5;

    /// `new`: both limits at H/2, the zone at `priority` with its top edge H/2 above the list's y, and
    /// the input loop started as an independent task.
    static std::shared_ptr<SwipeComponent> create(const SwipeSpec& spec);
    /// Destroys the object tagged "SwipeComponent" (the first one found).
    static void destroy();

    void setUpperLimit(float y) { upperLimit = y; }
    void setLowerLimit(float y) { lowerLimit = y; }
    /// Called after every frame step; does nothing unless replaced.
    std::function<void()> tick;

    ObjectId obj;          // tagged "SwipeComponent"; carries the zone; its y is the scroll position
    ObjectId gameobjects;  // the owner's content object
    float upperLimit = 0;  // smallest y: scrolled up as far as it goes
    float lowerLimit = 0;  // largest y: at rest at its start
    Layer layer = Layer::HUD;
    int priority = 50;
    ZoneId zone;

    // Input loop state.
    float velocity = 0;
    bool dragging = false;
    float lastDragStep = 0;
    float lastTouchY = 0;
    int framesSinceDrag = 0;

private:
    static Task inputLoop(std::shared_ptr<SwipeComponent> self);
    Task released();
    void frameStep();
    void moveBy(float dy);
};

using SwipePtr = std::shared_ptr<SwipeComponent>;

/// The owners' rules: the zone is a whole number of screens high, at least one, ...
float swipeZoneHeight(float totalHeight, float screenHeight);
/// ... and the list scrolls up until its last `allowance` pixels show, never past its start.
float swipeUpperLimit(float totalHeight, float allowance, float screenHeight);

}  // namespace kap
