#pragma once
// Two small two-state widgets: the checkbox (ToggleButton), flipped by every completed tap in its own
// input loop, and the tab shape (MenuTab), flipped only by its owner.
#include <functional>
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "scripts/ui/Layout.h"

namespace kap {

/// A checkbox's look: `ToggleButton::create({.sheet = art::sprite_menu::sheet, .offFrame = "btn_checkbox_unchecked",
/// .onFrame = "btn_checkbox_checked", .priority = 41, .scale = s})`.
struct ToggleSpec {
    std::string sheet;
    std::string offFrame, onFrame;
    Layer layer = Layer::HUD;
    int priority = 50;
    float scale = 1;
};

class ToggleButton {
public:
    /// Made off, attached to nothing: the owner attaches and places `gameobject`.
    static std::shared_ptr<ToggleButton> create(const ToggleSpec& spec);

    /// Flips the state and calls onToggle.
    void toggle();
    /// Shows `state` without calling onToggle.
    void updateToggle(bool state);

    ObjectId gameobject;
    Layer layer = Layer::HUD;
    int priority = 50;
    float scale = 1;
    GraphicId onSprite, offSprite;
    ZoneId touch;
    bool on = false;
    bool isDown = false;
    /// Called after every flip by toggle, with the toggle; it never waits.
    std::function<void(ToggleButton&)> onToggle;

private:
    static Task inputLoop(std::shared_ptr<ToggleButton> self);
    void showState();
};

using TogglePtr = std::shared_ptr<ToggleButton>;

/// A tab: "tab_blue" when on, "tab_blue_down" when off, reaching left from its position, with a label.
class MenuTab {
public:
    static std::shared_ptr<MenuTab> create(Layer layer = Layer::HUD, int priority = 50, ObjectId parent = {}, Vec2 at = {});

    /// Flips the state and calls onToggle.
    void toggle();
    /// Replaces the label (default font "vorlan_font_description").
    void setText(const std::string& label, const std::string& font = {});

    ObjectId gameobject;
    Layer layer = Layer::HUD;
    int priority = 50;
    GraphicId onSprite, offSprite;
    ZoneId touch;
    bool on = false;  // off until the first toggle
    GraphicId text;
    std::function<void(MenuTab&)> onToggle;
};

using MenuTabPtr = std::shared_ptr<MenuTab>;

}  // namespace kap
