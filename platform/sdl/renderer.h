#pragma once
// Draws a runtime's scene with an SDL_Renderer: a window's, or a software renderer on an offscreen surface.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "runtime/anim_file.h"
#include "runtime/runtime.h"

typedef struct _TTF_Font TTF_Font;

namespace kap::sdl {

/// Starts SDL_ttf once per process (needed before any text is drawn); false when it cannot.
bool initText();

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, Runtime& runtime);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears and draws the draw list; `time` (seconds) drives animated graphics.
    void draw(double time);
    /// A digest of what `draw(time)` would show: the draw list and what each graphic draws. Equal
    /// digests draw the same picture, so a window redraws only when this changes.
    uint64_t digest(double time);
    AnimLibrary& animations() { return anims_; }

private:
    struct Image {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    struct TextLine {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t usedInFrame = 0;
    };
    const Image* image(const std::string& file);
    TTF_Font* font(const std::string& file, int pixelSize);
    const TextLine* textLine(const std::string& file, int pixelSize, const std::string& text);
    void drawSprite(const Graphic& g, const DrawItem& item, double time);
    void drawText(const Graphic& g, const DrawItem& item);
    void evictText();

    SDL_Renderer* renderer_;
    Runtime& rt_;
    AnimLibrary anims_;
    std::unordered_map<std::string, Image> images_;  // by resolved file; an empty texture marks a failed load
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextLine> lines_;
    std::unordered_set<std::string> rotatedReported_;
    uint64_t frame_ = 0;
};

/// A software renderer drawing into an RGBA surface: no display, no GPU. Pixels are byte-identical run to run.
class Offscreen {
public:
    Offscreen(int w, int h);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    /// Writes the surface as PNG; on failure returns false and sets `error`.
    bool savePng(const std::string& file, std::string& error) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace kap::sdl
