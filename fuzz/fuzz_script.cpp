// The kapwin input script parser on any text: a script or an error naming its line, never a crash; what
// it accepts stays within the bounds that playing relies on.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = kap::app::parseScript(text, error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    for (const auto& c : script->commands) {
        if (c.atFrame && *c.atFrame > 10u * 3600u * 60u) std::abort();
        if (c.verb.empty()) std::abort();
    }
    return 0;
}
