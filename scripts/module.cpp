/*
 * Builds the module list on first use, so static registrars can fill it in any order.
 */
#include "scripts/module.h"

namespace kap {

std::vector<ModuleDef>& moduleDefs() {
    static std::vector<ModuleDef> defs;
    return defs;
}

void registerScriptModules(ModuleRegistry& registry) {
    for (const auto& def : moduleDefs()) registry.add(def.name, def.body);
}

}  // namespace kap
