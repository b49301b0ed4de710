#include "runtime/scheduler.h"

#include <algorithm>

#include "runtime/messages.h"

namespace kap {

namespace {
// Tables that grow with the number of objects, actions or tasks grow by a quarter rather than double:
// what sits unused at the end is then a small share of what is used.
template <class V>
void makeRoom(V& v, size_t n) {
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() + v.capacity() / 4 + 16));
}
}  // namespace

Scheduler::Scheduler() : globals_(kGlobalReceiverCount), broadcastType_(msgTypeId<MsgFrameUpdate>()) {}

Scheduler::~Scheduler() { shutdown(); }

void Scheduler::shutdown() {
    // Destroy what is still suspended; destroying a frame unregisters its wait (and may end other tasks).
    for (bool any = true; any;) {
        any = false;
        for (size_t i = 0; i < roots_.size(); ++i) {
            if (roots_[i].handle) destroyRoot(&roots_[i]), any = true;
        }
    }
}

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
    if (handle.done()) {
        finishRoot(root);
        return 0;
    }
    return id;
}

bool Scheduler::cancel(uint64_t taskId) {
    TaskRoot* root = findRoot(taskId);
    if (!root || root == running_ || !root->waiting) return false;
    destroyRoot(root);
    return true;
}

void Scheduler::finishRoot(TaskRoot* root) { destroyRoot(root); }

void Scheduler::destroyRoot(TaskRoot* root) {
    // The slot reads as free first, so that whatever the destruction ends cannot find this task again.
    auto handle = std::exchange(root->handle, {});
    handle.destroy();  // runs the awaiters' destructors, which unregister the wait
    root->waiting = nullptr;
    freeRoots_.push_back(uint32_t(root->id));
    --liveTasks_;
}

std::vector<Scheduler::Listener>* Scheduler::listFor(Receiver r, MsgTypeId type, bool create) {
    switch (r.kind()) {
        case Receiver::Kind::Global: {
            if (r.index() >= globals_.size()) return nullptr;
            auto& byType = globals_[r.index()].byType;
            if (type >= byType.size()) {
                if (!create) return nullptr;
                byType.resize(size_t(type) + 1);
            }
            return &byType[type];
        }
        case Receiver::Kind::Object:
            if (r.index() >= objects_.size()) {
                if (!create) return nullptr;
                makeRoom(objects_, size_t(r.index()) + 1);
                objects_.resize(size_t(r.index()) + 1);
            }
            return &objects_[r.index()].list;
        case Receiver::Kind::Action:
            if (r.index() >= actions_.size()) {
                if (!create) return nullptr;
                makeRoom(actions_, size_t(r.index()) + 1);
                actions_.resize(size_t(r.index()) + 1);
            }
            return &actions_[r.index()].list;
    }
    return nullptr;
}

Scheduler::FrameGroup* Scheduler::groupOf(const SlotListeners& slot) {
    if (slot.group == kNoGroup) return nullptr;
    return slot.group & kPending ? &pendingGroups_[slot.group & ~kPending] : &frameGroups_[slot.group];
}

void Scheduler::markDirty(SlotListeners& slot, uint32_t index) {
    if (slot.dirty) return;
    slot.dirty = true;
    dirtyObjectSlots_.push_back(index);
}

void Scheduler::addFrameListener(uint32_t index, Listener&& l) {
    SlotListeners& slot = objects_[index];
    ++slot.frameCount;
    if (FrameGroup* g = groupOf(slot)) {
        if (!g->more) {
            if (freeMore_.empty()) {
                moreLists_.emplace_back();
                freeMore_.push_back(uint32_t(moreLists_.size()));
            }
            g->more = freeMore_.back();
            freeMore_.pop_back();
        }
        moreOf(*g).push_back(std::move(l));
        return;
    }
    // A group begun during a pass joins the broadcast order when the pass ends, as its dirty turn comes.
    auto& groups = dispatchDepth_ > 0 ? pendingGroups_ : frameGroups_;
    slot.group = uint32_t(groups.size()) | (dispatchDepth_ > 0 ? kPending : 0);
    makeRoom(groups, groups.size() + 1);
    groups.push_back({std::move(l), index, 0});
    if (dispatchDepth_ > 0) markDirty(slot, index);
}

void Scheduler::removeGroup(SlotListeners& slot) {
    auto& groups = slot.group & kPending ? pendingGroups_ : frameGroups_;
    uint32_t at = slot.group & ~kPending;
    if (at + 1 != groups.size()) {
        groups[at] = std::move(groups.back());
        objects_[groups[at].slot].group = slot.group;
    }
    groups.pop_back();
    slot.group = kNoGroup;
}

// Outside a pass: drops the dead listeners (keeping the order of the others) and the group once empty;
// a group begun during the pass joins the broadcast order.
void Scheduler::tidyGroup(SlotListeners& slot, uint32_t index) {
    FrameGroup* g = groupOf(slot);
    if (!g) return;
    if (g->more) {
        auto& more = moreOf(*g);
        std::erase_if(more, [](const Listener& l) { return l.rec == nullptr; });
        if (!g->first.rec && !more.empty()) {
            g->first = std::move(more.front());
            more.erase(more.begin());
        }
        if (more.empty()) {
            more.shrink_to_fit();
            freeMore_.push_back(std::exchange(g->more, 0));
        }
    }
    if (slot.frameCount == 0) {
        removeGroup(slot);
    } else if (slot.group & kPending) {
        FrameGroup moved = std::move(*g);
        removeGroup(slot);
        slot.group = uint32_t(frameGroups_.size());
        makeRoom(frameGroups_, frameGroups_.size() + 1);
        frameGroups_.push_back(std::move(moved));
    }
    (void)index;
}

void Scheduler::removeFrameListener(uint32_t index, WaitRecord* rec, uint32_t entryIndex) {
    SlotListeners& slot = objects_[index];
    FrameGroup* g = groupOf(slot);
    if (!g) return;
    auto match = [&](const Listener& l) { return l.rec == rec && l.entryIndex == entryIndex; };
    Listener* l = match(g->first) ? &g->first : nullptr;
    if (!l && g->more) {
        auto& more = moreOf(*g);
        auto it = std::find_if(more.begin(), more.end(), match);
        if (it != more.end()) l = &*it;
    }
    if (!l) return;
    --slot.frameCount;
    // During a pass it is only marked (the handler may be the one running); tidied after the pass.
    l->rec = nullptr;
    if (dispatchDepth_ > 0) {
        markDirty(slot, index);
    } else {
        tidyGroup(slot, index);
    }
}

void Scheduler::dropFrameListeners(Receiver r) {
    SlotListeners& slot = objects_[r.index()];
    FrameGroup* g = groupOf(slot);
    if (!g) return;
    auto drop = [&](Listener& l) {
        if (!l.rec || l.gen != r.gen()) return;
        l.rec->entry(l.entryIndex).detached = true;
        if (!l.rec->fired) needReclaim_ = true;  // see dropList
        l.rec = nullptr;
        --slot.frameCount;
    };
    drop(g->first);
    if (g->more)
        for (Listener& l : moreOf(*g)) drop(l);
    if (dispatchDepth_ > 0) {
        markDirty(slot, r.index());
    } else {
        tidyGroup(slot, r.index());
    }
}

void Scheduler::registerWait(WaitRecord* rec) {
    ++registrations_;
    rec->registered = true;
    rec->fired = false;
    rec->waitingIndex = uint32_t(waiting_.size());
    makeRoom(waiting_, waiting_.size() + 1);
    waiting_.push_back(rec);
    if (rec->root) rec->root->waiting = rec;
    if (rec->count == 0) needReclaim_ = true;  // an empty wait set can never end
    if (rec->count == 1 && rec->inlineEntries[0].direct) {
        // Just started by the caller, so live.
        uint32_t index = rec->inlineEntries[0].receiver.index();
        if (index >= directWaits_.size()) {
            makeRoom(directWaits_, size_t(index) + 1);
            directWaits_.resize(size_t(index) + 1);
        }
        directWaits_[index] = rec;
        return;
    }
    for (uint32_t i = 0; i < rec->count; ++i) {
        WaitEntry& e = rec->entry(i);
        e.detached = false;  // a wait set awaited again starts afresh
        if (e.direct) {
            // Just started by the caller, so live.
            if (e.receiver.index() >= directWaits_.size()) {
                makeRoom(directWaits_, size_t(e.receiver.index()) + 1);
                directWaits_.resize(size_t(e.receiver.index()) + 1);
            }
            directWaits_[e.receiver.index()] = rec;
            continue;
        }
        if (e.receiver.kind() != Receiver::Kind::Global && isAlive_ && !isAlive_(e.receiver)) {
            e.detached = true;  // its receiver is already gone
            needReclaim_ = true;
            continue;
        }
        auto* list = listFor(e.receiver, e.type, true);
        assert(list && "unknown receiver");
        assert(i <= 0xffff && "wait set too large");
        // A copy: the entry keeps its handler, so the same wait set can be awaited again.
        Listener l{e.handler, rec, e.receiver.gen(), e.type, uint16_t(i)};
        if (e.receiver.kind() == Receiver::Kind::Object && e.type == broadcastType_) {
            addFrameListener(e.receiver.index(), std::move(l));
        } else {
            list->push_back(std::move(l));
        }
    }
}

void Scheduler::removeListener(Receiver r, MsgTypeId type, WaitRecord* rec, uint32_t entryIndex) {
    if (r.kind() == Receiver::Kind::Object && type == broadcastType_) return removeFrameListener(r.index(), rec, entryIndex);
    auto& list = *listFor(r, type, false);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Listener& l) { return l.rec == rec && l.entryIndex == entryIndex; });
    if (it == list.end()) return;
    if (dispatchDepth_ > 0) {
        // Compacted after the pass, so indices stay valid while it runs; the handler (which may be the
        // one running) is destroyed then too.
        it->rec = nullptr;
        dirtyReceivers_.push_back({r, type});
    } else {
        list.erase(it);
    }
}

void Scheduler::unregisterWait(WaitRecord* rec) {
    if (!rec->registered) return;
    rec->registered = false;
    WaitRecord* last = waiting_.back();
    waiting_[rec->waitingIndex] = last;
    last->waitingIndex = rec->waitingIndex;
    waiting_.pop_back();
    if (rec->fired) {
        auto it = std::find(ready_.begin(), ready_.end(), rec);
        if (it != ready_.end()) *it = nullptr;
    }
    if (rec->root && rec->root->waiting == rec) rec->root->waiting = nullptr;
    for (uint32_t i = 0; i < rec->count; ++i) {
        WaitEntry& e = rec->entry(i);
        if (e.detached) continue;
        if (e.direct) {
            WaitRecord*& d = directWaits_[e.receiver.index()];
            if (d == rec) d = nullptr;
            continue;
        }
        if (listFor(e.receiver, e.type, false)) removeListener(e.receiver, e.type, rec, i);
    }
}

void Scheduler::dropReceiver(Receiver r) {
    if (r.kind() == Receiver::Kind::Global) {
        if (r.index() >= globals_.size()) return;
        auto& byType = globals_[r.index()].byType;
        for (size_t type = 0; type < byType.size(); ++type) dropList(r, MsgTypeId(type), byType[type]);
        return;
    }
    if (auto* list = listFor(r, 0, false)) {
        dropList(r, 0, *list);
        if (r.kind() == Receiver::Kind::Object) dropFrameListeners(r);
    }
}

void Scheduler::dropList(Receiver r, MsgTypeId type, std::vector<Listener>& list) {
    if (list.empty()) return;
    for (Listener& l : list) {
        if (!l.rec || l.gen != r.gen()) continue;
        l.rec->entry(l.entryIndex).detached = true;
        // A wait that already fired resumes anyway (a completed action drops its receiver right after
        // delivering), so only an unfired one may have become unreachable.
        if (!l.rec->fired) needReclaim_ = true;
        l.rec = nullptr;
    }
    if (dispatchDepth_ > 0) {
        dirtyReceivers_.push_back({r, type});
    } else {
        std::erase_if(list, [](const Listener& l) { return l.rec == nullptr; });
    }
}

void Scheduler::endDirect(WaitRecord* rec, bool completed) {
    if (completed) return fire(rec);
    // As a dropped receiver: the wait can never end now.
    for (uint32_t i = 0; i < rec->count; ++i) {
        if (rec->entry(i).direct) rec->entry(i).detached = true;
    }
    if (!rec->fired) needReclaim_ = true;
}

void Scheduler::fire(WaitRecord* rec) {
    if (rec->fired) return;
    rec->fired = true;
    ready_.push_back(rec);
}

void Scheduler::deliver(Receiver r, MsgTypeId type, const void* msg) {
    if (r.kind() == Receiver::Kind::Object && type == broadcastType_) {
        if (r.index() >= objects_.size() || objects_[r.index()].group == kNoGroup) return;
        ++dispatchDepth_;
        deliverGroup(r.index(), msg, r.gen(), true);
        if (--dispatchDepth_ == 0) compact();
        return;
    }
    auto* first = listFor(r, type, false);
    if (!first || first->empty()) return;
    ++dispatchDepth_;
    size_t n = first->size();
    std::vector<SlotListeners>* table = r.kind() == Receiver::Kind::Object   ? &objects_
                                        : r.kind() == Receiver::Kind::Action ? &actions_
                                                                             : nullptr;
    const uint32_t index = r.index();
    const uint32_t gen = r.gen();
    const Listener* listeners = first->data();
    if (!table) {
        // A global receiver's list holds one type, all of generation 0. Lists move only when a wait is
        // registered: re-fetched only then.
        uint64_t seen = registrations_;
        for (size_t i = 0; i < n; ++i) {
            const Listener& l = listeners[i];
            if (!l.rec) continue;
            if (!l.handler) {
                fire(l.rec);
                continue;
            }
            bool ends = l.handler(msg);
            if (registrations_ != seen) {
                seen = registrations_;
                listeners = globals_[index].byType[type].data();
            }
            if (ends && listeners[i].rec) fire(listeners[i].rec);
        }
        if (--dispatchDepth_ == 0) compact();
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const Listener& l = listeners[i];
        if (!l.rec || l.type != type || l.gen != gen) continue;
        if (!l.handler) {
            fire(l.rec);
            continue;
        }
        bool ends = l.handler(msg);
        // Re-fetch: a handler may start tasks, which can grow the slot tables and this list, or end
        // its own task.
        listeners = (table ? (*table)[index].list : globals_[index].byType[type]).data();
        if (ends && listeners[i].rec) fire(listeners[i].rec);
    }
    if (--dispatchDepth_ == 0) compact();
}

// Hands msg to one listener of a group; false when the handler ended the wait and the record fired.
// The group does not move during a pass (new groups wait in pendingGroups_), but its `more` list and
// the pending table may grow while a handler runs: `at` finds the listener again.
template <class At>
inline void Scheduler::callListener(At at, const void* msg) {
    const Listener& l = at();
    if (!l.rec) return;
    if (!l.handler) return fire(l.rec);
    if (l.handler(msg)) {
        const Listener& again = at();
        if (again.rec) fire(again.rec);
    }
}

void Scheduler::deliverGroup(uint32_t index, const void* msg, uint32_t gen, bool checkGen) {
    auto group = [this, index]() -> FrameGroup& { return *groupOf(objects_[index]); };
    // Counted first: a listener added meanwhile waits for the next pass.
    size_t m = group().more ? moreOf(group()).size() : 0;
    if (!checkGen || group().first.gen == gen) callListener([&]() -> const Listener& { return group().first; }, msg);
    for (size_t i = 0; i < m; ++i) {
        if (checkGen && moreOf(group())[i].gen != gen) continue;
        callListener([&]() -> const Listener& { return moreOf(group())[i]; }, msg);
    }
}

void Scheduler::broadcast(MsgTypeId type, const void* msg) {
    assert(type == broadcastType_);
    (void)type;
    ++dispatchDepth_;
    // No group is added to or removed from frameGroups_ during a pass.
    const size_t n = frameGroups_.size();
    for (size_t s = 0; s < n; ++s) {
        FrameGroup& g = frameGroups_[s];
        if (g.more) {
            deliverGroup(g.slot, msg, 0, false);
            continue;
        }
        callListener([&g]() -> const Listener& { return g.first; }, msg);
    }
    if (--dispatchDepth_ == 0) compact();
}

void Scheduler::compact() {
    for (auto [r, type] : dirtyReceivers_) {
        // The same list may be listed twice; the second pass finds nothing to erase.
        if (auto* list = listFor(r, type, false)) {
            std::erase_if(*list, [](const Listener& l) { return l.rec == nullptr; });
        }
    }
    dirtyReceivers_.clear();
    for (uint32_t index : dirtyObjectSlots_) {
        auto& slot = objects_[index];
        slot.dirty = false;
        tidyGroup(slot, index);
    }
    dirtyObjectSlots_.clear();
}

void Scheduler::resume(WaitRecord* rec) {
    TaskRoot* root = rec->root;
    auto handle = rec->handle;
    rec->fired = false;  // already off the ready queue: nothing there to clear
    unregisterWait(rec);
    TaskRoot* prev = std::exchange(running_, root);
    handle.resume();
    running_ = prev;
    if (root && root->handle && root->handle.done()) finishRoot(root);
}

void Scheduler::runReady() {
    if (draining_) return;
    draining_ = true;
    while (!ready_.empty()) {
        WaitRecord* rec = ready_.front();
        ready_.pop_front();
        if (rec) resume(rec);
    }
    draining_ = false;
}

void Scheduler::reclaim() {
    while (needReclaim_) {
        needReclaim_ = false;
        std::vector<uint64_t> doomed;
        for (WaitRecord* rec : waiting_) {
            if (rec->fired || !rec->root) continue;
            bool anyLive = false;
            for (uint32_t i = 0; i < rec->count && !anyLive; ++i) anyLive = !rec->entry(i).detached;
            if (!anyLive) doomed.push_back(rec->root->id);
        }
        // By id: destroying one frame may end others (an owner's bound tasks).
        for (uint64_t id : doomed) {
            if (TaskRoot* root = findRoot(id)) destroyRoot(root);
        }
    }
}

size_t Scheduler::listenerCount(Receiver r, MsgTypeId type) const {
    if (r.kind() == Receiver::Kind::Object && type == broadcastType_) {
        if (r.index() >= objects_.size()) return 0;
        const FrameGroup* g = const_cast<Scheduler*>(this)->groupOf(objects_[r.index()]);
        if (!g) return 0;
        size_t n = g->first.rec && g->first.gen == r.gen();
        if (g->more)
            for (const Listener& l : const_cast<Scheduler*>(this)->moreOf(*g)) n += l.rec && l.gen == r.gen();
        return n;
    }
    auto* list = const_cast<Scheduler*>(this)->listFor(r, type, false);
    if (!list) return 0;
    return size_t(std::count_if(list->begin(), list->end(), [&](const Listener& l) {
        return l.rec && l.type == type && l.gen == r.gen();
    }));
}

}  // namespace kap
