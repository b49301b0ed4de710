/*
 * Draws the runtime's scene through SDL, and offers an offscreen surface that can be saved as a
 * PNG. `draw` walks the draw list in order and hands visible graphics to `drawText` or
 * `drawSprite`; `digest` walks the same list but hashes it instead. Images, fonts and rendered
 * text lines are cached, with a null entry for a failure so that it is not tried again on each
 * draw. Images and fonts stay until the destructor, while text lines are dropped when they go
 * unused.
 */
#include "platform/sdl/renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kap::sdl {

// The static runs `TTF_Init` once, and later calls get the first result.
bool initText() {
    static const bool ok = TTF_Init() == 0;
    return ok;
}

Renderer::Renderer(SDL_Renderer* renderer, Runtime& runtime)
    : renderer_(renderer), rt_(runtime), anims_(runtime.assets, runtime.console) {
    if (!initText()) rt_.console.print(std::string("Text drawing unavailable: ") + TTF_GetError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The SDL renderer is not owned here, but the textures belong to it, so it must still exist when
// this runs.
Renderer::~Renderer() {
    for (auto& [file, img] : images_)
        if (img.texture) SDL_DestroyTexture(img.texture);
    for (auto& [key, line] : lines_)
        if (line.texture) SDL_DestroyTexture(line.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

const Renderer::Image* Renderer::image(const std::string& file) {
    auto it = images_.find(file);
    if (it != images_.end()) return it->second.texture ? &it->second : nullptr;
    Image img;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        rt_.console.print("Image " + file + ": cannot load (" + IMG_GetError() + ")");
    } else {
        // The texture holds its own copy of the pixels, so the surface can go once its size has
        // been read.
        img.texture = SDL_CreateTextureFromSurface(renderer_, s);
        img.w = s->w, img.h = s->h;
        SDL_FreeSurface(s);
        if (!img.texture) {
            rt_.console.print("Image " + file + ": cannot make a texture (" + SDL_GetError() + ")");
        } else {
            SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
        }
    }
    // Stored even without a texture: later calls return null without reading the file or printing
    // again.
    auto& slot = images_[file] = img;
    return slot.texture ? &slot : nullptr;
}

// An open font has one pixel size, so the size is part of the key.
TTF_Font* Renderer::font(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    // Layout measures with plain advances (no kerning); drawing must agree or lines overflow their boxes.
    if (f) TTF_SetFontKerning(f, 0);
    else rt_.console.print("Font " + file + ": cannot open (" + TTF_GetError() + ")");
    fonts_[key] = f;
    return f;
}

// Lines are rendered white and coloured when drawn, so one texture serves any tint and the shadow
// as well. The separators keep size 1 with text "23" apart from size 12 with text "3".
const Renderer::TextLine* Renderer::textLine(const std::string& file, int pixelSize, const std::string& text) {
    std::string key = file + '\x1f' + std::to_string(pixelSize) + '\x1f' + text;
    auto it = lines_.find(key);
    if (it != lines_.end()) {
        it->second.usedInFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    TextLine line;
    line.usedInFrame = frame_;
    if (TTF_Font* f = font(file, pixelSize)) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            line.texture = SDL_CreateTextureFromSurface(renderer_, s);
            line.w = s->w, line.h = s->h;
            SDL_FreeSurface(s);
            if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto& slot = lines_[key] = line;
    return slot.texture ? &slot : nullptr;
}

// Texts change every frame in some screens (countdowns); lines not drawn for a while are dropped.
void Renderer::evictText() {
    if (lines_.size() < 256) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        // A line last drawn in frame 10 survives frames 11 and 12 and goes in frame 13, provided
        // the cache holds at least 256 lines by then.
        if (frame_ - it->second.usedInFrame > 2) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

// `time` counts only through the frame an animation shows, so the digest holds still between frame
// changes. Listed items with zero alpha are hashed too, though `draw` skips them, so it can change
// while the picture does not.
uint64_t Renderer::digest(double time) {
    // FNV-1a over the bytes the drawing reads.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    auto mixText = [&](std::string_view t) {
        mix(t.data(), t.size());
        // Mixes the literal's closing zero byte: "ab" then "c" would otherwise hash like "a" then
        // "bc".
        mix("", 1);  // ends the text, so that two texts side by side do not read as one
    };
    const Scene& scene = rt_.scene;
    for (const DrawItem& item : rt_.scene.drawList()) {
        const Graphic* g = rt_.scene.graphic(item.graphic);
        if (!g) continue;
        // Gathered into a plain float array, which has no padding, so that no stray bytes reach
        // the hash.
        float numbers[] = {item.position.x, item.position.y, item.scale.x, item.scale.y, item.alpha,
                           g->size.x, g->size.y, g->style.anchor.x, g->style.anchor.y};
        mix(numbers, sizeof numbers);
        mix(&g->kind, sizeof g->kind);
        const std::string_view asset = scene.name(g->asset), frame = scene.name(g->frame);
        mixText(asset);
        // Hashes the frame on show now; an unknown animation falls back to its name.
        if (g->kind == GraphicKind::Animated) {
            const Animation* anim = anims_.animation(asset, frame);
            mixText(anim ? std::string_view(anim->frameAt(time).frame) : frame);
        } else {
            mixText(frame);
        }
        if (auto clip = scene.clip(item.graphic)) mix(&*clip, sizeof(Rect));
        if (g->text) {
            const TextStyle& ts = g->text->style;
            mixText(g->text->text);
            mixText(ts.font);
            float style[] = {ts.scale, ts.wrapWidth, ts.lineSpacing};
            mix(style, sizeof style);
            mix(&ts.tint, sizeof ts.tint);
            mix(&ts.align, sizeof ts.align);
        }
    }
    return h;
}

void Renderer::draw(double time) {
    // Counted before drawing, so lines used now are stamped with this frame and `evictText` sees
    // them at age 0.
    ++frame_;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& item : rt_.scene.drawList()) {
        const Graphic* g = rt_.scene.graphic(item.graphic);
        if (!g || item.alpha <= 0) continue;
        if (g->kind == GraphicKind::Text) drawText(*g, item);
        else drawSprite(*g, item, time);
    }
    evictText();
}

// Works in three steps: find the file and source frame, place the untrimmed frame on the screen,
// then cut it to its trimmed and clipped part. What cannot be found, or ends up empty, draws
// nothing.
void Renderer::drawSprite(const Graphic& g, const DrawItem& item, double time) {
    // Source: the whole image, or a sheet frame (an animated graphic picks its frame by time).
    std::string file;
    AtlasFrame f;
    bool wholeImage = g.kind == GraphicKind::Image || g.kind == GraphicKind::Overlay;
    const std::string_view asset = rt_.scene.name(g.asset);
    std::string_view sheet = asset, frameName = rt_.scene.name(g.frame);
    if (g.kind == GraphicKind::Animated) {
        const Animation* anim = anims_.animation(asset, frameName);
        if (!anim) return;
        sheet = anim->sheet;
        frameName = anim->frameAt(time).frame;
    }
    if (wholeImage) {
        file = rt_.assets.resolve(asset);
        if (file.empty()) return;  // the scene already said the image is missing
    } else {
        if (frameName.empty()) return;  // a sheet with no frame draws nothing
        const Atlas* atlas = rt_.assets.atlas(sheet);
        const AtlasFrame* af = atlas ? rt_.assets.frame(sheet, frameName) : nullptr;
        if (!af) return;
        f = *af;
        file = atlas->imagePath;
        if (f.rotated) {
            // Packers rotate frames to save space; drawing them needs a turn this renderer does not do yet.
            const std::string where = std::string(sheet) + "#" + std::string(frameName);
            // `insert` says whether the name is new, so a rotated frame is reported once and not
            // on every draw.
            if (rotatedReported_.insert(where).second)
                rt_.console.print("Atlas " + std::string(sheet) + ": frame '" + std::string(frameName) +
                                  "' is rotated; export the atlas without rotation");
            return;
        }
    }
    const Image* img = image(file);
    if (!img) return;
    // A whole image is treated as an untrimmed frame covering its texture, so the code below
    // serves both cases.
    if (wholeImage) f = AtlasFrame{0, 0, img->w, img->h, 0, 0, img->w, img->h, false};
    // The frame sizes are divisors below, so zero must not get past here.
    if (f.w <= 0 || f.h <= 0 || f.frameW <= 0 || f.frameH <= 0) return;

    // Destination: the graphic's size (the frame's untrimmed size unless stretched), scaled, placed by its anchor.
    float natW = g.size.x > 0 ? g.size.x : float(f.frameW), natH = g.size.y > 0 ? g.size.y : float(f.frameH);
    // Screen pixels per frame pixel: a frame 100 wide with a graphic size of 50 and an item scale
    // of 2 gives 2 * 50 / 100 = 1.
    float sx = item.scale.x * natW / float(f.frameW), sy = item.scale.y * natH / float(f.frameH);
    // The anchor refers to the untrimmed frame, so differently trimmed frames of one animation
    // stay aligned. With x 200, anchor 0.5 and width 100, `left` is 150 at scale 1 and 250 at
    // scale -1, where the frame extends leftwards.
    float left = item.position.x - g.style.anchor.x * float(f.frameW) * sx;
    float top = item.position.y - g.style.anchor.y * float(f.frameH) * sy;

    // Visible part in untrimmed frame pixels: the trimmed rectangle, cut by the clip.
    float rx0 = float(-f.frameX), ry0 = float(-f.frameY), rx1 = rx0 + float(f.w), ry1 = ry0 + float(f.h);
    // The clip is in frame pixels, before scaling. With `frameX` -10 and `w` 40 the trimmed part
    // spans 10 to 50; a clip from 20 to 120 leaves 20 to 50.
    if (auto clip = rt_.scene.clip(item.graphic)) {
        rx0 = std::max(rx0, clip->x), ry0 = std::max(ry0, clip->y);
        rx1 = std::min(rx1, clip->x + clip->w), ry1 = std::min(ry1, clip->y + clip->h);
    }
    if (rx1 <= rx0 || ry1 <= ry0) return;
    // Adding `frameX` back turns frame pixels into sheet pixels: the 20 to 50 above starts 10
    // pixels into the packed rectangle and is 30 wide.
    SDL_Rect src{f.x + int(std::lround(rx0 + float(f.frameX))), f.y + int(std::lround(ry0 + float(f.frameY))),
                 int(std::lround(rx1 - rx0)), int(std::lround(ry1 - ry0))};
    // Rounding can turn a sliver, say 0.4 pixels wide, into nothing.
    if (src.w <= 0 || src.h <= 0) return;
    float x0 = left + rx0 * sx, x1 = left + rx1 * sx, y0 = top + ry0 * sy, y1 = top + ry1 * sy;
    int flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
    // A mirrored graphic has its corners swapped, so the rectangle is put in order and the flip
    // flag does the mirroring. With `left` 250, scale -1 and a part from 10 to 50, the corners 240
    // and 200 become x 200, width 40.
    SDL_FRect dst{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    if (dst.w < 0.01f || dst.h < 0.01f) return;
    // The modulation stays on the cached texture, which other graphics may share, so alpha and
    // colour are set before each copy.
    SDL_SetTextureAlphaMod(img->texture, Uint8(std::lround(std::clamp(item.alpha, 0.0f, 1.0f) * 255)));
    SDL_SetTextureColorMod(img->texture, 255, 255, 255);
    if (flip) SDL_RenderCopyExF(renderer_, img->texture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    else SDL_RenderCopyF(renderer_, img->texture, &src, &dst);
}

// `g.text` must be set. Line breaks and box size come from the stored layout; here the lines are
// just scaled, aligned and drawn.
void Renderer::drawText(const Graphic& g, const DrawItem& item) {
    const TextData& t = *g.text;
    const TextLayout& layout = t.layout;
    auto [file, basePx] = rt_.text.fontFile(t.style.font);
    if (file.empty() || basePx <= 0) return;  // the text engine has reported the font
    // The sign is dropped, so text stays readable when its parent is mirrored.
    float sx = std::fabs(item.scale.x), sy = std::fabs(item.scale.y);
    int px = int(std::lround(float(basePx) * sy));
    // Also keeps the division by `sy` below away from zero, since a zero scale gives 0 pixels.
    if (px < 2) return;
    float boxW = layout.width * sx, boxH = layout.height * sy;
    float left = item.position.x - g.style.anchor.x * boxW, top = item.position.y - g.style.anchor.y * boxH;
    uint32_t tint = t.style.tint;
    // The tint is packed red, green, blue, alpha from the top byte: 0xff800080 gives 255, 128, 0
    // and an alpha of 128 / 255, about half, which multiplies the item's own.
    uint8_t r = uint8_t(tint >> 24), gr = uint8_t(tint >> 16), b = uint8_t(tint >> 8);
    float alpha = item.alpha * float(tint & 0xff) / 255.0f;
    // The red variants of the fonts are the same face drawn red.
    if (t.style.font.size() > 4 && t.style.font.compare(t.style.font.size() - 4, 4, "_red") == 0)
        r = uint8_t(r * 232 / 255), gr = uint8_t(gr * 58 / 255), b = uint8_t(b * 48 / 255);
    // Glyphs are drawn at the vertical scale and squeezed to the horizontal one, so a text on a popup's
    // root folds with the box instead of standing out of it.
    const float squeeze = sx / sy;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // A blank line draws nothing, but `i` still counts it, so the lines after it keep their
        // place.
        if (layout.lines[i].empty()) continue;
        const TextLine* line = textLine(file, px, layout.lines[i]);
        if (!line) continue;
        float lw = float(line->w) * squeeze;
        if (lw < 0.5f) continue;
        float x = t.style.align == TextAlign::Left    ? left
                  : t.style.align == TextAlign::Right ? left + boxW - lw
                                                       : left + (boxW - lw) / 2;
        // Centres the texture in its row: with `top` 50, rows of 20 and a texture 16 high, the
        // third line starts at 50 + 40 + 2 = 92.
        float y = top + float(i) * layout.lineHeight * sy + (layout.lineHeight * sy - float(line->h)) / 2;
        SDL_FRect dst{std::round(x), std::round(y), lw, float(line->h)};
        // A soft shadow keeps light labels readable on light art.
        if (px >= 10) {
            // The offset grows with the text: 1 pixel up to size 16, 2 pixels at size 32.
            float off = std::max(1.0f, float(px) / 16);
            SDL_FRect sh{dst.x + off, dst.y + off, dst.w, dst.h};
            SDL_SetTextureColorMod(line->texture, 10, 16, 32);
            SDL_SetTextureAlphaMod(line->texture, Uint8(std::lround(std::clamp(alpha * 0.55f, 0.0f, 1.0f) * 255)));
            SDL_RenderCopyF(renderer_, line->texture, nullptr, &sh);
        }
        // The shadow pass left its dark colour and weaker alpha on this same texture, so both are
        // set again.
        SDL_SetTextureColorMod(line->texture, r, gr, b);
        SDL_SetTextureAlphaMod(line->texture, Uint8(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)));
        SDL_RenderCopyF(renderer_, line->texture, nullptr, &dst);
    }
}

// ---- Offscreen ------------------------------------------------------------------------------------------

Offscreen::Offscreen(int w, int h) {
    // Sizes below 1 are raised to 1, so a zero or negative request still asks for a valid surface.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

Offscreen::~Offscreen() {
    // The software renderer draws into the surface, so it must go first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Returns false with the reason in `error`; on success `error` is left as it was.
bool Offscreen::savePng(const std::string& file, std::string& error) const {
    if (!surface_) {
        error = "no surface";
        return false;
    }
    std::error_code ec;
    auto dir = std::filesystem::path(file).parent_path();
    // A failure here is not reported by itself: the save below then fails and supplies the
    // message. A bare file name has no parent directory and skips this.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (IMG_SavePNG(surface_, file.c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace kap::sdl
