#pragma once
// Message handlers: the plain callables a wait's entries carry, and the listeners they become once
// copied into a listener list.
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/ids.h"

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
        /// that ended its wait (`ended`) or added a listener (`regs` moved). Returns how many it passed.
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

}  // namespace kap
