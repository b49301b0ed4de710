#include "runtime/scheduler.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kap {

namespace {
// Tables that grow with the number of objects, actions or tasks grow by a quarter rather than double:
// what sits unused at the end is then a small share of what is used.
template <class V>
void push(V& v, const typename V::value_type& x) {
    if (v.size() == v.capacity()) v.reserve(v.capacity() + v.capacity() / 4 + 16);
    v.push_back(x);
}
// Makes v[index] valid, new places holding `fill`.
template <class V>
[[gnu::noinline]] void grow(V& v, size_t index, const typename V::value_type& fill) {
    if (index >= v.capacity()) v.reserve(std::max(index + 1, v.capacity() + v.capacity() / 4 + 16));
    v.resize(index + 1, fill);
}
template <class V>
inline void cover(V& v, size_t index, const typename V::value_type& fill) {
    if (index >= v.size()) [[unlikely]] grow(v, index, fill);
}
}  // namespace

Scheduler::~Scheduler() { shutdown(); }

void Scheduler::shutdown() {
    // Destroy what is still suspended; destroying a frame unregisters its wait (and may end other tasks).
    // As one pass, so that each list is tidied once rather than once per listener.
    ++passDepth_;
    for (bool any = true; any;) {
        any = false;
        for (size_t i = 0; i < roots_.size(); ++i) {
            if (roots_[i].handle) destroyRoot(&roots_[i]), any = true;
        }
    }
    endPass();
}

// Tasks ------------------------------------------------------------------------------------------------

TaskRoot* Scheduler::findRoot(uint64_t taskId) const {
    uint32_t slot = uint32_t(taskId);
    if (slot >= roots_.size()) return nullptr;
    const TaskRoot& root = roots_[slot];
    return (root.handle && root.id == taskId) ? const_cast<TaskRoot*>(&root) : nullptr;
}

uint64_t Scheduler::spawn(Task task) {
    auto handle = task.release();
    if (!handle) return 0;
    TaskRoot* root;
    if (!freeRoots_.empty()) {
        root = &roots_[freeRoots_.back()];
        freeRoots_.pop_back();
        uint32_t gen = uint32_t(root->id >> 32) + 1;
        root->id = (uint64_t(gen ? gen : 1) << 32) | uint32_t(root->id);
    } else {
        uint32_t slot = uint32_t(roots_.size());
        root = &roots_.emplace_back();
        root->id = (uint64_t(1) << 32) | slot;
    }
    root->handle = handle;
    root->waiting = nullptr;
    uint64_t id = root->id;
    handle.promise().root = root;
    ++liveTasks_;
    TaskRoot* prev = std::exchange(running_, root);
    handle.resume();
    running_ = prev;
    if (!handle.done()) return id;
    destroyRoot(root);
    return 0;
}

bool Scheduler::cancel(uint64_t taskId) {
    TaskRoot* root = findRoot(taskId);
    if (!root || root == running_ || !root->waiting) return false;
    destroyRoot(root);
    return true;
}

void Scheduler::destroyRoot(TaskRoot* root) {
    // The slot reads as free first, so that whatever the destruction ends cannot find this task again.
    auto handle = std::exchange(root->handle, {});
    handle.destroy();  // runs the awaiters' destructors, which unregister the wait
    root->waiting = nullptr;
    freeRoots_.push_back(uint32_t(root->id));
    --liveTasks_;
}

void Scheduler::runReady() {
    if (draining_) return;
    draining_ = true;
    while (readyHead_ < ready_.size()) {
        Suspension* s = ready_[readyHead_++];
        // Waits ready together lie far apart: ask for a few ahead, and their tasks' roots.
        const size_t left = ready_.size() - readyHead_;
        if (left > 6 && ready_[readyHead_ + 6]) __builtin_prefetch(ready_[readyHead_ + 6]);
        if (left > 3 && ready_[readyHead_ + 3]) {
            __builtin_prefetch(ready_[readyHead_ + 3]->root);
            __builtin_prefetch(ready_[readyHead_ + 3]->handle.address());  // the frame's start, which resuming reads
        }
        if (!s) continue;  // its wait went while it was queued
        TaskRoot* root = s->root;
        auto handle = s->handle;
        s->fired = false;  // already off the queue: nothing there to clear
        if (s->sleep) release(s);
        else unregisterWait(static_cast<WaitRecord*>(s));
        TaskRoot* prev = std::exchange(running_, root);
        handle.resume();
        running_ = prev;
        if (root && root->handle && root->handle.done()) destroyRoot(root);
    }
    ready_.clear();
    readyHead_ = 0;
    draining_ = false;
}

void Scheduler::reclaim() {
    // By id: destroying one frame may end others (an owner's bound tasks) and doom more.
    while (!doomed_.empty()) {
        std::vector<uint64_t> ids = std::exchange(doomed_, {});
        ++passDepth_;  // one tidying of each list, as in shutdown
        for (uint64_t id : ids) {
            TaskRoot* root = findRoot(id);
            Suspension* w = root ? root->waiting : nullptr;
            if (!w || w->fired) continue;  // resumed since, or about to: a fired wait resumes anyway
            // A sleep can end until its action is stopped; a wait set while an entry of it is live.
            const auto* rec = w->sleep ? nullptr : static_cast<const WaitRecord*>(w);
            bool canEnd = !rec && !w->stranded;
            for (uint32_t i = 0; rec && i < rec->count && !canEnd; ++i) canEnd = !rec->detached(i);
            if (!canEnd) destroyRoot(root);
        }
        endPass();
    }
}

// Waits ------------------------------------------------------------------------------------------------

void WaitRecord::addMore(const WaitEntry& e) {
    if (count == kInline) heap = new std::vector<More>{{inlineEntries[0], false}, {inlineEntries[1], false}};
    heap->push_back({e, false});
    ++count;
}

void Scheduler::registerWait(WaitRecord* rec) {
    ++registrations_;
    hold(rec);
    bool live = false;
    for (uint32_t i = 0; i < rec->count; ++i) {
        const WaitEntry& e = rec->entry(i);
        rec->setDetached(i, false);  // a wait set awaited again starts afresh
        if (e.receiver.kind() != Receiver::Kind::Global && isAlive_ && !isAlive_(e.receiver)) {
            rec->setDetached(i, true);  // its receiver is already gone
        } else {
            // A copy: the entry keeps its handler, so the same wait set can be awaited again.
            addListener(e.receiver, e.type(), {e.handler, rec});
            live = true;
        }
    }
    if (!live && rec->root) doomed_.push_back(rec->root->id);  // it can never end
}

void Scheduler::unregisterWait(WaitRecord* rec) {
    if (!rec->registered) return;
    release(rec);
    for (uint32_t i = 0; i < rec->count; ++i)
        if (!rec->detached(i)) removeListener(rec->entry(i).receiver, rec->entry(i).type(), rec);
}

void Scheduler::unqueue(Suspension* s) {
    std::replace(ready_.begin() + ptrdiff_t(readyHead_), ready_.end(), s, static_cast<Suspension*>(nullptr));
}

void Scheduler::fire(WaitRecord* rec) {
    if (!rec->fired) wake(rec);
}

// The entries of rec on r's list of `type` can never fire now.
void Scheduler::detach(WaitRecord* rec, Receiver r, MsgTypeId type) {
    for (uint32_t i = 0; i < rec->count; ++i) {
        const WaitEntry& e = rec->entry(i);
        if (e.receiver == r && e.type() == type) rec->setDetached(i, true);
    }
    // A wait that already fired resumes anyway (a completed action drops its receiver right after
    // delivering), so only an unfired one may have become unreachable.
    if (!rec->fired && rec->root) doomed_.push_back(rec->root->id);
}

// Lists ------------------------------------------------------------------------------------------------

Scheduler::Table* Scheduler::tableFor(Receiver::Kind kind, MsgTypeId type, bool create) {
    auto& tables = tables_[int(kind)];
    if (type >= tables.size()) {
        if (!create) return nullptr;
        tables.resize(size_t(type) + 1);
    }
    return &tables[type];
}

Scheduler::ListRef Scheduler::find(Receiver r, MsgTypeId type) const {
    Table* t = const_cast<Scheduler*>(this)->tableFor(r.kind(), type, false);
    if (!t || r.index() >= t->where.size() || t->where[r.index()] == kNone) return {nullptr, kNone};
    ListRef list{t, t->where[r.index()]};
    if (list.meta().gen != r.gen()) return {nullptr, kNone};  // a stale receiver
    return list;
}

void Scheduler::addListener(Receiver r, MsgTypeId type, const Listener& l) {
    Table& t = *tableFor(r.kind(), type, true);
    const uint32_t index = r.index();
    cover(t.where, index, kNone);
    if (t.where[index] != kNone) {
        ListRef list{&t, t.where[index]};
        ListMeta& m = list.meta();
        // Only a list emptied in the running pass can still name the slot's previous receiver.
        assert(m.gen == r.gen() || (passDepth_ > 0 && !list.first().rec));
        m.gen = r.gen() & Receiver::kGenMask;
        if (!m.more) {
            if (freeMore_.empty()) moreLists_.emplace_back(), freeMore_.push_back(uint32_t(moreLists_.size()));
            m.more = freeMore_.back();
            freeMore_.pop_back();
            t.withMore += !(list.at & kPending);
        }
        moreLists_[m.more - 1].push_back(l);
        return;
    }
    const bool pending = passDepth_ > 0;
    Part& p = pending ? t.pending : t.main;
    t.where[index] = uint32_t(p.firsts.size()) | (pending ? kPending : 0);
    push(p.firsts, l);
    push(p.meta, {index, r.gen() & Receiver::kGenMask, 0, 0});
    if (pending) touched({&t, t.where[index]});
}

void Scheduler::removeListener(Receiver r, MsgTypeId type, WaitRecord* rec) {
    ListRef list = find(r, type);
    if (!list.table) return;
    Listener* hit = list.first().rec == rec ? &list.first() : nullptr;
    if (auto* more = moreOf(list.meta()); more && !hit) {
        auto it = std::find_if(more->begin(), more->end(), [rec](const Listener& l) { return l.rec == rec; });
        if (it != more->end()) hit = &*it;
    }
    if (!hit) return;
    hit->remove();
    touched(list);
}

void Scheduler::dropReceiver(Receiver r) {
    auto& tables = tables_[int(r.kind())];
    for (size_t type = 0; type < tables.size(); ++type) {
        ListRef list = find(r, MsgTypeId(type));
        if (!list.table) continue;
        auto drop = [&](Listener& l) {
            if (!l.rec) return;
            detach(l.rec, r, MsgTypeId(type));
            l.remove();
        };
        drop(list.first());
        if (auto* more = moreOf(list.meta()))
            for (Listener& l : *more) drop(l);
        touched(list);
    }
}

void Scheduler::touched(ListRef list) {
    if (passDepth_ == 0) return tidy(list);
    ListMeta& m = list.meta();
    if (m.dirty) return;
    m.dirty = 1;
    dirty_.push_back({list.table, m.receiver});
}

// Outside a pass: drops the removed listeners, keeping the others' order; an empty list gives its place
// to the table's last one, and a pending one joins the table's order.
void Scheduler::tidy(ListRef list) {
    Table& t = *list.table;
    ListMeta& m = list.meta();
    const bool pending = list.at & kPending;
    m.dirty = 0;
    if (auto* more = moreOf(m)) {
        std::erase_if(*more, [](const Listener& l) { return l.rec == nullptr; });
        if (!list.first().rec && !more->empty()) {
            list.first() = more->front();
            more->erase(more->begin());
        }
        if (more->empty()) {
            more->shrink_to_fit();
            freeMore_.push_back(std::exchange(m.more, 0));
            t.withMore -= !pending;
        }
    }
    if (list.first().rec && !pending) return;
    const Listener first = list.first();
    const ListMeta meta = m;
    Part& p = list.part();
    const uint32_t at = list.at & ~kPending, last = uint32_t(p.firsts.size()) - 1;
    if (at != last) p.firsts[at] = p.firsts[last], p.meta[at] = p.meta[last], t.where[p.meta[at].receiver] = list.at;
    p.firsts.pop_back();
    p.meta.pop_back();
    t.where[meta.receiver] = first.rec ? uint32_t(t.main.firsts.size()) : kNone;
    if (!first.rec) return;
    push(t.main.firsts, first);
    push(t.main.meta, meta);
    t.withMore += meta.more != 0;
}

void Scheduler::endPass() {
    if (--passDepth_ > 0) return;
    // By receiver: tidying moves lists, and no receiver changes list outside a pass.
    for (auto [t, receiver] : dirty_)
        if (t->where[receiver] != kNone) tidy({t, t->where[receiver]});
    dirty_.clear();
}

// Delivery ---------------------------------------------------------------------------------------------

// Hands msg to listeners [0, n), found by `at` again after each run (a handler may have grown the
// array they sit in), and fires the records whose handlers ended their wait.
template <class At>
void Scheduler::callRun(At at, uint32_t n, const void* msg) {
    for (uint32_t i = 0; i < n;) {
        Listener* ls = at(i);
        bool ended = false;
        i += ls->handler.ops()->run(ls, n - i, msg, registrations_, ended);
        if (ended && at(i - 1)->rec) fire(at(i - 1)->rec);
    }
}

void Scheduler::deliverList(ListRef list, const void* msg) {
    // Counted now: a listener added meanwhile is heard from the next delivery.
    const uint32_t more = list.meta().more;
    const uint32_t m = more ? uint32_t(moreLists_[more - 1].size()) : 0;
    callRun([&list](uint32_t) { return &list.first(); }, 1, msg);
    if (m) callRun([this, more](uint32_t i) { return moreLists_[more - 1].data() + i; }, m, msg);
}

void Scheduler::deliver(Receiver r, MsgTypeId type, const void* msg) {
    ListRef list = find(r, type);
    if (!list.table) return;
    ++passDepth_;
    deliverList(list, msg);
    endPass();
}

void Scheduler::broadcast(MsgTypeId type, const void* msg) {
    Table* t = tableFor(Receiver::Kind::Object, type, false);
    if (!t) return;
    ++passDepth_;
    // The main part does not move during a pass. Stretches of lists with no overflow are one array of
    // first listeners; a list with overflow is delivered whole, in its place.
    const uint32_t n = uint32_t(t->main.firsts.size());
    Listener* firsts = t->main.firsts.data();
    const ListMeta* meta = t->main.meta.data();
    uint32_t stretchEnd = 0;
    uint64_t seen = registrations_;
    for (uint32_t i = 0; i < n;) {
        if (meta[i].more) {
            deliverList({t, i++}, msg);
            continue;
        }
        if (i >= stretchEnd || registrations_ != seen) {
            seen = registrations_;
            for (stretchEnd = i + 1; t->withMore && stretchEnd < n && !meta[stretchEnd].more;) ++stretchEnd;
            if (!t->withMore) stretchEnd = n;
        }
        bool ended = false;
        i += firsts[i].handler.ops()->run(firsts + i, stretchEnd - i, msg, registrations_, ended);
        if (ended && firsts[i - 1].rec) fire(firsts[i - 1].rec);
    }
    endPass();
}

size_t Scheduler::listenerCount(Receiver r, MsgTypeId type) const {
    ListRef list = find(r, type);
    if (!list.table) return 0;
    size_t n = list.first().rec != nullptr;
    if (auto* more = const_cast<Scheduler*>(this)->moreOf(list.meta()))
        for (const Listener& l : *more) n += l.rec != nullptr;
    return n;
}

// Invariants -------------------------------------------------------------------------------------------

std::string Scheduler::checkInvariants() const {
    if (passDepth_ != 0 || !dirty_.empty()) return "checked inside a pass";
    // Per (record, receiver, type): listeners minus live entries, which must come to zero.
    std::map<std::tuple<const WaitRecord*, uint64_t, MsgTypeId>, int> balance;
    for (int kind = 0; kind < 3; ++kind) {
        for (size_t type = 0; type < tables_[kind].size(); ++type) {
            const Table& t = tables_[kind][type];
            if (!t.pending.firsts.empty()) return "a pending list outside a pass";
            uint32_t withMore = 0;
            for (uint32_t at = 0; at < t.main.firsts.size(); ++at) {
                const ListMeta& m = t.main.meta[at];
                if (m.receiver >= t.where.size() || t.where[m.receiver] != at) return "where and a list disagree";
                if (m.dirty) return "a list marked outside a pass";
                Receiver r = kind == 0   ? Receiver::global(m.receiver)
                             : kind == 1 ? Receiver(ObjectId{m.receiver, m.gen})
                                         : Receiver(ActionId{m.receiver, m.gen});
                std::vector<Listener> ls{t.main.firsts[at]};
                if (m.more) ls.insert(ls.end(), moreLists_[m.more - 1].begin(), moreLists_[m.more - 1].end());
                withMore += m.more != 0;
                if (m.more && ls.size() == 1) return "an empty overflow list";
                for (const Listener& l : ls) {
                    if (!l.rec || !l.rec->registered) return "a removed listener, or one of an ended wait";
                    ++balance[{l.rec, r.bits(), MsgTypeId(type)}];
                }
            }
            if (withMore != t.withMore) return "the count of lists with overflow is wrong";
            for (uint32_t i = 0; i < t.where.size(); ++i)
                if (t.where[i] != kNone && (t.where[i] >= t.main.meta.size() || t.main.meta[t.where[i]].receiver != i))
                    return "where names a list of another receiver";
        }
    }
    size_t waiting = 0, live = 0;
    for (const TaskRoot& root : roots_) {
        live += bool(root.handle);
        const Suspension* w = root.handle ? root.waiting : nullptr;
        if (!w) continue;
        ++waiting;
        if (!w->registered || w->root != &root) return "a task's wait is not registered to it";
        if (w->sleep) continue;  // held by its action slot alone
        const auto* rec = static_cast<const WaitRecord*>(w);
        for (uint32_t i = 0; i < rec->count; ++i)
            if (!rec->detached(i)) --balance[{rec, rec->entry(i).receiver.bits(), rec->entry(i).type()}];
    }
    for (auto& [key, n] : balance)
        if (n != 0) return "listeners and the live entries of their waits disagree";
    if (live != liveTasks_ || waiting != waitingCount_) return "the task or waiting count is wrong";
    if (readyHead_ != 0) return "the ready queue is being drained";
    for (const Suspension* s : ready_)
        if (s && (!s->fired || !s->registered || std::count(ready_.begin(), ready_.end(), s) != 1))
            return "the ready queue holds a wait that is not fired and registered once";
    return {};
}

}  // namespace kap
