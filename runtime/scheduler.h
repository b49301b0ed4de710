#pragma once
// Cooperative scheduler: wait sets, indexed dispatch, ready queue, reclaiming.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/ids.h"
#include "runtime/task.h"

namespace kap {

/// A message handler: a call pointer and the captures, held inline and copied as bytes.
///
/// Only plain callables are accepted: captures of pointers, references and numbers, at most two
/// pointers' worth. A handler that owns something (a std::string, a shared_ptr, a by-value `[self]`)
/// is a compile error, for two reasons: g++ 12 destroys such a lambda twice when it is written inside a
/// `co_await` expression, and a handler that owns nothing can be copied into the listener lists at
/// registration, so a wait set can be awaited again with every handler intact. State a handler needs
/// lives in the screen; a screen listens through a member function, `on<&Screen::onKill>(r, this)`,
/// which is safe because the screen's own task holds the screen while it waits.
class Handler {
public:
    Handler() = default;
    template <class M, class F>
    static Handler make(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>,
                      "a handler may capture only pointers, references and numbers: listen through a member "
                      "function, on<&Screen::handler>(receiver, this), and keep owned state in the screen");
        static_assert(sizeof(Fn) <= kInline && alignof(Fn) <= alignof(void*),
                      "a handler captures at most two pointers: keep the rest in the screen");
        static_assert(std::is_invocable_v<const Fn&, const M&>,
                      "a handler is called as const with the message: bool(const Msg&) or void(const Msg&)");
        Handler h;
        ::new (static_cast<void*>(h.buf_.bytes)) Fn(std::forward<F>(f));
        h.call_ = [](const Buf& b, const void* m) {
            // Called on a copy: the handler may grow the table that holds it (by starting tasks).
            const Fn fn = *std::launder(reinterpret_cast<const Fn*>(b.bytes));
            if constexpr (std::is_void_v<std::invoke_result_t<const Fn&, const M&>>) {
                fn(*static_cast<const M*>(m));
                return false;
            } else {
                return bool(fn(*static_cast<const M*>(m)));
            }
        };
        return h;
    }
    explicit operator bool() const { return call_ != nullptr; }
    bool operator()(const void* msg) const { return call_(buf_, msg); }
    void reset() { call_ = nullptr; }

private:
    static constexpr size_t kInline = 16;
    struct Buf {
        alignas(void*) unsigned char bytes[kInline];
    };
    bool (*call_)(const Buf&, const void*) = nullptr;
    Buf buf_{};
};
static_assert(std::is_trivially_copyable_v<Handler>);

/// One entry of a wait set. An empty handler means "always ends the wait". Once the wait is registered
/// the handler lives in the listener list, next to what a delivery reads.
struct WaitEntry {
    Receiver receiver;
    MsgTypeId type = 0;
    bool detached = false;  // its receiver was destroyed: this entry can never fire
    bool direct = false;  // a plain wait's completion, handed over by Actions without a delivery
    Handler handler;
};

/// Builds an entry from a typed handler; a handler returning nothing never ends the wait.
template <class M, class F>
WaitEntry on(Receiver r, F&& f) {
    return {r, msgTypeId<M>(), false, false, Handler::make<M>(std::forward<F>(f))};
}

namespace detail {
template <class Method>
struct MethodTraits;
template <class T, class R, class M>
struct MethodTraits<R (T::*)(const M&)> {
    using Object = T;
    using Message = M;
};
}  // namespace detail

/// Builds an entry that calls `obj->*Method` with the message: `on<&VenueSelect::onKill>(r, this)`.
/// The method takes `const Msg&` and returns bool (true ends the wait) or nothing.
template <auto Method, class T>
WaitEntry on(Receiver r, T* obj) {
    using Traits = detail::MethodTraits<decltype(Method)>;
    using M = typename Traits::Message;
    static_assert(std::is_base_of_v<typename Traits::Object, T>, "the method belongs to another class");
    return on<M>(r, [obj](const M& m) { return (obj->*Method)(m); });
}

/// An entry that ends the wait on any message of type M at r.
template <class M>
WaitEntry onAny(Receiver r) {
    return {r, msgTypeId<M>(), false, false, {}};
}

struct TaskRoot {
    Task::Handle handle;  // empty while the slot is free
    struct WaitRecord* waiting = nullptr;
    uint64_t id = 0;  // (generation << 32) | slot in the scheduler's root table
};

/// The state of a suspended task; lives in the awaiter, inside the coroutine frame.
struct WaitRecord {
    static constexpr int kInline = 2;
    WaitEntry inlineEntries[kInline];
    // Every suspended task carries its record in its frame: the overflow list costs a pointer until used.
    std::unique_ptr<std::vector<WaitEntry>> moreEntries;
    std::coroutine_handle<> handle;
    TaskRoot* root = nullptr;
    uint32_t count = 0;
    uint32_t waitingIndex = 0;
    bool fired = false;
    bool registered = false;
    bool skip = false;  // nothing to wait for: the awaiter continues at once (here, it costs no padding)

    WaitEntry& entry(uint32_t i) { return i < kInline ? inlineEntries[i] : (*moreEntries)[i - kInline]; }
    void add(const WaitEntry& e) {
        if (count < kInline) {
            inlineEntries[count] = e;
        } else {
            if (!moreEntries) moreEntries = std::make_unique<std::vector<WaitEntry>>();
            moreEntries->push_back(e);
        }
        ++count;
    }
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Destroys every suspended task (and so what its frame holds); the runtime calls it first on
    /// teardown, while every service a screen's destructor may use is still alive.
    void shutdown();
    /// A receiver was destroyed: its listeners are detached, and tasks left with no live entry are
    /// reclaimed at the next `reclaim`.
    void dropReceiver(Receiver r);
    /// Tells whether an object or action receiver is still live; a wait on a dead one starts detached.
    void setLiveness(std::function<bool(Receiver)> isAlive) { isAlive_ = std::move(isAlive); }

    /// Starts an independent task: runs it at once until its first suspension. Returns its id, or 0
    /// when it already ended.
    uint64_t spawn(Task task);
    /// Ends a suspended task without resuming it; false when it is gone or is the one running.
    bool cancel(uint64_t taskId);
    bool taskAlive(uint64_t taskId) const { return findRoot(taskId) != nullptr; }

    template <class M>
    void send(Receiver r, const M& msg) {
        deliver(r, msgTypeId<M>(), &msg);
    }
    /// Hands a message to every listener of its type on any scene object.
    template <class M>
    void broadcastToObjects(const M& msg) {
        broadcast(msgTypeId<M>(), &msg);
    }
    void deliver(Receiver r, MsgTypeId type, const void* msg);
    /// Ends the action slot's direct wait, if any: fired when the action completed, else detached.
    /// True when there was one: nothing else can listen to that action.
    bool endDirect(uint32_t actionIndex, bool completed) {
        if (actionIndex >= directWaits_.size()) return false;
        WaitRecord* rec = std::exchange(directWaits_[actionIndex], nullptr);
        if (rec) endDirect(rec, completed);
        return rec != nullptr;
    }
    void broadcast(MsgTypeId type, const void* msg);

    /// Resumes every task whose wait ended, in the order the waits ended, until none is ready.
    void runReady();
    /// Destroys suspended tasks whose every entry names a dead receiver.
    void reclaim();

    size_t liveTaskCount() const { return liveTasks_; }
    size_t waitingCount() const { return waiting_.size(); }
    size_t listenerCount(Receiver r, MsgTypeId type) const;
    bool inTask() const { return running_ != nullptr; }

    // Awaiter plumbing.
    void registerWait(WaitRecord* rec);
    void unregisterWait(WaitRecord* rec);

private:
    struct Listener {
        Handler handler;
        WaitRecord* rec;      // null once removed; compacted after dispatch
        uint32_t gen;         // of the receiver: an object's or action's list is shared by its slot
        MsgTypeId type;
        uint16_t entryIndex;  // within rec
    };
    struct SlotListeners {
        std::vector<Listener> list;  // every type but the broadcast one
        uint32_t frameCount : 31 = 0;  // live listeners of the broadcast type
        uint32_t dirty : 1 = 0;
        uint32_t group = kNoGroup;  // where they are: in frameGroups_, or (kPending) in pendingGroups_
    };
    static constexpr uint32_t kNoGroup = ~0u;
    static constexpr uint32_t kPending = 1u << 31;
    /// An object's listeners of the broadcast type, kept apart in one dense array so that a broadcast
    /// reads them in sequence, handler and captures included. Groups are in broadcast order: a group is
    /// appended when its object gets its first such listener and swapped with the last when it loses
    /// it; within a group, listeners are in the order they came.
    struct FrameGroup {
        Listener first;  // dead (rec null) only until the pass that removed it ends
        uint32_t slot;
        uint32_t more;  // the others (seldom any): 1 + their list's index in moreLists_, or 0
    };
    std::vector<Listener>& moreOf(const FrameGroup& g) { return moreLists_[g.more - 1]; }
    FrameGroup* groupOf(const SlotListeners& slot);
    void addFrameListener(uint32_t index, Listener&& l);
    void removeFrameListener(uint32_t index, WaitRecord* rec, uint32_t entryIndex);
    void dropFrameListeners(Receiver r);
    void tidyGroup(SlotListeners& slot, uint32_t index);
    void removeGroup(SlotListeners& slot);
    void markDirty(SlotListeners& slot, uint32_t index);
    void deliverGroup(uint32_t index, const void* msg, uint32_t gen, bool checkGen);
    template <class At>
    void callListener(At at, const void* msg);
    /// The list holding r's listeners of `type`: per type on a global receiver, shared by all types on
    /// an object or action (they seldom have more than two).
    std::vector<Listener>* listFor(Receiver r, MsgTypeId type, bool create);
    void dropList(Receiver r, MsgTypeId type, std::vector<Listener>& list);
    void removeListener(Receiver r, MsgTypeId type, WaitRecord* rec, uint32_t entryIndex);
    void destroyRoot(TaskRoot* root);
    TaskRoot* findRoot(uint64_t taskId) const;
    void fire(WaitRecord* rec);
    void resume(WaitRecord* rec);
    void compact();
    void endDirect(WaitRecord* rec, bool completed);
    void finishRoot(TaskRoot* root);

    bool needReclaim_ = false;
    std::function<bool(Receiver)> isAlive_;
    // Global receivers carry many kinds of message for many screens: their listeners are kept per
    // message type, so that a delivery costs only the listeners of its own type.
    struct GlobalListeners {
        std::vector<std::vector<Listener>> byType;
    };
    std::vector<GlobalListeners> globals_;  // by global receiver number
    std::vector<SlotListeners> objects_;          // by object slot index
    std::vector<SlotListeners> actions_;          // by action slot index
    std::vector<FrameGroup> frameGroups_;    // objects with a listener of broadcastType_, in broadcast order
    std::vector<std::vector<Listener>> moreLists_;
    std::vector<uint32_t> freeMore_;  // 1 + index of each unused list
    std::vector<FrameGroup> pendingGroups_;  // groups begun during a pass: appended to frameGroups_ after it
    MsgTypeId broadcastType_;
    std::vector<std::pair<Receiver, MsgTypeId>> dirtyReceivers_;  // lists with listeners removed mid-pass
    std::vector<uint32_t> dirtyObjectSlots_;
    std::vector<WaitRecord*> directWaits_;  // by action slot index: the task in a plain wait on it
    std::deque<WaitRecord*> ready_;
    std::vector<WaitRecord*> waiting_;
    int dispatchDepth_ = 0;
    uint64_t registrations_ = 0;  // the listener lists and tables can have moved when this changed
    TaskRoot* running_ = nullptr;
    size_t liveTasks_ = 0;
    // A slot table rather than a map: no allocation per task, and a stale id (older generation) finds
    // nothing. A deque keeps the roots' addresses stable as it grows.
    std::deque<TaskRoot> roots_;
    std::vector<uint32_t> freeRoots_;
    bool draining_ = false;

public:
    /// Awaitable returned by `wait`.
    struct WaitAwaiter {
        explicit WaitAwaiter(Scheduler* s) : sched(s) {}
        // Moved only before it is awaited: once registered, the scheduler holds pointers into rec.
        WaitAwaiter(WaitAwaiter&&) = default;

        Scheduler* sched;
        WaitRecord rec;
        bool await_ready() const noexcept { return rec.skip; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) {
            rec.handle = h;
            rec.root = h.promise().root;
            sched->registerWait(&rec);
        }
        void await_resume() const noexcept {}
        ~WaitAwaiter() { sched->unregisterWait(&rec); }
    };

    template <class... E>
    WaitAwaiter wait(E&&... entries) {
        WaitAwaiter a{this};
        (a.rec.add(std::forward<E>(entries)), ...);
        return a;
    }
    /// A wait on a plain wait that nothing else knows of: it is ended by `endDirect`, with no listener.
    WaitAwaiter waitDirect(Receiver action, MsgTypeId completed) {
        WaitAwaiter a{this};
        WaitEntry& e = a.rec.inlineEntries[0];
        e.receiver = action;
        e.type = completed;
        e.direct = true;
        a.rec.count = 1;
        return a;
    }
    WaitAwaiter waitList(std::vector<WaitEntry> entries) {
        WaitAwaiter a{this};
        for (auto& e : entries) a.rec.add(std::move(e));
        return a;
    }
};

/// Tasks bound to an owner, such as a screen instance: started like independent tasks, and ended
/// with the owner if they are still suspended then.
class BoundTasks {
public:
    explicit BoundTasks(Scheduler& sched) : sched_(sched) {}
    ~BoundTasks() {
        for (uint64_t id : ids_) sched_.cancel(id);
    }
    BoundTasks(const BoundTasks&) = delete;
    BoundTasks& operator=(const BoundTasks&) = delete;
    void spawn(Task task) {
        if (uint64_t id = sched_.spawn(std::move(task))) ids_.push_back(id);
    }

private:
    Scheduler& sched_;
    std::vector<uint64_t> ids_;
};

}  // namespace kap
