/*
 * Maps asset names to files under a list of root folders, and loads sprite atlases and PNG sizes
 * through that mapping. A name is first checked as text, then looked for root by root; atlas and
 * imageSize read the file found and store the outcome under the name as given. Failures are stored
 * too, so later calls with the same name return at once and print nothing more. A frame lookup
 * goes through its atlas and then searches that atlas's frames.
 */
#include "runtime/assets.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "runtime/console.h"

namespace kap {

// Directories and other special files do not count, so a folder that shares an asset's name is
// passed over.
static bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Judges the text alone, without looking at the disk. A NUL is refused because the C file calls
// would end the path there.
bool Assets::isAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos)
        return false;
    // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. The loop
    // runs while start equals the size so that an empty last part, as in "a/", is visited too.
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// The first root with a match wins, and within a root the exact name comes before the name with
// ".png" added. So "coin.png" in the first root is chosen over a file named "coin" in the second.
// When nothing matches, the result is empty and foundIn is left untouched.
std::string Assets::resolveIn(std::string_view name, std::string* foundIn) const {
    if (!isAssetName(name)) return {};
    std::string n(name);
    for (const auto& root : roots_) {
        std::string p = root + "/" + n;
        std::string found = isFile(p) ? p : isFile(p + ".png") ? p + ".png" : "";
        if (found.empty()) continue;
        if (foundIn) *foundIn = root;
        return found;
    }
    return {};
}

std::string Assets::resolve(std::string_view name) const { return resolveIn(name, nullptr); }

namespace {
/// What a console line says of a name that is missing: the same for every name outside the asset
/// folders, whether or not a file is there.
std::string missing(std::string_view name) {
    return Assets::isAssetName(name) ? "file not found" : "not an asset name (it leaves the asset folders)";
}

/// The asset name of an atlas image: `image` taken relative to the folder of the sheet's name, which
/// must stay inside the asset folders ("" when it does not).
std::string atlasImageName(std::string_view sheet, const std::string& image) {
    if (image.empty() || image.front() == '/') return {};
    std::string sheetDir(sheet.substr(0, sheet.find_last_of('/') == std::string_view::npos ? 0 : sheet.find_last_of('/')));
    std::string joined = sheetDir.empty() ? image : sheetDir + "/" + image;
    // Fold "." and "dir/.." parts; a ".." that climbs out of the root stays and is refused.
    std::vector<std::string> parts;
    for (size_t start = 0; start <= joined.size();) {
        size_t end = std::min(joined.find('/', start), joined.size());
        std::string part = joined.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        // A ".." removes the folder before it: sheet "ui/hd/icons.xml" with image "../icons.png"
        // gives "ui/icons.png". It must not remove another "..", or "../../x.png" would fold to
        // "x.png" and pass the check below.
        if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
        else parts.push_back(part);
    }
    std::string name;
    for (auto& p : parts) name += (name.empty() ? "" : "/") + p;
    return Assets::isAssetName(name) ? name : "";
}
}  // namespace

// Applied both when frames are stored and when they are looked up, so "coin" and "coin.png" name
// the same frame. A name that is just ".png" is kept, as nothing would remain of it.
static std::string stripPng(std::string name) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}

// Fails as a whole on the first bad element, so a caller does not get a partly filled atlas. The
// imagePath built here is simply dir joined with the name from the file; atlas() replaces it with
// a path under the asset root.
std::optional<Atlas> Assets::parseAtlas(std::string_view xml, const std::string& dir, std::string& error) {
    pugi::xml_document doc;
    auto res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
        error = std::string("XML error: ") + res.description();
        return std::nullopt;
    }
    auto root = doc.child("TextureAtlas");
    if (!root) {
        error = "no TextureAtlas element";
        return std::nullopt;
    }
    Atlas atlas;
    std::string image = root.attribute("imagePath").as_string();
    if (image.empty()) {
        error = "TextureAtlas has no imagePath";
        return std::nullopt;
    }
    if (image.find('\0') != std::string::npos) {
        error = "TextureAtlas imagePath has a NUL";
        return std::nullopt;
    }
    atlas.imageName = image;
    atlas.imagePath = dir.empty() ? image : dir + "/" + image;
    for (auto sub : root.children("SubTexture")) {
        std::string name = sub.attribute("name").as_string();
        if (name.empty() || !sub.attribute("width") || !sub.attribute("height")) {
            error = "SubTexture without name, width or height";
            return std::nullopt;
        }
        AtlasFrame f;
        f.x = sub.attribute("x").as_int();
        f.y = sub.attribute("y").as_int();
        f.w = sub.attribute("width").as_int();
        f.h = sub.attribute("height").as_int();
        if (f.w < 0 || f.h < 0 || f.x < 0 || f.y < 0) {
            error = "SubTexture '" + name + "' has a negative rectangle";
            return std::nullopt;
        }
        f.frameX = sub.attribute("frameX").as_int(0);
        f.frameY = sub.attribute("frameY").as_int(0);
        // A frame without its own frame size takes the size of its rectangle, so it counts as
        // untrimmed. The sign check above covers the rectangle on the image, not these offsets,
        // which may be negative.
        f.frameW = sub.attribute("frameWidth").as_int(f.w);
        f.frameH = sub.attribute("frameHeight").as_int(f.h);
        f.rotated = sub.attribute("rotated").as_bool(false);
        // Of two entries whose names match once ".png" is removed, the later one replaces the
        // earlier.
        atlas.frames[stripPng(name)] = f;
    }
    return atlas;
}

const Atlas* Assets::atlas(std::string_view sheet) {
    std::string key(sheet);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Atlas> result;
    std::string root;
    std::string file = resolveIn(sheet, &root);
    if (file.empty()) {
        console_.print("Atlas " + key + ": " + missing(sheet));
    } else {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        result = parseAtlas(ss.str(), file.substr(0, file.find_last_of('/')), error);
        if (!result) {
            console_.print("Atlas " + key + ": " + error);
        } else if (std::string image = atlasImageName(sheet, result->imageName); image.empty()) {
            // The image is drawn from the root the atlas came from, and from nowhere outside it.
            console_.print("Atlas " + key + ": imagePath '" + result->imageName + "' leaves the asset folders");
            // Drops the parsed atlas, so the name is stored below as a failure and later calls
            // return nullptr.
            result.reset();
        } else {
            result->imagePath = root + "/" + image;
        }
    }
    auto& slot = atlases_[key] = std::move(result);
    return slot ? &*slot : nullptr;
}

const AtlasFrame* Assets::frame(std::string_view sheet, std::string_view name) {
    if (name.empty()) return nullptr;  // an empty frame name is a graphic with nothing to draw
    const Atlas* a = atlas(sheet);
    if (!a) return nullptr;
    auto it = a->frames.find(stripPng(std::string(name)));
    if (it != a->frames.end()) return &it->second;
    std::string key = std::string(sheet) + "#" + std::string(name);
    // Frame lookups can repeat with each drawn picture; the flag keeps a missing name to one
    // console line.
    if (!reportedFrames_[key]) {
        reportedFrames_[key] = true;
        console_.print("Atlas " + std::string(sheet) + ": no frame '" + std::string(name) + "'");
    }
    return nullptr;
}

// Reads just the first 24 bytes: the 8-byte signature, the length and type of the first chunk,
// then width at offset 16 and height at 20. Nothing after them is examined, so a size does not
// prove that the image decodes.
std::optional<ImageSize> Assets::readPngSize(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), 24)) {
        error = "too short for a PNG";
        return std::nullopt;
    }
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) {
            error = "not a PNG file";
            return std::nullopt;
        }
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') {
        error = "PNG without IHDR";
        return std::nullopt;
    }
    // PNG stores numbers with the highest byte first: 00 00 02 80 is 2 * 256 + 128 = 640. A value
    // of 2^31 or more turns negative as an int and is refused with the zero sizes below.
    auto be = [&](int o) { return int(uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 | h[o + 3]); };
    ImageSize s{be(16), be(20)};
    if (s.w <= 0 || s.h <= 0) {
        error = "PNG with an empty size";
        return std::nullopt;
    }
    return s;
}

std::optional<ImageSize> Assets::imageSize(std::string_view image) {
    std::string key(image);
    auto it = images_.find(key);
    if (it != images_.end()) return it->second;
    std::optional<ImageSize> result;
    std::string file = resolve(image);
    if (file.empty()) {
        console_.print("Image " + key + ": " + missing(image));
    } else {
        std::string error;
        result = readPngSize(file, error);
        if (!result) console_.print("Image " + key + ": " + error);
    }
    // Stores an empty result as well, so an unreadable image is not opened again under this name.
    images_[key] = result;
    return result;
}

}  // namespace kap
