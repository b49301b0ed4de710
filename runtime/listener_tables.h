#pragma once
// The listener lists of the scheduler: one per (receiver, message type) while it has listeners, each
// listener a handler copied from an entry of a registered wait.
//
// Lists live in a Table per (receiver kind, message type): dense arrays of each list's first listener
// (what a broadcast walks) and ListMeta (receiver, generation, overflow), and `where`, from receiver
// index to list. A table's order is the order its lists began; an emptied list's place goes to the last.
//
// During a pass (see runtime/scheduler.h) nothing moves: a removed listener is only marked, a list
// begun during the pass waits in `pending`, and each list is counted when its delivery starts. When the
// outermost pass ends, the lists marked dirty are tidied in the order they were marked.
#include <cassert>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/handler.h"
#include "runtime/ids.h"

namespace kap {

/// What the lists tell the waits their listeners belong to; the scheduler is the one.
class WaitsOfListeners {
public:
    /// A handler of rec's returned true: its wait ended.
    virtual void fired(WaitRecord* rec) = 0;
    /// rec's entries on r's list of `type` can never fire: the receiver is gone.
    virtual void detached(WaitRecord* rec, Receiver r, MsgTypeId type) = 0;

protected:
    ~WaitsOfListeners() = default;
};

class ListenerTables {
public:
    explicit ListenerTables(WaitsOfListeners& waits) : waits_(waits) {}
    ListenerTables(const ListenerTables&) = delete;
    ListenerTables& operator=(const ListenerTables&) = delete;

    /// Appends l to r's list of `type`; a list begun during a pass is heard only by deliveries to r.
    void add(Receiver r, MsgTypeId type, const Listener& l);
    /// Removes rec's listener from r's list of `type`, when it has one there.
    void remove(Receiver r, MsgTypeId type, const WaitRecord* rec);
    /// Removes every listener of r, telling the waits each one was detached.
    void drop(Receiver r);

    /// Hands msg to r's listeners of `type`, in their order; a handler that ends its wait fires it.
    void deliver(Receiver r, MsgTypeId type, const void* msg);
    /// Hands msg to every listener of its type on any scene object, in the table's order.
    void broadcastToObjects(MsgTypeId type, const void* msg);

    /// Nothing moves between the two; passes nest.
    void beginPass() { ++passDepth_; }
    void endPass();
    bool inPass() const { return passDepth_ > 0; }

    size_t count(Receiver r, MsgTypeId type) const;
    /// Per (record, receiver bits, type): how many listeners the lists hold for it.
    using Census = std::map<std::tuple<const WaitRecord*, uint64_t, MsgTypeId>, int>;
    /// The first broken invariant of the lists, or empty; adds every listener to `census`.
    std::string check(Census& census) const;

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
    void touched(ListRef list);
    void tidy(ListRef list);
    void deliverList(ListRef list, const void* msg);
    template <class At>
    void callRun(At at, uint32_t n, const void* msg);

    WaitsOfListeners& waits_;
    // By receiver kind, then message type; a deque so that a table stays put while one is added.
    std::deque<Table> tables_[3];
    std::deque<std::vector<Listener>> moreLists_;
    std::vector<uint32_t> freeMore_;  // 1 + index of each unused overflow list
    std::vector<std::pair<Table*, uint32_t>> dirty_;  // (table, receiver index), in the order marked
    int passDepth_ = 0;
    uint64_t additions_ = 0;  // moves whenever a listener is added: lists may have grown
};

}  // namespace kap
