#include "runtime/actions.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "runtime/messages.h"
#include "runtime/scene.h"
#include "runtime/scheduler.h"

namespace kap {

namespace {
constexpr float kBack = 1.70158f;
constexpr double kEpsilon = 1e-7;  // absorbs rounding of accumulated frame times
constexpr size_t kAhead = 6;

float quadIn(float t) { return t * t; }
float quadOut(float t) { return t * (2 - t); }
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
template <float (*In)(float), float (*Out)(float)>
float inOut(float t) {
    return t < 0.5f ? 0.5f * In(2 * t) : 0.5f + 0.5f * Out(2 * t - 1);
}
}  // namespace

float ease(Ease e, float t) {
    using Fn = float (*)(float);
    static const Fn table[] = {
        [](float x) { return x; }, quadIn, quadOut, inOut<quadIn, quadOut>, backIn, backOut, inOut<backIn, backOut>,
    };
    return table[int(e)](std::clamp(t, 0.0f, 1.0f));
}

[[gnu::noinline]] void Actions::addSlot() {
    slots_.emplace_back();
    next_.push_back(kNil);
    free_.push_back(uint32_t(slots_.size() - 1));
}

ActionId Actions::startTween(ObjectId obj, Prop prop, float d1, float d2, double duration, Ease e) {
    const uint32_t index = takeSlot();
    Slot& s = slots_[index];
    uint32_t gen = (s.gen + 1) & Receiver::kGenMask;
    s = Slot{};
    s.gen = gen ? gen : 1;
    s.alive = true;
    s.prop = prop;
    s.ease = e;
    s.obj = obj;
    s.duration = std::max(0.0, duration);
    ++live_;
    s.tween.d1 = d1;
    s.tween.d2 = d2;
    tweens_.push_back({index, s.gen});
    return {index, s.gen};
}

// Waits beyond the wheel, and those due already that were started while the frame's due waits are
// being ended (they end in this frame too): kept in heaps, out of the common path.
[[gnu::noinline]] void Actions::scheduleAside(uint32_t index) {
    const Slot& s = slots_[index];
    auto& heap = s.wait.tick <= dueLimit_ ? late_ : far_;
    heap.push_back({s.wait.tick, s.wait.order, index, s.gen});
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

ActionId Actions::moveBy(ObjectId obj, float dx, float dy, double duration, Ease e) {
    if (!scene_.alive(obj)) return {};
    return startTween(obj, Prop::Move, dx, dy, duration, e);
}
ActionId Actions::alphaBy(ObjectId obj, float da, double duration, Ease e) {
    if (!scene_.alive(obj)) return {};
    return startTween(obj, Prop::Alpha, da, 0, duration, e);
}
ActionId Actions::scaleBy(ObjectId obj, float dsx, float dsy, double duration, Ease e) {
    if (!scene_.alive(obj)) return {};
    return startTween(obj, Prop::Scale, dsx, dsy, duration, e);
}
ActionId Actions::delay(double duration, ObjectId obj) {
    if (obj && !scene_.alive(obj)) return {};
    return startWait(duration, obj, nullptr);
}

void Actions::cancelSleep(ActionId id) {
    if (alive(id)) endSleepSlot(id.index);
}

std::vector<Actions::TweenInfo> Actions::tweens() const {
    std::vector<TweenInfo> out;
    for (const auto& [index, gen] : tweens_) {
        const Slot& s = slots_[index];
        if (!s.alive || s.gen != gen || s.prop == Prop::Wait) continue;
        const char* property = s.prop == Prop::Move ? "move" : s.prop == Prop::Alpha ? "alpha" : "scale";
        out.push_back({ActionId{index, gen}, s.obj, property, s.ease, s.tween.elapsed, s.duration});
    }
    return out;
}

bool Actions::alive(ActionId id) const {
    return id && id.index < slots_.size() && slots_[id.index].alive && slots_[id.index].gen == id.gen;
}

void Actions::stop(ActionId id) {
    if (alive(id)) finish(id.index, false);
}

void Actions::finish(uint32_t index, bool completed) {
    Slot& s = slots_[index];
    if (s.prop == Prop::Wait && s.wait.sleeper) {
        // A sleep has its task and nobody else; stopped, it can never wake it.
        Suspension* sleeper = endSleepSlot(index);
        return completed ? sched_.wake(sleeper) : sched_.strand(sleeper);
    }
    const ActionId id{index, s.gen};
    const bool linked = s.linked;  // `s` may move: what is delivered below may start actions
    s.alive = false;
    --live_;
    if (completed) sched_.send(Receiver(id), MsgActionCompleted{});
    // Whoever still listens (a wait set with other entries) can never hear from it again.
    sched_.dropReceiver(Receiver(id));
    // A stopped wait still linked in its bucket is freed when the wheel passes it.
    if (!linked) free_.push_back(index);
}

void Actions::apply(Slot& s, float f1, float f2) {
    switch (s.prop) {
        case Prop::Move: scene_.move(s.obj, f1, f2); break;
        case Prop::Alpha: scene_.setAlpha(s.obj, scene_.alpha(s.obj) + f1); break;
        case Prop::Scale: {
            Vec2 sc = scene_.scale(s.obj);
            scene_.setScale(s.obj, {sc.x + f1, sc.y + f2});
            break;
        }
        case Prop::Wait: break;
    }
}

// Summed float increments drift by a few ulps; settle values that sit next to a round one
// (alpha 0 or 1, whole pixels, scale 1) so that a finished tween lands exactly.
static float settle(float v) {
    float r = std::round(v * 4096.0f) / 4096.0f;
    return std::fabs(v - r) < 1e-4f ? r : v;
}

void Actions::snap(Slot& s) {
    switch (s.prop) {
        case Prop::Move: {
            Vec2 p = scene_.position(s.obj);
            scene_.setPosition(s.obj, {settle(p.x), settle(p.y)});
            break;
        }
        case Prop::Alpha: scene_.setAlpha(s.obj, settle(scene_.alpha(s.obj))); break;
        case Prop::Scale: {
            Vec2 sc = scene_.scale(s.obj);
            scene_.setScale(s.obj, {settle(sc.x), settle(sc.y)});
            break;
        }
        case Prop::Wait: break;
    }
}

// Orders the frame's due waits by due time, then start order. They come bucket by bucket, each in the
// order its waits were scheduled: an insertion sort settles the few out of place.
void Actions::orderDue() {
    Due* const due = due_.data();
    for (size_t i = 1, n = due_.size(); i < n; ++i) {
        if (!(due[i - 1] > due[i])) continue;
        const Due d = due[i];
        size_t j = i;
        for (; j > 0 && due[j - 1] > d; --j) due[j] = due[j - 1];
        due[j] = d;
    }
}

void Actions::advance(double dt) {
    now_ += dt;
    // Tweens: apply each frame's increment so that several tweens on one object compose.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        auto [index, gen] = tweens_[i];
        Slot& s = slots_[index];
        if (!s.alive || s.gen != gen) continue;
        if (!scene_.alive(s.obj)) {
            finish(index, false);
            continue;
        }
        auto& tw = s.tween;
        tw.elapsed += dt;
        bool done = tw.elapsed + kEpsilon >= s.duration;
        float e = done ? 1.0f : ease(s.ease, float(tw.elapsed / s.duration));
        // The last step lands exactly on the end value.
        float t1 = done ? tw.d1 : tw.d1 * e, t2 = done ? tw.d2 : tw.d2 * e;
        apply(s, t1 - tw.applied1, t2 - tw.applied2);
        tw.applied1 = t1;
        tw.applied2 = t2;
        if (done) {
            snap(s);
            finish(index, true);
        }
    }
    std::erase_if(tweens_, [&](std::pair<uint32_t, uint32_t> t) { return !slots_[t.first].alive || slots_[t.first].gen != t.second; });
    // Plain waits: only those that fell due cost anything. Bucketing is monotonic in the due time, so
    // every wait due by `limit` sits in a bucket up to `last` (or in the far heap).
    const int64_t limit = tickOf(now_ + kEpsilon);
    const int64_t last = bucketOf(limit);
    const int64_t stop = onWheel_ ? std::min(last, cursor_ + int64_t(kWheel) - 1) : cursor_ - 1;
    for (int64_t b = cursor_; b <= stop; ++b) {
        uint32_t* link = &wheel_[size_t(b) % kWheel];
        const size_t first = due_.size();
        for (uint32_t i = *link; i != kNil;) {
            Slot& s = slots_[i];
            const uint32_t next = next_[i];
            if (s.alive && s.wait.tick > limit) {
                link = &next_[i];
            } else {
                *link = next;
                s.linked = false;
                --onWheel_;
                if (s.alive) due_.push_back({s.wait.tick, s.wait.order, i, s.gen});
                else free_.push_back(i);  // stopped while it waited
            }
            i = next;
        }
        // The bucket holds its waits newest first.
        std::reverse(due_.begin() + ptrdiff_t(first), due_.end());
    }
    while (!far_.empty() && far_.front().tick <= limit) {
        std::pop_heap(far_.begin(), far_.end(), std::greater<>());
        due_.push_back(far_.back());
        far_.pop_back();
    }
    cursor_ = std::max(cursor_, last);
    // Bring the far waits that came within reach onto the wheel.
    while (!far_.empty() && bucketOf(far_.front().tick) - cursor_ < int64_t(kWheel)) {
        std::pop_heap(far_.begin(), far_.end(), std::greater<>());
        Due d = far_.back();
        far_.pop_back();
        const Slot& s = slots_[d.index];
        if (s.alive && s.gen == d.gen) toWheel(std::max(bucketOf(d.tick), cursor_), d.index);
    }
    orderDue();
    dueLimit_ = limit;
    // due_ stays as it is meanwhile: a wait started now goes to the wheel, or to late_ if due already.
    const Due* const due = due_.data();
    const size_t count = due_.size();
    for (size_t i = 0; i < count || !late_.empty();) {
        Due d;
        if (!late_.empty() && (i == count || due[i] > late_.front())) [[unlikely]] {
            std::pop_heap(late_.begin(), late_.end(), std::greater<>());
            d = late_.back();
            late_.pop_back();
        } else {
            d = due[i++];
        }
        // Due waits are scattered over the slots and the waiting frames: ask for those a few ahead.
        if (i + kAhead < count) __builtin_prefetch(&slots_[due[i + kAhead].index]);
        Slot& s = slots_[d.index];
        if (!s.alive || s.gen != d.gen) continue;
        if (s.wait.sleeper) [[likely]] {
            sched_.wake(endSleepSlot(d.index));  // as `finish` would, without the call
            continue;
        }
        finish(d.index, !s.obj || scene_.alive(s.obj));
    }
    due_.clear();
    dueLimit_ = -1;
}

}  // namespace kap
