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
    struct Slot {
        uint32_t gen = 0;
        bool alive = false;
        Prop prop = Prop::Wait;
        Ease ease = Ease::Linear;
        ObjectId obj;
        float d1 = 0, d2 = 0;
        float applied1 = 0, applied2 = 0;
        double duration = 0, elapsed = 0;
    };
    struct Due {
        double at;
        uint64_t order;
        uint32_t index, gen;
        // Due times equal to the nanosecond are simultaneous (sums of frame times differ in their last
        // bits): start order decides between them.
        int64_t tick() const { return at < 9e9 ? int64_t(at * 1e9 + 0.5) : INT64_MAX; }
        bool operator>(const Due& o) const {
            int64_t a = tick(), b = o.tick();
            return a != b ? a > b : order > o.order;
        }
    };
    ActionId start(ObjectId obj, Prop prop, float d1, float d2, double duration, Ease e);
    void schedule(const Due& d);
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
    // waits that fell due, by due time and then start order. The buckets are fine enough that their
    // waits, taken in bucket order, are nearly in that order already.
    static constexpr size_t kWheel = 4096;
    static constexpr double kBucketsPerSecond = 600;
    // A bucket is a list of nodes in one pool, in the order they were scheduled: no bucket of its own
    // grows, and a node freed by one frame's waits serves the next ones started.
    struct Node {
        Due due;
        uint32_t next;
    };
    struct Bucket {
        uint32_t head = kNil, tail = kNil;
    };
    static constexpr uint32_t kNil = ~0u;
    void toWheel(int64_t bucket, const Due& d);
    std::vector<Bucket> wheel_ = std::vector<Bucket>(kWheel);
    std::vector<Node> nodes_;
    uint32_t freeNodes_ = kNil;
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
