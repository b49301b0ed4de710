/*
 * Builds a game session from one config and keeps a line on screen while progress is not being
 * saved. The constructor hands the host to setGame and registers the screens; the destructor
 * passes setGame a null. Session::step runs a runtime frame and then keepProfileNotice, which
 * therefore sees the scene as that frame left it.
 */
#include "app/session.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "scripts/ui/Screen.h"

namespace kap::app {

static RuntimeConfig runtimeConfig(const SessionConfig& c) {
    RuntimeConfig rc;
    rc.width = c.width;
    rc.height = c.height;
    rc.assetRoots = c.assetRoots;
    rc.fontList = c.fontList;
    return rc;
}

static HostConfig hostConfig(const SessionConfig& c) {
    HostConfig hc;
    hc.profilePath = c.profilePath;
    hc.dataDir = c.dataDir;
    hc.menuScale = c.menuScale;
    return hc;
}

SessionConfig defaultSessionConfig() {
    SessionConfig c;
    c.assetRoots = {KAP_GENERATED_ASSETS, KAP_SOURCE_ASSETS};
    c.fontList = std::string(KAP_SOURCE_ASSETS) + "/fonts/fonts.txt";
    c.dataDir = std::string(KAP_SOURCE_ASSETS) + "/data";
    return c;
}

std::string userProfilePath() {
    namespace fs = std::filesystem;
    fs::path dir;
    // An empty variable counts as unset: with XDG_DATA_HOME="" and HOME=/home/me the folder is
    // /home/me/.local/share/kapwin.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "kapwin";
    else if (const char* home = std::getenv("HOME"); home && *home) dir = fs::path(home) / ".local/share/kapwin";
    else return ":memory:";
    // With an error code create_directories does not throw for a folder it cannot make; the path
    // is returned either way.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "profile.db").string();
}

// The console echoes before the host is built, so a damaged profile is reported on stdout too.
Session::Session(const SessionConfig& config)
    : runtime(runtimeConfig(config)), host((runtime.console.setEcho(config.echoConsole), runtime), hostConfig(config)) {
    setGame(&host);
    registerScriptModules(runtime.modules);
}

Session::~Session() { setGame(nullptr); }

void Session::keepProfileNotice() {
    host.retryProfileWrites();
    const std::string notice = host.profileNotice();
    Scene& scene = runtime.scene;
    ObjectId shown = scene.find(kProfileNoticeTag);
    if (notice.empty()) {
        // The object may already be gone when a screen has cleared the scene, so only a found one
        // is destroyed.
        if (shown) scene.destroy(shown);
        noticeShown_.clear();
        return;
    }
    // Screens clear the scene when they change: the notice comes back on the next frame.
    if (!shown) {
        shown = scene.create(kProfileNoticeTag);
        const float s = float(host.menuScale());
        // At scale 2 on a screen 640 high the line sits at y = 640 - 24 = 616.
        scene.setPosition(shown, {float(runtime.width()) / 2, float(runtime.height()) - 12 * s});
        TextStyle text;
        text.font = "vorlan_font_plain";
        text.scale = 0.55f * s;
        GraphicStyle style;
        style.layer = Layer::POPUP;
        style.priority = -100000;  // in front of every popup
        text.tint = 0x000000ffu;
        style.offset = {1.5f * s, 1.5f * s};
        // Both ids belong to the object just created, so they are replaced each time it is
        // rebuilt.
        noticeShadow_ = scene.addText(shown, notice, text, style);
        text.tint = 0xffd23cffu;
        style.offset = {0, 0};
        // One lower puts the yellow text in front of its black shadow.
        style.priority -= 1;
        noticeText_ = scene.addText(shown, notice, text, style);
        noticeShown_ = notice;
    } else if (notice != noticeShown_) {
        scene.setText(noticeText_, notice);
        scene.setText(noticeShadow_, notice);
        noticeShown_ = notice;
    }
}

std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    std::istringstream in(text);
    int w = 0, h = 0;
    char x = 0;
    // Reading skips spaces, so "480 x 320" passes, while "480x" and "8x320" give nullopt.
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    std::string rest;
    // Trailing text as in "480x320px" is refused; trailing spaces are not.
    if (in >> rest) return std::nullopt;
    return std::make_pair(w, h);
}

}  // namespace kap::app
