#pragma once
// Push button: up/down graphics, optional overlays and label, a touch zone, and its own input loop.
#include <functional>
#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace kap {

class Button {
public:
    /// `new` of the button: frame `name` of `sheet` (or, with no name, the image `sheet`).
    static std::shared_ptr<Button> create(const std::string& sheet, const std::string& name,
                                          const std::string& layer = "HUD", int priority = 50,
                                          ObjectId parent = {}, float xPos = 0, float yPos = 0,
                                          bool useDownSprite = true, float scale = 1.0f);
    /// An invisible button: a bare w x h touch rectangle with the same input loop.
    static std::shared_ptr<Button> zone(const std::string& layer, int priority, ObjectId parent, float xPos,
                                        float yPos, float w, float h, bool debugDraw = false);

    static constexpr int kDefaultSpamDelay = 25;
    static constexpr const char* kClickSound = "audio/sfx/menu_click.wav";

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
    Layer layer = Layer::HUD;
    int priority = 50;
    float scale = 1;
    ObjectId gameobject;
    GraphicId upSprite, downSprite;
    GraphicId upOverlaySprite, downOverlaySprite;
    GraphicId text;
    ZoneId touch;
    /// Called on each accepted press, inside the button's input task; it may wait.
    std::function<Task()> onTouchUp;

private:
    static Task inputLoop(std::shared_ptr<Button> self);
    void showPressed(bool down);
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace kap
