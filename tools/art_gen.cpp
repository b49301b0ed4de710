// art_gen: draws the placeholder art named by assets/art_manifest.txt.
//   art_gen MANIFEST FONT_DIR OUT_DIR
// Writes PNG images and Sparrow/Starling XML atlases, WAV sounds and the animation file under OUT_DIR.
// Output depends only on the manifest and the fonts, so screenshots of the screens are reproducible.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/anim_file.h"

namespace fs = std::filesystem;

namespace {

// ---- Colours ---------------------------------------------------------------------------------------

struct Rgba {
    // Channels run from 0 to 1 and the colour is straight, not multiplied by alpha, so a
    // half-transparent white keeps r, g and b at 1. Canvas::blend and toSurface both rely on that.
    // The default is opaque black.
    float r = 0, g = 0, b = 0, a = 1;
};

// Alpha is interpolated along with the colour. t is not clamped here, so a caller must keep it
// between 0 and 1, as shade and vgrad do.
Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba shade(Rgba c, float k) {  // k < 1 darkens, k > 1 lightens towards white
    // Darkening multiplies the channels; lightening moves them towards white by k - 1. With k =
    // 1.25 a channel of 0.4 becomes 0.4 + 0.6 × 0.25 = 0.55, and from k = 2 on the result is plain
    // white. Alpha is kept in both cases.
    if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
    return mix(c, {1, 1, 1, c.a}, std::min(1.0f, k - 1));
}
Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
// The shift binds tighter than the mask, so each channel is one byte taken from 0xRRGGBB: 0x2f6fd6
// gives a red of 47 / 255, about 0.18.
Rgba hex(uint32_t v, float a = 1) { return {float(v >> 16 & 255) / 255, float(v >> 8 & 255) / 255, float(v & 255) / 255, a}; }

// The colour names a manifest line may use. readManifest refuses a name that is missing here,
// which is what lets drawEntry call at() without a check. drawEmblem also looks up "gold" and
// "platinum" by name, so renaming either would make at() throw.
const std::map<std::string, Rgba>& palette() {
    static const std::map<std::string, Rgba> p = {
        {"blue", hex(0x2f6fd6)},   {"green", hex(0x3aa845)}, {"red", hex(0xd8413a)},    {"yellow", hex(0xf2c230)},
        {"orange", hex(0xf08a24)}, {"purple", hex(0x8a4fd0)}, {"gold", hex(0xf0b429)},  {"platinum", hex(0xb9c6d6)},
        {"grey", hex(0x8a9099)},   {"white", hex(0xf4f4f4)}, {"dark", hex(0x1d2a44)},   {"sky", hex(0x4fb3ec)},
        {"brown", hex(0x9a6234)},  {"pink", hex(0xe0609a)},  {"teal", hex(0x23a39a)},
    };
    return p;
}

const Rgba kInk = hex(0x13203a);
const Rgba kWhite = hex(0xffffff);
const Rgba kSkin = hex(0xf1c27d);

// ---- Canvas with anti-aliased shapes ---------------------------------------------------------------

struct Canvas {
    int w = 0, h = 0;
    // Pixels are stored row by row, the one at (x, y) at index y * w + x. They start fully
    // transparent, so whatever no shape covers stays see-through in the PNG.
    std::vector<Rgba> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_), Rgba{0, 0, 0, 0}) {}

    // Source-over compositing with straight alpha. The mixed colour is divided by the resulting
    // alpha, so white at half coverage over an empty pixel gives white with alpha 0.5, not grey.
    // Over opaque black the same call gives grey 0.5 with alpha 1. Coordinates off the canvas are
    // ignored, which lets shapes and text hang over the edges.
    void blend(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        float a = c.a * coverage;
        if (a <= 0) return;
        Rgba& d = px[size_t(y * w + x)];
        float outA = a + d.a * (1 - a);
        if (outA <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
    }

    /// Fills where the signed distance is negative, with one pixel of anti-aliasing; `paint` gives the colour.
    void fill(const std::function<float(float, float)>& sdf, const std::function<Rgba(float, float)>& paint,
              float x0 = 0, float y0 = 0, float x1 = -1, float y1 = -1) {
        // The box only limits which pixels are visited; the shape itself comes from sdf. A
        // negative x1 stands for no box and selects the canvas up to its right and bottom edges,
        // so a real box must end at x1 >= 0.
        if (x1 < 0) x1 = float(w), y1 = float(h);
        // The box is widened by a pixel or so on each side, then cut to the canvas. This makes up
        // for the truncation to int and keeps the soft edge pixels that lie just outside the given
        // bounds.
        int ix0 = std::max(0, int(x0) - 1), iy0 = std::max(0, int(y0) - 1);
        int ix1 = std::min(w, int(x1) + 2), iy1 = std::min(h, int(y1) + 2);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                // Distances are sampled at pixel centres, hence the half pixel added to both
                // coordinates.
                float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                // Coverage falls from 1 at half a pixel inside the edge to 0 at half a pixel
                // outside; a centre exactly on the edge gets 0.5. The one-pixel ramp assumes sdf
                // measures in pixels. A formula that squeezes its coordinates, as the ellipses
                // further down do, gets a wider, softer edge.
                float cov = std::clamp(0.5f - sdf(fx, fy), 0.0f, 1.0f);
                if (cov > 0) blend(x, y, paint(fx, fy), cov);
            }
    }
    void fill(const std::function<float(float, float)>& sdf, Rgba c, float x0 = 0, float y0 = 0, float x1 = -1, float y1 = -1) {
        fill(sdf, [c](float, float) { return c; }, x0, y0, x1, y1);
    }
};

float sdRoundRect(float px, float py, float x, float y, float w, float h, float r) {
    // Limiting the radius to half the shorter side means a caller can pass H / 2 to get a pill, or
    // too large a radius, without breaking the shape.
    r = std::min({r, w / 2, h / 2});
    float cx = x + w / 2, cy = y + h / 2;
    // q is the offset from the rectangle that remains once the corner radius is taken off each
    // side. Outside it the distance is Euclidean, which rounds the corners; inside, the larger
    // negative component counts. For a 10 × 10 box with r = 2 the centre has q = (-3, -3), giving
    // -3 - 2 = -5, its distance to the nearest side.
    float qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
float sdCircle(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }
float sdSegment(float px, float py, float ax, float ay, float bx, float by, float r) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // t is the nearest point along the segment, clamped so that the ends come out round. The tiny
    // term in the divisor keeps a zero-length segment from dividing by zero; it then acts as a
    // circle.
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy + 1e-6f), 0.0f, 1.0f);
    return std::hypot(wx - vx * t, wy - vy * t) - r;
}
float sdPolygon(float px, float py, const std::vector<std::pair<float, float>>& v) {
    // d collects the distance to the nearest edge, while s starts as outside and flips for each
    // edge crossed by a ray running from the point towards larger x. An odd number of crossings
    // means inside, so concave outlines work and either winding will do. Neighbouring points must
    // differ, because the edge's squared length is a divisor.
    float d = 1e9f, s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
        float wx = px - v[i].first, wy = py - v[i].second;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        // The test takes one end of the edge's height range and leaves out the other, so a ray
        // passing exactly through a shared corner does not count both of its edges.
        bool c1 = py >= v[i].second, c2 = py < v[j].second, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * d;
}

// This and the next three helpers turn shape parameters into a distance function for Canvas::fill.
// They capture by value, so the returned function stays valid after the arguments are gone.
auto roundRect(float x, float y, float w, float h, float r) {
    return [=](float px, float py) { return sdRoundRect(px, py, x, y, w, h, r); };
}
auto circle(float cx, float cy, float r) {
    return [=](float px, float py) { return sdCircle(px, py, cx, cy, r); };
}
auto segment(float ax, float ay, float bx, float by, float r) {
    return [=](float px, float py) { return sdSegment(px, py, ax, ay, bx, by, r); };
}
auto polygon(std::vector<std::pair<float, float>> v) {
    return [v = std::move(v)](float px, float py) { return sdPolygon(px, py, v); };
}
// A vertical gradient that ignores x. Above y0 it gives the top colour and below y1 the bottom
// one. The span is at least one pixel, so equal bounds do not divide by zero.
auto vgrad(float y0, float y1, Rgba top, Rgba bottom) {
    return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / std::max(1.0f, y1 - y0), 0.0f, 1.0f)); };
}

// ---- Text -------------------------------------------------------------------------------------------

struct Fonts {
    std::string bold, regular;
    // One open font per weight and size. drawText tries many sizes while shrinking a label, and
    // the cache spares reopening the file for each try. The fonts belong to this struct and must
    // be closed before TTF_Quit, which is why main keeps it in an inner block.
    std::map<std::pair<bool, int>, TTF_Font*> open;
    ~Fonts() {
        for (auto& [k, f] : open) TTF_CloseFont(f);
    }
    TTF_Font* get(bool isBold, int size) {
        auto& f = open[{isBold, size}];
        // A new key starts as null, and a failed open leaves it null, so the next request for that
        // size tries again and the caller gets null back.
        if (!f) {
            f = TTF_OpenFont((isBold ? bold : regular).c_str(), size);
            // With kerning off, the space between two letters does not depend on which letters
            // they are.
            if (f) TTF_SetFontKerning(f, 0);
        }
        return f;
    }
};
// Points at the Fonts object in main while sheets and images are drawn, and is null otherwise.
// drawText dereferences it unchecked, so nothing that writes a label may run outside that block.
Fonts* gFonts = nullptr;

/// Draws a label centred on (cx, cy), shrunk until it fits maxW; optional outline for contrast.
void drawText(Canvas& c, const std::string& text, float cx, float cy, float size, float maxW, Rgba colour,
              Rgba outline = {0, 0, 0, 0}, int outlinePx = 0, bool bold = true) {
    if (text.empty()) return;
    int pt = std::max(6, int(size));
    TTF_Font* font = nullptr;
    int tw = 0, th = 0;
    // Tries sizes downwards until the text plus its outline on both sides fits: with maxW 40 and
    // an outline of 2, the measured text may be 36 pixels wide. If even size 6 is too wide, the
    // loop ends with the size 6 font still selected, and the label is drawn wider than maxW.
    for (; pt >= 6; --pt) {
        font = gFonts->get(bold, pt);
        // Without a font the label is left out and the drawing goes on. main opens one bold size
        // beforehand so that a wrong font directory is reported instead of giving art without
        // text.
        if (!font) return;
        TTF_SizeUTF8(font, text.c_str(), &tw, &th);
        if (tw + 2 * outlinePx <= maxW) break;
    }
    // Renders the text once and blends it in one colour. The text is rendered white and only its
    // alpha is read, as coverage, so the colour comes from col alone.
    auto stamp = [&](int outlineWidth, Rgba col, float dx, float dy) {
        // The outline width is a setting of the cached font, so it is put back to 0 at once.
        // Otherwise the next measurement or the fill pass at this size would still carry the
        // outline.
        TTF_SetFontOutline(font, outlineWidth);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        TTF_SetFontOutline(font, 0);
        if (!s) return;
        // In this format the bytes lie in the order r, g, b, a on every machine, so the alpha sits
        // at offset 3 below.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return;
        // Each surface is centred by its own size. The outlined rendering is larger than the plain
        // one, and centring both is what places the letters in the middle of their outline.
        float left = cx - float(rgba->w) / 2 + dx, top = cy - float(rgba->h) / 2 + dy;
        auto* p = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                float a = float(p[y * rgba->pitch + x * 4 + 3]) / 255.0f;
                if (a > 0) c.blend(int(std::lround(left)) + x, int(std::lround(top)) + y, col, a);
            }
        SDL_FreeSurface(rgba);
    };
    if (outlinePx > 0 && outline.a > 0) {
        // The order matters: first a half-strength copy of the outline two pixels lower as a
        // shadow, then the outline, then the letters on top.
        stamp(outlinePx, withAlpha(outline, outline.a * 0.5f), 0, 2);
        stamp(outlinePx, outline, 0, 0);
        stamp(0, colour, 0, 0);
    } else {
        stamp(0, colour, 0, 0);
    }
}

// ---- Styles -------------------------------------------------------------------------------------------

struct Entry {
    std::string name;  // frame name or asset path
    int w = 0, h = 0;
    std::string style, colour, label;
    int line = 0;
};

// One generator is shared by the scenes that scatter things. drawStadium, drawField and drawMap
// each set the seed before their first draw, so a picture does not change when other entries are
// added or moved in the manifest.
uint32_t gSeed = 12345;
float rnd() {
    gSeed = gSeed * 1103515245u + 12345u;
    // Uses 16 of the middle bits, since the lowest bits of such a generator repeat after a short
    // cycle. The result includes both 0 and 1, so code that turns it into an index must allow for
    // exactly 1.
    return float((gSeed >> 8) & 0xffff) / 65535.0f;
}

void drawButtonBody(Canvas& c, Rgba base, bool down, float r) {
    float W = float(c.w), H = float(c.h);
    // The face is shorter than the canvas by depth, and the darker edge shows below it. At a
    // height of 50, depth is 4; a pressed face moves down 0.8 × 4 = 3.2 pixels, so 0.8 of the 4
    // visible pixels remain.
    float depth = std::max(2.0f, H * 0.08f);
    float shift = down ? depth * 0.8f : 0;
    Rgba b = down ? shade(base, 0.78f) : base;
    // Drop edge under the face gives the raised look; pressed, the face sits on it.
    c.fill(roundRect(0.5f, depth, W - 1, H - depth - 0.5f, r), shade(base, 0.45f));
    // The face is painted twice, a dark rim and then the gradient inset by 1.5 pixels, both moved
    // by the same shift so the rim keeps its width when pressed.
    c.fill(roundRect(0.5f, 0.5f + shift, W - 1, H - depth - 1, r), shade(base, 0.55f));
    c.fill(roundRect(2, 2 + shift, W - 4, H - depth - 4, r - 1.5f), vgrad(2 + shift, H - depth, shade(b, 1.25f), shade(b, 0.9f)));
    // The highlight over the upper part is left out when pressed, which together with the darker
    // base makes the two frames easy to tell apart.
    if (!down) c.fill(roundRect(5, 4, W - 10, (H - depth) * 0.38f, r * 0.7f), withAlpha(kWhite, 0.22f));
}

void drawRoundBody(Canvas& c, Rgba base, bool down) {
    // The radius gives up half of depth, because the lower disc is moved down by that much and the
    // upper one up. In a square canvas both then stay half a pixel inside the border.
    float W = float(c.w), H = float(c.h), R = std::min(W, H) / 2 - 0.5f;
    float depth = std::max(2.0f, H * 0.07f), cx = W / 2;
    float shift = down ? depth * 0.8f : 0, r = R - depth / 2;
    Rgba b = down ? shade(base, 0.78f) : base;
    c.fill(circle(cx, H / 2 + depth / 2, r), shade(base, 0.45f));
    c.fill(circle(cx, H / 2 - depth / 2 + shift, r), shade(base, 0.55f));
    c.fill(circle(cx, H / 2 - depth / 2 + shift, r - 2), vgrad(0, H, shade(b, 1.3f), shade(b, 0.85f)));
    if (!down) c.fill([&](float x, float y) { return sdCircle(x, y, cx, H / 2 - depth / 2 - r * 0.35f, r * 0.6f); },
                      withAlpha(kWhite, 0.2f));
}

void drawLabel(Canvas& c, const std::string& label, float cy, float size, bool down) {
    // The label has to travel with the face. 0.064 is 0.8 × 0.08, the travel used in
    // drawButtonBody, so from a height of about 32 pixels the two move by the same amount. Below
    // that the minimum of 2 applies.
    float shift = down ? std::max(2.0f, float(c.h) * 0.064f) : 0;
    // The text may use the width less 5 pixels on each side, and its outline grows by one pixel
    // for each 10 of size, starting at 1.
    drawText(c, label, float(c.w) / 2, cy + shift, size, float(c.w) - 10, down ? shade(kWhite, 0.85f) : kWhite, kInk,
             std::max(1, int(size / 10)));
}

void drawBaseball(Canvas& c, float cx, float cy, float r) {
    c.fill(circle(cx, cy + 1, r), withAlpha(kInk, 0.35f));
    c.fill(circle(cx, cy, r), vgrad(cy - r, cy + r, kWhite, hex(0xd9d9d9)));
    Rgba seam = hex(0xd23a2f);
    // Two mirrored rows of seven short stitches. The cosine bends each row: at mid-height a stitch
    // sits 0.44 r from the centre line, and at the ends of the row about 0.71 r. The minimum
    // thickness of 0.6 keeps stitches visible on balls a few pixels wide.
    for (int side : {-1, 1})
        for (int k = -3; k <= 3; ++k) {
            float a = float(k) * 0.32f;
            float sx = cx + float(side) * r * (0.62f - 0.18f * std::cos(a * 2.2f)), sy = cy + r * 0.78f * std::sin(a);
            c.fill(segment(sx - float(side) * r * 0.1f, sy - r * 0.06f, sx + float(side) * r * 0.1f, sy + r * 0.06f, std::max(0.6f, r * 0.045f)), seam);
        }
}

void drawPadlock(Canvas& c, float cx, float cy, float s, Rgba col) {
    c.fill([&](float x, float y) {
        float ring = std::fabs(sdCircle(x, y, cx, cy - s * 0.35f, s * 0.42f)) - s * 0.1f;
        return y > cy - s * 0.35f ? std::max(ring, cy - s * 0.1f - y) : ring;
    }, col);
    c.fill(roundRect(cx - s * 0.6f, cy - s * 0.15f, s * 1.2f, s * 0.95f, s * 0.15f), col);
    // The keyhole is a darker shade of the lock's own colour and is painted last, since the body
    // would cover it.
    c.fill(circle(cx, cy + s * 0.25f, s * 0.13f), shade(col, 0.4f));
}

void drawStar(Canvas& c, float cx, float cy, float R, Rgba fillCol, Rgba edge) {
    std::vector<std::pair<float, float>> v;
    // Ten points alternate between the full radius and 0.45 of it, 36 degrees apart. The first
    // angle is -90 degrees, which points up because y grows downwards.
    for (int i = 0; i < 10; ++i) {
        float a = float(M_PI) * (-0.5f + float(i) / 5), r = (i % 2) ? R * 0.45f : R;
        v.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    auto sd = polygon(v);
    // Subtracting from a distance grows the shape by that many pixels. Painting the grown shape
    // first and the exact one over it leaves an outline; the hat, the bat, the marker and the
    // emblems are outlined the same way.
    c.fill([&](float x, float y) { return sd(x, y) - 1.2f; }, edge);
    c.fill(sd, vgrad(cy - R, cy + R, shade(fillCol, 1.35f), fillCol));
}

/// Layout of the standing batter inside a 120 x 200 frame; hats and bats are drawn against it.
struct Body {
    // The two axes scale separately, so a canvas of other proportions stretches the figure.
    float sx, sy;  // scale from the 120 x 200 design
    float headX() const { return 60 * sx; }
    float headY() const { return 38 * sy; }
    // The radius follows the width alone, so the head stays round when the canvas is stretched.
    float headR() const { return 19 * sx; }
};

void drawFigure(Canvas& c, Rgba jersey, bool longHair = false) {
    // The same mapping is computed in drawHat and drawBat from their own canvas. A hat or bat
    // lines up with the figure when its manifest size equals the figure's, because nothing else
    // passes positions between them.
    Body b{float(c.w) / 120, float(c.h) / 200};
    // X and Y convert design units to pixels. Outline widths such as 1.5 are added after the
    // conversion, so they stay the same thickness at other sizes. The parts below are painted back
    // to front: shadow, legs, torso, arms, neck, hair, head, face.
    auto X = [&](float v) { return v * b.sx; };
    auto Y = [&](float v) { return v * b.sy; };
    Rgba pants = hex(0xeeeeee), outline = kInk;
    c.fill([&](float x, float y) { return sdRoundRect(x, y, X(30), Y(192), X(60), Y(8), X(4)); }, withAlpha(kInk, 0.25f));
    for (float lx : {42.0f, 66.0f}) {  // legs and shoes
        c.fill(roundRect(X(lx) - 1.5f, Y(118) - 1.5f, X(14) + 3, Y(70) + 3, X(6)), outline);
        c.fill(roundRect(X(lx), Y(118), X(14), Y(70), X(5)), pants);
        c.fill(roundRect(X(lx - 3), Y(182), X(20), Y(10), X(4)), outline);
    }
    c.fill(roundRect(X(38) - 1.5f, Y(112), X(44) + 3, Y(14), X(4)), outline);  // belt
    c.fill(roundRect(X(34) - 1.5f, Y(58) - 1.5f, X(52) + 3, Y(62) + 3, X(12)), outline);
    c.fill(roundRect(X(34), Y(58), X(52), Y(62), X(11)), vgrad(Y(58), Y(120), shade(jersey, 1.2f), shade(jersey, 0.85f)));
    for (float ax : {27.0f, 93.0f}) {  // arms
        // The dark capsule is 1.5 units wider than the sleeve and runs on to the hand, so it
        // outlines both. The sleeve ends at 100 and the hand is centred at 108.
        c.fill(segment(X(ax), Y(68), X(ax), Y(108), X(7.5f)), outline);
        c.fill(segment(X(ax), Y(68), X(ax), Y(100), X(6)), jersey);
        c.fill(circle(X(ax), Y(108), X(6)), kSkin);
    }
    drawText(c, "7", X(60), Y(86), Y(24), X(40), kWhite, shade(jersey, 0.5f), 1);
    c.fill(segment(X(60), Y(50), X(60), Y(60), X(7)), kSkin);  // neck
    Rgba hair = hex(0x6b3a1e);
    if (longHair) {  // a ponytail behind the head tells the second character apart at a glance
        c.fill(segment(X(70), Y(30), X(82), Y(70), X(9)), outline);
        c.fill(segment(X(70), Y(30), X(82), Y(68), X(7.5f)), hair);
    }
    // The head is painted after the ponytail and covers its upper end, so the hair appears to come
    // from behind.
    c.fill(circle(b.headX(), b.headY(), b.headR() + 1.5f), outline);
    c.fill(circle(b.headX(), b.headY(), b.headR()), vgrad(Y(18), Y(58), shade(kSkin, 1.1f), shade(kSkin, 0.9f)));
    // max() intersects two shapes: here the head's disc with everything above a slightly slanted
    // line, which gives a fringe that follows the head's outline.
    if (longHair)
        c.fill([&](float x, float y) { return std::max(sdCircle(x, y, b.headX(), b.headY(), b.headR()), y - (Y(30) + (x - X(60)) * 0.15f)); }, hair);
    for (float ex : {53.0f, 67.0f}) c.fill(circle(X(ex), Y(38), X(2.2f)), kInk);
    // A smile cut out of a thin ring: taking the larger of the ring's distance and Y(44) - y keeps
    // just the arc below 44.
    c.fill([&](float x, float y) { return std::max(std::fabs(sdCircle(x, y, X(60), Y(42), X(8))) - X(1.2f), Y(44) - y); }, kInk);
}

void drawHat(Canvas& c, Rgba col) {
    Body b{float(c.w) / 120, float(c.h) / 200};
    float cx = b.headX(), cy = b.headY(), r = b.headR();
    // The dome is a disc slightly larger than the head, raised a little and cut off above the
    // eyes. The cut lets the face drawn by drawFigure show below the hat.
    auto dome = [&](float x, float y) { return std::max(sdCircle(x, y, cx, cy - r * 0.1f, r + 1.5f), y - (cy - r * 0.15f)); };
    c.fill([&](float x, float y) { return dome(x, y) - 1.5f; }, kInk);
    c.fill(dome, vgrad(cy - r, cy, shade(col, 1.3f), col));
    // The brim begins just left of the centre and reaches 1.55 r to the right, so the cap faces
    // right.
    c.fill(roundRect(cx - r * 0.2f, cy - r * 0.3f, r * 1.75f, r * 0.32f, r * 0.15f), shade(col, 0.7f));  // brim
    c.fill(circle(cx, cy - r * 1.1f, r * 0.12f), shade(col, 0.6f));
}

void drawBat(Canvas& c, Rgba col) {
    Body b{float(c.w) / 120, float(c.h) / 200};
    // The handle starts at (93, 106) in design units, next to the figure's right-hand circle at
    // (93, 108), and the tip is at (112, 18). Moving the arm in drawFigure means moving this point
    // too.
    float hx = 93 * b.sx, hy = 106 * b.sy, tx = 112 * b.sx, ty = 18 * b.sy;
    // t is the position along the axis, 0 at the handle and 1 at the tip, and the radius grows
    // with its square: 2 units at the handle, about 3.1 halfway, 6.5 at the tip. The fill below
    // repeats the formula without the extra 1.2 pixels, so both copies must change together.
    c.fill([&](float x, float y) {
        float t = std::clamp(((x - hx) * (tx - hx) + (y - hy) * (ty - hy)) / ((tx - hx) * (tx - hx) + (ty - hy) * (ty - hy)), 0.0f, 1.0f);
        float r = (2.0f + 4.5f * t * t) * b.sx;
        return std::hypot(x - (hx + (tx - hx) * t), y - (hy + (ty - hy) * t)) - r - 1.2f;
    }, kInk);
    c.fill([&](float x, float y) {
        float t = std::clamp(((x - hx) * (tx - hx) + (y - hy) * (ty - hy)) / ((tx - hx) * (tx - hx) + (ty - hy) * (ty - hy)), 0.0f, 1.0f);
        float r = (2.0f + 4.5f * t * t) * b.sx;
        return std::hypot(x - (hx + (tx - hx) * t), y - (hy + (ty - hy) * t)) - r;
    }, vgrad(ty, hy, shade(col, 1.3f), col));
    // The bat lies over the figure and hides its hand, so a hand is painted again as part of the
    // bat.
    c.fill(circle(hx, hy, 6 * b.sx), kSkin);  // the hand over the handle
}

void drawStadium(Canvas& c) {
    // Placements are relative to the middle 3:2 area (the base screen); bands run across the bleed.
    float CW = float(c.w), CH = float(c.h);
    // W and H are at most 480 × 320, and ox and oy are the margins around that area. On a 600 ×
    // 400 canvas they are 60 and 40, and the scene keeps its size in the middle instead of being
    // stretched.
    float W = std::min(CW, 480.0f), H = std::min(CH, 320.0f), ox = (CW - W) / 2, oy = (CH - H) / 2;
    // Moves shape and paint into the coordinates of the middle area, where (0, 0) is its top left
    // corner and the margins have negative or larger coordinates. Code that calls c.fill directly
    // has to add ox and oy itself.
    auto fill = [&](auto sdf, auto paint) { c.fill([&](float x, float y) { return sdf(x - ox, y - oy); }, [&](float x, float y) { return paint(x - ox, y - oy); }); };
    gSeed = 4242;
    auto fillAny = [&](auto sdf, auto paint) {
        // Accepts either a paint function or a plain colour. The test must be made at compile
        // time, because an Rgba cannot be called and a normal if would still compile both
        // branches.
        if constexpr (std::is_invocable_v<decltype(paint), float, float>) fill(sdf, paint);
        else fill(sdf, [paint](float, float) { return paint; });
    };
    // A distance of -1 everywhere covers the whole canvas, margins included. The gradient holds
    // its end colours beyond its range, so the margin above gets the top colour.
    fillAny([](float, float) { return -1.0f; }, vgrad(0, H * 0.62f, hex(0x123a8c), hex(0x78c6f2)));
    fillAny(circle(W * 0.78f, H * 0.16f, H * 0.2f), withAlpha(hex(0xfff3c0), 0.18f));
    fillAny(circle(W * 0.78f, H * 0.16f, H * 0.08f), withAlpha(hex(0xfffbe6), 0.9f));
    for (int i = 0; i < 5; ++i) {  // clouds
        float cx = W * (0.08f + 0.2f * float(i)) + rnd() * 30, cy = H * (0.1f + 0.14f * rnd());
        for (int k = 0; k < 4; ++k)
            fillAny(circle(cx + float(k) * 14 - 20, cy + (k % 2) * 4.0f, 10 + 6 * rnd()), withAlpha(kWhite, 0.55f));
    }
    // The upper edge of the stands follows a parabola, highest in the middle and 0.08 H lower at
    // the sides of the middle area. For H = 320 it runs from y = 134.4 at the centre to 160 at x =
    // 0 and x = W.
    float standTop = H * 0.42f, standBottom = H * 0.66f;
    // Stands: a wide bowl with rows of spectators.
    fillAny([&](float x, float y) { return std::max(standTop + std::pow((x - W / 2) / (W / 2), 2.0f) * H * 0.08f - y, y - standBottom); },
           vgrad(standTop, standBottom, hex(0x2b3550), hex(0x3d4a6b)));
    const Rgba crowd[] = {hex(0xe85d4a), hex(0xf2c230), hex(0x4fb3ec), hex(0xffffff), hex(0x8ad05a), hex(0xd070d0)};
    // The rows span the margins as well, from -ox to W + ox, so the crowd does not stop at the
    // edge of the middle area.
    for (float y = standTop + 6; y < standBottom - 4; y += 6)
        for (float x = -ox + 2; x < W + ox; x += 5) {
            // The same curve as the top of the stands above. The two must agree, or spectators
            // would float in the sky or leave the upper rows empty.
            float top = standTop + std::pow((x - W / 2) / (W / 2), 2.0f) * H * 0.08f;
            if (y < top + 3) continue;
            // ox and oy are added here because the dots are painted with c.fill, which works in
            // canvas coordinates.
            float px = x + rnd() * 2 + ox, py = y + rnd() * 2 + oy;
            // The small box matters for speed: a 480 × 320 scene has about a thousand dots, and
            // without it each would visit the whole canvas. The factor 5.99 instead of 6 keeps the
            // index at 5 or below when rnd() returns exactly 1.
            c.fill(circle(px, py, 1.4f), withAlpha(crowd[int(rnd() * 5.99f)], 0.85f), px - 3, py - 3, px + 3, py + 3);
        }
    fillAny(roundRect(-ox - 4, standBottom - 8, CW + 8, 10, 2), hex(0x1f6f3a));  // outfield wall
    fillAny(roundRect(-ox - 4, standBottom - 8, CW + 8, 2, 1), hex(0xf2c230));
    for (float lx : {W * 0.1f, W * 0.9f}) {  // light towers
        fillAny(roundRect(lx - 2, H * 0.12f, 4, standTop - H * 0.1f, 1), hex(0x6b7690));
        fillAny(roundRect(lx - 20, H * 0.06f, 40, 16, 3), hex(0x39415a));
        for (int k = 0; k < 4; ++k) fillAny(circle(lx - 14 + float(k) * 9.3f, H * 0.06f + 8, 3.2f), hex(0xfffbe0));
        fillAny(circle(lx, H * 0.06f + 8, 34), withAlpha(hex(0xfffbe0), 0.12f));
    }
    // Grass with mowing stripes, the infield dirt and the base lines.
    fillAny([&](float, float y) { return standBottom - y; }, [&](float x, float y) {
        // Adding a part of the depth to x slants the stripes. Each is 32 units wide: along the top
        // edge of the grass x = 0 to 31 is light and 32 to 63 is dark.
        bool stripe = int((x + (y - standBottom) * 1.2f) / 32) % 2 == 0;
        return mix(stripe ? hex(0x4cae4f) : hex(0x3f9a45), hex(0x2f7d36), std::min(1.0f, (y - standBottom) / (H - standBottom)) * 0.5f);
    });
    // Home lies below the middle area, at 345.6 for H = 320, so the infield's lower corner falls
    // outside that area and the diamond seems to open towards the viewer.
    float hx = W / 2, hy = H + H * 0.08f;
    fillAny(polygon({{hx, hy - H * 0.36f}, {hx + W * 0.33f, hy - H * 0.05f}, {hx, hy + H * 0.25f}, {hx - W * 0.33f, hy - H * 0.05f}}),
           vgrad(hy - H * 0.36f, H, hex(0xc98a4b), hex(0xb5753b)));
    // A smaller diamond of grass over the dirt one leaves the dirt as a band around it, so this
    // must be painted second.
    fillAny(polygon({{hx, hy - H * 0.29f}, {hx + W * 0.24f, hy - H * 0.06f}, {hx, hy + H * 0.17f}, {hx - W * 0.24f, hy - H * 0.06f}}),
           hex(0x4cae4f));
    fillAny(circle(hx, hy - H * 0.17f, W * 0.04f), hex(0xc98a4b));  // pitcher's mound
    for (int side : {-1, 1}) fillAny(segment(hx, hy, hx + float(side) * W * 0.6f, hy - W * 0.6f * 0.5f, 1.2f), withAlpha(kWhite, 0.85f));
    // A small square on its corner marks the far corner of the inner diamond. Its centre repeats
    // that polygon's first point.
    fillAny(polygon({{hx, hy - H * 0.29f - 5}, {hx + 5, hy - H * 0.29f}, {hx, hy - H * 0.29f + 5}, {hx - 5, hy - H * 0.29f}}), kWhite);
}

void drawField(Canvas& c) {
    // A training ground: sky, a tree line, the practice fence, grass, and the batting area in the middle.
    float W = float(c.w), H = float(c.h), cx = W / 2;
    gSeed = 99;
    c.fill([](float, float) { return -1.0f; }, vgrad(0, H * 0.4f, hex(0x2a5fae), hex(0x9fd6f5)));
    // A solid strip behind the tree crowns. The circles in the next line overlap each other and
    // rise above it, which gives an uneven treetop line without gaps below.
    c.fill(roundRect(-2, H * 0.33f, W + 4, H * 0.1f, 0), hex(0x2d6e3a));
    for (float x = -10; x < W + 10; x += 18) c.fill(circle(x + rnd() * 8, H * 0.36f - rnd() * 10, 16 + rnd() * 8), hex(0x2d6e3a));
    c.fill([&](float, float y) { return H * 0.4f - y; }, [&](float x, float y) {
        return (int(x / 40) % 2 == 0) ? mix(hex(0x4cae4f), hex(0x2f7d36), y / H) : mix(hex(0x43a048), hex(0x2a7331), y / H);
    });
    float fenceTop = H * 0.2f, fenceBottom = H * 0.43f;
    // Two sets of slanted lines, one leaning each way, cross to form the mesh. Posts, rail and
    // padding are painted afterwards and cover the loose ends.
    for (float x = 6; x < W; x += 14) c.fill(segment(x, fenceTop, x + 10, fenceBottom, 0.5f), withAlpha(hex(0xdde6ee), 0.45f));
    for (float x = 6; x < W; x += 14) c.fill(segment(x + 10, fenceTop, x, fenceBottom, 0.5f), withAlpha(hex(0xdde6ee), 0.45f));
    for (float x = 0; x < W; x += 70) c.fill(roundRect(x, fenceTop - 4, 4, fenceBottom - fenceTop + 4, 2), hex(0x8a96a8));
    c.fill(roundRect(-2, fenceTop - 4, W + 4, 4, 2), hex(0x8a96a8));
    c.fill(roundRect(-2, fenceBottom - 6, W + 4, 8, 2), hex(0x2a5fae));  // padding along the foot of the fence
    float py = H * 0.82f;
    // Dividing the x offset by 1.6 makes the circle an ellipse 1.6 times as wide as it is high. It
    // also shortens distances sideways, so the left and right edges come out a little softer.
    c.fill([&](float x, float y) { return std::hypot((x - cx) / 1.6f, y - py) - H * 0.16f; }, vgrad(py - H * 0.16f, H, hex(0xc98a4b), hex(0xa86a35)));
    // The absolute distance less 1 leaves a line two pixels wide along the rectangle's border, so
    // the dirt shows inside the two boxes. They stand 34 pixels to each side of the plate.
    for (int side : {-1, 1}) c.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx + float(side) * 34 - 14, py - 28, 28, 56, 2)) - 1; }, withAlpha(kWhite, 0.8f));
    c.fill(polygon({{cx - 10, py - 8}, {cx + 10, py - 8}, {cx + 10, py + 2}, {cx, py + 10}, {cx - 10, py + 2}}), kWhite);
    // A pitching machine on the left, a bucket of balls on the right.
    float mx = cx - W * 0.3f, my = H * 0.6f;
    c.fill(roundRect(mx - 22, my - 10, 44, 22, 6), hex(0x39415a));
    c.fill(circle(mx - 10, my - 14, 12), hex(0x5a6580));
    c.fill(circle(mx + 10, my - 14, 12), hex(0x5a6580));
    for (float lx : {mx - 16, mx + 16}) c.fill(segment(lx, my + 10, lx + (lx < mx ? -6 : 6), my + 30, 2), hex(0x39415a));
    float bx = cx + W * 0.3f, by = H * 0.62f;
    c.fill(polygon({{bx - 16, by - 12}, {bx + 16, by - 12}, {bx + 12, by + 16}, {bx - 12, by + 16}}), hex(0xd8413a));
    // Painted after the bucket and centred just above its rim, so the balls seem to be heaped in
    // it. Every second one sits 4 pixels higher.
    for (int k = 0; k < 5; ++k) drawBaseball(c, bx - 11 + float(k) * 5.5f, by - 14 - float(k % 2) * 4, 5);
}

void drawMap(Canvas& c, Rgba land) {
    float W = float(c.w), H = float(c.h);
    gSeed = 777;
    c.fill([](float, float) { return -1.0f; }, vgrad(0, H, hex(0x3d8fd6), hex(0x2a6fb8)));
    c.fill([&](float x, float y) {
        // The land is a rounded rectangle whose distance is disturbed by two waves, which moves
        // the coast in or out by up to 10 pixels.
        float d = sdRoundRect(x, y, W * 0.05f, H * 0.08f, W * 0.9f, H * 0.84f, H * 0.25f);
        return d + 10 * std::sin(x * 0.05f) * std::cos(y * 0.07f);
    }, vgrad(0, H, shade(land, 1.15f), shade(land, 0.85f)));
    for (int i = 0; i < 40; ++i) {  // trees
        float x = W * (0.12f + 0.76f * rnd()), y = H * (0.18f + 0.64f * rnd());
        c.fill(circle(x, y + 2, 5), withAlpha(kInk, 0.25f));
        c.fill(circle(x, y, 5), hex(0x2d7a35));
    }
    // A dot for each fortieth of the way. The sine runs a little over one full period along the
    // road, since 7 is slightly more than 2π, so it bends once up and once down.
    for (float t = 0; t < 1; t += 0.025f) {  // a dotted road between the venues
        float x = W * (0.15f + 0.7f * t), y = H * (0.5f + 0.25f * std::sin(t * 7));
        c.fill(circle(x, y, 2.2f), withAlpha(hex(0xfff3c0), 0.9f));
    }
}

/// A small picture of an item kind, centred on (cx, cy) within a square of side `z`.
void drawEmblem(Canvas& c, const std::string& kind, float cx, float cy, float z, Rgba col) {
    // Shapes below are laid out on a grid of ten units across the square, so an emblem reaches
    // about 5 u from the centre. A kind that matches no branch paints nothing and reports nothing;
    // the tile then shows just its caption.
    float u = z / 10;
    Rgba edge = kInk, light = shade(col, 1.35f);
    // Paints a shape grown by 1.3 pixels in ink and then the shape itself with a gradient. The
    // outline is in pixels, not units, so it keeps its weight on small icons.
    auto both = [&](auto sdf, Rgba fillCol) {
        c.fill([&](float x, float y) { return sdf(x, y) - 1.3f; }, edge);
        c.fill(sdf, vgrad(cy - z / 2, cy + z / 2, shade(fillCol, 1.3f), fillCol));
    };
    if (kind == "hat") {
        both([&](float x, float y) { return std::max(sdCircle(x, y, cx - u, cy + u, 3.6f * u), y - (cy + u)); }, col);
        both(roundRect(cx - 1.5f * u, cy + 0.4f * u, 6 * u, 1.4f * u, 0.6f * u), shade(col, 0.75f));
    } else if (kind == "glove") {
        both(circle(cx + 0.5f * u, cy, 3.4f * u), hex(0xb0703a));
        both(segment(cx - 3 * u, cy + 0.5f * u, cx - 3.8f * u, cy - 2 * u, 1.2f * u), hex(0xb0703a));
        for (int k = -1; k <= 1; ++k) c.fill(segment(cx - u + float(k) * 1.3f * u, cy - 2.5f * u, cx - u + float(k) * 1.3f * u, cy + 1.5f * u, 0.25f * u), withAlpha(edge, 0.6f));
    } else if (kind == "bat") {
        // A tapering bar from lower left to upper right, its radius growing from 0.45 u to 1.35 u.
        // The second fill repeats the formula without the outline's 1.3 pixels, so the two must be
        // kept alike.
        c.fill([&](float x, float y) {
            float ax = cx - 3.5f * u, ay = cy + 3.5f * u, bx = cx + 3.5f * u, by = cy - 3.5f * u;
            float t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0f, 1.0f);
            return std::hypot(x - (ax + (bx - ax) * t), y - (ay + (by - ay) * t)) - (0.45f + 0.9f * t * t) * u - 1.3f;
        }, edge);
        c.fill([&](float x, float y) {
            float ax = cx - 3.5f * u, ay = cy + 3.5f * u, bx = cx + 3.5f * u, by = cy - 3.5f * u;
            float t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0f, 1.0f);
            return std::hypot(x - (ax + (bx - ax) * t), y - (ay + (by - ay) * t)) - (0.45f + 0.9f * t * t) * u;
        }, light);
    } else if (kind == "shirt") {
        both(polygon({{cx - 1.5f * u, cy - 3.5f * u}, {cx + 1.5f * u, cy - 3.5f * u}, {cx + 4 * u, cy - 2 * u}, {cx + 3 * u, cy},
                      {cx + 2 * u, cy - 0.6f * u}, {cx + 2 * u, cy + 3.5f * u}, {cx - 2 * u, cy + 3.5f * u}, {cx - 2 * u, cy - 0.6f * u},
                      {cx - 3 * u, cy}, {cx - 4 * u, cy - 2 * u}}), col);
    } else if (kind == "pants") {
        both(polygon({{cx - 2.5f * u, cy - 3.5f * u}, {cx + 2.5f * u, cy - 3.5f * u}, {cx + 3 * u, cy + 3.8f * u}, {cx + 0.8f * u, cy + 3.8f * u},
                      {cx, cy - 0.5f * u}, {cx - 0.8f * u, cy + 3.8f * u}, {cx - 3 * u, cy + 3.8f * u}}), col);
    } else if (kind == "shoes") {
        // min() joins the sole part and the ankle part into one shape before it is outlined, so no
        // ink line runs between them.
        both([&](float x, float y) { return std::min(sdRoundRect(x, y, cx - 3.8f * u, cy - 0.2f * u, 7.6f * u, 2.6f * u, 1.2f * u),
                                                      sdRoundRect(x, y, cx - 3.8f * u, cy - 2.8f * u, 3.4f * u, 4 * u, 1.2f * u)); }, col);
        c.fill(roundRect(cx - 3.8f * u, cy + 1.8f * u, 7.6f * u, 0.7f * u, 0.3f * u), kWhite);
    } else if (kind == "coins" || kind == "convert") {
        Rgba coin = kind == "coins" ? palette().at("platinum") : palette().at("gold");
        // Counts down so that the lowest coin is painted last and lies on top of the ones stacked
        // behind it.
        for (int k = 2; k >= 0; --k) both(circle(cx - u + float(k) * 0.7f * u, cy + 1.5f * u - float(k) * 1.6f * u, 2.4f * u), coin);
        if (kind == "convert") both(polygon({{cx + 1.5f * u, cy + 1 * u}, {cx + 4.2f * u, cy + 2.8f * u}, {cx + 1.5f * u, cy + 4.6f * u}}), hex(0x3aa845));
    } else if (kind == "hot_tub") {
        both(roundRect(cx - 4 * u, cy - 0.5f * u, 8 * u, 4 * u, 1.2f * u), hex(0x8a96a8));
        c.fill(roundRect(cx - 3.4f * u, cy - 0.2f * u, 6.8f * u, 1.4f * u, 0.6f * u), hex(0x4fb3ec));
        for (int k = -1; k <= 1; ++k)
            for (int j = 0; j < 4; ++j)
                c.fill(circle(cx + float(k) * 2 * u + std::sin(float(j) * 1.7f) * 0.5f * u, cy - 1.5f * u - float(j) * 0.8f * u, 0.35f * u), withAlpha(kWhite, 0.9f));
    } else if (kind == "clover") {
        // The stem goes first, so the leaves cover its upper end.
        c.fill(segment(cx, cy + 0.5f * u, cx + 1.2f * u, cy + 4 * u, 0.5f * u), hex(0x2d7a35));
        for (auto [dx, dy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
            both(circle(cx + dx * 1.6f * u, cy - 0.8f * u + dy * 1.6f * u, 1.9f * u), hex(0x3aa845));
    } else if (kind == "magnet") {
        // The upper half of a ring between 1.6 u and 4 u from its centre. The legs have the same
        // inner and outer edges, so the joined shape has no step where they meet.
        auto horseshoe = [&](float x, float y) { return std::max(std::fabs(sdCircle(x, y, cx, cy - 0.5f * u, 2.8f * u)) - 1.2f * u, y - (cy - 0.5f * u)); };
        auto legs = [&](float x, float y) { return std::min(sdRoundRect(x, y, cx - 4 * u, cy - 0.6f * u, 2.4f * u, 3.6f * u, 0.2f * u),
                                                           sdRoundRect(x, y, cx + 1.6f * u, cy - 0.6f * u, 2.4f * u, 3.6f * u, 0.2f * u)); };
        both([&](float x, float y) { return std::min(horseshoe(x, y), legs(x, y)); }, hex(0xd8413a));
        c.fill(roundRect(cx - 4 * u, cy + 1.8f * u, 2.4f * u, 1.2f * u, 0.2f * u), hex(0xdddddd));
        c.fill(roundRect(cx + 1.6f * u, cy + 1.8f * u, 2.4f * u, 1.2f * u, 0.2f * u), hex(0xdddddd));
    } else if (kind == "double_coins") {
        both(circle(cx - 1.2f * u, cy + 0.8f * u, 2.6f * u), palette().at("gold"));
        both(circle(cx + 1.2f * u, cy - 0.8f * u, 2.6f * u), palette().at("gold"));
        drawText(c, "x2", cx + 1.2f * u, cy - 0.8f * u, 2.6f * u, 4.4f * u, hex(0x7a4a08));
    } else if (kind == "power") {
        both(polygon({{cx + 1 * u, cy - 4.2f * u}, {cx - 2.8f * u, cy + 0.6f * u}, {cx - 0.2f * u, cy + 0.6f * u}, {cx - 1 * u, cy + 4.2f * u},
                      {cx + 2.8f * u, cy - 0.8f * u}, {cx + 0.2f * u, cy - 0.8f * u}}), hex(0xf2c230));
    } else if (kind == "contact") {
        c.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, 3.8f * u)) - 0.4f * u; }, hex(0xd8413a));
        drawBaseball(c, cx, cy, 2.6f * u);
    } else if (kind == "vision") {
        // An ellipse with half-axes of 4.2 u and 2.4 u. Its formula counts a pixel sideways as 1 /
        // 4.2, so the ink outline is thicker here than on other emblems, most of all at the left
        // and right.
        both([&](float x, float y) { return std::hypot((x - cx) / 4.2f, (y - cy) / 2.4f) - u; }, kWhite);
        c.fill(circle(cx, cy, 1.7f * u), hex(0x2f6fd6));
        c.fill(circle(cx, cy, 0.8f * u), kInk);
    } else if (kind == "fire") {
        for (int k = 0; k < 5; ++k) {
            // The angles run from 0.7 π to 1.3 π, which puts the flame tips to the left of the
            // ball, above and below it, like a trail. The ball is painted over their common root.
            float a = float(M_PI) * (0.7f + 0.15f * float(k));
            c.fill(segment(cx, cy + 1.5f * u, cx + std::cos(a) * 3.2f * u, cy + 1.5f * u - std::sin(a) * 4.5f * u, 1.1f * u),
                   k % 2 ? hex(0xf2c230) : hex(0xe8502a));
        }
        drawBaseball(c, cx, cy + 1.5f * u, 2.2f * u);
    } else if (kind == "offerwall") {
        both(roundRect(cx - 3.2f * u, cy - 1.2f * u, 6.4f * u, 4.8f * u, 0.6f * u), hex(0xd8413a));
        c.fill(roundRect(cx - 0.6f * u, cy - 1.2f * u, 1.2f * u, 4.8f * u, 0.2f * u), hex(0xf2c230));
        c.fill(circle(cx - 1.2f * u, cy - 2.2f * u, 1.1f * u), hex(0xf2c230));
        c.fill(circle(cx + 1.2f * u, cy - 2.2f * u, 1.1f * u), hex(0xf2c230));
    }
}

void drawEntry(Canvas& c, const Entry& e, bool down) {
    // at() throws on an unknown colour; readManifest has already refused such lines. The style is
    // not checked there, so an unknown one ends in the last branch below. down changes the picture
    // just for the styles hasDownFrame lists, and a new style with a pressed look must be added to
    // both.
    Rgba col = palette().at(e.colour);
    float W = float(c.w), H = float(c.h);
    const std::string& s = e.style;
    if (s == "button") {
        drawButtonBody(c, col, down, std::min(H * 0.35f, 14.0f));
        // The label is centred on the face, not on the canvas: the subtracted part is the same
        // depth drawButtonBody uses. At a height of 50 the centre is (50 - 4) / 2 = 23.
        drawLabel(c, e.label, (H - std::max(2.0f, H * 0.08f)) / 2, H * 0.42f, down);
    } else if (s == "round") {
        drawRoundBody(c, col, down);
        float len = float(e.label.size());
        // The length is in bytes. Two or three plain letters get 0.36 H and longer labels 0.26 H.
        // A single symbol such as ★ takes three bytes in UTF-8, and the test of its first byte,
        // 0x80 or more, gives it the large size of a single letter.
        drawLabel(c, e.label, H / 2 - H * 0.035f, len > 3 ? H * 0.26f : (len > 1 && uint8_t(e.label[0]) < 0x80 ? H * 0.36f : H * 0.55f), down);
    } else if (s == "tab") {
        Rgba b = down ? shade(col, 0.7f) : col;
        // The shape is 20 pixels taller than the canvas, so its lower corners fall outside and the
        // tab ends in a straight edge at the bottom.
        c.fill(roundRect(0.5f, 0.5f, W - 1, H + 20, 12), shade(col, 0.45f));
        c.fill(roundRect(2.5f, 2.5f, W - 5, H + 20, 10), vgrad(0, H, shade(b, 1.3f), shade(b, 0.85f)));
        if (!down) c.fill(roundRect(6, 5, W - 12, H * 0.3f, 6), withAlpha(kWhite, 0.2f));
    } else if (s == "glyph") {
        drawText(c, e.label, W / 2, H / 2 + (down ? 1.5f : 0), H * 0.8f, W, down ? hex(0xc8d4e8) : kWhite, kInk, 2);
    } else if (s == "bigbutton") {
        drawButtonBody(c, col, down, 14);
        float shift = down ? 4 : 0;
        drawBaseball(c, W / 2, H * 0.36f + shift, H * 0.2f);
        drawText(c, e.label, W / 2, H * 0.7f + shift, H * 0.22f, W - 12, kWhite, kInk, 2);
    } else if (s == "lock") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, std::min(14.0f, H * 0.2f)), withAlpha(shade(col, 0.4f), 0.85f));
        c.fill(roundRect(3, 3, W - 6, H - 6, std::min(12.0f, H * 0.18f)), withAlpha(col, 0.45f));
        drawPadlock(c, W / 2, H * 0.42f, std::min(W, H) * 0.22f, hex(0xe8e8e8));
        if (!e.label.empty()) drawText(c, e.label, W / 2, H * 0.8f, H * 0.18f, W - 12, hex(0xdddddd), kInk, 1);
    } else if (s == "box" || s == "box_important" || s == "panel") {
        // The radius shrinks with each layer inwards, so the ink line, the frame and the face have
        // roughly parallel corners.
        float r = std::min(18.0f, H * 0.25f);
        Rgba edge = s == "box_important" ? col : hex(0xf2c230);
        Rgba face = s == "box_important" ? hex(0x26407a) : shade(col, 0.62f);
        // A panel replaces both colours chosen above. Its face is slightly transparent, but the
        // ink and the frame below it are opaque, so the frame's colour shows through and not the
        // screen behind.
        if (s == "panel") edge = shade(col, 1.6f), face = withAlpha(col, 0.88f);
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, r), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, r - 2), vgrad(0, H, shade(edge, 1.25f), shade(edge, 0.8f)));
        c.fill(roundRect(7, 7, W - 14, H - 14, r - 5), vgrad(0, H, shade(face, 1.18f), shade(face, 0.8f)));
        c.fill(roundRect(10, 9, W - 20, std::min(24.0f, H * 0.25f), r - 7), withAlpha(kWhite, 0.08f));
        if (!e.label.empty()) drawText(c, e.label, W / 2, 22, 20, W - 40, withAlpha(kWhite, 0.35f));
    } else if (s == "box_thin") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, H / 2), withAlpha(kInk, 0.85f));
        c.fill(roundRect(3, 3, W - 6, H - 6, H / 2 - 3), withAlpha(shade(col, 1.4f), 0.85f));
    } else if (s == "card") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, 12), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, 10), vgrad(0, H, shade(col, 1.2f), shade(col, 0.75f)));
        // The positions on a card are in pixels and do not scale. The strips start at x = 104 and
        // end 10 pixels before the right edge, so a card has to be wider than 114 pixels for them
        // to exist.
        c.fill(roundRect(10, 12, 84, 88, 10), withAlpha(kWhite, 0.88f));  // the picture well
        c.fill(roundRect(104, 12, W - 114, 26, 6), withAlpha(kInk, 0.35f));  // the title strip
        c.fill(roundRect(104, 44, W - 114, 30, 6), withAlpha(kInk, 0.2f));
    } else if (s == "checkbox_off" || s == "checkbox_on") {
        Rgba face = s == "checkbox_off" ? col : kWhite;
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, W * 0.22f), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, W * 0.18f), vgrad(0, H, shade(face, 1.1f), shade(face, 0.85f)));
        if (s == "checkbox_on") {
            // The tick is two strokes that share the point (0.43 W, 0.72 H), where their round
            // ends form the corner.
            c.fill(segment(W * 0.24f, H * 0.52f, W * 0.43f, H * 0.72f, W * 0.09f), col);
            c.fill(segment(W * 0.43f, H * 0.72f, W * 0.8f, H * 0.26f, W * 0.09f), col);
        }
    } else if (s == "coin") {
        float R = std::min(W, H) / 2 - 0.5f;
        c.fill(circle(W / 2, H / 2, R), shade(col, 0.5f));
        c.fill(circle(W / 2, H / 2, R - 1.5f), vgrad(0, H, shade(col, 1.35f), shade(col, 0.8f)));
        c.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, W / 2, H / 2, R * 0.72f)) - 0.7f; }, withAlpha(shade(col, 0.55f), 0.8f));
        drawText(c, e.label, W / 2, H / 2, H * 0.5f, W, shade(col, 0.45f));
    } else if (s == "bar_empty") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, H / 2), kInk);
        // Dark at the top and light at the bottom, the reverse of the other bodies, makes the
        // empty bar look sunken; bar_fill has the usual direction and looks raised.
        c.fill(roundRect(2, 2, W - 4, H - 4, H / 2 - 2), vgrad(0, H, shade(col, 0.6f), shade(col, 1.3f)));
    } else if (s == "bar_fill") {
        c.fill(roundRect(0, 0, W, H, std::min(H / 2, 6.0f)), vgrad(0, H, shade(col, 1.35f), shade(col, 0.8f)));
        c.fill(roundRect(2, 1.5f, W - 4, H * 0.35f, H * 0.2f), withAlpha(kWhite, 0.25f));
    } else if (s == "star") {
        // The radius stops 1.5 pixels short of the canvas to leave room for the 1.2 pixel edge
        // that drawStar adds.
        drawStar(c, W / 2, H / 2 + 1, std::min(W, H) / 2 - 1.5f, col, kInk);
    } else if (s == "marker") {
        float R = W / 2 - 1.5f;
        auto pin = [&](float x, float y) {
            // The pin is the union of a disc and a triangle that points down to the last row.
            // Outlining the union avoids a line between the two.
            float d = sdCircle(x, y, W / 2, R + 1.5f, R);
            return std::min(d, sdPolygon(x, y, {{W / 2 - R * 0.75f, R * 1.6f}, {W / 2 + R * 0.75f, R * 1.6f}, {W / 2, H - 1}}));
        };
        c.fill([&](float x, float y) { return pin(x, y) - 1.5f; }, kInk);
        c.fill(pin, vgrad(0, H, shade(col, 1.3f), shade(col, 0.8f)));
        c.fill(circle(W / 2, R + 1.5f, R * 0.42f), kWhite);
        // These two marks depend on the entry's name, not its style, so renaming either entry in
        // the manifest removes its mark.
        if (e.name == "arrow_lock") drawPadlock(c, W / 2, R + 2, R * 0.38f, hex(0x555555));
        if (e.name == "arrow_challenge") drawText(c, "!", W / 2, R + 1.5f, R * 0.9f, W, hex(0xd8413a));
    } else if (s == "head") {
        float R = std::min(W, H) / 2 - 1;
        c.fill(circle(W / 2, H / 2, R), kInk);
        c.fill(circle(W / 2, H / 2, R - 2), vgrad(0, H, shade(col, 1.3f), col));
        c.fill(circle(W / 2, H * 0.56f, R * 0.5f), kSkin);
        c.fill([&](float x, float y) { return std::max(sdCircle(x, y, W / 2, H * 0.5f, R * 0.55f), y - H * 0.45f); }, shade(col, 0.6f));
        for (float ex : {-0.18f, 0.18f}) c.fill(circle(W / 2 + ex * R, H * 0.58f, R * 0.07f), kInk);
        if (!e.label.empty()) {
            c.fill(circle(W * 0.8f, H * 0.8f, R * 0.28f), kInk);
            drawText(c, e.label, W * 0.8f, H * 0.8f, R * 0.4f, R * 0.6f, kWhite);
        }
    } else if (s == "figure") {
        // rfind with position 0 tests for a prefix: any figure whose name begins with "duduveda"
        // gets the long hair.
        drawFigure(c, col, e.name.rfind("duduveda", 0) == 0);
    } else if (s == "hat") {
        drawHat(c, col);
    } else if (s == "bat") {
        drawBat(c, col);
    } else if (s == "letter") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, W * 0.25f), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, W * 0.2f), vgrad(0, H, shade(col, 1.35f), shade(col, 0.8f)));
        drawText(c, e.label, W / 2, H / 2, H * 0.66f, W - 6, kWhite, kInk, 2);
    } else if (s == "fire") {
        float R = std::min(W, H) * 0.3f;
        for (int k = 0; k < 7; ++k) {
            float a = float(M_PI) * (0.65f + 0.1f * float(k)), len = R * (1.1f + 0.25f * float(k % 3));
            // Seven flames fan out from the ball's centre, with lengths of 1.1, 1.35 and 1.6 R in
            // turn and alternating colours. The ball goes on last and hides where they meet.
            c.fill(segment(W / 2, H * 0.6f, W / 2 + std::cos(a) * len, H * 0.6f - std::sin(a) * len * 1.3f, R * 0.32f),
                   withAlpha(k % 2 ? hex(0xf2c230) : hex(0xe8502a), 0.9f));
        }
        drawBaseball(c, W / 2, H * 0.6f, R);
    } else if (s == "icon") {
        float r = std::min(W, H) * 0.22f;
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, r), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, r - 1.5f), vgrad(0, H, shade(col, 1.35f), shade(col, 0.8f)));
        c.fill(roundRect(5, 4, W - 10, H * 0.32f, r * 0.6f), withAlpha(kWhite, 0.2f));
        drawText(c, e.label, W / 2, H / 2, H * 0.4f, W - 8, kWhite, kInk, std::max(1, int(H / 30)));
    } else if (s == "item") {
        // Store icons: a tile with a picture of the item's kind (from "icon_<kind>_<n>") and a small caption.
        float r = std::min(W, H) * 0.22f;
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, r), kInk);
        c.fill(roundRect(2.5f, 2.5f, W - 5, H - 5, r - 1.5f), vgrad(0, H, hex(0xf4f6fa), hex(0xc9d3e3)));
        // "icon_<kind>_<n>" or "powerup_<kind>"
        std::string kind = e.name.substr(e.name.find('_') + 1);
        // Cuts the trailing number off. "icon_hot_tub_3" first becomes "hot_tub_3" and then
        // "hot_tub", while "powerup_double_coins" keeps both of its words because it has no
        // "icon_" prefix. An icon whose kind has two words therefore needs the number, or it would
        // lose its second word.
        if (e.name.rfind("icon_", 0) == 0 && kind.find('_') != std::string::npos) kind.resize(kind.rfind('_'));
        drawEmblem(c, kind, W / 2, H * 0.42f, H * 0.62f, col);
        drawText(c, e.label, W / 2, H * 0.84f, H * 0.2f, W - 8, kWhite, kInk, 1);
    } else if (s == "banner") {
        float notch = H * 0.35f;
        // The ribbon's ends are cut in to a point at half height. The plate painted over it leaves
        // just those tails visible.
        auto ribbon = polygon({{0, 4}, {W, 4}, {W - notch, H / 2 + 2}, {W, H}, {0, H}, {notch, H / 2 + 2}});
        c.fill(ribbon, shade(col, 0.5f));
        c.fill(roundRect(notch * 0.7f, 0.5f, W - notch * 1.4f, H - 4, 6), kInk);
        c.fill(roundRect(notch * 0.7f + 2, 2.5f, W - notch * 1.4f - 4, H - 8, 5), vgrad(0, H, shade(col, 1.3f), shade(col, 0.85f)));
        drawText(c, e.label, W / 2, H / 2 - 2, H * 0.5f, W - notch * 2, kWhite, kInk, 2);
    } else if (s == "logo") {
        // The banner fills the upper part; the lower part is left for the badge that the title screen lays over it.
        float bh = H * 0.62f, by = 6, cy = by + bh / 2;
        c.fill(roundRect(0.5f, by, W - 1, bh, bh / 2), withAlpha(kInk, 0.9f));
        c.fill(roundRect(4, by + 3, W - 8, bh - 6, bh / 2 - 3), vgrad(by, by + bh, hex(0x2f6fd6), hex(0x173c80)));
        drawBaseball(c, bh * 0.55f, cy, bh * 0.5f);
        drawBaseball(c, W - bh * 0.55f, cy, bh * 0.5f);
        drawText(c, e.label, W / 2, cy - 1, bh * 0.66f, W - bh * 2.1f, hex(0xffd23a), hex(0x7a2a08), 3);
    } else if (s == "badge") {
        // Drawn level, then turned a little, as a stamp on the logo.
        float bw = W * 0.9f, bh = H * 0.72f;
        // The badge is drawn on a canvas of its own because the shapes and the text can be drawn
        // level only. The loop below turns the finished picture.
        Canvas flat(int(std::ceil(bw)), int(std::ceil(bh)));
        flat.fill(roundRect(0.5f, 0.5f, bw - 1, bh - 1, bh * 0.3f), kWhite);
        flat.fill(roundRect(2.5f, 2.5f, bw - 5, bh - 5, bh * 0.25f), vgrad(0, bh, shade(col, 1.3f), shade(col, 0.8f)));
        drawText(flat, e.label, bw / 2, bh / 2, bh * 0.66f, bw - 8, kWhite, kInk, 2);
        // 0.14 radians is about 8 degrees; with y growing downwards the negative angle raises the
        // right-hand end.
        float a = -0.14f, ca = std::cos(a), sa = std::sin(a);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                float dx = float(x) + 0.5f - W / 2, dy = float(y) + 0.5f - H / 2;
                // Works backwards: for each target pixel it finds the place in the level picture
                // that lands there, so the result has no holes. Half a pixel is subtracted because
                // sample (0, 0) stands for the centre of the first pixel, and the floor then picks
                // the upper left of the four neighbours.
                float sx = ca * dx + sa * dy + bw / 2 - 0.5f, sy = -sa * dx + ca * dy + bh / 2 - 0.5f;
                int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
                float fx = sx - float(x0), fy = sy - float(y0);
                Rgba acc{0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {  // bilinear, with colours weighted by their alpha
                    int px = x0 + (k & 1), py = y0 + (k >> 1);
                    // Neighbours outside the level picture count as transparent, which softens the
                    // badge's outer edge.
                    if (px < 0 || py < 0 || px >= flat.w || py >= flat.h) continue;
                    float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                    const Rgba& p = flat.px[size_t(py * flat.w + px)];
                    acc.r += p.r * p.a * wgt, acc.g += p.g * p.a * wgt, acc.b += p.b * p.a * wgt, acc.a += p.a * wgt;
                }
                // Divides the alpha-weighted sum back to a straight colour. With an opaque white
                // pixel and an empty one at equal weight, r is 0.5 and alpha 0.5, giving white at
                // half alpha. A plain average would mix in the black of empty pixels. The result
                // replaces the target pixel, which is still empty in this style.
                if (acc.a > 0) c.px[size_t(y * c.w + x)] = {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a};
            }
    } else if (s == "stadium") {
        drawStadium(c);
    } else if (s == "field") {
        drawField(c);
    } else if (s == "map") {
        drawMap(c, col);
    } else if (s == "fade") {
        c.fill([](float, float) { return -1.0f; }, [&](float x, float y) {
            // The distance from the centre is measured in fractions of the width and height, so
            // the darkening follows the canvas's proportions. The middle of a side reaches 0.5 ×
            // 1.4 = 0.7 of the dark colour, and a corner about 0.99.
            float v = std::hypot((x - W / 2) / W, (y - H / 2) / H);
            return mix(shade(col, 1.2f), hex(0x05080f), std::clamp(v * 1.4f, 0.0f, 1.0f));
        });
    } else if (s == "gradient") {
        c.fill([](float, float) { return -1.0f; }, [&](float, float y) { return withAlpha(col, std::clamp(y / H, 0.0f, 1.0f) * 0.9f); });
    } else if (s == "overlay") {
        c.fill([](float, float) { return -1.0f; }, withAlpha(col, 0.35f));
        // The negated distance selects what lies outside the inner rectangle, and the extra 1
        // widens that inwards by a pixel. The result is a solid border two pixels wide around the
        // tint.
        c.fill([&](float x, float y) { return -sdRoundRect(x, y, 1, 1, W - 2, H - 2, 0) - 1; }, col);
    } else if (s == "picture" || s == "portrait") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, 8), kInk);
        c.fill(roundRect(3, 3, W - 6, H - 6, 6), vgrad(0, H * 0.6f, hex(0x3b7fd6), hex(0xa8dcf5)));
        c.fill([&](float x, float y) { return std::max(sdRoundRect(x, y, 3, 3, W - 6, H - 6, 6), H * 0.62f + 6 * std::sin(x * 0.05f) - y); }, shade(col, 0.9f));
        if (s == "portrait") {
            // The figure is drawn on a smaller canvas and then laid over the scene, because
            // drawFigure sizes itself by the canvas it is given.
            Canvas fig(int(W * 0.7f), int(H * 0.9f));
            drawFigure(fig, col);
            for (int y = 0; y < fig.h; ++y)
                for (int x = 0; x < fig.w; ++x) {
                    const Rgba& p = fig.px[size_t(y * fig.w + x)];
                    // The pixel brings its own alpha, so the coverage is 1. Rows that would reach
                    // the bottom frame are skipped, and the caption strip painted afterwards
                    // covers the feet.
                    if (p.a > 0 && y + int(H * 0.12f) < int(H) - 4) c.blend(x + int(W * 0.15f), y + int(H * 0.12f), p, 1);
                }
        } else {
            drawBaseball(c, W * 0.75f, H * 0.28f, H * 0.12f);
        }
        c.fill(roundRect(3, H - 26, W - 6, 23, 5), withAlpha(kInk, 0.7f));
        drawText(c, e.label, W / 2, H - 14.5f, 15, W - 12, kWhite);
    } else if (s == "page") {
        c.fill(roundRect(0.5f, 0.5f, W - 1, H - 1, 16), kInk);
        c.fill(roundRect(3, 3, W - 6, H - 6, 14), vgrad(0, H, hex(0xf7f3e8), hex(0xe6dcc4)));
        c.fill(roundRect(3, 3, W - 6, 40, 14), col);
        drawText(c, e.label, W / 2, 23, 24, W - 40, kWhite, kInk, 2);
        c.fill(roundRect(22, 60, W * 0.42f, H - 90, 10), withAlpha(col, 0.35f));
        drawBaseball(c, 22 + W * 0.21f, 60 + (H - 90) / 2, 28);
        // Placeholder text lines; each third one is 0.6 as long, like the end of a paragraph.
        for (int k = 0; k < 6; ++k)
            c.fill(roundRect(W * 0.5f + 10, 66 + float(k) * 26, (W * 0.5f - 40) * (k % 3 == 2 ? 0.6f : 1.0f), 10, 5), withAlpha(kInk, 0.22f));
    } else if (s == "ticket") {
        // The last character of the name has to be a digit, since it is the frame number of a
        // spinning ticket. Each step turns it by an eighth of a half turn and the width follows
        // the cosine: frame 0 is full, frame 2 about 0.71, and frame 4 edge-on, where the minimum
        // of 4 pixels applies.
        int k = e.name.back() - '0';
        float f = std::fabs(std::cos(float(k) * float(M_PI) / 8));
        float tw = std::max(4.0f, (W - 4) * f);
        c.fill(roundRect(W / 2 - tw / 2, H * 0.2f, tw, H * 0.6f, 3), kInk);
        c.fill(roundRect(W / 2 - tw / 2 + 1.5f, H * 0.2f + 1.5f, tw - 3, H * 0.6f - 3, 2), vgrad(0, H, shade(col, 1.3f), col));
        // The star appears while more than half the width shows, so frames 0 to 2 have it and 3 to
        // 5 do not.
        if (f > 0.5f) drawText(c, "★", W / 2, H / 2, H * 0.4f * f, tw, hex(0xd8413a));
    } else {
        // A style that no branch knows gives a flat box with the label. A misspelt style in the
        // manifest therefore shows in the art and is not reported as an error.
        c.fill(roundRect(0, 0, W, H, 4), col);
        drawText(c, e.label, W / 2, H / 2, H * 0.4f, W, kWhite);
    }
}

bool hasDownFrame(const std::string& style) {
    // writeSheet draws these styles twice, the second time as "<name>_down". Entries declared as
    // single images get the normal frame alone, whatever their style.
    return style == "button" || style == "round" || style == "tab" || style == "glyph" || style == "bigbutton";
}

// ---- Output -------------------------------------------------------------------------------------------

SDL_Surface* toSurface(const Canvas& c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Rgba& q = c.px[size_t(y * c.w + x)];
            // Rows are addressed through the pitch, which may be larger than four bytes per pixel
            // times the width.
            uint8_t* d = p + y * s->pitch + x * 4;
            // Values are clamped before the conversion, because a float outside 0 to 255 does not
            // fit a byte, and rounded so that 0.5 becomes 128. The alpha stays straight, as PNG
            // stores it.
            d[0] = uint8_t(std::lround(std::clamp(q.r, 0.0f, 1.0f) * 255));
            d[1] = uint8_t(std::lround(std::clamp(q.g, 0.0f, 1.0f) * 255));
            d[2] = uint8_t(std::lround(std::clamp(q.b, 0.0f, 1.0f) * 255));
            d[3] = uint8_t(std::lround(std::clamp(q.a, 0.0f, 1.0f) * 255));
        }
    return s;
}

bool savePng(const Canvas& c, const fs::path& file) {
    // Creates the folders of nested asset paths. writeSheet depends on this too, since the stream
    // it opens for the XML does not create folders.
    fs::create_directories(file.parent_path());
    SDL_Surface* s = toSurface(c);
    bool ok = s && IMG_SavePNG(s, file.string().c_str()) == 0;
    if (s) SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "art_gen: cannot write %s: %s\n", file.string().c_str(), SDL_GetError());
    return ok;
}

struct Placed {
    std::string name;
    Canvas canvas;
    int x = 0, y = 0;
    // The offset of the kept part within the full frame, and the full frame's size. trim sets them
    // together with trimmed; for other frames they stay 0 and are not written out.
    int trimX = 0, trimY = 0, fullW = 0, fullH = 0;
    bool trimmed = false;
};

/// Cuts away fully transparent borders; the atlas then records where the rest sat in the full frame.
void trim(Placed& p) {
    // The bounds start inverted, so the first visible pixel sets all four, and x1 still at -1
    // afterwards means nothing was visible. Alpha up to 0.004, about one step of 255, counts as
    // empty.
    int x0 = p.canvas.w, y0 = p.canvas.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.canvas.h; ++y)
        for (int x = 0; x < p.canvas.w; ++x)
            if (p.canvas.px[size_t(y * p.canvas.w + x)].a > 0.004f) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // An entirely empty frame is reduced to a single pixel, since an atlas region needs some size.
    if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;
    if (x0 == 0 && y0 == 0 && x1 == p.canvas.w - 1 && y1 == p.canvas.h - 1) return;
    Canvas cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x) cut.px[size_t(y * cut.w + x)] = p.canvas.px[size_t((y + y0) * p.canvas.w + x + x0)];
    // The full size must be read before the canvas is replaced in the next statement. If a 120 ×
    // 200 frame has its visible part in columns 40 to 79 and rows 10 to 59, it becomes 40 × 50
    // with trimX 40 and trimY 10.
    p.trimX = x0, p.trimY = y0, p.fullW = p.canvas.w, p.fullH = p.canvas.h, p.trimmed = true;
    p.canvas = std::move(cut);
}

bool writeSheet(const std::string& sheet, const std::vector<Entry>& entries, const fs::path& out) {
    std::vector<Placed> frames;
    for (const Entry& e : entries)
        for (int down = 0; down < (hasDownFrame(e.style) ? 2 : 1); ++down) {
            Placed p{down ? e.name + "_down" : e.name, Canvas(e.w, e.h)};
            drawEntry(p.canvas, e, down == 1);
            // Hats and bats are small shapes inside a frame of the figure's layout, so most of it
            // is empty. Trimming saves that room in the atlas, and the recorded offset still
            // places them correctly.
            if (e.style == "hat" || e.style == "bat") trim(p);
            frames.push_back(std::move(p));
        }
    // Shelf packing, tallest first, with a transparent gutter so that filtering never bleeds.
    const int pad = 2;
    // The atlas is 512 wide, or as wide as the widest frame needs, and at least 1024 when it holds
    // more than 24 frames.
    int atlasW = 512;
    for (auto& f : frames) atlasW = std::max(atlasW, f.canvas.w + 2 * pad);
    if (frames.size() > 24) atlasW = std::max(atlasW, 1024);
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices leaves the frames themselves in manifest order for the XML. The stable sort
    // keeps frames of equal height in that order too, so the same manifest gives the same layout
    // each time.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].canvas.h > frames[b].canvas.h; });
    int x = pad, y = pad, shelf = 0;
    for (size_t i : order) {
        Placed& f = frames[i];
        // Starts a new shelf when the frame and its gutter no longer fit. At a width of 512,
        // frames 200 wide go to x = 2 and 204; the third would need 406 + 202 = 608 and moves down
        // to x = 2.
        if (x + f.canvas.w + pad > atlasW) x = pad, y += shelf + pad, shelf = 0;
        f.x = x, f.y = y;
        x += f.canvas.w + pad;
        shelf = std::max(shelf, f.canvas.h);
    }
    Canvas atlas(atlasW, y + shelf + pad);
    // Pixels are copied, not blended: frames do not overlap, and a copy keeps their colour and
    // alpha exactly.
    for (auto& f : frames)
        for (int yy = 0; yy < f.canvas.h; ++yy)
            for (int xx = 0; xx < f.canvas.w; ++xx) atlas.px[size_t((f.y + yy) * atlas.w + f.x + xx)] = f.canvas.px[size_t(yy * f.canvas.w + xx)];
    fs::path xmlPath = out / sheet;
    fs::path pngPath = xmlPath;
    pngPath.replace_extension(".png");
    // Must come before the XML is opened, because it creates the folder. If the image fails, no
    // XML is written that would name it.
    if (!savePng(atlas, pngPath)) return false;
    std::ofstream xml(xmlPath);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<!-- Generated by tools/art_gen from assets/art_manifest.txt -->\n";
    xml << "<TextureAtlas imagePath=\"" << pngPath.filename().string() << "\">\n";
    for (auto& f : frames) {
        // Names are written as they stand, without escaping, so a frame name in the manifest must
        // not contain & or <.
        xml << "  <SubTexture name=\"" << f.name << "\" x=\"" << f.x << "\" y=\"" << f.y << "\" width=\"" << f.canvas.w
            << "\" height=\"" << f.canvas.h << "\"";
        // The offsets are negated because the format gives the full frame's corner relative to the
        // trimmed region. A hat trimmed by 40 columns and 10 rows gets frameX -40 and frameY -10.
        if (f.trimmed)
            xml << " frameX=\"" << -f.trimX << "\" frameY=\"" << -f.trimY << "\" frameWidth=\"" << f.fullW << "\" frameHeight=\""
                << f.fullH << "\"";
        xml << "/>\n";
    }
    xml << "</TextureAtlas>\n";
    return bool(xml);
}

// ---- Sounds -------------------------------------------------------------------------------------------

bool writeWav(const fs::path& file, const std::string& kind) {
    const int rate = 22050;
    std::vector<float> s;
    // Appends a note to the end of s, so calls made one after another play one after another. The
    // frequency slides from f0 to f1 over the note.
    auto tone = [&](double f0, double f1, double seconds, double amp, double attack = 0.005) {
        size_t n = size_t(seconds * rate), start = s.size();
        s.resize(start + n, 0);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / rate, u = double(i) / double(n);
            // The phase is summed sample by sample, so a sliding frequency bends smoothly.
            // Computing it as frequency times time would give wrong pitches during a slide.
            phase += 2 * M_PI * (f0 + (f1 - f0) * u) / rate;
            // A short rise from 0 avoids a click at the start, and the squared fall brings the
            // note to silence at its end, where the next one may begin.
            double env = std::min(1.0, t / attack) * std::pow(1 - u, 2);
            s[start + i] += float(amp * env * std::sin(phase));
        }
    };
    // Appends filtered noise. A smaller smooth follows the random values more slowly and sounds
    // duller, which is the difference between the two woosh kinds. swell rises and falls again,
    // while the other envelope starts loud and dies away.
    auto noise = [&](double seconds, double amp, double smooth, bool swell) {
        size_t n = size_t(seconds * rate), start = s.size();
        s.resize(start + n, 0);
        double lp = 0;
        // The seed is local and fixed, so the same kind gives the same samples on each run and in
        // whatever order sounds are made.
        uint32_t seed = 99;
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            double w = double(seed >> 8) / double(1 << 24) * 2 - 1, u = double(i) / double(n);
            // The low-pass filter takes away much of the level, which the factor 3 below partly
            // restores.
            lp += (w - lp) * smooth;
            double env = swell ? std::sin(M_PI * u) : std::pow(1 - u, 3);
            s[start + i] += float(amp * env * lp * 3);
        }
    };
    // The calls joined by commas run from left to right and each appends, so "cash" is 0.05 s of
    // noise, then a 0.18 s note, then a 0.3 s note.
    if (kind == "click") tone(1400, 900, 0.04, 0.6);
    else if (kind == "woosh") noise(0.32, 0.5, 0.08, true);
    else if (kind == "woosh_low") noise(0.28, 0.5, 0.035, true);
    else if (kind == "cash") noise(0.05, 0.4, 0.5, false), tone(1568, 1568, 0.18, 0.45), tone(2093, 2093, 0.3, 0.4);
    else if (kind == "coin") tone(988, 988, 0.07, 0.5), tone(1319, 1319, 0.22, 0.5);
    else if (kind == "powerup") tone(420, 1250, 0.32, 0.55, 0.01);
    else if (kind == "level") tone(523, 523, 0.1, 0.5), tone(659, 659, 0.1, 0.5), tone(784, 784, 0.1, 0.5), tone(1047, 1047, 0.3, 0.5);
    else if (kind == "music") {
        // A looping tune: eight bars of melody over a walking bass at 120 beats a minute. Every note fades
        // to silence within its beat, so the end joins the start without a click.
        const double beat = 0.5;
        // Unlike tone, this adds a note at an absolute beat into samples that may already hold
        // others, so melody and bass can sound together. The buffer grows when a note reaches past
        // its end. A weaker octave above the base frequency makes the sound fuller.
        auto note = [&](double atBeat, double freq, double beats, double amp) {
            const size_t start = size_t(atBeat * beat * rate), n = size_t(beats * beat * rate);
            if (s.size() < start + n) s.resize(start + n, 0);
            for (size_t i = 0; i < n; ++i) {
                const double t = double(i) / rate, u = double(i) / double(n);
                const double env = std::min(1.0, t / 0.01) * (1 - u) * (1 - u);
                s[start + i] += float(amp * env * (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(4 * M_PI * freq * t)));
            }
        };
        // Frequencies in hertz, one for each beat, where 0 is a rest. The bass has one for every
        // two beats, so its 16 notes span the same 32 beats.
        const double melody[] = {659, 784, 880, 784, 659, 587, 523, 587, 659, 659, 587, 587, 523, 659, 784, 0,
                                 880, 988, 1047, 988, 880, 784, 659, 784, 880, 784, 659, 587, 523, 587, 523, 0};
        const double bass[] = {131, 165, 196, 165, 147, 175, 220, 175, 131, 165, 196, 165, 110, 131, 165, 131};
        // A melody note lasts 0.9 of its beat and a bass note 1.8 of its two, so at most one of
        // each sounds at a time. With the octave added, their sum stays below (0.22 + 0.2) × 1.3 =
        // 0.546, well under the clamp at 1.
        for (int i = 0; i < 32; ++i)
            if (melody[i] > 0) note(i, melody[i], 0.9, 0.22);
        for (int i = 0; i < 16; ++i) note(2 * i, bass[i], 1.8, 0.2);
        // The last note ends at beat 31.8. Filling up to the full 32 beats, 16 seconds, keeps the
        // rhythm steady when the tune repeats.
        s.resize(size_t(32 * beat * rate), 0);
    } else return false;
    // An unknown kind has returned by now, so it leaves neither a folder nor an empty file.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // Both helpers write the number's bytes as they lie in memory. WAV wants the lowest byte
    // first, so this relies on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(s.size() * 2);
    // The header is 44 bytes long and its size field leaves out the first 8, hence 36 plus the
    // data. The rest says uncompressed, one channel, 16 bits, so two bytes per sample and rate * 2
    // bytes per second.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    // The clamp comes first, because a value outside the range of int16_t cannot be converted. The
    // step through int16_t keeps the bit pattern of negative samples.
    for (float v : s) u16(uint16_t(int16_t(std::clamp(v, -1.0f, 1.0f) * 32000)));
    return bool(out);
}

// ---- Manifest -----------------------------------------------------------------------------------------

struct Manifest {
    // A vector and not a map, because the order in the file counts: a frame line belongs to the
    // sheet line last read before it.
    std::vector<std::pair<std::string, std::vector<Entry>>> sheets;
    std::vector<Entry> images;
    std::vector<std::pair<std::string, std::string>> sounds;
    // Keyed by output file, so several anim lines that name the same file are gathered into it in
    // the order they appear.
    std::map<std::string, kap::AnimFile> anims;
};

bool parseSize(const std::string& s, int& w, int& h) {
    char x = 0;
    std::istringstream in(s);
    // Expects a form like 120x200 with a small x. The limit of 4096 per side also keeps w * h, at
    // most 16,777,216, within an int where canvases compute their size and indices.
    return (in >> w >> x >> h) && x == 'x' && w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

// Fills m line by line. A faulty line is reported with its number and skipped, and reading goes on
// so that one run shows all such errors. After a false result m holds just the lines that passed
// and should not be used.
bool readManifest(const std::string& path, Manifest& m) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "art_gen: cannot open manifest %s\n", path.c_str());
        return false;
    }
    std::string line;
    int n = 0;
    bool ok = true;
    // Holds n by reference, so each message carries the number of the line being read.
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), n, why.c_str());
        ok = false;
    };
    while (std::getline(in, line)) {
        ++n;
        if (size_t first = line.find_first_not_of(" \t"); first == std::string::npos || line[first] == '#') continue;
        std::string label;
        // The label is taken out before the line is split, because it may contain spaces. A #
        // inside the quotes stays part of it; only lines without a quote are cut at #. Whatever
        // follows the closing quote is dropped, so the label must come last.
        size_t q = line.find('"');
        if (q != std::string::npos) {
            size_t q2 = line.find('"', q + 1);
            if (q2 == std::string::npos) {
                fail("unterminated label");
                continue;
            }
            label = line.substr(q + 1, q2 - q - 1);
            line = line.substr(0, q);
        } else if (size_t hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream ls(line);
        std::string kw;
        if (!(ls >> kw)) continue;
        if (kw == "sheet") {
            std::string sheet;
            if (!(ls >> sheet)) fail("sheet without a path");
            else m.sheets.push_back({sheet, {}});
        } else if (kw == "frame" || kw == "image") {
            Entry e;
            std::string size;
            e.line = n;
            e.label = label;
            if (!(ls >> e.name >> size >> e.style >> e.colour) || !parseSize(size, e.w, e.h)) {
                fail(kw + " needs <name> <w>x<h> <style> <colour>");
                continue;
            }
            // Checked here, where the line number is known, so that drawEntry can look the colour
            // up without a test of its own.
            if (!palette().count(e.colour)) {
                fail("unknown colour '" + e.colour + "'");
                continue;
            }
            // An image becomes a PNG of its own; a frame goes into the most recent sheet and is an
            // error if there is none yet.
            if (kw == "image") m.images.push_back(e);
            else if (m.sheets.empty()) fail("frame before any sheet");
            else m.sheets.back().second.push_back(e);
        } else if (kw == "sound") {
            std::string file, kind;
            // The kind is not checked while reading. An unknown one is found by writeWav, and main
            // reports it then.
            if (!(ls >> file >> kind)) fail("sound needs <path> <kind>");
            else m.sounds.push_back({file, kind});
        } else if (kw == "anim") {
            std::string file;
            kap::Animation a;
            float seconds = 0;
            // The negated test refuses zero, negative and not-a-number durations alike. The
            // remaining words of the line are frames, and each gets this same duration.
            if (!(ls >> file >> a.name >> a.sheet >> seconds) || !(seconds > 0)) {
                fail("anim needs <file> <animation> <sheet> <seconds> <frame>...");
                continue;
            }
            std::string frame;
            while (ls >> frame) a.frames.push_back({frame, seconds});
            if (a.frames.empty()) fail("anim without frames");
            else m.anims[file].animations.push_back(a);
        } else {
            fail("unknown keyword '" + kw + "'");
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: art_gen MANIFEST FONT_DIR OUT_DIR\n");
        return 2;
    }
    Manifest m;
    // The manifest is read completely before anything is written, so a faulty one leaves the
    // output folder as it was. Exit codes are 2 for wrong usage, 1 for a failure and 0 for
    // success.
    if (!readManifest(argv[1], m)) return 1;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "art_gen: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    fs::path out = argv[3];
    bool ok = true;
    {
        // The inner block ends the fonts' life before TTF_Quit below; closing them after the
        // library has shut down would not be valid.
        Fonts fonts;
        fonts.bold = std::string(argv[2]) + "/DejaVuSans-Bold.ttf";
        fonts.regular = std::string(argv[2]) + "/DejaVuSans.ttf";
        gFonts = &fonts;
        // Opens one size early so that a wrong font directory ends the run with a message.
        // drawText itself would just leave the labels out.
        if (!fonts.get(true, 12)) {
            std::fprintf(stderr, "art_gen: cannot open %s: %s\n", fonts.bold.c_str(), TTF_GetError());
            return 1;
        }
        // The call stands before && ok on purpose: each sheet is written even after an earlier one
        // failed, and ok still remembers the failure. The loops below follow the same rule.
        for (auto& [sheet, entries] : m.sheets) ok = writeSheet(sheet, entries, out) && ok;
        for (auto& e : m.images) {
            Canvas c(e.w, e.h);
            drawEntry(c, e, false);
            // The extension is added to the name as text, so an entry's name is its path under
            // OUT_DIR without ".png".
            ok = savePng(c, out / (e.name + ".png")) && ok;
        }
        // Cleared before the Fonts object goes out of scope, so the pointer does not outlive it.
        gFonts = nullptr;
    }
    for (auto& [file, kind] : m.sounds)
        if (!writeWav(out / file, kind)) {
            std::fprintf(stderr, "art_gen: cannot write sound %s (kind '%s')\n", file.c_str(), kind.c_str());
            ok = false;
        }
    for (auto& [file, anim] : m.anims) {
        fs::create_directories((out / file).parent_path());
        std::ofstream f(out / file, std::ios::binary);
        // The encoded data is binary and may contain zero bytes, so it is written by its length,
        // to a stream opened in binary mode.
        std::string bytes = kap::encodeAnimFile(anim);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        ok = bool(f) && ok;
    }
    TTF_Quit();
    return ok ? 0 : 1;
}
