#pragma once
// Tweens (relative changes of position, alpha or scale) and plain waits, advanced once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/ids.h"

namespace kap {

class Scene;
class Scheduler;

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

    bool alive(ActionId id) const;
    void stop(ActionId id);  // stops without completing

    /// Advances every action by dt and delivers completion for those that ended.
    void advance(double dt);
    double now() const { return now_; }
    size_t activeCount() const { return live_; }

private:
    enum class Prop : uint8_t { Move, Alpha, Scale, Wait };
    static constexpr uint32_t kNil = ~0u;
    // One slot per action. A tween uses the deltas; a plain wait is instead a link of its wheel bucket,
    // so that ending it reads this one record.
    struct Slot {
        uint32_t gen = 0;
        bool alive = false;
        Prop prop = Prop::Wait;
        Ease ease = Ease::Linear;
        bool linked = false;   // plain waits: in a wheel bucket; a stopped one stays there until it is passed
        uint32_t next = kNil;  // the next of the bucket
        ObjectId obj;
        double duration = 0;
        union {
            struct { float d1, d2, applied1, applied2; double elapsed; } tween;
            struct { double at; uint64_t order; } wait;
        };
        Slot() : tween{0, 0, 0, 0, 0} {}
    };
    struct Due {
        double at;
        int64_t tick;  // `at` in whole nanoseconds: due times equal to the nanosecond are simultaneous
                       // (sums of frame times differ in their last bits), and start order decides
        uint64_t order;
        uint32_t index, gen;
        Due() = default;
        Due(double at_, uint64_t order_, uint32_t index_, uint32_t gen_)
            : at(at_), tick(at_ < 9e9 ? int64_t(at_ * 1e9 + 0.5) : INT64_MAX), order(order_), index(index_), gen(gen_) {}
        bool operator>(const Due& o) const { return tick != o.tick ? tick > o.tick : order > o.order; }
    };
    ActionId startTween(ObjectId obj, Prop prop, float d1, float d2, double duration, Ease e);
    uint32_t takeSlot();
    void schedule(uint32_t index);
    void scheduleAside(uint32_t index);
    void orderDue();
    static int64_t bucketOf(double at);
    void finish(uint32_t index, bool completed);
    void apply(Slot& s, float f1, float f2);
    void snap(Slot& s);

    Scene& scene_;
    Scheduler& sched_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<std::pair<uint32_t, uint32_t>> tweens_;  // (slot, gen) being interpolated, in start order
    // Plain waits on a wheel of 1/600 s buckets (about seven seconds ahead; later ones wait in a heap
    // until they come within reach): a frame looks only at the buckets it passed, and orders only the
    // waits that fell due, by due time and then start order. A bucket is a list through the waits' own
    // slots, newest first, so that starting a wait touches no other wait.
    static constexpr size_t kWheel = 4096;
    static constexpr double kBucketsPerSecond = 600;
    void toWheel(int64_t bucket, uint32_t index);
    std::vector<uint32_t> wheel_ = std::vector<uint32_t>(kWheel, kNil);  // each bucket's newest wait
    size_t onWheel_ = 0;  // waits in its buckets: with none, a frame looks at none
    std::vector<Due> far_;      // min-heap by due time of waits beyond the wheel
    std::vector<Due> due_;      // the waits falling due in the frame being advanced, sorted
    std::vector<Due> late_;     // min-heap of those started meanwhile and due already
    int64_t cursor_ = 0;        // every bucket before it is empty
    double dueLimit_ = -1;      // while advancing: waits due by then go straight to due_
    double now_ = 0;
    uint64_t order_ = 0;
    size_t live_ = 0;
};

}  // namespace kap
