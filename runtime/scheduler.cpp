#include "runtime/scheduler.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kap {

Scheduler::~Scheduler() { shutdown(); }

void Scheduler::shutdown() {
    // Destroy what is still suspended; destroying a frame unregisters its wait (and may end other tasks).
    // As one pass, so that each list is tidied once rather than once per listener.
    tables_.beginPass();
    for (bool any = true; any;) {
        any = false;
        for (size_t i = 0; i < roots_.size(); ++i) {
            if (roots_[i].handle) destroyRoot(&roots_[i]), any = true;
        }
    }
    tables_.endPass();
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

void Scheduler::dropReceiver(Receiver r) { tables_.drop(r); }

void Scheduler::reclaim() {
    // By id: destroying one frame may end others (an owner's bound tasks) and doom more.
    while (!doomed_.empty()) {
        std::vector<uint64_t> ids = std::exchange(doomed_, {});
        tables_.beginPass();  // one tidying of each list, as in shutdown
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
        tables_.endPass();
    }
}

// Waits ------------------------------------------------------------------------------------------------

void WaitRecord::addMore(const WaitEntry& e) {
    if (count == kInline) heap = new std::vector<More>{{inlineEntries[0], false}, {inlineEntries[1], false}};
    heap->push_back({e, false});
    ++count;
}

void Scheduler::registerWait(WaitRecord* rec) {
    hold(rec);
    bool live = false;
    for (uint32_t i = 0; i < rec->count; ++i) {
        const WaitEntry& e = rec->entry(i);
        rec->setDetached(i, false);  // a wait set awaited again starts afresh
        if (e.receiver.kind() != Receiver::Kind::Global && isAlive_ && !isAlive_(e.receiver)) {
            rec->setDetached(i, true);  // its receiver is already gone
        } else {
            // A copy: the entry keeps its handler, so the same wait set can be awaited again.
            tables_.add(e.receiver, e.type(), {e.handler, rec});
            live = true;
        }
    }
    if (!live && rec->root) doomed_.push_back(rec->root->id);  // it can never end
}

void Scheduler::unregisterWait(WaitRecord* rec) {
    if (!rec->registered) return;
    release(rec);
    for (uint32_t i = 0; i < rec->count; ++i)
        if (!rec->detached(i)) tables_.remove(rec->entry(i).receiver, rec->entry(i).type(), rec);
}

void Scheduler::unqueue(Suspension* s) {
    std::replace(ready_.begin() + ptrdiff_t(readyHead_), ready_.end(), s, static_cast<Suspension*>(nullptr));
}

void Scheduler::fired(WaitRecord* rec) {
    if (!rec->fired) wake(rec);
}

void Scheduler::detached(WaitRecord* rec, Receiver r, MsgTypeId type) {
    for (uint32_t i = 0; i < rec->count; ++i) {
        const WaitEntry& e = rec->entry(i);
        if (e.receiver == r && e.type() == type) rec->setDetached(i, true);
    }
    // A wait that already fired resumes anyway (a completed action drops its receiver right after
    // delivering), so only an unfired one may have become unreachable.
    if (!rec->fired && rec->root) doomed_.push_back(rec->root->id);
}

// Invariants -------------------------------------------------------------------------------------------

std::string Scheduler::checkInvariants() const {
    // Per (record, receiver, type): listeners minus live entries, which must come to zero.
    ListenerTables::Census balance;
    if (std::string broken = tables_.check(balance); !broken.empty()) return broken;
    for (auto& [key, n] : balance)
        if (!std::get<0>(key)->registered) return "a listener of an ended wait";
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

size_t Scheduler::listenerCount(Receiver r, MsgTypeId type) const { return tables_.count(r, type); }

}  // namespace kap
