#pragma once
// One running game for the app, its scripts and its tests: runtime, reference host, registered screens,
// and frames at the fixed step.
#include <optional>
#include <string>
#include <vector>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap::app {

inline constexpr double kDt = 1.0 / 60.0;

struct SessionConfig {
    int width = 480, height = 320;
    std::string profilePath = ":memory:";
    std::vector<std::string> assetRoots;  // searched in order
    std::string fontList;
    std::string dataDir;
    bool echoConsole = false;
    double menuScale = 0;  // 0: from the size; else screens are laid out at this scale (--menu-scale)
};

/// Generated art first, then the source assets (fonts, texts, anything a team drops in).
SessionConfig defaultSessionConfig();
/// The profile of the user: $XDG_DATA_HOME/kapwin/profile.db, else ~/.local/share/kapwin/profile.db
/// (its folder is created); ":memory:" when neither variable is set.
std::string userProfilePath();

class Session {
public:
    explicit Session(const SessionConfig& config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void step() {
        runtime.frame(kDt);
        keepProfileNotice();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    /// Seconds of game time so far (frames times the fixed step); animated graphics run on it.
    double time() const { return double(runtime.frameNumber()) * kDt; }

    Runtime runtime;
    ReferenceHost host;

    /// Tag of the line shown along the bottom of the screen while progress is not being saved.
    static constexpr const char* kProfileNoticeTag = "profileNotice";

private:
    /// Retries the profile's pending writes and shows, updates or takes away the notice.
    void keepProfileNotice();
    std::string noticeShown_;
    GraphicId noticeText_, noticeShadow_;
};

/// Parses "WxH" (both 16..8192).
std::optional<std::pair<int, int>> parseSize(const std::string& text);

}  // namespace kap::app
