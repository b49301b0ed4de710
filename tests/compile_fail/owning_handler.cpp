// Each KAP_CASE must fail to compile with the handler rule's message: a handler that owns what it
// captures (g++ 12 destroys such a lambda twice inside a co_await expression) or keeps state of its own.
#include <memory>
#include <string>

#include "runtime/scheduler.h"

namespace kap {
struct Msg {};

Task body(Scheduler& sched, Receiver r) {
#if KAP_CASE == 1
    co_await sched.wait(on<Msg>(r, [s = std::string("menu")](const Msg&) { return s.empty(); }));
#elif KAP_CASE == 2
    auto owner = std::make_shared<int>(1);
    co_await sched.wait(on<Msg>(r, [owner](const Msg&) { return *owner == 1; }));
#elif KAP_CASE == 3
    co_await sched.wait(on<Msg>(r, [n = 0](const Msg&) mutable { return ++n == 3; }));
#else
    co_await sched.wait(on<Msg>(r, [](const Msg&) { return true; }));  // the control case compiles
#endif
}
}  // namespace kap
