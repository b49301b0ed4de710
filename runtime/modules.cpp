/*
 * Keeps a table of named coroutine bodies with their declarations and turns a name plus positional
 * arguments into a running scheduler task. A start finds the entry, fits the arguments to the
 * declared kinds, spawns the body and notes which module the task belongs to if it is still alive.
 * The body then reads its arguments through typed getters that give a fallback instead of failing.
 * The entries must outlive the tasks started from them, since a running coroutine may use what its
 * body captured.
 */
#include "runtime/modules.h"

#include <algorithm>
#include <cmath>

#include "runtime/console.h"
#include "runtime/scheduler.h"

namespace kap {

double Args::number(size_t i, double fallback) const {
    const Arg& a = at(i);
    if (auto* d = std::get_if<double>(&a)) return *d;
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return fallback;
}

// A number counts as true only when it equals 1, so 2 or 0.5 reads as false rather than as the
// fallback.
bool Args::flag(size_t i, bool fallback) const {
    const Arg& a = at(i);
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* d = std::get_if<double>(&a)) return *d == 1;
    return fallback;
}

// Nothing is converted to text: a number or flag here gives the fallback, not its digits.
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

// The name is copied before the spec is moved into the entry. An existing entry of that name loses
// both its declaration and its body.
void ModuleRegistry::add(ModuleSpec spec, ModuleBody body) {
    std::string name = spec.name;
    modules_[name] = Entry{std::move(spec), std::move(body)};
}

void ModuleRegistry::add(const std::string& name, ModuleBody body) {
    // A stand-in for a registered module keeps its declaration: its openers and arguments.
    auto it = modules_.find(name);
    // Assigning the body destroys the old one with its captures, so no task that still uses them
    // may be running.
    if (it != modules_.end()) it->second.body = std::move(body);
    else add(ModuleSpec{name}, std::move(body));
}

void ModuleRegistry::add(const std::string& name, const std::string& opener, ModuleBody body) {
    auto it = modules_.find(name);
    // For a name already registered the opener is ignored, because the kept declaration lists its
    // own.
    if (it != modules_.end()) return add(name, std::move(body));
    add(ModuleSpec{.name = name, .openedBy = {opener}}, std::move(body));
}

const ModuleSpec* ModuleRegistry::spec(const std::string& name) const {
    auto it = modules_.find(name);
    return it == modules_.end() ? nullptr : &it->second.spec;
}

// Modules are searched in name order, so if two declare the same opener the alphabetically first
// one is returned.
std::string ModuleRegistry::openedBy(const std::string& opener) const {
    for (auto& [name, entry] : modules_)
        for (auto& o : entry.spec.openedBy)
            if (o == opener) return name;
    return {};
}

namespace {
const char* kindName(ArgKind k) {
    switch (k) {
        case ArgKind::Number: return "a number";
        case ArgKind::Flag: return "a flag";
        case ArgKind::Text: return "a text";
        case ArgKind::Object: return "an object";
    }
    return "?";
}

// The cases are positions in the Arg variant, so reordering its alternatives means changing them
// too; position 0 is the absent value.
const char* kindName(const Arg& a) {
    switch (a.index()) {
        case 1: return "a flag";
        case 2: return "a number";
        case 3: return "a text";
        case 4: return "an object";
    }
    return "absent";
}

// Whether `a` can stand for an argument of kind k; flags and numbers read each other as 1/0.
bool fits(const Arg& a, ArgKind k) {
    switch (k) {
        // NaN and infinity do not fit, which keeps them out of every declared number argument that
        // a body reads, unless the fallback itself holds one.
        case ArgKind::Number: return std::holds_alternative<bool>(a) || (std::holds_alternative<double>(a) && std::isfinite(std::get<double>(a)));
        case ArgKind::Flag: return std::holds_alternative<bool>(a) || (std::holds_alternative<double>(a) && std::isfinite(std::get<double>(a)));
        case ArgKind::Text: return std::holds_alternative<std::string>(a);
        case ArgKind::Object: return std::holds_alternative<ObjectId>(a);
    }
    return false;
}
}  // namespace

// The result is as long as the longer of the two lists. With three arguments declared and one
// given, positions 1 and 2 are filled from their fallbacks.
Args ModuleRegistry::checked(const ModuleSpec& spec, Args args) const {
    std::vector<Arg> out;
    for (size_t i = 0; i < std::max(spec.args.size(), args.size()); ++i) {
        const Arg& given = args.at(i);
        if (i >= spec.args.size()) {
            out.push_back(given);  // undeclared extras pass through as they are
            continue;
        }
        const ArgSpec& a = spec.args[i];
        Arg fallback = a.fallback;
        // Without this an undeclared flag default would stay absent, and a getter in the body
        // would use its own fallback instead of false.
        if (a.kind == ArgKind::Flag && std::holds_alternative<std::monostate>(fallback)) fallback = false;
        if (std::holds_alternative<std::monostate>(given)) {
            out.push_back(fallback);
        } else if (!fits(given, a.kind)) {
            console_.print(spec.name + ": argument " + a.name + " is " + kindName(given) + ", not " + kindName(a.kind) +
                           "; using its default");
            out.push_back(fallback);
        } else {
            out.push_back(given);
        }
    }
    return Args(std::move(out));
}

bool ModuleRegistry::start(const std::string& name, Args args) {
    auto it = modules_.find(name);
    if (it == modules_.end()) {
        console_.print("Module " + name + " is not registered");
        return false;
    }
    // Called in place: a lambda body's captures live in the registry, and its coroutine refers to them.
    const uint64_t task = sched_.spawn(it->second.body(checked(it->second.spec, std::move(args))));
    if (sched_.taskAlive(task)) {
        // Ended tasks go now and then, so that a start costs the same however many came before.
        if (started_.size() >= pruneAt_) {
            std::erase_if(started_, [this](const auto& kv) { return !sched_.taskAlive(kv.first); });
            // Doubling the survivors spreads the cost of the scan: 100 live tasks put the next
            // prune at 200 entries, while 10 leave it at the minimum of 64.
            pruneAt_ = std::max<size_t>(64, 2 * started_.size());
        }
        started_[task] = name;
    }
    return true;
}

std::string ModuleRegistry::moduleOfTask(uint64_t taskId) const {
    // An ended task can stay in the map until the next prune, so finding its id is not enough.
    auto it = started_.find(taskId);
    return it != started_.end() && sched_.taskAlive(taskId) ? it->second : std::string();
}

std::vector<std::string> ModuleRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, body] : modules_) out.push_back(name);
    return out;
}

}  // namespace kap
