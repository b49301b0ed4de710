/*
 * Runs a screen from showing to the end of its listening wait, and carries out one way of leaving
 * it. The wait joins the caller's extra entries, the frame's, the screen's and the kill entry in
 * one list; a kill sets a flag that also skips listening not yet begun. Modules collect in a
 * shared list that is later handed to the registry.
 */
#include "scripts/ui/Screen.h"

#include <limits>

namespace kap {

GraphicId addFrame(ObjectId object, art::Frame frame, const GraphicStyle& style) {
    return rt().scene.addFrame(object, frame.sheet, frame.name, style);
}

Screen::Screen(std::string routineName)
    : ScreenContext(ScreenContext::current()),
      routine_(std::move(routineName)) {}

Task Screen::run() {
    co_await show();
    if (!routine_.empty() && !killed_) co_await listen();
}

Screen::LeavingGuard::LeavingGuard(Screen& screen) : screen_(&screen) {
    screen.leaving_ = true;
    Scene& scene = screen.runtime.scene;
    blocker_ = scene.create("LeavingBlocker");
    scene.setPosition(blocker_, {screen.W / 2, screen.H / 2});
    scene.addZone(blocker_, screen.W, screen.H, kLeavingBlockerPriority);
}

void Screen::LeavingGuard::release() {
    if (!screen_) return;
    screen_->leaving_ = false;
    screen_->runtime.scene.destroy(blocker_);
    screen_ = nullptr;
}

Task Screen::leave(Way way, bool animate) {
    // The first flag turns away a second way out during the closing, the other one after it.
    if (leaving_ || left_) co_return;
    auto keep = shared_from_this();
    {
        // The guard's block ends before the way runs, so the zone is gone by then.
        LeavingGuard guard = beginLeaving();
        co_await close(animate);
    }
    left_ = true;
    if (way) way();
}

std::function<Task()> Screen::wayOut(Way way, bool animate) {
    return [self = shared_from_this(), way = std::move(way), animate]() -> Task { co_await self->leave(way, animate); };
}

Task Screen::listen() {
    if (killed_) co_return;
    co_await listeningWait();
}

Scheduler::WaitAwaiter Screen::listeningWait(std::initializer_list<WaitEntry> extra) {
    Listeners entries(extra);
    frameListeners(entries);
    listeners(entries);
    if (!routine_.empty()) entries.push_back(on<&Screen::onKill>(host.gameReceiver(), this));
    return runtime.sched.waitList(std::move(entries));
}

bool Screen::onKill(const MsgKillCoroutine& m) {
    if (m.menu != routine_) return false;
    runtime.console.print("Killing " + routine_ + " Routine...");
    killed_ = true;
    return true;
}

namespace detail {
std::vector<ModuleDef>& moduleDefs() {
    // Local to the function, so it is built when the first registrar asks for it, whatever the
    // order in which the files' static objects start.
    static std::vector<ModuleDef> defs;
    return defs;
}
}  // namespace detail

void registerScriptModules(ModuleRegistry& registry) {
    for (const auto& def : detail::moduleDefs()) registry.add(def.spec, def.body);
}

}  // namespace kap
