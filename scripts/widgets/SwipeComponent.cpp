#include "scripts/widgets/SwipeComponent.h"

#include <cmath>


namespace kap {

// One resumption may see a touch event and a frame step together:
//
//   touch     Down     dragging; velocity and the last drag step 0
//             Drag     list and content move by the finger's step (no limits while dragging); the
//                      first Drag of a touch whose Down went unseen (during a spring back) starts it
//             Up       past a limit: spring back (0.5 s, touches unseen meanwhile), else glide at the
//                      last drag step; this resumption's frame step is dropped. Barely moved: onTap.
//                      Without a drag: past a limit, spring back
//             Cancel   past a limit: spring back; else stay
//   frame     gliding  velocity × 0.96 while above 0.08; stopped at a limit it crosses
//             holding  more than 6 steps without a drag event: no glide on release
//             always   content y = list y

std::shared_ptr<SwipeComponent> SwipeComponent::create(const ScreenContext& ctx, const SwipeSpec& spec) {
    auto& scene = ctx.runtime.scene;
    const float H = ctx.H;
    auto sw = std::make_shared<SwipeComponent>(ctx);
    sw->upperLimit = sw->lowerLimit = H / 2;
    sw->layer = spec.layer;
    sw->priority = spec.priority;
    sw->gameobjects = spec.content;
    sw->obj = scene.create("SwipeComponent");
    scene.setPosition(sw->obj, spec.at.value_or(Vec2{0, H / 2}));
    // Anchored at (0, H/2) of the zone: at rest the zone's top is the screen's top, its left edge x = 0.
    const float anchorY = spec.height > 0 ? (H / 2) / spec.height : 0.5f;
    sw->zone = scene.addZone(sw->obj, spec.width, spec.height, spec.priority, {0, anchorY});
    ctx.runtime.sched.spawn(inputLoop(sw));
    return sw;
}

void SwipeComponent::destroy() { ctx_.runtime.scene.destroy(obj); }

void SwipeComponent::moveBy(float dy) {
    auto& scene = ctx_.runtime.scene;
    scene.move(obj, 0, dy);
    scene.move(gameobjects, 0, dy);
}

Task SwipeComponent::springBack(float limit) {
    auto& scene = ctx_.runtime.scene;
    velocity = 0;
    co_await waitForAction(ctx_.runtime.actions.moveBy(gameobjects, 0, limit - scene.position(gameobjects).y, kSpringSeconds, Ease::BackOut));
    scene.setPosition(obj, {0, limit});
}

Task SwipeComponent::inputLoop(std::shared_ptr<SwipeComponent> self) {
    auto& scene = self->ctx_.runtime.scene;
    // A touch that moved the list less than this is a tap.
    const float tapSlop = self->ctx_.u(8);
    for (;;) {
        MsgTouch touch;
        bool step = false;
        auto input = wait(kap::on<MsgTouch>(self->obj,
                                            [&touch](const MsgTouch& m) {
                                                touch = m;
                                                return true;
                                            }),
                          kap::on<MsgFrameUpdate>(self->obj, [&step](const MsgFrameUpdate&) {
                              step = true;
                              return true;
                          }));
        co_await input;
        SwipeComponent& sw = *self;
        const float y = scene.position(sw.obj).y;
        switch (touch.event) {
            case TouchEvent::Down:
                sw.dragging_ = true;
                sw.lastTouchY_ = touch.y;
                sw.velocity = 0;
                sw.lastDragStep_ = 0;
                sw.downAt_ = {touch.x, touch.y};
                sw.travelled_ = 0;
                break;
            case TouchEvent::Drag: {
                if (!sw.dragging_) {
                    // Its Down came while the list sprang back: the drag starts here, and is no tap.
                    sw.dragging_ = true;
                    sw.lastTouchY_ = touch.y;
                    sw.velocity = 0;
                    sw.lastDragStep_ = 0;
                    sw.framesSinceDrag_ = 0;
                    sw.downAt_ = {touch.x, touch.y};
                    sw.travelled_ = tapSlop;
                    break;
                }
                const float dragStep = sw.lastTouchY_ - touch.y;
                sw.lastTouchY_ = touch.y;
                sw.moveBy(-dragStep);
                sw.lastDragStep_ = dragStep;
                sw.framesSinceDrag_ = 0;
                sw.travelled_ += std::fabs(dragStep);
                break;
            }
            case TouchEvent::Up:
                if (!sw.dragging_) {
                    // A touch that began elsewhere: nothing to glide, but never left past a limit.
                    if (y < sw.upperLimit) co_await sw.springBack(sw.upperLimit);
                    else if (y > sw.lowerLimit) co_await sw.springBack(sw.lowerLimit);
                    break;
                }
                sw.dragging_ = false;
                step = false;
                if (y < sw.upperLimit) {
                    co_await sw.springBack(sw.upperLimit);
                } else if (y > sw.lowerLimit) {
                    co_await sw.springBack(sw.lowerLimit);
                } else {
                    sw.velocity = sw.lastDragStep_;
                    if (sw.travelled_ < tapSlop && std::fabs(touch.y - sw.downAt_.y) < tapSlop) {
                        sw.velocity = 0;
                        if (auto handler = sw.onTap) handler({touch.x, touch.y});
                    }
                }
                break;
            case TouchEvent::Cancel:
                sw.dragging_ = false;
                if (y < sw.upperLimit) co_await sw.springBack(sw.upperLimit);
                else if (y > sw.lowerLimit) co_await sw.springBack(sw.lowerLimit);
                break;
            case TouchEvent::None: break;
        }
        if (!step || !scene.alive(sw.obj)) continue;
        if (!sw.dragging_) {
            sw.velocity *= kFriction;
            if (std::fabs(sw.velocity) > kStopSpeed) {
                const float now = scene.position(sw.obj).y;
                if (now < sw.upperLimit) {
                    sw.velocity = 0;
                    scene.setPosition(sw.obj, {0, sw.upperLimit});
                } else if (now > sw.lowerLimit) {
                    sw.velocity = 0;
                    scene.setPosition(sw.obj, {0, sw.lowerLimit});
                } else {
                    scene.move(sw.obj, 0, -sw.velocity);
                }
            } else {
                sw.velocity = 0;
            }
        } else if (++sw.framesSinceDrag_ > kFlingReset) {
            sw.velocity = 0;
            sw.lastDragStep_ = 0;
        }
        const Vec2 content = scene.position(sw.gameobjects);
        scene.setPosition(sw.gameobjects, {content.x, scene.position(sw.obj).y});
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
