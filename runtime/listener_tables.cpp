/*
 * Keeps the listeners to call for a receiver and message type, and calls them. Outside a pass,
 * adding and removing edit the lists at once. Inside one, add sets new lists aside, removal blanks
 * listeners in place, and touched notes the list so that tidy can repair it when the outermost
 * endPass runs. Delivery opens a pass, hands stretches of listeners to the run function of their
 * handler type, and reports ended waits through waits_. The additions_ counter joins the two
 * sides: add moves it, and a broadcast in progress then measures its stretch again.
 */
#include "runtime/listener_tables.h"

#include <algorithm>

namespace kap {

namespace {
// Tables that grow with the number of objects, actions or tasks grow by a quarter rather than double:
// what sits unused at the end is then a small share of what is used.
template <class V>
void push(V& v, const typename V::value_type& x) {
    // The 16 gets an empty table going, where a quarter of the capacity is still zero: the
    // requests go 0, 16, 36, 61.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + v.capacity() / 4 + 16);
    v.push_back(x);
}
// Makes v[index] valid, new places holding `fill`.
template <class V>
[[gnu::noinline]] void grow(V& v, size_t index, const typename V::value_type& fill) {
    // An index far past the end beats the quarter step: at capacity 100, index 100 reserves 141
    // places and index 500 reserves 501.
    if (index >= v.capacity()) v.reserve(std::max(index + 1, v.capacity() + v.capacity() / 4 + 16));
    v.resize(index + 1, fill);
}
template <class V>
inline void cover(V& v, size_t index, const typename V::value_type& fill) {
    if (index >= v.size()) [[unlikely]] grow(v, index, fill);
}
}  // namespace

// Lists ------------------------------------------------------------------------------------------------

ListenerTables::Table* ListenerTables::tableFor(Receiver::Kind kind, MsgTypeId type, bool create) {
    auto& tables = tables_[int(kind)];
    if (type >= tables.size()) {
        if (!create) return nullptr;
        // Growing a deque at its end leaves the existing tables at their addresses, so the Table
        // pointers in dirty_ and in the ListRef of a running delivery stay valid.
        tables.resize(size_t(type) + 1);
    }
    return &tables[type];
}

ListenerTables::ListRef ListenerTables::find(Receiver r, MsgTypeId type) const {
    // With create false, tableFor changes nothing, which is what allows the const_cast here.
    Table* t = const_cast<ListenerTables*>(this)->tableFor(r.kind(), type, false);
    if (!t || r.index() >= t->where.size() || t->where[r.index()] == kNone) return {nullptr, kNone};
    ListRef list{t, t->where[r.index()]};
    if (list.meta().gen != r.gen()) return {nullptr, kNone};  // a stale receiver
    return list;
}

void ListenerTables::add(Receiver r, MsgTypeId type, const Listener& l) {
    ++additions_;
    Table& t = *tableFor(r.kind(), type, true);
    const uint32_t index = r.index();
    cover(t.where, index, kNone);
    if (t.where[index] != kNone) {
        ListRef list{&t, t.where[index]};
        ListMeta& m = list.meta();
        // Only a list emptied in the running pass can still name the slot's previous receiver.
        assert(m.gen == r.gen() || (passDepth_ > 0 && !list.first().rec));
        // The slot's new receiver takes the list over. Its listener still goes to the overflow,
        // leaving the blank first place alone until tidy promotes the overflow's front.
        m.gen = r.gen() & Receiver::kGenMask;
        if (!m.more) {
            // The size after growing is 1 + the new index, so the first overflow list gets number
            // 1 and 0 stays free to mean none.
            if (freeMore_.empty()) moreLists_.emplace_back(), freeMore_.push_back(uint32_t(moreLists_.size()));
            m.more = freeMore_.back();
            freeMore_.pop_back();
            t.withMore += !(list.at & kPending);
        }
        moreLists_[m.more - 1].push_back(l);
        return;
    }
    // A broadcast holds raw pointers into main's arrays, which a push could reallocate, so a list
    // begun inside a pass goes to pending. The touched call below is what gets it moved to main
    // afterwards.
    const bool pending = passDepth_ > 0;
    Part& p = pending ? t.pending : t.main;
    t.where[index] = uint32_t(p.firsts.size()) | (pending ? kPending : 0);
    push(p.firsts, l);
    push(p.meta, {index, r.gen() & Receiver::kGenMask, 0, 0});
    if (pending) touched({&t, t.where[index]});
}

void ListenerTables::remove(Receiver r, MsgTypeId type, const WaitRecord* rec) {
    ListRef list = find(r, type);
    if (!list.table) return;
    // One listener goes per call: a record that sits twice on this list needs two calls.
    Listener* hit = list.first().rec == rec ? &list.first() : nullptr;
    if (auto* more = moreOf(list.meta()); more && !hit) {
        auto it = std::find_if(more->begin(), more->end(), [rec](const Listener& l) { return l.rec == rec; });
        if (it != more->end()) hit = &*it;
    }
    if (!hit) return;
    hit->remove();
    touched(list);
}

void ListenerTables::drop(Receiver r) {
    auto& tables = tables_[int(r.kind())];
    for (size_t type = 0; type < tables.size(); ++type) {
        ListRef list = find(r, MsgTypeId(type));
        if (!list.table) continue;
        auto drop = [&](Listener& l) {
            if (!l.rec) return;
            // Must come before remove, which clears l.rec. Listeners blanked earlier in the pass
            // were skipped above, so their waits are not told again.
            waits_.detached(l.rec, r, MsgTypeId(type));
            l.remove();
        };
        drop(list.first());
        if (auto* more = moreOf(list.meta()))
            for (Listener& l : *more) drop(l);
        touched(list);
    }
}

void ListenerTables::touched(ListRef list) {
    if (passDepth_ == 0) return tidy(list);
    ListMeta& m = list.meta();
    if (m.dirty) return;
    m.dirty = 1;
    dirty_.push_back({list.table, m.receiver});
}

// Outside a pass: drops the removed listeners, keeping the others' order; an empty list gives its place
// to the table's last one, and a pending one joins the table's order.
void ListenerTables::tidy(ListRef list) {
    Table& t = *list.table;
    ListMeta& m = list.meta();
    const bool pending = list.at & kPending;
    m.dirty = 0;
    if (auto* more = moreOf(m)) {
        std::erase_if(*more, [](const Listener& l) { return l.rec == nullptr; });
        // With the first listener A removed and B, C in the overflow, B becomes first and C stays
        // behind it.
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
    // What continues from here is an empty list or a pending one; both must leave their place.
    if (list.first().rec && !pending) return;
    // Copies, because closing the gap overwrites this place and the pops end the references to it.
    const Listener first = list.first();
    const ListMeta meta = m;
    Part& p = list.part();
    const uint32_t at = list.at & ~kPending, last = uint32_t(p.firsts.size()) - 1;
    // If main holds receivers 7, 3, 9 and 3 is empty, 9 moves to position 1, where[9] becomes 1
    // and where[3] kNone. list.at still carries kPending when the gap is in pending.
    if (at != last) p.firsts[at] = p.firsts[last], p.meta[at] = p.meta[last], t.where[p.meta[at].receiver] = list.at;
    p.firsts.pop_back();
    p.meta.pop_back();
    t.where[meta.receiver] = first.rec ? uint32_t(t.main.firsts.size()) : kNone;
    if (!first.rec) return;
    push(t.main.firsts, first);
    push(t.main.meta, meta);
    // Pending lists are left out of withMore, so one with overflow is counted on entering main.
    t.withMore += meta.more != 0;
}

void ListenerTables::endPass() {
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
void ListenerTables::callRun(At at, uint32_t n, const void* msg) {
    // For handler types X X X Y, a first run passes three and a second one the last. If the second
    // X ends its wait, the run returns 2, the record at position 1 is fired, and the loop resumes
    // at 2.
    for (uint32_t i = 0; i < n;) {
        Listener* ls = at(i);
        bool ended = false;
        i += ls->handler.ops()->run(ls, n - i, msg, additions_, ended);
        // rec is null when the listener was removed during its own call; there is then no wait to
        // fire.
        if (ended && at(i - 1)->rec) waits_.fired(at(i - 1)->rec);
    }
}

void ListenerTables::deliverList(ListRef list, const void* msg) {
    // Counted now: a listener added meanwhile is heard from the next delivery.
    const uint32_t more = list.meta().more;
    // The overflow number stays with this list throughout, since tidy, which gives numbers back,
    // waits for the pass to end.
    const uint32_t m = more ? uint32_t(moreLists_[more - 1].size()) : 0;
    callRun([&list](uint32_t) { return &list.first(); }, 1, msg);
    if (m) callRun([this, more](uint32_t i) { return moreLists_[more - 1].data() + i; }, m, msg);
}

void ListenerTables::deliver(Receiver r, MsgTypeId type, const void* msg) {
    ListRef list = find(r, type);
    if (!list.table) return;
    beginPass();
    deliverList(list, msg);
    endPass();
}

void ListenerTables::broadcastToObjects(MsgTypeId type, const void* msg) {
    Table* t = tableFor(Receiver::Kind::Object, type, false);
    if (!t) return;
    beginPass();
    // The main part does not move during a pass. Stretches of lists with no overflow are one array of
    // first listeners; a list with overflow is delivered whole, in its place.
    const uint32_t n = uint32_t(t->main.firsts.size());
    Listener* firsts = t->main.firsts.data();
    const ListMeta* meta = t->main.meta.data();
    uint32_t stretchEnd = 0;
    uint64_t seen = additions_;
    for (uint32_t i = 0; i < n;) {
        if (meta[i].more) {
            deliverList({t, i++}, msg);
            continue;
        }
        // An addition may have given a list ahead its first overflow, so the old stretch can no
        // longer be trusted. With six lists and overflow on list 3, the stretches are 0 to 2 and 4
        // to 5.
        if (i >= stretchEnd || additions_ != seen) {
            seen = additions_;
            for (stretchEnd = i + 1; t->withMore && stretchEnd < n && !meta[stretchEnd].more;) ++stretchEnd;
            if (!t->withMore) stretchEnd = n;
        }
        bool ended = false;
        i += firsts[i].handler.ops()->run(firsts + i, stretchEnd - i, msg, additions_, ended);
        if (ended && firsts[i - 1].rec) waits_.fired(firsts[i - 1].rec);
    }
    endPass();
}

size_t ListenerTables::count(Receiver r, MsgTypeId type) const {
    ListRef list = find(r, type);
    if (!list.table) return 0;
    // Listeners blanked during a pass still occupy places but are not counted.
    size_t n = list.first().rec != nullptr;
    if (auto* more = const_cast<ListenerTables*>(this)->moreOf(list.meta()))
        for (const Listener& l : *more) n += l.rec != nullptr;
    return n;
}

// Invariants -------------------------------------------------------------------------------------------

std::string ListenerTables::check(Census& census) const {
    if (passDepth_ != 0 || !dirty_.empty()) return "checked inside a pass";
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
                    if (!l.rec) return "a removed listener outside a pass";
                    ++census[{l.rec, r.bits(), MsgTypeId(type)}];
                }
            }
            if (withMore != t.withMore) return "the count of lists with overflow is wrong";
            // The reverse of the check above: together they pair lists and where entries one to
            // one. An entry still flagged kPending fails too, being far beyond main's size.
            for (uint32_t i = 0; i < t.where.size(); ++i)
                if (t.where[i] != kNone && (t.where[i] >= t.main.meta.size() || t.main.meta[t.where[i]].receiver != i))
                    return "where names a list of another receiver";
        }
    }
    return {};
}

}  // namespace kap
