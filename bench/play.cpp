// Play benchmarks: P1, 1000 coins pulled in by the magnet at once, each chased towards the flying ball
// one step per frame (the pursuit's rule: a step of 2 pixels growing by 2 each frame), while the world
// steps the flight; ns per frame. P2, a whole round played headless by a bot that swings on time, from
// the first pitch to the end; simulated seconds of play per wall second.
#include "bench/play.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct PlayBench {
    Runtime runtime{config()};
    ReferenceHost host{runtime, HostConfig{}};
    PlayBench() { setGame(&host); }
    ~PlayBench() { setGame(nullptr); }
    static RuntimeConfig config() {
        RuntimeConfig c;
        c.assetRoots = {KAP_BENCH_ASSETS};
        return c;
    }
    PlaySession& session() { return host.session(); }
    Field& field() { return host.session().field(); }
    VenueRound& venueRound() { return *host.session().modeAs<VenueRound>(); }
    void startRound(const VenueRound::Setup& setup) { host.session().play(std::make_unique<VenueRound>(setup)); }
    /// Runs frames until the pitch is in the air and swings as the ball reaches the plate.
    void swingOnTime() {
        for (int i = 0; i < 600 && field().phase() != Field::Phase::Flight; ++i) {
            if (field().phase() == Field::Phase::Pitch && field().phaseTime() + kDt / 2 >= field().pitchArrival()) session().tap();
            runtime.frame(kDt);
        }
    }
    static constexpr double kDt = 1.0 / 60.0;
};

struct Pursuits {
    int active = 0, arrived = 0;
};

/// One pursuit's state; its frame handler takes one step per update and ends the wait on arrival, so a
/// pursuit stays one listener for its whole chase instead of joining the frame's list again every frame.
struct Pursuit {
    Scene* scene;
    ObjectId coin, ball;
    Vec2 p, b;
    float step = 2;
    static Vec2 floored(Vec2 v) { return {std::floor(v.x), std::floor(v.y)}; }
    bool onFrame() {
        if (p == b) return true;
        auto toward = [this](float v, float target) { return v < target ? std::min(v + step, target) : std::max(v - step, target); };
        p = {toward(p.x, b.x), toward(p.y, b.y)};
        if (p == b) return true;
        scene->setPosition(coin, p);
        p = floored(scene->position(coin));
        b = floored(scene->position(ball));
        step += 2;
        return false;
    }
};

Task pursue(Pursuits* log, ObjectId coin, ObjectId ball) {
    Scene& scene = rt().scene;
    Pursuit st{&scene, coin, ball, Pursuit::floored(scene.position(coin)), Pursuit::floored(scene.position(ball))};
    Pursuit* self = &st;
    ++log->active;
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [self](const MsgFrameUpdate&) { return self->onFrame(); }));
    --log->active;
    ++log->arrived;
    scene.destroy(coin);
}

struct P1Result {
    double nsFrame = 0;
    int inPursuit = 0;
};
struct P2Result {
    double simPerWall = 0, gamePerWall = 0, score = 0;
    int pitches = 0;
};
std::vector<P1Result>& p1() {
    static std::vector<P1Result> v;
    return v;
}
std::vector<P2Result>& p2() {
    static std::vector<P2Result> v;
    return v;
}

void P1_magnetPursuit(benchmark::State& state) {
    const int n = int(state.range(0));
    constexpr int kMeasured = 60;
    for (auto _ : state) {
        PlayBench b;
        VenueRound::Setup setup;
        setup.powerUps = {"magnet"};
        b.startRound(setup);
        b.swingOnTime();
        // Coins far up and ahead of the ball: every pursuit lasts longer than the frames measured.
        Pursuits log;
        for (int i = 0; i < n; ++i) {
            ObjectId coin = b.field().addPickup(PickupKind::Coin, 600 + i % 40, 600 + i / 40);
            removeBody(coin);
            b.runtime.sched.spawn(pursue(&log, coin, b.field().ball()));
        }
        const auto start = Clock::now();
        for (int f = 0; f < kMeasured; ++f) b.runtime.frame(PlayBench::kDt);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        p1().push_back({seconds * 1e9 / kMeasured, log.active});
    }
}

void P2_wholeRound(benchmark::State& state) {
    for (auto _ : state) {
        PlayBench b;
        VenueRound::Setup setup;
        setup.seed = 11;
        setup.targetFeet = 250;
        b.startRound(setup);
        int frames = 0;
        const auto start = Clock::now();
        while (b.field().phase() != Field::Phase::Over && frames < 60 * 600) {
            if (b.field().phase() == Field::Phase::Pitch && b.field().phaseTime() + PlayBench::kDt / 2 >= b.field().pitchArrival())
                b.session().tap();
            b.runtime.frame(PlayBench::kDt);
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        p2().push_back({b.field().simulatedSeconds() / seconds, frames * PlayBench::kDt / seconds, b.venueRound().score(), b.field().pitch()});
    }
}

template <class T, class Key>
T median(std::vector<T> v, Key key) {
    std::sort(v.begin(), v.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return v[v.size() / 2];
}

}  // namespace

void registerPlay() {
    benchmark::RegisterBenchmark("P1_magnet_pursuit", P1_magnetPursuit)->Arg(1000)->Iterations(9)->UseManualTime();
    benchmark::RegisterBenchmark("P2_whole_round", P2_wholeRound)->Iterations(5)->UseManualTime();
}

int printPlayResults() {
    int failures = 0;
    std::printf("# check: P1 coins still in pursuit after the frames measured, P2 pitches played and the score\n");
    if (!p1().empty()) {
        P1Result m = median(p1(), [](const P1Result& r) { return r.nsFrame; });
        std::printf("RESULT w=P1_magnet_pursuit size=1000 ns_frame=%.1f check=%d\n", m.nsFrame, m.inPursuit);
        if (m.inPursuit != 1000) ++failures;
    }
    if (!p2().empty()) {
        P2Result m = median(p2(), [](const P2Result& r) { return r.simPerWall; });
        std::printf("RESULT w=P2_whole_round sim_s_per_wall_s=%.0f game_s_per_wall_s=%.0f check=%d/%.0f\n", m.simPerWall,
                    m.gamePerWall, m.pitches, m.score);
        // The same seed must give the same round every time.
        for (const P2Result& r : p2())
            if (r.score != m.score) ++failures;
    }
    return failures;
}

}  // namespace kap::bench
