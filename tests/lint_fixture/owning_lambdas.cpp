// Not compiled: the lint's own check. Four owning lambdas inside co_await; the rest are fine.
Task examples() {
    co_await wait(on<Msg>(r, [s = std::string("x")](const Msg&) { return true; }));  // owning
    co_await after([self]() { self->go(); });                                      // owning
    co_await frame.hide(std::function<void()>([=] { tidy(); }));                  // owning
    co_await run(
        [this, name](int) { use(name); });                                         // owning
    co_await wait(on<Msg>(r, [this](const Msg&) { return true; }));               // plain
    co_await wait(on<Msg>(r, [&st, &t](const Msg& m) { return st[m.i] == t[0]; })); // plain
    co_await sleepFor(values[2], objects[i]);                                       // subscripts
    auto w = wait(on<Msg>(r, [s = std::string("named")](const Msg&) { return true; }));
    co_await w;  // "[[" and captures outside co_await are not its business
    // co_await [self] in a comment, and "co_await [self]" in a string
}
