#pragma once
// Tweens (relative changes of position, alpha or scale) and plain waits, advanced once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/ids.h"

namespace kap {

class Scene;
class Scheduler;
struct Suspension;

enum class Ease : uint8_t { Linear, QuadIn, QuadOut, QuadInOut, BackIn, BackOut, BackInOut };

/// Eased progress for normalised time t in [0, 1].
float ease(Ease e, float t);

class Actions {
public:
    Actions(Scene& scene, Scheduler& sched) : scene_(scene), sched_(sched) {}

    ActionId moveBy(ObjectId obj, float dx, float dy, double duration, Ease e = Ease::Linear);
    ActionId alphaBy(ObjectId obj, float da, double duration, Ease e = Ease::Linear);
    ActionId scaleBy(ObjectId obj, float dsx, float dsy, double duration, Ease e = Ease::Linear);
    /// A plain wait; with an object, it stops without completing when the object goes.
    ActionId delay(double duration, ObjectId obj = {});
    /// A task's sleep (see `sleepFor`): a plain wait that wakes `s` and tells nobody else. The caller
    /// holds and releases `s` with the scheduler.
    ActionId sleep(double duration, Suspension* s) { return startWait(duration, {}, s); }
    /// The sleeping task went first: its sleep stops without waking or stranding anyone.
    void cancelSleep(ActionId id);

    bool alive(ActionId id) const;
    void stop(ActionId id);  // stops without completing

    /// Advances every action by dt and delivers completion for those that ended.
    void advance(double dt);
    double now() const { return now_; }
    size_t activeCount() const { return live_; }

    /// A live tween, for tools that show what moves (the inspector).
    struct TweenInfo {
        ActionId id;
        ObjectId object;
        const char* property;  // "move", "alpha" or "scale"
        Ease ease;
        double elapsed, duration;
    };
    /// The live tweens in the order they started.
    std::vector<TweenInfo> tweens() const;

private:
    enum class Prop : uint8_t { Move, Alpha, Scale, Wait };
    static constexpr uint32_t kNil = ~0u;
    // One slot per action. A tween uses the deltas; a plain wait its due time and whom it wakes.
    struct Slot {
        uint32_t gen = 0;
        bool alive = false;
        Prop prop = Prop::Wait;
        Ease ease = Ease::Linear;
        bool linked = false;  // plain waits: in a wheel bucket; a stopped one stays there until it is passed
        ObjectId obj;
        double duration = 0;
        union {
            struct { float d1, d2, applied1, applied2; double elapsed; } tween;
            struct { int64_t tick; uint64_t order; Suspension* sleeper; } wait;  // tick: due time, see `tickOf`
        };
        Slot() : tween{0, 0, 0, 0, 0} {}
    };
    struct Due {
        int64_t tick;
        uint64_t order;
        uint32_t index, gen;
        bool operator>(const Due& o) const { return tick != o.tick ? tick > o.tick : order > o.order; }
    };
    // Due times in whole nanoseconds: times equal to the nanosecond are simultaneous (sums of frame
    // times differ in their last bits), and start order decides. "Forever" is the largest.
    static int64_t tickOf(double at) { return at < 9e9 ? int64_t(at * 1e9 + 0.5) : INT64_MAX; }
    static int64_t bucketOf(int64_t tick) { return tick >> kBucketShift; }
    ActionId startTween(ObjectId obj, Prop prop, float d1, float d2, double duration, Ease e);
    uint32_t takeSlot();
    void addSlot();
    ActionId startWait(double duration, ObjectId obj, Suspension* sleeper);
    void schedule(uint32_t index);
    void scheduleAside(uint32_t index);
    void orderDue();
    void finish(uint32_t index, bool completed);
    Suspension* endSleepSlot(uint32_t index);
    void apply(Slot& s, float f1, float f2);
    void snap(Slot& s);

    Scene& scene_;
    Scheduler& sched_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<std::pair<uint32_t, uint32_t>> tweens_;  // (slot, gen) being interpolated, in start order
    // Plain waits on a wheel of 2^20 ns (about 1/950 s) buckets, about 8.6 s ahead; later ones wait in a
    // heap until they come within reach. A frame looks only at the buckets it passed, and orders only
    // the waits that fell due, by due time and then start order. A bucket is a list, newest first,
    // through `next_` (by slot index), so that starting a wait touches no other wait, and a frame
    // following a list reads only that small array: the slots it reads on the way are not on the path.
    static constexpr size_t kWheel = 8192;
    static constexpr int kBucketShift = 20;
    void toWheel(int64_t bucket, uint32_t index);
    std::vector<uint32_t> wheel_ = std::vector<uint32_t>(kWheel, kNil);  // each bucket's newest wait
    std::vector<uint32_t> next_;  // by slot: the next wait of its bucket
    size_t onWheel_ = 0;  // waits in its buckets: with none, a frame looks at none
    std::vector<Due> far_;      // min-heap by due time of waits beyond the wheel
    std::vector<Due> due_;      // the waits falling due in the frame being advanced, sorted
    std::vector<Due> late_;     // min-heap of those started meanwhile and due already
    int64_t cursor_ = 0;        // every bucket before it is empty
    int64_t dueLimit_ = -1;     // while advancing: waits due by then (a tick) go straight to due_
    double now_ = 0;
    uint64_t order_ = 0;
    size_t live_ = 0;
};

// A free slot (a new one when none is); its generation moves on when it is filled.
inline uint32_t Actions::takeSlot() {
    if (free_.empty()) [[unlikely]] addSlot();
    const uint32_t index = free_.back();
    free_.pop_back();
    return index;
}

inline void Actions::toWheel(int64_t bucket, uint32_t index) {
    uint32_t& head = wheel_[size_t(bucket) % kWheel];
    next_[index] = head;
    slots_[index].linked = true;
    head = index;
    ++onWheel_;
}

inline void Actions::schedule(uint32_t index) {
    const int64_t tick = slots_[index].wait.tick;
    // Earlier buckets were already emptied; the cursor's bucket is looked at again next frame.
    const int64_t b = bucketOf(tick) > cursor_ ? bucketOf(tick) : cursor_;
    if (tick > dueLimit_ && b - cursor_ < int64_t(kWheel)) [[likely]] return toWheel(b, index);
    scheduleAside(index);
}

// A sleep's slot ends; its sleeper is returned. One still linked in its bucket is freed when the wheel
// passes it.
inline Suspension* Actions::endSleepSlot(uint32_t index) {
    Slot& s = slots_[index];
    s.alive = false;
    --live_;
    if (!s.linked) free_.push_back(index);
    return std::exchange(s.wait.sleeper, nullptr);
}

// A plain wait's own start, inline: every sleep of every task comes here.
inline ActionId Actions::startWait(double duration, ObjectId obj, Suspension* sleeper) {
    const uint32_t index = takeSlot();
    Slot& s = slots_[index];
    const uint32_t gen = (s.gen + 1) & Receiver::kGenMask;
    s.gen = gen ? gen : 1;
    s.alive = true;
    s.prop = Prop::Wait;
    s.linked = false;
    s.obj = obj;
    s.duration = duration > 0 ? duration : 0;
    s.wait.tick = tickOf(now_ + s.duration);
    s.wait.order = order_++;
    s.wait.sleeper = sleeper;
    ++live_;
    schedule(index);
    return {index, s.gen};
}

}  // namespace kap
