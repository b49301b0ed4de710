/*
 * Turns animation files into frame lists and back, keeps loaded files by name and picks the frame
 * to show at a given time. A lookup by animation name first gets its file: the first request
 * resolves the name through the assets, reads the bytes and parses them, and the library stores
 * the outcome, good or bad. Parsing accepts a file whole or not at all, so playback of a parsed
 * animation can rely on at least one frame and on positive, finite durations.
 */
#include "runtime/anim_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/assets.h"
#include "runtime/console.h"

namespace kap {

double Animation::duration() const {
    double d = 0;
    for (auto& f : frames) d += f.seconds;
    return d;
}

// Needs at least one frame. Time wraps at the total length, and a negative time counts as 0. With
// frames of 0.5 and 0.25 seconds, time 1.25 wraps to 0.5; that is not below 0.5, so the loop moves
// on and returns the second frame with 0 left: a boundary belongs to the frame that starts there.
const AnimFrame& Animation::frameAt(double time) const {
    double d = duration();
    double t = d > 0 ? std::fmod(std::max(0.0, time), d) : 0;
    for (auto& f : frames) {
        if (t < f.seconds) return f;
        t -= f.seconds;
    }
    // Reached when rounding in the subtractions leaves t at the end of the last frame, or when the
    // total is zero.
    return frames.back();
}

const Animation* AnimFile::find(std::string_view name) const {
    for (auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

namespace {

// A cursor that does not pass the end, so that size minus pos in the checks cannot wrap around. A
// failed read leaves its output as it was.
struct Reader {
    std::string_view bytes;
    size_t pos = 0;
    bool u16(uint16_t& v) {
        if (bytes.size() - pos < 2) return false;
        v = uint16_t(uint8_t(bytes[pos]) | uint8_t(bytes[pos + 1]) << 8);
        pos += 2;
        return true;
    }
    bool f32(float& v) {
        if (bytes.size() - pos < 4) return false;
        uint32_t u = 0;
        // Takes the highest byte first, so the result does not depend on the host's byte order: 00
        // 00 80 3F becomes 0x3F800000, which is 1.0.
        for (int i = 3; i >= 0; --i) u = u << 8 | uint8_t(bytes[pos + size_t(i)]);
        std::memcpy(&v, &u, 4);
        pos += 4;
        return true;
    }
    bool str(std::string& s) {
        uint16_t n = 0;
        if (!u16(n) || bytes.size() - pos < n) return false;
        s.assign(bytes.substr(pos, n));
        pos += n;
        return true;
    }
};

void putU16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
void putStr(std::string& out, const std::string& s) {
    putU16(out, uint16_t(s.size()));
    out += s;
}

}  // namespace

std::optional<AnimFile> parseAnimFile(std::string_view bytes, std::string& error) {
    // The magic and two u16 fields make 12 bytes, so the two header reads below cannot fail and go
    // unchecked.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), AnimFile::kMagic, 8) != 0) {
        error = "not an animation file (bad magic)";
        return std::nullopt;
    }
    Reader r{bytes, 8};
    uint16_t version = 0, count = 0;
    r.u16(version);
    r.u16(count);
    if (version != AnimFile::kVersion) {
        error = "unsupported version " + std::to_string(version);
        return std::nullopt;
    }
    AnimFile file;
    for (uint16_t a = 0; a < count; ++a) {
        Animation anim;
        uint16_t frames = 0;
        if (!r.str(anim.name) || !r.str(anim.sheet) || !r.u16(frames)) {
            error = "truncated in animation " + std::to_string(a);
            return std::nullopt;
        }
        if (frames == 0) {
            error = "animation '" + anim.name + "' has no frames";
            return std::nullopt;
        }
        for (uint16_t f = 0; f < frames; ++f) {
            AnimFrame fr;
            if (!r.str(fr.frame) || !r.f32(fr.seconds)) {
                error = "truncated in animation '" + anim.name + "'";
                return std::nullopt;
            }
            // The negated comparison refuses NaN too; an infinite duration would hold its frame
            // forever.
            if (!(fr.seconds > 0) || !std::isfinite(fr.seconds)) {
                error = "animation '" + anim.name + "' has a frame without a positive duration";
                return std::nullopt;
            }
            anim.frames.push_back(std::move(fr));
        }
        file.animations.push_back(std::move(anim));
    }
    if (r.pos != bytes.size()) {
        error = "unexpected bytes after the last animation";
        return std::nullopt;
    }
    return file;
}

std::string encodeAnimFile(const AnimFile& file) {
    std::string out(AnimFile::kMagic, 8);
    putU16(out, AnimFile::kVersion);
    putU16(out, uint16_t(file.animations.size()));
    for (auto& a : file.animations) {
        putStr(out, a.name);
        putStr(out, a.sheet);
        putU16(out, uint16_t(a.frames.size()));
        for (auto& f : a.frames) {
            putStr(out, f.frame);
            uint32_t u = 0;
            std::memcpy(&u, &f.seconds, 4);
            for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xff));
        }
    }
    return out;
}

const AnimFile* AnimLibrary::file(std::string_view name) {
    std::string key(name);
    auto it = files_.find(key);
    // An entry without a value is an earlier failure: nullptr again, with no second read or
    // console line.
    if (it != files_.end()) return it->second ? &*it->second : nullptr;
    std::optional<AnimFile> result;
    std::string path = assets_.resolve(name);
    if (path.empty()) {
        console_.print("Animation " + key + (Assets::isAssetName(name) ? ": file not found" : ": not an asset name (it leaves the asset folders)"));
    } else {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        result = parseAnimFile(ss.str(), error);
        if (!result) console_.print("Animation " + key + ": " + error);
    }
    // Pointers handed out earlier survive this insertion, because unordered_map does not move its
    // elements when it grows.
    auto& slot = files_[key] = std::move(result);
    return slot ? &*slot : nullptr;
}

const Animation* AnimLibrary::animation(std::string_view fileName, std::string_view name) {
    const AnimFile* f = file(fileName);
    if (!f) return nullptr;
    if (const Animation* a = f->find(name)) return a;
    std::string key = std::string(fileName) + "#" + std::string(name);
    if (!reported_[key]) {
        reported_[key] = true;
        console_.print("Animation " + std::string(fileName) + ": no animation '" + std::string(name) + "'");
    }
    return nullptr;
}

}  // namespace kap
