#pragma once
// Layout helpers every screen uses.
#include "art/names.h"  // generated from assets/art_manifest.txt
#include "runtime/scene.h"

namespace kap {

/// A frame of the art manifest on an object.
GraphicId addFrame(ObjectId object, art::Frame frame, const GraphicStyle& style);

/// Design units: the screens are laid out for a 480 x 320 screen and scaled by the menu scale, so a
/// length written `u(140)` is 140 at scale 1 and 280 at scale 2. A length that must stay in pixels is
/// written as a plain number, with a comment saying why.
struct Units {
    float s = 1;
    float operator()(float v) const { return v * s; }
    Vec2 operator()(float x, float y) const { return {x * s, y * s}; }
    /// A uniform scale of `k` design units.
    Vec2 scale(float k = 1) const { return {k * s, k * s}; }
};

}  // namespace kap
