#include "scripts/ui/Screen.h"

namespace kap {

GraphicId addFrame(ObjectId object, art::Frame frame, const GraphicStyle& style) {
    return rt().scene.addFrame(object, frame.sheet, frame.name, style);
}

Screen::Screen(std::string routineName)
    : runtime(rt()),
      host(game()),
      s(float(host.menuScale())),
      W(float(runtime.width())),
      H(float(runtime.height())),
      u{s},
      routine_(std::move(routineName)) {}

Task Screen::run() {
    co_await show();
    if (!routine_.empty() && !killed_) co_await listen();
}

Task Screen::listen() {
    if (killed_) co_return;
    co_await listeningWait();
}

Scheduler::WaitAwaiter Screen::listeningWait(std::initializer_list<WaitEntry> extra) {
    Listeners entries(extra);
    frameListeners(entries);
    listeners(entries);
    if (!routine_.empty()) entries.push_back(on<&Screen::onKill>(game().gameReceiver(), this));
    return rt().sched.waitList(std::move(entries));
}

bool Screen::onKill(const MsgKillCoroutine& m) {
    if (m.menu != routine_) return false;
    rt().console.print("Killing " + routine_ + " Routine...");
    killed_ = true;
    return true;
}

namespace detail {
std::vector<ModuleDef>& moduleDefs() {
    static std::vector<ModuleDef> defs;
    return defs;
}
}  // namespace detail

void registerScriptModules(ModuleRegistry& registry) {
    for (const auto& def : detail::moduleDefs()) registry.add(def.spec, def.body);
}

}  // namespace kap
