// The animation file parser on any bytes; what it accepts encodes back to the same bytes and plays
// (frameAt) at any time without leaving its frames.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto file = kap::parseAnimFile(bytes, error);
    if (!file) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (kap::encodeAnimFile(*file) != bytes) std::abort();
    for (const auto& a : file->animations) {
        if (a.frames.empty() || !(a.duration() > 0)) std::abort();
        for (double t : {0.0, a.duration() / 3, a.duration(), 1e9, -5.0, double(NAN)}) a.frameAt(t);
    }
    return 0;
}
