#pragma once
// The host's own pages with Back, standing in for views of the platform's or of the app's own: the
// credits, the earned achievements, more games. Each is drawn in front of every screen; Back takes it
// away and then does what the page's opener asked (the credits go back to the options).
#include <functional>
#include <string>

#include "host/reference/host_core.h"

namespace kap {

class OutwardPages {
public:
    struct Env {
        std::function<std::string(const std::string&)> text;
        std::function<double()> scale;
    };
    OutwardPages(HostCore& core, Env env) : core_(core), env_(std::move(env)) {}

    /// Opens the page tagged `tag` with `body`; `back` runs once Back has taken it away. A page with that
    /// tag already up is left as it is (a second tap on the button that opens it adds nothing).
    void open(const char* tag, const std::string& body, std::function<void()> back = {});
    bool isOpen(const char* tag) const { return bool(core_.rt.scene.find(tag)); }

private:
    static Task backTask(OutwardPages* self, ObjectId page, ObjectId backButton, std::function<void()> back);

    HostCore& core_;
    Env env_;
};

}  // namespace kap
