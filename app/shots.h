#pragma once
// Screenshots of a session through the offscreen software renderer, and the tour of every screen.
#include <memory>
#include <string>

#include "app/session.h"
#include "platform/sdl/renderer.h"

namespace kap::app {

/// Draws a session's screen offscreen at the runtime's size; keeps its textures between shots.
class Camera {
public:
    explicit Camera(Session& session);
    /// Draws the current frame; false when no offscreen renderer could be made.
    bool draw();
    bool shoot(const std::string& file, std::string& error);
    SDL_Surface* surface() const { return offscreen_.surface(); }

private:
    Session& s_;
    sdl::Offscreen offscreen_;
    std::unique_ptr<sdl::Renderer> renderer_;
};

/// Arguments the tour starts a module with (a screen's typical arguments; none for unknown modules).
Args tourArguments(const std::string& module, Session& session);

/// Starts every registered screen in a fresh session, photographs it after its opening (2 s) and writes
/// DIR/<module>.png and DIR/index.html. Returns the number of screens that could not be photographed.
int runTour(const SessionConfig& config, const std::string& dir);

}  // namespace kap::app
