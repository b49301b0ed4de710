#pragma once
// Input scripts: what kapwin --script plays and what --record writes. One command per line; "#" starts a
// comment. Frames run at the fixed step of 1/60 s.
//
//   size WxH                 screen size (only before the first other command; --size overrides)
//   menu NAME                ask the host for a menu ("main_menu", "options", ...)
//   start MODULE [ARG...]    start a screen module by name; ARG: a number, true, false, "text",
//                            tag:NAME (the object tagged NAME) or object (a new object at the screen centre)
//   wait 1.5s | wait 30      run 1.5 seconds | 30 frames
//   tap TAG | tap X,Y        press and release on the object tagged TAG (its position) or on a point,
//                            one frame apart, then one more frame
//   drag X,Y X,Y [1s]        press at the first point, move to the second over the time (0.5 s when not
//                            given), release there
//   press X,Y | move X,Y | release X,Y | cancel
//                            one raw touch, handled at the start of the next frame
//   shot NAME                write the screen as NAME.png into the shots folder
//   @N COMMAND               first run frames until N frames have run, then COMMAND (the recorder writes
//                            every touch this way, so that a replay meets the same frames)
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"

namespace kap::app {

struct ScriptCommand {
    int line = 0;
    std::optional<uint64_t> atFrame;
    std::string verb;
    std::vector<std::string> args;
};

struct Script {
    std::optional<std::pair<int, int>> size;
    std::vector<ScriptCommand> commands;
};

/// Parses a script; on a malformed line returns nullopt and sets `error` ("line 3: ...").
std::optional<Script> parseScript(const std::string& text, std::string& error);
std::optional<Script> loadScript(const std::string& file, std::string& error);

/// Plays a script on a session. A command that cannot be carried out (an unknown tag) prints one console
/// line and the script goes on.
class ScriptPlayer {
public:
    using Shot = std::function<bool(const std::string& name)>;
    ScriptPlayer(Session& session, Shot shot) : s_(session), shot_(std::move(shot)) {}
    /// Runs every command; false when a screenshot could not be written.
    bool run(const Script& script);

private:
    bool runCommand(const ScriptCommand& c);
    Session& s_;
    Shot shot_;
};

/// Writes a person's input as a script that replays it: touches with the frame before which they arrived.
class Recorder {
public:
    bool open(const std::string& file, int width, int height);
    bool isOpen() const { return out_.is_open(); }
    void command(uint64_t frame, const std::string& line);
    void touch(uint64_t frame, const TouchInput& t);
    /// Marks the frame the run ended at, so that a replay runs as many frames (and handles the last touches).
    void finish(uint64_t frame);

private:
    std::ofstream out_;
};

/// Text of a touch as a script command ("press 12.5,40").
std::string touchCommand(const TouchInput& t);

}  // namespace kap::app
