#pragma once
// Layout helpers every screen uses.
#include <string_view>

#include "art/names.h"  // generated from assets/art_manifest.txt
#include "runtime/runtime.h"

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

/// Lines a text takes at a style, measured without leaving anything in the scene.
inline int measureLines(std::string_view text, const TextStyle& style) { return rt().text.layout(text, style).lineCount(); }

/// How far a wrapped text is raised, in design units, so that it stays centred on its row: not at all
/// for one line, 8 for two, 14 for three or more.
inline float raiseForLines(int lines) { return lines <= 1 ? 0.0f : lines == 2 ? 8.0f : 14.0f; }

}  // namespace kap
