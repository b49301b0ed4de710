#pragma once
// Screen modules register themselves by name; the host starts them by that name.
#include <vector>

#include "host/game_host.h"
#include "runtime/runtime.h"

namespace kap {

struct ModuleDef {
    const char* name;
    Task (*body)(Args);
};

std::vector<ModuleDef>& moduleDefs();

struct ModuleRegistrar {
    ModuleRegistrar(const char* name, Task (*body)(Args)) { moduleDefs().push_back({name, body}); }
};

/// Adds every screen module of scripts/ to the registry.
void registerScriptModules(ModuleRegistry& registry);

}  // namespace kap

/// Registers `Fn` (a `Task(Args)`) as the screen module `Name`.
#define KAP_SCREEN_MODULE(Name, Fn) static ::kap::ModuleRegistrar kapModule_##Name(#Name, Fn)
