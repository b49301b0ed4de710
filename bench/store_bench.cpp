// The store list over a category of 500 items: opening it (records read, every card and the swipe list
// built) and a fling over it, per frame. Goals on this kind of machine: open under 5 ms, under 0.5 ms a
// frame while it scrolls.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"
#include "scripts/store/StoreList.h"
#include "scripts/ui/Screen.h"

namespace kap::bench {
namespace {

constexpr int kItems = 500;

struct StoreWorld {
    Runtime runtime;
    ReferenceHost host;
    StoreWorld() : runtime(config()), host(runtime, hostConfig()) {
        setGame(&host);
        registerScriptModules(runtime.modules);
        StoreCatalogue cat;
        cat.byCategory.resize(8);
        for (int id = 0; id < kItems; ++id) {
            StoreItemData d;
            d.item.id_ = id;
            d.item.category_ = 0;
            d.item.name_ = "ITEM_HAT_0";
            d.item.iconSpriteSheetFile_ = "xml_resources/sprite_store.xml";
            d.item.iconSpriteName_ = "icon_hat_" + std::to_string(id % 6);
            d.item.goldValue_ = 100 + id;
            d.item.limit_ = 1;
            d.item.power_ = id % 3;
            d.item.contact_ = 1;
            d.locked = id % 2 == 1;
            cat.byCategory[0].push_back(d);
        }
        host.setStoreCatalogue(cat);
    }
    ~StoreWorld() { setGame(nullptr); }
    static RuntimeConfig config() {
        RuntimeConfig c;
        c.width = 480;
        c.height = 320;
        c.assetRoots = {KAP_GENERATED_ASSETS, KAP_SOURCE_ASSETS};
        c.fontList = std::string(KAP_SOURCE_ASSETS) + "/fonts/fonts.txt";
        return c;
    }
    static HostConfig hostConfig() {
        HostConfig c;
        c.dataDir = KAP_SOURCE_ASSETS "/data";
        return c;
    }
};

Task open(StoreListPtr* into) { co_await StoreList::show(ScreenContext::current(), *into, 0, 2, -116, 0.8625f); }

void StoreListOpen500(benchmark::State& state) {
    StoreWorld w;
    for (auto _ : state) {
        StoreListPtr list;
        auto t0 = std::chrono::steady_clock::now();
        w.runtime.sched.spawn(open(&list));  // builds at once, then waits for the slide
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        w.runtime.scene.destroy(list->root);
        w.runtime.scene.destroy(list->swipe->obj);
        for (int i = 0; i < 3; ++i) w.runtime.frame(1.0 / 60);
        state.ResumeTiming();
    }
    state.counters["cards"] = kItems;
}

void StoreListFling500(benchmark::State& state) {
    StoreWorld w;
    StoreListPtr list;
    w.runtime.sched.spawn(open(&list));
    for (int i = 0; i < 60; ++i) w.runtime.frame(1.0 / 60);
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // A flick up from the left edge (no card button there); then the glide, frame by frame.
        w.runtime.pushTouch({TouchInput::Kind::Press, 5, 300});
        w.runtime.frame(1.0 / 60);
        w.runtime.pushTouch({TouchInput::Kind::Move, 5, 260});
        w.runtime.frame(1.0 / 60);
        w.runtime.pushTouch({TouchInput::Kind::Release, 5, 260});
        for (int i = 0; i < 120; ++i, ++frames) w.runtime.frame(1.0 / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_frame"] = seconds * 1e6 / double(frames);
}

BENCHMARK(StoreListOpen500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(StoreListFling500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kap::bench
