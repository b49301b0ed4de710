// The Sparrow/Starling atlas parser on any bytes: an atlas or an error, never a crash; a parsed atlas
// has no negative rectangle and an image path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto atlas = kap::Assets::parseAtlas(std::string_view(reinterpret_cast<const char*>(data), size), "dir", error);
    if (!atlas) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (atlas->imageName.empty()) std::abort();
    for (auto& [name, f] : atlas->frames)
        if (name.empty() || f.x < 0 || f.y < 0 || f.w < 0 || f.h < 0) std::abort();
    return 0;
}
