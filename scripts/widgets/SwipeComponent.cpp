#include "scripts/widgets/SwipeComponent.h"

#include <cmath>

namespace kap {

// Input loop, one resumption per touch event or frame step (both may come before one resumption):
//
//   event    dragging   what happens
//   Down     on         velocity 0, last drag step 0, last touch y noted
//   Drag     -          list and content move with the finger (no limit while dragging); the step is noted
//   Up       off        beyond a limit: spring back in 0.5 s (touches unseen meanwhile); else velocity =
//                       last drag step (a flick); this resumption's frame step is dropped
//   Cancel   off        beyond a limit: spring back as for Up; else nothing (no flick)
//   frame    off        velocity × 0.96; above 0.08: stop at a limit crossed, else glide; else velocity 0
//   frame    on         counted; after more than 6 without a drag event, no flick on release
//   frame    either     content y = list y, then tick

std::shared_ptr<SwipeComponent> SwipeComponent::create(const SwipeSpec& spec) {
    auto& r = rt();
    auto& scene = r.scene;
    const float H = float(r.height());
    auto sw = std::make_shared<SwipeComponent>();
    sw->upperLimit = sw->lowerLimit = H / 2;
    sw->layer = spec.layer;
    sw->priority = spec.priority;
    sw->gameobjects = spec.objects;
    sw->obj = scene.create("SwipeComponent");
    scene.setPosition(sw->obj, {spec.xPos.value_or(0), spec.yPos.value_or(H / 2)});
    // Anchored at (0, H/2) of the zone: with the list at y = H/2 the zone starts at the screen's top-left.
    const float height = std::max(spec.height, 1.0f);
    sw->zone = scene.addZone(sw->obj, spec.width, height, spec.priority, {0, (H / 2) / height});
    r.sched.spawn(inputLoop(sw));
    return sw;
}

void SwipeComponent::destroy() {
    auto& scene = rt().scene;
    scene.destroy(scene.find("SwipeComponent"));
}

void SwipeComponent::moveBy(float dy) {
    auto& scene = rt().scene;
    Vec2 p = scene.position(obj);
    scene.setPosition(obj, {p.x, p.y + dy});
    Vec2 c = scene.position(gameobjects);
    scene.setPosition(gameobjects, {c.x, c.y + dy});
}

Task SwipeComponent::released() {
    auto& scene = rt().scene;
    const float y = scene.position(obj).y;
    const bool above = y < upperLimit, below = y > lowerLimit;
    if (!above && !below) co_return;
    velocity = 0;
    const float limit = above ? upperLimit : lowerLimit;
    const float contentY = scene.position(gameobjects).y;
    co_await waitForAction(rt().actions.moveBy(gameobjects, 0, limit - contentY, kSpringBackSeconds, Ease::BackOut));
    scene.setPosition(obj, {0, limit});
}

void SwipeComponent::frameStep() {
    auto& scene = rt().scene;
    if (!dragging) {
        velocity *= kFriction;
        if (std::fabs(velocity) > kStopSpeed) {
            const float y = scene.position(obj).y;
            if (y < upperLimit) {
                velocity = 0;
                scene.setPosition(obj, {0, upperLimit});
            } else if (y > lowerLimit) {
                velocity = 0;
                scene.setPosition(obj, {0, lowerLimit});
            } else {
                Vec2 p = scene.position(obj);
                scene.setPosition(obj, {p.x, p.y - velocity});
            }
        } else {
            velocity = 0;
        }
    } else if (++framesSinceDrag > kFlingResetFrames) {
        velocity = 0;
        lastDragStep = 0;
    }
    Vec2 c = scene.position(gameobjects);
    scene.setPosition(gameobjects, {c.x, scene.position(obj).y});
    if (tick) tick();
}

Task SwipeComponent::inputLoop(std::shared_ptr<SwipeComponent> self) {
    for (;;) {
        TouchEvent event = TouchEvent::None;
        float touchY = 0;
        bool frameDue = false;
        auto input = wait(on<MsgTouch>(self->obj,
                                       [&event, &touchY](const MsgTouch& m) {
                                           event = m.event;
                                           touchY = m.y;
                                           return true;
                                       }),
                          on<MsgFrameUpdate>(self->obj, [&frameDue](const MsgFrameUpdate&) {
                              frameDue = true;
                              return true;
                          }));
        co_await input;
        SwipeComponent& s = *self;
        switch (event) {
            case TouchEvent::Down:
                s.dragging = true;
                s.lastTouchY = touchY;
                s.velocity = 0;
                s.lastDragStep = 0;
                break;
            case TouchEvent::Drag: {
                const float step = s.lastTouchY - touchY;
                s.lastTouchY = touchY;
                s.moveBy(-step);  // a finger moving up moves the list up
                s.lastDragStep = step;
                s.framesSinceDrag = 0;
                break;
            }
            case TouchEvent::Up: {
                s.dragging = false;
                frameDue = false;
                const float y = rt().scene.position(s.obj).y;
                if (y < s.upperLimit || y > s.lowerLimit) co_await s.released();
                else s.velocity = s.lastDragStep;
                break;
            }
            case TouchEvent::Cancel:
                s.dragging = false;
                co_await s.released();
                break;
            case TouchEvent::None: break;
        }
        if (frameDue) s.frameStep();
    }
}

float swipeZoneHeight(float totalHeight, float screenHeight) {
    if (screenHeight <= 0) return 0;
    return std::max(screenHeight, screenHeight * std::ceil(totalHeight / screenHeight));
}

float swipeUpperLimit(float totalHeight, float allowance, float screenHeight) {
    return std::min(screenHeight / 2, screenHeight / 2 - (totalHeight - allowance));
}

}  // namespace kap
