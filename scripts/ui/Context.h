#pragma once
// What a screen, a widget or an effect lays itself out and talks with.
#include "host/game_host.h"
#include "scripts/ui/Layout.h"

namespace kap {

/// The runtime a module runs in, the host that started it, and the menu scale and screen size when it
/// was made, with design units at that scale. A screen is one (its base holds it); a widget or an effect
/// is handed a copy, so that no module reads the scale or the size a second way.
struct ScreenContext {
    Runtime& runtime;
    GameHost& host;
    /// The menu scale and screen size.
    const float s, W, H;
    /// Design units: lengths in menu-scale units to pixels.
    const Units u;

    /// The runtime and host in charge now: for the registration of a module, and for tests, which have no
    /// screen to take them from.
    static ScreenContext current() {
        Runtime& runtime = rt();
        GameHost& host = game();
        const float s = float(host.menuScale());
        return {runtime, host, s, float(runtime.width()), float(runtime.height()), Units{s}};
    }
};

}  // namespace kap
