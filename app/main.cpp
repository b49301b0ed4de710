// kapwin: for now, plays the main menu headless and prints what it did.
#include <cstdio>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"
#include "scripts/module.h"

int main() {
    using namespace kap;
    RuntimeConfig rc;
    rc.assetRoots = {KAP_GENERATED_ASSETS, KAP_SOURCE_ASSETS};
    rc.fontList = std::string(KAP_SOURCE_ASSETS) + "/fonts/fonts.txt";
    Runtime runtime(rc);
    runtime.console.setEcho(true);
    HostConfig hc;
    hc.dataDir = std::string(KAP_SOURCE_ASSETS) + "/data";
    ReferenceHost host(runtime, hc);
    setGame(&host);
    registerScriptModules(runtime.modules);
    host.loadMenu("main_menu");
    for (int i = 0; i < 120; ++i) runtime.frame(1.0 / 60.0);
    std::printf("Main menu built: %zu objects, %zu graphics drawn, %zu button tasks.\n", runtime.scene.objectCount(),
                runtime.scene.drawList().size(), runtime.sched.liveTaskCount());
    for (auto& call : host.calls()) std::printf("host: %s\n", call.c_str());
    return 0;
}
