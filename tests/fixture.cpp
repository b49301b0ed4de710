#include "tests/fixture.h"

#include <algorithm>

namespace kap::test {

RuntimeConfig testRuntimeConfig(int width, int height) {
    RuntimeConfig c;
    c.width = width;
    c.height = height;
    // Small fixture atlases first, so runtime tests do not depend on the generated art.
    c.assetRoots = {KAP_TEST_FIXTURE_ASSETS, KAP_GENERATED_ASSETS, KAP_SOURCE_ASSETS};
    c.fontList = std::string(KAP_SOURCE_ASSETS) + "/fonts/fonts.txt";
    return c;
}

HostConfig testHostConfig() {
    HostConfig c;
    c.profilePath = ":memory:";
    c.dataDir = std::string(KAP_SOURCE_ASSETS) + "/data";
    c.startingGold = c.startingPlatinum = 0;  // tests give the player what they need
    c.startingPowerups = false;
    c.clockStart = 1.7e9;  // a fixed day: rest and waits move with the frames only
    return c;
}

Harness::Harness(int width, int height, HostConfig hostConfig)
    : runtime(testRuntimeConfig(width, height)), host(runtime, hostConfig), previousGame_(currentGame()) {
    setGame(&host);
    registerScriptModules(runtime.modules);
}

Harness::~Harness() { setGame(previousGame_); }

void Harness::runFrames(int n) {
    for (int i = 0; i < n; ++i) {
        host.clock().advance(kDt);
        runtime.frame(kDt);
#ifndef NDEBUG
        // Debug builds (the sanitizer run) check the scheduler's bookkeeping after every frame.
        std::string broken = runtime.sched.checkInvariants();
        if (!broken.empty()) ADD_FAILURE() << "scheduler after frame " << runtime.frameNumber() << ": " << broken;
#endif
    }
}

void Harness::runSeconds(double seconds) { runFrames(int(seconds / kDt + 0.5)); }

void Harness::tapAt(float x, float y) {
    press(x, y);
    runFrames(1);
    release(x, y);
    runFrames(1);
}

void Harness::tap(ObjectId object) {
    const std::vector<ZoneId> zones = runtime.scene.zones(object);
    if (zones.empty()) {
        const Vec2 p = screenPos(object);
        return tapAt(p.x, p.y);
    }
    const Rect r = runtime.scene.zoneRect(zones.front());
    tapAt(r.x + r.w / 2, r.y + r.h / 2);
}

bool Harness::tapTag(const std::string& tag) {
    ObjectId o = find(tag);
    if (!o) return false;
    tap(o);
    return true;
}

bool Harness::start(const std::string& module, Args args) { return runtime.modules.start(module, std::move(args)); }

int Harness::clicks() const {
    auto& played = const_cast<Runtime&>(runtime).sound().played();
    return int(std::count(played.begin(), played.end(), std::string("audio/sfx/menu_click.wav")));
}

}  // namespace kap::test
