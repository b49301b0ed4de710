#pragma once
// Screen modules started by name with positional arguments.
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "runtime/ids.h"
#include "runtime/task.h"

namespace kap {

class Console;
class Scheduler;

/// One positional argument; absent when the host leaves it out.
using Arg = std::variant<std::monostate, bool, double, std::string, ObjectId>;

class Args {
public:
    Args() = default;
    Args(std::initializer_list<Arg> args) : args_(args) {}
    explicit Args(std::vector<Arg> args) : args_(std::move(args)) {}

    size_t size() const { return args_.size(); }
    const Arg& at(size_t i) const {
        static const Arg absent;
        return i < args_.size() ? args_[i] : absent;
    }
    bool absent(size_t i) const { return std::holds_alternative<std::monostate>(at(i)); }
    /// A number, or a flag read as 1/0; `fallback` when absent or of another kind.
    double number(size_t i, double fallback = 0) const;
    bool flag(size_t i, bool fallback = false) const;
    std::string text(size_t i, const std::string& fallback = {}) const;
    ObjectId object(size_t i) const;
    void push(Arg a) { args_.push_back(std::move(a)); }

private:
    std::vector<Arg> args_;
};

using ModuleBody = std::function<Task(Args)>;

class ModuleRegistry {
public:
    ModuleRegistry(Scheduler& sched, Console& console) : sched_(sched), console_(console) {}

    void add(const std::string& name, ModuleBody body) { modules_[name] = std::move(body); }
    bool has(const std::string& name) const { return modules_.count(name) != 0; }
    /// Runs the module's body as a new task; an unknown name prints one console line and does nothing.
    bool start(const std::string& name, Args args = {});
    std::vector<std::string> names() const;

private:
    Scheduler& sched_;
    Console& console_;
    std::map<std::string, ModuleBody> modules_;
};

}  // namespace kap
