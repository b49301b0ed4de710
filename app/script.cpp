/*
 * Turns input scripts into actions on a session, and live input back into scripts. parseScript
 * reads the text line by line and checks every command before anything is played; ScriptPlayer
 * then steps the session to each command's frame and carries it out. Recorder writes lines of the
 * same language, each stamped with a frame, so what it saves can be loaded again. Because
 * checkCommand has vetted the arguments, runCommand indexes and parses them without testing again;
 * a new verb therefore needs a case in both.
 */
#include "app/script.h"

#include <cmath>
#include <sstream>

#include <fmt/format.h>

namespace kap::app {

namespace {

// The counts of characters used must cover both sides of the comma, so "10,20x" and "10 ,20" are
// refused. stof throws on an empty or overflowing number, which ends as false; x and y may have
// been written by then.
bool parsePoint(const std::string& s, float& x, float& y) {
    size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        x = std::stof(s.substr(0, comma), &a);
        y = std::stof(s.substr(comma + 1), &b);
        return a == comma && b == s.size() - comma - 1 && std::isfinite(x) && std::isfinite(y);
    } catch (...) {
        return false;
    }
}

// The whole word has to be a number. stod would also accept "inf" and "nan", which is why the
// result must be finite.
bool parseNumber(const std::string& s, double& v) {
    try {
        size_t n = 0;
        v = std::stod(s, &n);
        return n == s.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

/// Frames that a wait argument stands for: "1.5s" seconds, "30" or "30f" frames.
bool parseDuration(const std::string& s, int& frames) {
    if (s.empty()) return false;
    double v = 0;
    if (s.back() == 's') {
        // 3600 seconds is 216000 frames, the same limit that the frame form has below.
        if (!parseNumber(s.substr(0, s.size() - 1), v) || v < 0 || v > 3600) return false;
        // 1.5 s divided by 1/60 is 90 frames; rounding guards against a quotient that lands just
        // under the whole number.
        frames = int(std::lround(v / kDt));
        return true;
    }
    std::string n = s.back() == 'f' ? s.substr(0, s.size() - 1) : s;
    // Frames must be whole, so "30" and "30f" pass and "2.5" does not.
    if (!parseNumber(n, v) || v < 0 || v > 216000 || v != std::floor(v)) return false;
    frames = int(v);
    return true;
}

/// Splits on spaces; a double-quoted word keeps its spaces (and its quotes, to tell text from numbers).
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as space, so lines that end in CR LF read the same as others.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Starts a comment only at the beginning of a word: in "tap a#b" the mark is part of the
        // tag.
        if (line[i] == '#') break;
        if (line[i] == '"') {
            // There is no escape for a quote, so quoted text runs to the next one and cannot
            // contain any. A quote in the middle of a bare word is an ordinary character.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            words.push_back(line.substr(i, end - i + 1));
            i = end + 1;
            continue;
        }
        size_t end = line.find_first_of(" \t\r", i);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// A script runs at most ten hours of frames; screens take numbers that fit an int with room to spare.
constexpr double kMaxFrame = 10 * 3600 * 60;
constexpr double kMaxStartNumber = 1e9;
constexpr double kMaxFinger = 9;

// Returns an empty string for a good command and otherwise the reason, to which parseScript adds
// the line number. The parsed values are thrown away; runCommand parses them again.
std::string checkCommand(const ScriptCommand& c) {
    const auto& a = c.args;
    float x, y;
    int frames;
    auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
    if (c.verb == "menu") return count(1, 1) ? "" : "menu needs a menu name";
    if (c.verb == "challenge") {
        double v = -1;
        // The count is tested first, so a[0] is read only when it exists. Whole numbers from 0 to
        // 999 pass.
        return count(1, 1) && parseNumber(a[0], v) && v >= 0 && v < 1000 && v == std::floor(v) ? "" : "challenge needs a venue id";
    }
    if (c.verb == "play") {
        double v = -1;
        return count(1, 1) && parseNumber(a[0], v) && v >= 0 && v < 1000 && v == std::floor(v) ? "" : "play needs a venue id";
    }
    if (c.verb == "start") {
        if (!count(1, 64)) return "start needs a module name";
        // Begins at 1 because a[0] is the module's name. A quoted word is text, so "2000000000" in
        // quotes escapes the limit that the bare number fails.
        for (size_t i = 1; i < a.size(); ++i) {
            double v = 0;
            if (a[i].front() != '"' && parseNumber(a[i], v) && std::fabs(v) > kMaxStartNumber)
                return fmt::format("start's numbers must be between -{0:.0f} and {0:.0f} (got {1})", kMaxStartNumber, a[i]);
        }
        return "";
    }
    if (c.verb == "wait") return count(1, 1) && parseDuration(a[0], frames) ? "" : "wait needs seconds (1.5s) or frames (30)";
    if (c.verb == "tap") return count(1, 1) ? "" : "tap needs a tag or a point X,Y";
    // A finger left out is fine; runCommand then uses finger 0.
    auto fingerOk = [&](size_t i) {
        double f = -1;
        return a.size() <= i || (parseNumber(a[i], f) && f >= 0 && f <= kMaxFinger && f == std::floor(f));
    };
    if (c.verb == "press" || c.verb == "move" || c.verb == "release")
        return !count(1, 2) || !parsePoint(a[0], x, y) ? c.verb + " needs a point X,Y"
               : !fingerOk(1)                          ? c.verb + "'s finger must be a whole number from 0 to 9"
                                                       : "";
    if (c.verb == "cancel") return count(0, 1) && fingerOk(0) ? "" : "cancel may name a finger 0 to 9, nothing else";
    if (c.verb == "reload") return count(0, 0) ? "" : "reload takes no arguments";
    if (c.verb == "back" || c.verb == "background") return count(0, 0) ? "" : c.verb + " takes no arguments";
    if (c.verb == "drag") {
        // Both points go into the same x and y, since only their form matters here.
        if (!count(2, 3) || !parsePoint(a[0], x, y) || !parsePoint(a[1], x, y)) return "drag needs two points X,Y X,Y";
        if (a.size() == 3 && !parseDuration(a[2], frames)) return "drag's time must be seconds (1s) or frames";
        return "";
    }
    if (c.verb == "shot") {
        if (!count(1, 1)) return "shot needs a name";
        // The name becomes part of a path in the shots folder, and a slash or ".." could lead out
        // of it.
        if (a[0].find('/') != std::string::npos || a[0].find("..") != std::string::npos) return "shot names are plain file names";
        return "";
    }
    return "unknown command '" + c.verb + "'";
}

}  // namespace

// Stops at the first bad line and returns nothing, so a script is played whole or not at all. Line
// numbers count blank lines and comments too, to match what an editor shows.
std::optional<Script> parseScript(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::vector<std::string> words;
        if (!splitWords(line, words)) {
            error = fmt::format("line {}: unterminated quote", n);
            return std::nullopt;
        }
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = n;
        if (words[0][0] == '@') {
            double f = 0;
            // A lone "@120" has no command to time, which is what the word count catches.
            if (!parseNumber(words[0].substr(1), f) || f < 0 || f != std::floor(f) || words.size() < 2) {
                error = fmt::format("line {}: '@' needs a frame number and a command", n);
                return std::nullopt;
            }
            // 10 * 3600 * 60 is 2160000 frames. Checking this before the conversion below also
            // keeps a huge double from overflowing the integer.
            if (f > kMaxFrame) {
                error = fmt::format("line {}: '@' frame numbers go up to {:.0f} (ten hours)", n, kMaxFrame);
                return std::nullopt;
            }
            c.atFrame = uint64_t(f);
            // With the "@" word gone, the verb stands first in timed and untimed lines alike.
            words.erase(words.begin());
        }
        c.verb = words[0];
        c.args.assign(words.begin() + 1, words.end());
        if (c.verb == "size") {
            auto size = c.args.size() == 1 ? parseSize(c.args[0]) : std::nullopt;
            // Size cannot be timed, because the session is built with it before the first frame. A
            // second size line is accepted while no other command has been read, and replaces the
            // first.
            if (!size || !script.commands.empty() || c.atFrame) {
                error = fmt::format("line {}: size WxH comes before every other command", n);
                return std::nullopt;
            }
            script.size = size;
            continue;
        }
        if (std::string why = checkCommand(c); !why.empty()) {
            error = fmt::format("line {}: {}", n, why);
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

// The file's name is put in front of the parser's message, giving "FILE: line N: reason". An empty
// file is a valid script without commands.
std::optional<Script> loadScript(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open " + file;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto script = parseScript(ss.str(), error);
    if (!script) error = file + ": " + error;
    return script;
}

bool ScriptPlayer::run(const Script& script) {
    bool ok = true;
    // runCommand stands on the left of the "and" so that it is called even after a failure; the
    // other way round, the first failed shot would skip everything after it.
    for (auto& c : script.commands) ok = runCommand(c) && ok;
    return ok;
}

bool ScriptPlayer::runCommand(const ScriptCommand& c) {
    Runtime& rt = s_.runtime;
    // Steps up to the frame asked for. When that frame is already past, the loop does nothing and
    // the command runs at once, as one without "@" does.
    if (c.atFrame)
        while (rt.frameNumber() < *c.atFrame) s_.step();
    const auto& a = c.args;
    float x = 0, y = 0;
    int frames = 0;
    // Reports to the game's console and leaves the result alone, so a tag that is not found does
    // not fail the run.
    auto say = [&](const std::string& what) { rt.console.print(fmt::format("Script line {}: {}", c.line, what)); };
    if (c.verb == "menu") {
        s_.host.loadMenu(a[0]);
    } else if (c.verb == "reload") {
        s_.host.reloadData();
    } else if (c.verb == "back") {
        s_.host.backButton();
    } else if (c.verb == "background") {
        s_.host.enteringBackground();
    } else if (c.verb == "challenge") {
        // The venue's challenge opened (as its objectives would open it) and started.
        double venue = 0;
        parseNumber(a[0], venue);
        s_.host.setVenueChallenge(int(venue), true, false);
        s_.host.setCurrentVenue(int(venue));
        s_.host.startChallenge();
    } else if (c.verb == "play") {
        double venue = 0;
        parseNumber(a[0], venue);
        s_.host.setCurrentVenue(int(venue));
        s_.host.startKapwinDada();
    } else if (c.verb == "start") {
        std::vector<Arg> args;
        for (size_t i = 1; i < a.size(); ++i) {
            const std::string& w = a[i];
            double v = 0;
            // The form of the word decides its type: true is a bool, "5" in quotes a string,
            // tag:door the object with that tag, object a new one placed mid-screen, 5 a double,
            // and what is left a string. The alternatives are named outright so that no implicit
            // conversion picks another.
            if (w == "true" || w == "false") args.emplace_back(std::in_place_type<bool>, w == "true");
            else if (w.size() >= 2 && w.front() == '"') args.emplace_back(std::in_place_type<std::string>, w.substr(1, w.size() - 2));
            else if (w.rfind("tag:", 0) == 0) {
                ObjectId o = rt.scene.find(w.substr(4));
                // The module is started all the same, with an empty object id in this place.
                if (!o) say("no object tagged '" + w.substr(4) + "'");
                args.emplace_back(std::in_place_type<ObjectId>, o);
            } else if (w == "object") {
                ObjectId o = rt.scene.create();
                rt.scene.setPosition(o, {float(rt.width()) / 2, float(rt.height()) / 2});
                args.emplace_back(std::in_place_type<ObjectId>, o);
            } else if (parseNumber(w, v)) args.emplace_back(std::in_place_type<double>, v);
            else args.emplace_back(std::in_place_type<std::string>, w);
        }
        rt.modules.start(a[0], Args(std::move(args)));
    } else if (c.verb == "wait") {
        parseDuration(a[0], frames);
        s_.steps(frames);
    } else if (c.verb == "tap") {
        // A point is tried first, so a tag that reads like "10,20" cannot be tapped by name.
        if (!parsePoint(a[0], x, y)) {
            ObjectId o = rt.scene.find(a[0]);
            if (!o) {
                say("no object tagged '" + a[0] + "' to tap");
                return true;
            }
            Vec2 p = rt.scene.worldPosition(o);
            x = p.x, y = p.y;
        }
        rt.pushTouch({TouchInput::Kind::Press, x, y});
        // A step between press and release gives the game a frame with the finger down.
        s_.step();
        rt.pushTouch({TouchInput::Kind::Release, x, y});
        s_.step();
    } else if (c.verb == "drag") {
        float x1 = 0, y1 = 0;
        parsePoint(a[0], x, y);
        parsePoint(a[1], x1, y1);
        frames = 30;
        if (a.size() == 3) parseDuration(a[2], frames);
        // At least one move, which also keeps the division below from being by zero.
        frames = std::max(frames, 1);
        rt.pushTouch({TouchInput::Kind::Press, x, y});
        s_.step();
        for (int i = 1; i <= frames; ++i) {
            // Runs up to exactly 1, so the last move lands on the end point: a drag from x 0 to
            // 100 in 4 frames moves to 25, 50, 75 and 100. With the press and the release, the
            // default drag takes 32 steps.
            float t = float(i) / float(frames);
            rt.pushTouch({TouchInput::Kind::Move, x + (x1 - x) * t, y + (y1 - y) * t});
            s_.step();
        }
        rt.pushTouch({TouchInput::Kind::Release, x1, y1});
        s_.step();
    } else if (c.verb == "press" || c.verb == "move" || c.verb == "release") {
        parsePoint(a[0], x, y);
        auto kind = c.verb == "press" ? TouchInput::Kind::Press : c.verb == "move" ? TouchInput::Kind::Move : TouchInput::Kind::Release;
        double finger = 0;
        if (a.size() > 1) parseNumber(a[1], finger);
        // Only queued, with no step here, so that several fingers can act in the same frame. A
        // later command's "@" or wait brings the steps.
        rt.pushTouch({kind, x, y, int(finger)});
    } else if (c.verb == "cancel") {
        double finger = 0;
        if (!a.empty()) parseNumber(a[0], finger);
        rt.pushTouch({TouchInput::Kind::Cancel, 0, 0, int(finger)});
    } else if (c.verb == "shot") {
        // Without a callback, shots are passed over and count as done.
        if (shot_ && !shot_(a[0])) return false;
    }
    return true;
}

// The reverse of the touch verbs in runCommand. "{}" writes the shortest digits that read back as
// the same value, so a replayed touch lands exactly where the recorded one did.
std::string touchCommand(const TouchInput& t) {
    // The first finger (and the mouse) writes no finger: scripts of one finger read as before.
    const std::string finger = t.finger ? fmt::format(" {}", t.finger) : "";
    switch (t.kind) {
    case TouchInput::Kind::Press: return fmt::format("press {},{}{}", t.x, t.y, finger);
    case TouchInput::Kind::Move: return fmt::format("move {},{}{}", t.x, t.y, finger);
    case TouchInput::Kind::Release: return fmt::format("release {},{}{}", t.x, t.y, finger);
    case TouchInput::Kind::Cancel: return "cancel" + finger;
    }
    return "cancel";
}

// An existing file is overwritten. The first line is a comment to the parser, and size comes next
// because parseScript accepts it only ahead of the commands.
bool Recorder::open(const std::string& file, int width, int height) {
    out_.open(file, std::ios::trunc);
    if (!out_) return false;
    out_ << "# kapwin input, recorded; replay with: kapwin --headless --script " << file << " --shots DIR\n";
    out_ << "size " << width << "x" << height << "\n";
    out_.flush();
    return true;
}

void Recorder::command(uint64_t frame, const std::string& line) {
    if (!out_) return;
    out_ << "@" << frame << " " << line << "\n";
    out_.flush();  // a run that ends by a crash or a kill still leaves its input behind
}

void Recorder::touch(uint64_t frame, const TouchInput& t) { command(frame, touchCommand(t)); }

// The command does nothing; its "@" does the work. If the last tap was at frame 300 and the window
// closed at 900, "@900 wait 0" makes the replay step on to 900 instead of stopping at the tap.
void Recorder::finish(uint64_t frame) { command(frame, "wait 0"); }

}  // namespace kap::app
