#pragma once
// Push button: up/down graphics, optional overlays and label, a touch zone, and its own input loop.
#include <functional>
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "scripts/ui/Layout.h"

namespace kap {

/// Whether a button shows its frame's "_down" twin while pressed, or the same frame.
enum class DownFrame : uint8_t { Pressed, Same };

/// What a button looks like and where it sits; written with designated initializers:
/// `Button::create({.sheet = art::sprite_menu::sheet, .frame = "btn_close", .layer = Layer::POPUP, .priority = 38,
/// .parent = root, .at = u(-175, -120), .scale = s})`.
struct ButtonSpec {
    std::string sheet;   // atlas path; with no frame, an image path
    std::string frame;   // frame of the sheet; empty: the sheet is an image
    Layer layer = Layer::HUD;
    int priority = 50;
    ObjectId parent;
    Vec2 at;             // on the parent, in pixels
    DownFrame down = DownFrame::Pressed;
    float scale = 1;
};

/// An invisible button: a bare w x h touch rectangle with the same input loop.
struct ZoneSpec {
    Layer layer = Layer::HUD;
    int priority = 50;
    ObjectId parent;
    Vec2 at;
    Vec2 size;
    bool debugDraw = false;  // shows the rectangle as an overlay
};

class Button {
public:
    /// `new` of the button.
    static std::shared_ptr<Button> create(const ButtonSpec& spec);
    /// A button showing a frame of the art manifest (and its "_down" twin); spec's sheet and frame are set.
    static std::shared_ptr<Button> create(art::Frame frame, ButtonSpec spec) {
        spec.sheet = frame.sheet;
        spec.frame = frame.name;
        return create(spec);
    }
    static std::shared_ptr<Button> zone(const ZoneSpec& spec);

    static constexpr int kDefaultSpamDelay = 25;
    static constexpr const char* kClickSound = art::sound::menu_click;

    void setSpamDelay(int delay = kDefaultSpamDelay);
    void show();
    void hide();
    void disable();
    void enable();
    void setText(const std::string& text, const std::string& font = {}, float scale = 0.5f, float offsetX = 0,
                 float offsetY = 0);
    void setText(double number, const std::string& font = {}, float scale = 0.5f, float offsetX = 0,
                 float offsetY = 0);
    void addOverlaySprite(const std::string& sheet, const std::string& name, float scale = 1.0f, float offsetX = 0,
                          float offsetY = 0);

    // What every button's frame update reads sits first, in one cache line; the small members follow
    // together so that the record carries no padding between them.
    int spamDelay = kDefaultSpamDelay;
    int spamTicks = kDefaultSpamDelay;
    bool isPressEnabled = false;
    bool isDown = false;
    bool handlingPress = false;  // an accepted press's handler is running: touches are ignored
    Layer layer = Layer::HUD;
    int priority = 50;
    float scale = 1;
    ObjectId gameobject;
    GraphicId upSprite, downSprite;
    // The label and the overlay icon: none until set (most buttons, and every bare zone, have neither).
    GraphicId text() const { return decor_ ? decor_->label : GraphicId{}; }
    GraphicId upOverlaySprite() const { return decor_ ? decor_->upOverlay : GraphicId{}; }
    GraphicId downOverlaySprite() const { return decor_ ? decor_->downOverlay : GraphicId{}; }
    ZoneId touch;
    /// Called on each accepted press, inside the button's input task; it may wait.
    std::function<Task()> onTouchUp;
    /// Sets onTouchUp to a handler that never waits.
    void onTap(std::function<void()> handler);

private:
    // Kept apart, so that a button without them (a bare touch zone) does not carry three empty ids.
    struct Decor {
        GraphicId upOverlay, downOverlay, label;
    };
    std::unique_ptr<Decor> decor_;
    Decor& decor() {
        if (!decor_) decor_ = std::make_unique<Decor>();
        return *decor_;
    }
    static Task inputLoop(std::shared_ptr<Button> self);
    static Task acceptPress(std::shared_ptr<Button> self);
    void showPressed(bool down);
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace kap
