#pragma once
// Screen modules started by name with positional arguments.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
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

enum class ArgKind : uint8_t { Number, Flag, Text, Object };

/// One declared positional argument: its name (for messages), kind and the value it takes when the
/// caller leaves it out. A flag left out is false, so it reaches the screen as 0.
struct ArgSpec {
    const char* name;
    ArgKind kind = ArgKind::Number;
    Arg fallback = {};
};

/// The control a player closes a popup with: a tagged object, the object showing a frame of the menu
/// sheet (the close button has no tag), or a tap on the darkened screen beside the box.
struct CloseControl {
    enum class By : uint8_t { Nothing, Tag, Frame, BesideTheBox };
    By by = By::Nothing;
    std::string name;  // the tag or the frame
    std::string leadsTo;  // a module the closing opens next (the popup has no way out that only closes)

    static CloseControl tag(std::string tag) { return {By::Tag, std::move(tag)}; }
    /// The same control, whose closing goes on to `module`: tests stand in an empty one for it.
    CloseControl then(std::string module) const {
        CloseControl c = *this;
        c.leadsTo = std::move(module);
        return c;
    }
    static CloseControl frame(std::string frame) { return {By::Frame, std::move(frame)}; }
    static CloseControl besideTheBox() { return {By::BesideTheBox, {}}; }
};

/// What a module declares in one place: its name, the menu names and host operations that start it,
/// its arguments, and what the tour, the contact sheet and the popup contract start, picture and close
/// it with.
struct ModuleSpec {
    std::string name;
    std::vector<std::string> openedBy;  // "venue_select", "showVenuePopup"; empty: started by name only
    std::vector<ArgSpec> args;
    std::vector<Arg> sample;
    bool sampleObject = false;  // an effect: the tour hands it an object at the screen centre first
    bool sampleObjectHidden = false;  // that object at (0, 0) and transparent instead, as a host's root
    bool popup = false;         // joins the popup contract table and the closing pictures
    /// The frame of its opening (at 60 a second, from its start) that the contact sheet pictures; the
    /// default is a popup's unfold under way.
    int openingPictureFrame = 15;
    /// The frame at which it is pictured at rest: by then its opening has ended (3 s; a menu that tells a
    /// story first, as the results do, says when it is over).
    int restPictureFrame = 180;
    /// A popup's: the control that closes it once it is open.
    CloseControl closedBy;
};

class ModuleRegistry {
public:
    ModuleRegistry(Scheduler& sched, Console& console) : sched_(sched), console_(console) {}

    void add(ModuleSpec spec, ModuleBody body);
    /// Replaces a module's body, keeping its declaration; a new name gets an empty one.
    void add(const std::string& name, ModuleBody body);
    /// A stand-in for a module not built yet, started by `opener` (a menu name or host operation).
    void add(const std::string& name, const std::string& opener, ModuleBody body);
    bool has(const std::string& name) const { return modules_.count(name) != 0; }
    const ModuleSpec* spec(const std::string& name) const;
    /// The module a menu name or host operation starts; empty when none is registered for it.
    std::string openedBy(const std::string& opener) const;
    /// Runs the module's body as a new task with its arguments checked against the declaration: a
    /// missing one takes its fallback, one of the wrong kind (or a number that is not finite) takes it
    /// too, with a console line. An unknown name prints one console line and does nothing.
    bool start(const std::string& name, Args args = {});
    std::vector<std::string> names() const;
    /// The module whose body a task runs ("" for a task no module started), for tools.
    std::string moduleOfTask(uint64_t taskId) const;

private:
    std::unordered_map<uint64_t, std::string> started_;  // task id: module, pruned as tasks end
    size_t pruneAt_ = 64;
    Args checked(const ModuleSpec& spec, Args args) const;

    Scheduler& sched_;
    Console& console_;
    struct Entry {
        ModuleSpec spec;
        ModuleBody body;
    };
    std::map<std::string, Entry> modules_;
};

}  // namespace kap
