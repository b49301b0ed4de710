#pragma once
// Pages of the host's own, drawn in front of every screen: the payment sheet and the offer wall stand in
// for the platform's, and the round's pause button is the host's too. One builder for all of them, from
// the generated art names, with buttons held by handle (a page never finds its parts by tag).
#include <string>

#include "art/names.h"
#include "runtime/runtime.h"

namespace kap {

/// A page: a darkened full-screen cover that takes every touch, a box and a message at the centre.
class HostPage {
public:
    /// In front of every screen's popup (the frontmost popups start at priority 10).
    static constexpr int kPriority = 3;

    HostPage(Runtime& rt, float scale) : rt_(rt), s_(scale) {}
    /// Opens the page tagged `tag` with `box` and `text`; returns its root.
    ObjectId open(const char* tag, art::Frame box, const std::string& text);
    /// A labelled button on the page at `at` (pixels from its centre), tagged so that tests and input
    /// scripts can tap it; the page's owner holds the handle.
    ObjectId addButton(art::Frame frame, const std::string& label, Vec2 at, const char* tag);
    /// Writes `text` into the page's message.
    void setText(const std::string& text);
    ObjectId root() const { return root_; }

private:
    Runtime& rt_;
    float s_;
    ObjectId root_;
    GraphicId message_;
};

/// A button of the host's own outside any page (the round's pause button): `frame` at `at` with a square
/// zone of `zoneSide` pixels, both at `priority` on `layer`.
ObjectId hostButton(Runtime& rt, const char* tag, art::Frame frame, Vec2 at, float scale, float zoneSide, Layer layer, int priority);

}  // namespace kap
