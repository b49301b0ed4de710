#pragma once
// The base of every menu and popup.
//
// A screen is a class: its constructor takes the module's checked arguments (see `spec()`), `show`
// builds and opens it, `hide` closes it (every way out goes through hide), and with a routine name the
// screen then listens until the host kills it by that name. `KAP_SCREEN(Class)` registers it; the
// module's task holds the instance from show to the end of the listening wait, so listeners that are
// member functions on `this` are safe:
//
//     class VenueSelect final : public Screen {
//     public:
//         static ModuleSpec spec() { return {.name = "VenueSelect", .openedBy = {"venue_select"}}; }
//         explicit VenueSelect(const Args&) : Screen("VenueSelect") {}
//         Task show() override;  // build, then the opening
//         Task hide() override;
//     private:
//         void listeners(Listeners& add) override { add(on<&VenueSelect::onPurchased>(host.gameReceiver(), this)); }
//         void onPurchased(const MsgPurchasedVenue& m);
//     };
//     KAP_SCREEN(VenueSelect);
//
// The listening wait is the screen's listeners followed, last, by the kill entry, which ends it when
// MsgKillCoroutine names the routine and prints "Killing <name> Routine...". A wait of the screen's own
// that should also hear them (an opening step that a purchase or a kill may interrupt) is built by
// `listeningWait(extra)`.
#include <memory>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "runtime/runtime.h"
#include "scripts/ui/Layout.h"

namespace kap {

class Screen : public std::enable_shared_from_this<Screen> {
public:
    explicit Screen(std::string routineName = {});
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    /// Builds and opens the screen; returns when the opening has ended.
    virtual Task show() = 0;
    /// Closes the screen.
    virtual Task hide() = 0;
    /// The module's body: show, then (with a routine name) listen until killed by name.
    virtual Task run();
    /// The listening wait, once; returns when the screen was killed by name or a listener ended it.
    Task listen();

    bool killed() const { return killed_; }
    const std::string& routineName() const { return routine_; }

protected:
    using Listeners = std::vector<WaitEntry>;
    /// The screen's own listening entries, heard in this order before the kill entry.
    virtual void listeners(Listeners& /*add*/) {}
    /// Entries of a shared frame heard before the screen's own (the popup frame's currency refresh).
    virtual void frameListeners(Listeners& /*add*/) {}
    /// One wait on `extra`, then the frame's and the screen's listeners, then the kill entry.
    Scheduler::WaitAwaiter listeningWait(std::initializer_list<WaitEntry> extra = {});

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    std::string text(const std::string& key) const { return host.getLocalizedText(key); }

    /// The screen's context: the runtime it runs in and the host that started it. `game()` and `rt()`
    /// reach the same two from code that has no screen at hand (widgets, a popup's static look()).
    Runtime& runtime;
    GameHost& host;
    /// The menu scale and screen size when the screen was made.
    const float s, W, H;
    /// Design units: lengths in menu-scale units to pixels.
    const Units u;

private:
    bool onKill(const MsgKillCoroutine& m);

    std::string routine_;
    bool killed_ = false;
};

namespace detail {
struct ModuleDef {
    ModuleSpec spec;
    Task (*body)(Args);
};
std::vector<ModuleDef>& moduleDefs();
template <class S>
Task runScreen(Args args) {
    // Held here for the whole run: listeners and handlers may point at the screen.
    auto screen = std::make_shared<S>(args);
    co_await screen->run();
}
struct ModuleRegistrar {
    ModuleRegistrar(ModuleSpec spec, Task (*body)(Args)) { moduleDefs().push_back({std::move(spec), body}); }
};
}  // namespace detail

/// Adds every module of scripts/ to the registry.
void registerScriptModules(ModuleRegistry& registry);

}  // namespace kap

/// Registers the screen class `Class` (with a static `spec()` and a constructor from `const Args&`).
#define KAP_SCREEN(Class) \
    static ::kap::detail::ModuleRegistrar kapModule_##Class(Class::spec(), &::kap::detail::runScreen<Class>)
/// Registers a module whose body is a plain function `Task(Args)` (components started by name).
#define KAP_MODULE(Name, Spec, Body) static ::kap::detail::ModuleRegistrar kapModule_##Name(Spec, Body)
