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
// Leaving is one thing: a control that leaves calls `leave(way)` (or is given `wayOut(way)` as its
// handler). The first way out taken wins; from that moment every touch goes to a front-most zone, so no
// other control of the screen (nor anything under it) reacts during the closing; `close` runs, the zone
// goes, and then the way chosen (a menu to load, a round to start). A leave that comes later, or the same
// way taken twice, does nothing.
//
// The listening wait is the screen's listeners followed, last, by the kill entry, which ends it when
// MsgKillCoroutine names the routine and prints "Killing <name> Routine...". A wait of the screen's own
// that should also hear them (an opening step that a purchase or a kill may interrupt) is built by
// `listeningWait(extra)`.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/game_host.h"
#include "runtime/runtime.h"
#include "scripts/ui/Context.h"
#include "scripts/ui/Layout.h"

namespace kap {

class Screen : public std::enable_shared_from_this<Screen>, protected ScreenContext {
public:
    explicit Screen(std::string routineName = {});
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    /// Builds and opens the screen; returns when the opening has ended.
    virtual Task show() = 0;
    /// Closes the screen.
    virtual Task hide() = 0;
    /// Closes the screen, with or without its closing animation (screens that tell them apart).
    virtual Task close(bool /*animate*/) { co_await hide(); }
    /// The module's body: show, then (with a routine name) listen until killed by name.
    virtual Task run();
    /// The listening wait, once; returns when the screen was killed by name or a listener ended it.
    Task listen();

    /// What leaving leads to, carried out once the screen has closed.
    using Way = std::function<void()>;
    /// Leaves the screen by `way`: the first call wins, and every later one returns at once with its way
    /// dropped. Controls are inert from this call on. If the closing is cut off (its objects destroyed
    /// under it), the screen is left usable, not locked.
    Task leave(Way way = {}, bool animate = true);
    /// A button handler that leaves by `way`.
    std::function<Task()> wayOut(Way way, bool animate = true);
    /// From the first way out taken until the closing has ended (or was cut off).
    bool leaving() const { return leaving_; }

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

    /// Marks the screen leaving and holds a front-most zone that takes every touch, both for as long as
    /// the guard lives. Held in a task's frame, it is released however that task ends, so neither the
    /// flag nor the zone can outlive it.
    class LeavingGuard {
    public:
        LeavingGuard() = default;
        explicit LeavingGuard(Screen& screen);
        LeavingGuard(LeavingGuard&& o) noexcept : screen_(std::exchange(o.screen_, nullptr)), blocker_(o.blocker_) {}
        LeavingGuard& operator=(LeavingGuard&&) = delete;
        ~LeavingGuard() { release(); }
        void release();

    private:
        Screen* screen_ = nullptr;
        ObjectId blocker_;
    };
    [[nodiscard]] LeavingGuard beginLeaving() { return LeavingGuard(*this); }
    /// For a screen whose routine name is known only once its context is (a popup's look made from it).
    void setRoutineName(std::string name) { routine_ = std::move(name); }

public:
    /// The leaving zone's priority: in front of every control, whatever its layer or priority (a popup
    /// that brings its zones to the front stays behind it).
    static constexpr int kLeavingBlockerPriority = std::numeric_limits<int>::min();

protected:

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    std::string text(const std::string& key) const { return host.getLocalizedText(key); }

    /// The screen's context (`runtime`, `host`, `s`, `W`, `H`, `u`, from its base), as the value a widget
    /// or a helper it builds with takes. `game()` and `rt()` are for code with no context at hand.
    const ScreenContext& context() const { return *this; }

private:
    bool onKill(const MsgKillCoroutine& m);

    std::string routine_;
    bool killed_ = false;
    bool leaving_ = false;
    bool left_ = false;  // a leave has run to its end: the screen is gone, its way taken
};

/// Sets a flag for as long as the task whose frame holds it runs; cleared however that task ends (a
/// task whose tween's object is destroyed is ended without resuming), so the flag cannot strand a screen.
class HeldFlag {
public:
    explicit HeldFlag(bool& flag) : flag_(&flag) { flag = true; }
    HeldFlag(const HeldFlag&) = delete;
    HeldFlag& operator=(const HeldFlag&) = delete;
    ~HeldFlag() { *flag_ = false; }

private:
    bool* flag_;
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
template <Task (*Body)(ScreenContext, Args)>
Task runWithContext(Args args) {
    return Body(ScreenContext::current(), std::move(args));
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
/// Registers a module whose body is a plain function `Task(ScreenContext, Args)` (effects and components
/// started by name); it is handed the context when it starts.
#define KAP_MODULE(Name, Spec, Body) \
    static ::kap::detail::ModuleRegistrar kapModule_##Name(Spec, &::kap::detail::runWithContext<Body>)
