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
// Lists live in a Table per (receiver kind, message type): dense arrays of each list's first listener
// (what a broadcast walks) and ListMeta (receiver, generation, overflow), and `where`, from receiver
// index to list. A table's order is the order its lists began; an emptied list's place goes to the last.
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
// type in one loop with the handler inlined; it stops early when a handler ends its wait or registers.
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

#include "runtime/ids.h"
#include "runtime/task.h"

namespace kap {

struct WaitRecord;
struct Listener;

/// A message handler: a table of what calls it and the captures, held inline and copied as bytes.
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
    struct Ops {
        /// Calls the live listeners of ls[0, n) while they share this handler type; stops after a call
        /// that ended its wait (`ended`) or registered a wait (`regs` moved). Returns how many it passed.
        uint32_t (*run)(Listener* ls, uint32_t n, const void* msg, const uint64_t& regs, bool& ended);
        MsgTypeId (*type)();
    };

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
        Handler h = of(&kOps<M, Fn>);
        ::new (static_cast<void*>(h.buf_)) Fn(std::forward<F>(f));
        return h;
    }
    /// Any message of type M ends the wait.
    template <class M>
    static Handler any() { return of(&kOps<M, Any>); }
    /// What a listener's handler becomes when it is removed during a pass: a run of its own, skipped.
    static Handler removed() { return of(&kRemoved); }

    const Ops* ops() const { return ops_; }
    MsgTypeId type() const { return ops_->type(); }

private:
    static constexpr size_t kInline = 16;
    static Handler of(const Ops* ops) {
        Handler h;
        h.ops_ = ops;
        return h;
    }
    struct Any { bool operator()(const auto&) const { return true; } };
    template <class M, class Fn>
    static uint32_t run(Listener* ls, uint32_t n, const void* msg, const uint64_t& regs, bool& ended);
    static uint32_t skipRemoved(Listener* ls, uint32_t n, const void*, const uint64_t&, bool&);
    template <class M, class Fn>
    static constexpr Ops kOps = {&run<M, Fn>, &msgTypeId<M>};
    static constexpr Ops kRemoved = {&skipRemoved, nullptr};

    const Ops* ops_ = nullptr;
    alignas(void*) unsigned char buf_[kInline]{};
};
static_assert(std::is_trivially_copyable_v<Handler>);

/// A handler copied into a list, and whose wait it is; once removed, `rec` is null and the handler
/// `Handler::removed()`.
struct Listener {
    Handler handler;
    WaitRecord* rec;
    void remove() {
        rec = nullptr;
        handler = Handler::removed();
    }
};

template <class M, class Fn>
uint32_t Handler::run(Listener* ls, uint32_t n, const void* msg, const uint64_t& regs, bool& ended) {
    const uint64_t seen = regs;
    const Listener* const end = ls + n;
    for (const Listener* l = ls; l != end; ++l) {
        if (l->handler.ops_ != &kOps<M, Fn>) return uint32_t(l - ls);
        // A copy: the handler may grow the list that holds it (by starting tasks).
        const Fn fn = *std::launder(reinterpret_cast<const Fn*>(l->handler.buf_));
        bool ends = false;
        if constexpr (std::is_void_v<std::invoke_result_t<const Fn&, const M&>>) {
            fn(*static_cast<const M*>(msg));
        } else {
            ends = bool(fn(*static_cast<const M*>(msg)));
        }
        if (ends) {
            ended = true;
            return uint32_t(l - ls) + 1;
        }
        if (regs != seen) return uint32_t(l - ls) + 1;
    }
    return n;
}

inline uint32_t Handler::skipRemoved(Listener* ls, uint32_t n, const void*, const uint64_t&, bool&) {
    uint32_t i = 1;
    while (i < n && ls[i].handler.ops_ == &kRemoved) ++i;
    return i;
}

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

class Scheduler {
public:
    Scheduler() = default;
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
    void send(Receiver r, const M& msg) { deliver(r, msgTypeId<M>(), &msg); }
    /// Hands a message to every listener of its type on any scene object, in the table's order.
    template <class M>
    void broadcastToObjects(const M& msg) { broadcast(msgTypeId<M>(), &msg); }
    void deliver(Receiver r, MsgTypeId type, const void* msg);
    void broadcast(MsgTypeId type, const void* msg);

    /// Resumes every task whose wait ended, in the order the waits ended, until none is ready.
    void runReady();
    /// Destroys suspended tasks whose every entry names a dead receiver.
    void reclaim();

    size_t liveTaskCount() const { return liveTasks_; }
    size_t waitingCount() const { return waitingCount_; }
    size_t listenerCount(Receiver r, MsgTypeId type) const;
    /// The first broken invariant of the header comment, or empty; outside any pass only.
    std::string checkInvariants() const;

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

private:
    struct ListMeta {
        uint32_t receiver;     // index of the receiver (object slot, action slot, global number)
        uint32_t gen : 31;     // of the receiver: a slot's list belongs to one generation at a time
        uint32_t dirty : 1;    // listed in dirty_, to be tidied when the pass ends
        uint32_t more;         // 1 + index in moreLists_ of the listeners after the first, or 0
    };
    struct Part {  // a list's first listener and its ListMeta, at the same position
        std::vector<Listener> firsts;
        std::vector<ListMeta> meta;
    };
    struct Table {
        Part main, pending;
        std::vector<uint32_t> where;  // by receiver index: position in main, kPending | in pending, or kNone
        uint32_t withMore = 0;        // lists of main with an overflow list
    };
    static constexpr uint32_t kNone = ~0u;
    static constexpr uint32_t kPending = 1u << 31;
    struct ListRef {
        Table* table;
        uint32_t at;  // a `where` value
        Part& part() const { return at & kPending ? table->pending : table->main; }
        Listener& first() const { return part().firsts[at & ~kPending]; }
        ListMeta& meta() const { return part().meta[at & ~kPending]; }
    };

    Table* tableFor(Receiver::Kind kind, MsgTypeId type, bool create);
    ListRef find(Receiver r, MsgTypeId type) const;
    std::vector<Listener>* moreOf(const ListMeta& m) { return m.more ? &moreLists_[m.more - 1] : nullptr; }
    void addListener(Receiver r, MsgTypeId type, const Listener& l);
    void removeListener(Receiver r, MsgTypeId type, WaitRecord* rec);
    void touched(ListRef list);
    void tidy(ListRef list);
    void deliverList(ListRef list, const void* msg);
    template <class At>
    void callRun(At at, uint32_t n, const void* msg);
    void detach(WaitRecord* rec, Receiver r, MsgTypeId type);
    void endPass();
    void destroyRoot(TaskRoot* root);
    TaskRoot* findRoot(uint64_t taskId) const;
    void fire(WaitRecord* rec);
    void unqueue(Suspension* s);

    std::function<bool(Receiver)> isAlive_;
    // By receiver kind, then message type; a deque so that a table stays put while one is added.
    std::deque<Table> tables_[3];
    std::deque<std::vector<Listener>> moreLists_;
    std::vector<uint32_t> freeMore_;  // 1 + index of each unused overflow list
    std::vector<std::pair<Table*, uint32_t>> dirty_;  // (table, receiver index), in the order marked
    std::vector<Suspension*> ready_;  // fired waits, in firing order; those before readyHead_ have run
    size_t readyHead_ = 0;
    std::vector<uint64_t> doomed_;  // tasks that may have no live entry left: checked by `reclaim`
    int passDepth_ = 0;
    uint64_t registrations_ = 0;  // moves whenever a wait is registered: lists may have grown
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

/// Tasks bound to an owner, such as a screen instance: started like independent tasks, and ended
/// with the owner if they are still suspended then.
class BoundTasks {
public:
    explicit BoundTasks(Scheduler& sched) : sched_(sched) {}
    ~BoundTasks() { for (uint64_t id : ids_) sched_.cancel(id); }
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
