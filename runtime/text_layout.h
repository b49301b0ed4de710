#pragma once
// Text layout from real font metrics (FreeType), shared by tests and the window.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kap {

class Console;

enum class TextAlign : uint8_t { Left, Centre, Right };

struct TextStyle {
    std::string font = "vorlan_font_description";
    float scale = 1;
    TextAlign align = TextAlign::Centre;
    float wrapWidth = 0;     // screen pixels at `scale`; 0 = no wrapping
    float lineSpacing = 1;   // multiple of the font's line height
    uint32_t tint = 0xffffffffu;  // RGBA
};

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;  // font pixels at scale 1
    float width = 0, height = 0;    // font pixels at scale 1
    float lineHeight = 0;
    int lineCount() const { return int(lines.size()); }
};

/// Named fonts mapped to TrueType files; measures and breaks text.
class TextEngine {
public:
    explicit TextEngine(Console& console);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    /// Registers a font name; a file that cannot be opened gives one console line and the name falls
    /// back to an estimate so that layout still works.
    bool addFont(const std::string& name, const std::string& file, int pixelSize);
    /// Reads "name file pixelSize" lines; files relative to the list's folder.
    int loadFontList(const std::string& listPath);

    TextLayout layout(std::string_view text, const TextStyle& style);
    float measure(const std::string& font, std::string_view text);
    /// The file and pixel size behind a font name (empty file when unknown).
    std::pair<std::string, int> fontFile(const std::string& name) const;

private:
    struct Font;
    Font* font(const std::string& name);
    Console& console_;
    void* library_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
};


}  // namespace kap
