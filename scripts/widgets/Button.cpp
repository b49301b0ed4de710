#include "scripts/widgets/Button.h"

namespace kap {

// Input loop, one resumption per touch event (frame updates only count):
//
//   event            graphics            isDown   press
//   Down             down shown          set      -
//   Drag             -                   -        -
//   Cancel           up shown            clear    -
//   Up, isDown       up shown            clear    if enabled and a handler is set: click, onTouchUp,
//                                                 then presses refused and spamTicks = 0
//   Up, not isDown   -                   -        -
//   frame update     -                   -        spamTicks + 1; enabled again once spamTicks > spamDelay
//   any touch while the handler runs: ignored

std::shared_ptr<Button> Button::create(const ButtonSpec& spec) {
    const std::string& sheet = spec.sheet;
    const std::string& name = spec.frame;
    const Layer layer = spec.layer;
    const int priority = spec.priority;
    const float scale = spec.scale;
    const bool useDownSprite = spec.down == DownFrame::Pressed;
    auto b = std::make_shared<Button>();
    auto& scene = rt().scene;
    b->scale = scale;
    b->setSpamDelay();
    b->layer = layer;
    b->priority = priority;
    b->gameobject = scene.create({}, spec.parent);
    scene.setPosition(b->gameobject, spec.at);
    GraphicStyle st;
    st.layer = b->layer;
    st.priority = priority;
    if (!name.empty()) {
        st.scale = {scale, scale};
        b->upSprite = scene.addFrame(b->gameobject, sheet, name, st);
        b->downSprite = scene.addFrame(b->gameobject, sheet, useDownSprite ? name + "_down" : name, st);
    } else {
        b->upSprite = scene.addImage(b->gameobject, sheet, st);
        b->downSprite = scene.addImage(b->gameobject, sheet, st);
    }
    Vec2 size = scene.naturalSize(b->upSprite);
    b->touch = scene.addZone(b->gameobject, size.x * scale, size.y * scale, priority);
    scene.setVisible(b->upSprite, true);
    scene.setVisible(b->downSprite, false);
    rt().sched.spawn(inputLoop(b));
    return b;
}

std::shared_ptr<Button> Button::zone(const ZoneSpec& spec) {
    const int priority = spec.priority;
    const float w = spec.size.x, h = spec.size.y;
    const bool debugDraw = spec.debugDraw;
    auto b = std::make_shared<Button>();
    auto& scene = rt().scene;
    b->layer = spec.layer;
    b->priority = priority;
    b->gameobject = scene.create({}, spec.parent);
    scene.setPosition(b->gameobject, spec.at);
    b->spamDelay = 0;
    b->spamTicks = 0;
    b->isPressEnabled = false;
    if (debugDraw) {
        GraphicStyle st;
        st.layer = b->layer;
        st.priority = priority;
        GraphicId g = scene.addImage(b->gameobject, art::image::overlay, st);
        Vec2 size = scene.naturalSize(g);
        if (size.x > 0 && size.y > 0) scene.setGraphicScale(g, {w / size.x, h / size.y});
    }
    b->touch = scene.addZone(b->gameobject, w, h, priority);
    rt().sched.spawn(inputLoop(b));
    return b;
}

void Button::showPressed(bool down) {
    auto& scene = rt().scene;
    scene.setVisible(upSprite, !down);
    scene.setVisible(downSprite, down);
    if (upOverlaySprite() && downOverlaySprite()) {
        scene.setVisible(upOverlaySprite(), !down);
        scene.setVisible(downOverlaySprite(), down);
    }
}

namespace {
// Ends a press however its handler ends: by returning, or cut off when what it waited for was destroyed
// (a popup it opened closed during its opening), which would otherwise leave the button deaf for good.
struct PressEnd {
    Button* button;
    ~PressEnd() {
        button->isPressEnabled = false;
        button->spamTicks = 0;
        button->handlingPress = false;
    }
};
}  // namespace

// An accepted press, in a task of its own that holds the button while the handler runs, so that the
// input loop's frame, which every button keeps for its whole life, holds neither the handler's copy nor
// its task. The loop ignores touches meanwhile, as if it had waited for the handler.
Task Button::acceptPress(std::shared_ptr<Button> self) {
    const PressEnd end{self.get()};
    rt().sound().play(kClickSound);
    // A copy: the handler may replace onTouchUp while it runs.
    auto handler = self->onTouchUp;
    co_await handler();
}

// `self` keeps the record alive for the loop; the loop reads it through `self` alone so that its frame
// holds no second pointer.
Task Button::inputLoop(std::shared_ptr<Button> self) {
    for (;;) {
        TouchEvent event = TouchEvent::None;
        // Built in its own statement so that the entries' temporaries are not kept in the task frame.
        auto input = wait(on<MsgTouch>(self->gameobject,
                                       [&event](const MsgTouch& m) {
                                           event = m.event;
                                           return true;
                                       }),
                          on<MsgFrameUpdate>(self->gameobject, [b = self.get()](const MsgFrameUpdate&) {
                              ++b->spamTicks;
                              if (b->spamTicks > b->spamDelay && !b->isPressEnabled) b->isPressEnabled = true;
                          }));
        co_await input;
        if (self->handlingPress) continue;
        switch (event) {
            case TouchEvent::Down:
                self->showPressed(true);
                self->isDown = true;
                break;
            case TouchEvent::Cancel:
                self->showPressed(false);
                self->isDown = false;
                break;
            case TouchEvent::Up:
                if (!self->isDown) break;
                self->showPressed(false);
                self->isDown = false;
                if (self->onTouchUp && self->isPressEnabled) {
                    self->handlingPress = true;
                    rt().sched.spawn(acceptPress(self));
                }
                break;
            case TouchEvent::Drag:
            case TouchEvent::None: break;
        }
    }
}

namespace {
Task runPlain(std::function<void()> handler) {
    handler();
    co_return;
}
}  // namespace

void Button::onTap(std::function<void()> handler) {
    // Not a coroutine lambda: the handler is copied into runPlain's frame, which outlives any caller.
    onTouchUp = [handler = std::move(handler)]() { return runPlain(handler); };
}

void Button::setSpamDelay(int delay) {
    spamDelay = delay;
    spamTicks = delay;
    isPressEnabled = false;
}

void Button::show() {
    auto& scene = rt().scene;
    scene.setVisible(upSprite, true);
    scene.setZoneEnabled(touch, true);
    scene.setVisible(downSprite, false);
    scene.setVisible(upOverlaySprite(), true);
    scene.setVisible(downOverlaySprite(), false);
    scene.setVisible(text(), true);
}

void Button::hide() {
    auto& scene = rt().scene;
    for (GraphicId g : {upSprite, downSprite, upOverlaySprite(), downOverlaySprite(), text()}) scene.setVisible(g, false);
    scene.setZoneEnabled(touch, false);
}

void Button::disable() {
    auto& scene = rt().scene;
    scene.setGraphicAlpha(upSprite, 128);
    scene.setZoneEnabled(touch, false);
    for (GraphicId g : {downSprite, upOverlaySprite(), downOverlaySprite(), text()}) scene.setGraphicAlpha(g, 0);
}

void Button::enable() {
    auto& scene = rt().scene;
    for (GraphicId g : {upSprite, downSprite, upOverlaySprite(), downOverlaySprite(), text()}) scene.setGraphicAlpha(g, 255);
    scene.setZoneEnabled(touch, true);
}

void Button::setText(const std::string& label, const std::string& font, float labelScale, float offsetX, float offsetY) {
    auto& scene = rt().scene;
    scene.removeGraphic(text());
    TextStyle ts;
    ts.font = font.empty() ? "vorlan_font_description" : font;
    ts.scale = labelScale * scale;
    ts.align = TextAlign::Centre;
    GraphicStyle st;
    st.layer = layer;
    st.priority = priority - 1;
    st.offset = {offsetX, offsetY};
    decor().label = scene.addText(gameobject, label, ts, st);
}

void Button::setText(double number, const std::string& font, float labelScale, float offsetX, float offsetY) {
    setText(formatNumber(number), font, labelScale, offsetX, offsetY);
}

void Button::addOverlaySprite(const std::string& sheet, const std::string& name, float overlayScale, float offsetX,
                              float offsetY) {
    auto& scene = rt().scene;
    GraphicStyle st;
    st.layer = layer;
    st.priority = priority - 1;
    st.scale = {overlayScale * scale, overlayScale * scale};
    st.offset = {offsetX, offsetY};
    Decor& d = decor();
    d.upOverlay = scene.addFrame(gameobject, sheet, name, st);
    d.downOverlay = scene.addFrame(gameobject, sheet, name + "_down", st);
    scene.setVisible(d.upOverlay, true);
    scene.setVisible(d.downOverlay, false);
}

}  // namespace kap
