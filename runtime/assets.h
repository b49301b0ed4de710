#pragma once
// Asset catalogue: Sparrow/Starling XML atlases and image sizes, looked up under asset roots.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kap {

class Console;

struct AtlasFrame {
    int x = 0, y = 0, w = 0, h = 0;        // rectangle in the atlas image
    int frameX = 0, frameY = 0;            // trimming: offset of the rectangle in the original frame (<= 0)
    int frameW = 0, frameH = 0;            // original (untrimmed) size; equals w, h when not trimmed
    bool rotated = false;
};

struct Atlas {
    std::string imagePath;  // full path of the atlas image
    std::string imageName;  // the imagePath attribute as written, relative to the atlas
    std::unordered_map<std::string, AtlasFrame> frames;
};

struct ImageSize {
    int w = 0, h = 0;
};

class Assets {
public:
    explicit Assets(Console& console) : console_(console) {}

    /// Folders searched in order for asset names such as "xml_resources/sprite_menu.xml" or "gfx/overlay".
    void addRoot(const std::string& dir) { roots_.push_back(dir); }
    const std::vector<std::string>& roots() const { return roots_; }

    /// The file behind an asset name ("" when missing, or when the name is not an asset name); image
    /// names may omit ".png".
    std::string resolve(std::string_view name) const;
    /// A name that stays inside the asset folders: relative, no ".." part, no backslash or NUL. Names
    /// from data that are not are refused before the file system is asked about them.
    static bool isAssetName(std::string_view name);

    /// Loads (once) and returns an atlas; a missing or malformed one gives one console line and nullptr.
    const Atlas* atlas(std::string_view sheet);
    const AtlasFrame* frame(std::string_view sheet, std::string_view frame);
    std::optional<ImageSize> imageSize(std::string_view image);

    /// Parses atlas XML text; on failure returns nullopt and sets `error`.
    static std::optional<Atlas> parseAtlas(std::string_view xml, const std::string& dir, std::string& error);
    static std::optional<ImageSize> readPngSize(const std::string& file, std::string& error);

private:
    /// resolve, also giving the root the file was found under.
    std::string resolveIn(std::string_view name, std::string* root) const;
    Console& console_;
    std::vector<std::string> roots_;
    std::unordered_map<std::string, std::optional<Atlas>> atlases_;
    std::unordered_map<std::string, std::optional<ImageSize>> images_;
    std::unordered_map<std::string, bool> reportedFrames_;
};

}  // namespace kap
