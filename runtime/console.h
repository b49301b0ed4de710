#pragma once
// Diagnostic lines and sound playback: runtime services that backends implement or record.
#include <cstdio>
#include <string>
#include <vector>

namespace kap {

/// Diagnostic lines; kept for tests and optionally echoed to stdout.
class Console {
public:
    void print(const std::string& line) {
        lines_.push_back(line);
        if (echo_) std::printf("%s\n", line.c_str());
    }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const {
        for (auto& l : lines_)
            if (l == line) return true;
        return false;
    }
    void clear() { lines_.clear(); }
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = false;
};

/// Plays sound effects by asset path; the default one only records what was asked.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& path) { played_.push_back(path); }
    const std::vector<std::string>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

protected:
    std::vector<std::string> played_;
};

}  // namespace kap
