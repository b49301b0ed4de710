#include "scripts/widgets/ToggleButton.h"

namespace kap {

// Input loop of the checkbox, one resumption per touch event; no pressed look, click or spam delay:
//
//   event            isDown   state
//   Down             set      -
//   Cancel           clear    -
//   Up, isDown       clear    toggle: flipped, then onToggle
//   Up, not isDown   -        -   (a touch that began elsewhere)
//   Drag             -        -

std::shared_ptr<ToggleButton> ToggleButton::create(const ToggleSpec& spec) {
    auto t = std::make_shared<ToggleButton>();
    auto& scene = rt().scene;
    t->layer = spec.layer;
    t->priority = spec.priority;
    t->scale = spec.scale;
    t->gameobject = scene.create();
    const GraphicStyle st{.layer = spec.layer, .priority = spec.priority, .scale = {spec.scale, spec.scale}};
    t->onSprite = scene.addFrame(t->gameobject, spec.sheet, spec.onFrame, st);
    t->offSprite = scene.addFrame(t->gameobject, spec.sheet, spec.offFrame, st);
    const Vec2 size = scene.naturalSize(t->onSprite);
    t->touch = scene.addZone(t->gameobject, size.x * spec.scale, size.y * spec.scale, spec.priority);
    t->showState();
    rt().sched.spawn(inputLoop(t));
    return t;
}

void ToggleButton::showState() {
    rt().scene.setVisible(onSprite, on);
    rt().scene.setVisible(offSprite, !on);
}

void ToggleButton::toggle() {
    on = !on;
    showState();
    // A copy: the handler may replace itself.
    if (auto handler = onToggle) handler(*this);
}

void ToggleButton::updateToggle(bool state) {
    on = state;
    showState();
}

Task ToggleButton::inputLoop(std::shared_ptr<ToggleButton> self) {
    for (;;) {
        TouchEvent event = TouchEvent::None;
        auto input = wait(kap::on<MsgTouch>(self->gameobject, [&event](const MsgTouch& m) {
            event = m.event;
            return true;
        }));
        co_await input;
        switch (event) {
            case TouchEvent::Down: self->isDown = true; break;
            case TouchEvent::Cancel: self->isDown = false; break;
            case TouchEvent::Up:
                if (!self->isDown) break;
                self->isDown = false;
                self->toggle();
                break;
            case TouchEvent::Drag:
            case TouchEvent::None: break;
        }
    }
}

std::shared_ptr<MenuTab> MenuTab::create(Layer layer, int priority, ObjectId parent, Vec2 at) {
    auto t = std::make_shared<MenuTab>();
    auto& scene = rt().scene;
    t->layer = layer;
    t->priority = priority;
    t->gameobject = scene.create({}, parent);
    scene.setPosition(t->gameobject, at);
    // Anchored at the right edge's middle: the tab reaches left from its position.
    const GraphicStyle st{.layer = layer, .priority = priority, .anchor = {1, 0.5f}};
    t->onSprite = addFrame(t->gameobject, art::sprite_menu::tab_blue, st);
    t->offSprite = scene.addFrame(t->gameobject, art::sprite_menu::sheet, "tab_blue_down", st);  // the pressed twin art_gen draws
    const Vec2 size = scene.naturalSize(t->onSprite);
    t->touch = scene.addZone(t->gameobject, size.x, size.y, priority, {1, 0.5f});
    scene.setVisible(t->onSprite, false);
    scene.setVisible(t->offSprite, true);
    return t;
}

void MenuTab::toggle() {
    on = !on;
    rt().scene.setVisible(onSprite, on);
    rt().scene.setVisible(offSprite, !on);
    if (auto handler = onToggle) handler(*this);
}

void MenuTab::setText(const std::string& label, const std::string& font) {
    auto& scene = rt().scene;
    scene.removeGraphic(text);
    const TextStyle ts{.font = font.empty() ? "vorlan_font_description" : font, .scale = 0.45f, .align = TextAlign::Centre};
    text = scene.addText(gameobject, label, ts, {.layer = layer, .priority = priority - 1, .offset = {-12, 24}, .anchor = {1, 1}});
}

}  // namespace kap
