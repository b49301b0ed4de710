#pragma once
// Diagnostic lines and sound playback: runtime services that backends implement or record.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace kap {

/// How many entries a log keeps at least: the newest `kLogKeep` to `2 * kLogKeep`, so that a long run
/// holds a bounded amount however much it prints.
inline constexpr size_t kLogKeep = 4096;

/// Appends to a log, first dropping its oldest half when it is full (amortised constant time).
template <class T>
void appendBounded(std::vector<T>& log, T entry, size_t keep = kLogKeep) {
    if (log.size() >= 2 * keep) log.erase(log.begin(), log.begin() + std::ptrdiff_t(log.size() - keep));
    log.push_back(std::move(entry));
}

/// Diagnostic lines; the newest kept for tests and optionally echoed to stdout.
class Console {
public:
    void print(const std::string& line) {
        appendBounded(lines_, line);
        ++printed_;
        if (echo_) std::printf("%s\n", line.c_str());
    }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const {
        for (auto& l : lines_)
            if (l == line) return true;
        return false;
    }
    void clear() { lines_.clear(); }
    /// How many lines were printed so far (kept or not): a mark for `since`.
    size_t printed() const { return printed_; }
    /// Whether a line printed after `mark` holds `text`.
    bool printedSince(size_t mark, const std::string& text) const {
        const size_t count = std::min(printed_ - mark, lines_.size());
        for (size_t i = lines_.size() - count; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos) return true;
        return false;
    }
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = false;
    size_t printed_ = 0;
};

/// Plays sound effects by asset path; the default one only records what was asked.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string& path) { appendBounded(played_, path); }
    const std::vector<std::string>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

protected:
    std::vector<std::string> played_;
};

}  // namespace kap
