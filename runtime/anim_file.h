#pragma once
// The animation file ("xml_bin/anim_pickup.bin"): named frame animations over sprite-sheet frames.
//
// Binary format, little-endian, version 1:
//   magic      8 bytes  "KAPANIM\0"
//   version    u16      1
//   count      u16      number of animations
//   animation  count times:
//     name     str      animation name ("pickup_ticket")
//     sheet    str      sprite sheet of its frames ("xml_resources/kp_icons.xml")
//     frames   u16      number of frames (at least 1)
//     frame    frames times: name str, seconds f32 (above 0)
//   str = u16 byte length, then that many UTF-8 bytes (no terminator)
// Nothing may follow the last animation. Animations loop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kap {

class Assets;
class Console;

struct AnimFrame {
    std::string frame;
    float seconds = 0;
};

struct Animation {
    std::string name;
    std::string sheet;
    std::vector<AnimFrame> frames;
    double duration() const;
    /// The frame shown `time` seconds after the start, looping.
    const AnimFrame& frameAt(double time) const;
};

struct AnimFile {
    static constexpr char kMagic[8] = {'K', 'A', 'P', 'A', 'N', 'I', 'M', '\0'};
    static constexpr uint16_t kVersion = 1;
    std::vector<Animation> animations;
    const Animation* find(std::string_view name) const;
};

/// Parses the bytes of an animation file; on failure returns nullopt and sets `error`.
std::optional<AnimFile> parseAnimFile(std::string_view bytes, std::string& error);
std::string encodeAnimFile(const AnimFile& file);

/// Loads animation files by asset name, once each; a missing or malformed file, or an unknown animation,
/// gives one console line and nullptr.
class AnimLibrary {
public:
    AnimLibrary(Assets& assets, Console& console) : assets_(assets), console_(console) {}
    const AnimFile* file(std::string_view name);
    const Animation* animation(std::string_view file, std::string_view animation);

private:
    Assets& assets_;
    Console& console_;
    std::unordered_map<std::string, std::optional<AnimFile>> files_;
    std::unordered_map<std::string, bool> reported_;
};

}  // namespace kap
