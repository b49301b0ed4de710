#include "runtime/modules.h"

#include "runtime/console.h"
#include "runtime/scheduler.h"

namespace kap {

double Args::number(size_t i, double fallback) const {
    const Arg& a = at(i);
    if (auto* d = std::get_if<double>(&a)) return *d;
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return fallback;
}

bool Args::flag(size_t i, bool fallback) const {
    const Arg& a = at(i);
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* d = std::get_if<double>(&a)) return *d == 1;
    return fallback;
}

std::string Args::text(size_t i, const std::string& fallback) const {
    const Arg& a = at(i);
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return fallback;
}

ObjectId Args::object(size_t i) const {
    const Arg& a = at(i);
    if (auto* o = std::get_if<ObjectId>(&a)) return *o;
    return {};
}

bool ModuleRegistry::start(const std::string& name, Args args) {
    auto it = modules_.find(name);
    if (it == modules_.end()) {
        console_.print("Module " + name + " is not registered");
        return false;
    }
    sched_.spawn(it->second(std::move(args)));
    return true;
}

std::vector<std::string> ModuleRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, body] : modules_) out.push_back(name);
    return out;
}

}  // namespace kap
