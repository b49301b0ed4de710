/*
 * Builds the host's pop-up pages from scene objects: open() centres a root holding the cover, box
 * and message, and addButton() attaches buttons to that root. Call open() first, because
 * addButton() and setText() use the handles it stores. Lower priority numbers are nearer the
 * front: cover 3, box 2, message and button art 1, button labels 0.
 */
#include "host/reference/host_page.h"

namespace kap {

namespace {
constexpr const char* kFont = "vorlan_font_description";
}  // namespace

ObjectId HostPage::open(const char* tag, art::Frame box, const std::string& text) {
    auto& scene = rt_.scene;
    const float W = float(rt_.width()), H = float(rt_.height());
    root_ = scene.create(tag);
    scene.setPosition(root_, {W / 2, H / 2});
    GraphicId fade = scene.addImage(root_, art::image::menu_bg_background, {.layer = Layer::POPUP, .priority = kPriority, .alpha = 200});
    // Each axis on its own, so that the cover fills a screen of any aspect.
    if (const Vec2 size = scene.naturalSize(fade); size.x > 0 && size.y > 0) scene.setGraphicScale(fade, {W / size.x, H / size.y});
    scene.addZone(root_, W, H, kPriority);  // nothing beneath is touched while the page is up
    scene.addFrame(root_, box.sheet, box.name, {.layer = Layer::POPUP, .priority = kPriority - 1, .scale = {s_, s_}});
    // Wrap width and offset are design units times s_: at s_ = 2 the text wraps at 640 pixels.
    message_ = scene.addText(root_, text, {.font = kFont, .scale = 0.5f * s_, .wrapWidth = 320 * s_},
                             {.layer = Layer::POPUP, .priority = kPriority - 2, .offset = {0, -30 * s_}});
    return root_;
}

ObjectId HostPage::addButton(art::Frame frame, const std::string& label, Vec2 at, const char* tag) {
    auto& scene = rt_.scene;
    const ObjectId b = scene.create(tag, root_);
    scene.setPosition(b, at);
    const GraphicId g = scene.addFrame(b, frame.sheet, frame.name, {.layer = Layer::POPUP, .priority = kPriority - 2, .scale = {s_, s_}});
    scene.addText(b, label, {.font = kFont, .scale = 0.5f * s_}, {.layer = Layer::POPUP, .priority = kPriority - 3});
    const Vec2 size = scene.naturalSize(g);
    // The zone must match the scaled art, so a 100x40 frame at s_ = 1.5 gets 150x60. Its priority
    // puts it ahead of the cover's full-screen zone.
    scene.addZone(b, size.x * s_, size.y * s_, kPriority - 2);
    return b;
}

void HostPage::setText(const std::string& text) { rt_.scene.setText(message_, text); }

// Created without a parent, so it belongs to no page root. Only the art is scaled; zoneSide is
// used as given.
ObjectId hostButton(Runtime& rt, const char* tag, art::Frame frame, Vec2 at, float scale, float zoneSide, Layer layer, int priority) {
    auto& scene = rt.scene;
    const ObjectId button = scene.create(tag);
    scene.setPosition(button, at);
    scene.addFrame(button, frame.sheet, frame.name, {.layer = layer, .priority = priority, .scale = {scale, scale}});
    scene.addZone(button, zoneSide, zoneSide, priority);
    return button;
}

}  // namespace kap
