#pragma once
// Messages the runtime itself delivers.
#include "runtime/ids.h"

namespace kap {

/// Per-frame update: on the frame receiver and on every scene object that has a listener.
struct MsgFrameUpdate {
    double time = 0;  // seconds since the previous frame
};

enum class TouchEvent : uint8_t { None, Down, Up, Drag, Cancel };

/// Touch event: on the scene object that carries the touch zone.
struct MsgTouch {
    TouchEvent event = TouchEvent::None;
    float x = 0, y = 0;
    ZoneId zone;
    int finger = 0;
};

/// A tween or plain wait ended: on its action receiver.
struct MsgActionCompleted {};

/// Generic event on a scene object.
struct MsgObjectEvent {};

/// Physics contact on a scene object with a physics shape.
struct MsgContact {
    ObjectId other;
    const char* shapeB = "";
};

}  // namespace kap
