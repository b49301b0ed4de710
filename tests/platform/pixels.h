#pragma once
// Reading pixels of offscreen surfaces in tests.
#include <SDL.h>

#include <cstdint>

namespace kap::test {

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

/// The pixel at (x, y) of an RGBA32 surface.
inline Pixel pixelAt(SDL_Surface* s, int x, int y) {
    auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace kap::test
