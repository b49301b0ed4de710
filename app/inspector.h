#pragma once
// The live inspector of the window app (F1): the scene tree, the touch zones under the pointer and why one
// takes a touch there, the live tweens, the console and the host's call log, drawn with Dear ImGui over
// the game's picture. It only reads the game: a click it takes never reaches the game (so a recording
// holds only what the game saw), and the game's state is the same with it open or closed.
#include <SDL.h>

#include <memory>

#include "app/session.h"

namespace kap::app {

class Inspector {
public:
    Inspector(SDL_Window* window, SDL_Renderer* renderer);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    bool isOpen() const { return open_; }
    void toggle() { open_ = !open_; }
    /// Gives the event to the inspector while it is open; true when it took it (the game must not see it).
    bool handle(const SDL_Event& e);
    /// Draws the panels over the game's picture, before it is presented; `pointer` is the mouse in the
    /// game's pixels.
    void draw(const Session& s, Vec2 pointer);

private:
    SDL_Renderer* renderer_;
    bool open_ = false;
    ObjectId selected_;
};

}  // namespace kap::app
