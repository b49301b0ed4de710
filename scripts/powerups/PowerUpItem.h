#pragma once
// One row of the power-up summary: a checkbox that switches the power-up on or off for the coming round,
// its picture, its name, and a button for its details. During play the row has no checkbox; the hot tub
// has none either while the player is not tired, and is drawn dimmed.
#include <memory>

#include "host/game_host.h"
#include "scripts/ui/Context.h"
#include "scripts/widgets/Button.h"
#include "scripts/widgets/ToggleButton.h"

namespace kap {

struct PowerUpItemSpec {
    StoreItem data;
    Layer layer = Layer::HUD;  // of the name
    int priority = 43;
    ObjectId parent;
    Vec2 at;                   // in pixels, used as it is
    bool inGame = false;
    bool restartLevel = false;
};

class PowerUpItem {
public:
    /// Builds the row at once (the `new` of the widget).
    static std::shared_ptr<PowerUpItem> create(const ScreenContext& ctx, const PowerUpItemSpec& spec);

    /// Shows the checkbox ticked or clear without telling the host; nothing on a row without one.
    void updateToggle(bool on);

    ObjectId gameobject;  // tagged "PowerUpItem"
    float height = 0;     // of the box frame
    GraphicId name, picture;
    ButtonPtr moreInfoButton;  // tagged "MoreInfoButton"
    TogglePtr checkbox;        // none during play and for the resting hot tub
    StoreItem data;
};

using PowerUpItemPtr = std::shared_ptr<PowerUpItem>;

}  // namespace kap
