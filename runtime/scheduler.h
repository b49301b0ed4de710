#pragma once
// Cooperative scheduler: tasks, the waits they suspend on, and the dispatch of messages to them.
//
// A suspended task waits on a Suspension in its coroutine frame: a wait set (WaitRecord) or a plain
// sleep. A wait set's entries are each a (receiver, message type, handler). Registering the wait copies
// each entry's handler into the listener list of its (receiver, type); there is exactly one such list
// per pair while it has listeners. A handler that returns true *fires* the record: it joins the ready
// queue and its task is resumed by `runReady`, once, in firing order. Resuming unregisters the whole
// wait (removes its listeners) first. A sleep has no entries: the action slot that times it holds it and
// fires it through `wake` (see `sleepFor`), so nobody else can hear it.
//
// The lists, and how they are stored, are runtime/listener_tables.h's.
//
// Passes: any delivery is a pass (passes nest when a handler sends). During a pass nothing moves: a
// removed listener is only marked (`Listener::remove`), a list begun during the pass waits in `pending` (a
// broadcast does not see it; a delivery to its receiver does), and each list is counted when its
// delivery starts, so a listener added to it afterwards is heard from its next delivery on. When the
// outermost pass ends, the lists marked dirty are tidied in the order they were marked. Invariants
// (`checkInvariants` tests them after every frame in debug builds):
//   - outside a pass no list holds a removed listener, none is pending or dirty, every first is live;
//   - a live listener's record is registered and has a live entry naming that list; each such entry
//     of a registered record has its listener;
//   - `where` and each list's ListMeta name each other; `withMore` counts the lists with overflow;
//   - a suspended task's root names its registered Suspension, which names the root;
//   - a Suspension in the ready queue is registered and fired, and is there once.
// Handlers run through `Handler::Ops::run`, which calls every consecutive listener of the same handler
// type in one loop with the handler inlined; it stops early when a handler ends its wait or adds a listener.
//
// A task whose every entry is detached (its receiver is gone) can never resume: `reclaim` destroys it
// at the frame's end.
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/handler.h"
#include "runtime/ids.h"
#include "runtime/listener_tables.h"
#include "runtime/task.h"

namespace kap {

/// One entry of a wait set: a receiver and a handler, whose table gives the message type. While the
/// wait is registered a copy of the handler lives in the listener list, next to what a delivery reads.
struct WaitEntry {
    Receiver receiver;
    Handler handler;
    MsgTypeId type() const { return handler.type(); }
};

/// Builds an entry from a typed handler; a handler returning nothing never ends the wait.
template <class M, class F>
WaitEntry on(Receiver r, F&& f) {
    return {r, Handler::make<M>(std::forward<F>(f))};
}

namespace detail {
template <class Method> struct MethodTraits;
template <class T, class R, class M> struct MethodTraits<R (T::*)(const M&)> { using Object = T; using Message = M; };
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
    return {r, Handler::any<M>()};
}

/// What a suspended task waits on, as its root and the ready queue know it; lives in the awaiter,
/// inside the coroutine frame.
struct Suspension {
    std::coroutine_handle<> handle;
    struct TaskRoot* root = nullptr;
    bool fired = false;
    bool registered = false;
    bool sleep = false;     // a plain sleep, held by its action slot; else a WaitRecord
    bool stranded = false;  // a sleep whose action was stopped: it can never end
};

struct TaskRoot {
    Task::Handle handle;  // empty while the slot is free
    Suspension* waiting = nullptr;
    uint64_t id = 0;  // (generation << 32) | slot in the scheduler's root table
};

/// A wait set: the entries a task waits on.
struct WaitRecord : Suspension {
    static constexpr uint32_t kInline = 2;
    struct More { WaitEntry entry; bool detached; };
    uint16_t count = 0;  // with the next two, in the Suspension's tail: the entries start at 24 bytes
    bool skip = false;  // nothing to wait for: the awaiter continues at once
    uint8_t inlineDetached = 0;  // a bit per inline entry whose receiver went: it can never fire
    // Every suspended task carries its record in its frame: a set of more than two entries moves to
    // the heap, all of it, and the pointer takes the inline entries' place.
    union {
        WaitEntry inlineEntries[kInline];
        std::vector<More>* heap;
    };

    WaitRecord() : inlineEntries{} {}
    WaitRecord(WaitRecord&& o) noexcept : Suspension(), count(o.count), skip(o.skip) {
        if (count > kInline) {
            heap = std::exchange(o.heap, nullptr);
            o.count = 0;
        } else {
            for (uint32_t i = 0; i < kInline; ++i) ::new (&inlineEntries[i]) WaitEntry(o.inlineEntries[i]);
        }
    }
    WaitRecord& operator=(WaitRecord&&) = delete;
    ~WaitRecord() { if (count > kInline) delete heap; }

    WaitEntry& entry(uint32_t i) { return count > kInline ? (*heap)[i].entry : inlineEntries[i]; }
    const WaitEntry& entry(uint32_t i) const { return const_cast<WaitRecord*>(this)->entry(i); }
    bool detached(uint32_t i) const { return count > kInline ? (*heap)[i].detached : (inlineDetached >> i) & 1; }
    void setDetached(uint32_t i, bool d) {
        if (count > kInline) return void((*heap)[i].detached = d);
        inlineDetached = uint8_t(d ? inlineDetached | (1u << i) : inlineDetached & ~(1u << i));
    }
    // Only before the wait is registered.
    void add(const WaitEntry& e) {
        if (count < kInline) [[likely]] return void(inlineEntries[count++] = e);
        addMore(e);
    }
    void addMore(const WaitEntry& e);
};
static_assert(sizeof(WaitRecord) <= 88, "every task suspended on a wait set carries its record in its frame");

/// Runs the tasks and their waits. What a screen, a widget or the host may call is public; the
/// plumbing that the runtime's own awaiters, actions and frame use is private to them.
class Scheduler : private WaitsOfListeners {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Starts an independent task: runs it at once until its first suspension. Returns its id, or 0
    /// when it already ended.
    uint64_t spawn(Task task);
    /// Ends a suspended task without resuming it; false when it is gone or is the one running.
    bool cancel(uint64_t taskId);
    bool taskAlive(uint64_t taskId) const { return findRoot(taskId) != nullptr; }

    template <class M>
    void send(Receiver r, const M& msg) { tables_.deliver(r, msgTypeId<M>(), &msg); }
    /// Hands a message to every listener of its type on any scene object, in the table's order.
    template <class M>
    void broadcastToObjects(const M& msg) { tables_.broadcastToObjects(msgTypeId<M>(), &msg); }

    /// Resumes every task whose wait ended, in the order the waits ended, until none is ready.
    void runReady();
    /// Destroys suspended tasks whose every entry names a dead receiver.
    void reclaim();

    size_t liveTaskCount() const { return liveTasks_; }
    size_t waitingCount() const { return waitingCount_; }
    size_t listenerCount(Receiver r, MsgTypeId type) const;
    /// The first broken invariant of the header comment, or empty; outside any pass only.
    std::string checkInvariants() const;

private:
    friend class Runtime;
    friend class Actions;
    friend class SleepAwaiter;

    /// Destroys every suspended task (and so what its frame holds); the runtime calls it first on
    /// teardown, while every service a screen's destructor may use is still alive.
    void shutdown();
    /// A receiver was destroyed: its listeners are detached, and tasks left with no live entry are
    /// reclaimed at the next `reclaim`.
    void dropReceiver(Receiver r);
    /// Tells whether an object or action receiver is still live; a wait on a dead one starts detached.
    void setLiveness(std::function<bool(Receiver)> isAlive) { isAlive_ = std::move(isAlive); }

    // Awaiter plumbing.
    void registerWait(WaitRecord* rec);
    void unregisterWait(WaitRecord* rec);
    /// What the start and the end of every wait do, whatever it waits on; a sleep, which has nothing
    /// more, calls them itself (inline: every sleep of every task comes this way).
    void hold(Suspension* s) {
        s->registered = true;
        s->fired = s->stranded = false;
        ++waitingCount_;
        if (s->root) s->root->waiting = s;
    }
    void release(Suspension* s) {
        if (s->fired) unqueue(s);
        s->registered = false;
        --waitingCount_;
        if (s->root && s->root->waiting == s) s->root->waiting = nullptr;
    }
    /// The wait ended (a sleep's action completed): its task joins the ready queue.
    void wake(Suspension* s) {
        s->fired = true;
        ready_.push_back(s);
    }
    /// A sleep's action was stopped by someone else: its task is reclaimed at the frame's end.
    void strand(Suspension* s) {
        s->stranded = true;
        if (s->root) doomed_.push_back(s->root->id);
    }

    // What the listener lists report.
    void fired(WaitRecord* rec) override;
    void detached(WaitRecord* rec, Receiver r, MsgTypeId type) override;

    void destroyRoot(TaskRoot* root);
    TaskRoot* findRoot(uint64_t taskId) const;
    void unqueue(Suspension* s);

    std::function<bool(Receiver)> isAlive_;
    ListenerTables tables_{*this};
    std::vector<Suspension*> ready_;  // fired waits, in firing order; those before readyHead_ have run
    size_t readyHead_ = 0;
    std::vector<uint64_t> doomed_;  // tasks that may have no live entry left: checked by `reclaim`
    TaskRoot* running_ = nullptr;
    size_t liveTasks_ = 0, waitingCount_ = 0;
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
        ~WaitAwaiter() {
            if (rec.registered) sched->unregisterWait(&rec);  // a resumed wait was unregistered already
        }
    };

    template <class... E>
    WaitAwaiter wait(E&&... entries) {
        WaitAwaiter a{this};
        (a.rec.add(std::forward<E>(entries)), ...);
        return a;
    }
    WaitAwaiter waitList(std::vector<WaitEntry> entries) {
        WaitAwaiter a{this};
        for (auto& e : entries) a.rec.add(std::move(e));
        return a;
    }
};

}  // namespace kap
