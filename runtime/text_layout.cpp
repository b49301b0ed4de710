/*
 * Measures text and breaks it into lines, using FreeType advances where a face could be opened and
 * rough estimates where not. Names lead to fonts held in one map; measuring and layout both fetch
 * their font there, decode the UTF-8 text and add up cached advances. A missing font is reported
 * on the console and replaced by a fallback, so layout still gives a result. Widths and heights
 * come out in font pixels, before the style's scale is applied.
 */
#include "runtime/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/console.h"

namespace kap {

struct TextEngine::Font {
    FT_Face face = nullptr;
    int pixelSize = 24;
    std::string file;
    float lineHeight = 0;
    // Filled on first use of each code point, estimates included, so layout can measure the same
    // words repeatedly at little cost.
    std::unordered_map<uint32_t, float> advances;
    ~Font() {
        if (face) FT_Done_Face(face);
    }
    float advance(uint32_t cp) {
        auto it = advances.find(cp);
        if (it != advances.end()) return it->second;
        float a = pixelSize * 0.55f;  // estimate when no face could be loaded
        // FreeType gives advances in 1/64 pixel. If the glyph fails to load, the estimate stays:
        // 13.2 pixels at size 24.
        if (face && FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) a = float(face->glyph->advance.x) / 64.0f;
        advances.emplace(cp, a);
        return a;
    }
};

TextEngine::TextEngine(Console& console) : console_(console) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) console_.print("FreeType could not start; text uses estimated metrics");
    library_ = lib;
}

TextEngine::~TextEngine() {
    // Faces must be closed while the library is alive, because FT_Done_FreeType frees the faces it
    // still owns.
    fonts_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// The name is registered even when the file fails to open; the result only tells whether a real
// face backs it. Registering a name again destroys its previous Font, so a Font pointer must not
// be kept across this call.
bool TextEngine::addFont(const std::string& name, const std::string& file, int pixelSize) {
    auto f = std::make_unique<Font>();
    f->pixelSize = pixelSize > 0 ? pixelSize : 24;
    f->file = file;
    f->lineHeight = float(f->pixelSize) * 1.2f;
    bool ok = false;
    if (library_ && FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &f->face) == 0) {
        FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(f->pixelSize));
        f->lineHeight = float(f->face->size->metrics.height) / 64.0f;
        ok = true;
    } else {
        f->face = nullptr;
        console_.print("Font '" + name + "': cannot open " + file + "; using estimated metrics");
    }
    fonts_[name] = std::move(f);
    return ok;
}

int TextEngine::loadFontList(const std::string& listPath) {
    std::ifstream in(listPath);
    if (!in) {
        console_.print("Font list " + listPath + ": cannot open");
        return 0;
    }
    // Keeps the trailing slash: "fonts/list.txt" gives "fonts/". Without a slash, npos + 1 wraps
    // to 0 and the folder is empty.
    std::string dir = listPath.substr(0, listPath.find_last_of('/') + 1);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name, file;
        int size = 0;
        if (!(ls >> name >> file >> size)) {
            console_.print("Font list " + listPath + ": bad line '" + line + "'");
            continue;
        }
        // Counts only fonts whose file opened, though the others are registered too.
        count += addFont(name, file.front() == '/' ? file : dir + file, size);
    }
    return count;
}

// Unlike measuring, asking here about an unknown name registers nothing.
std::pair<std::string, int> TextEngine::fontFile(const std::string& name) const {
    auto it = fonts_.find(name);
    if (it == fonts_.end()) return {"", 0};
    return {it->second->file, it->second->pixelSize};
}

// Never returns null. The fallback is stored under the unknown name, so the next lookup finds it.
TextEngine::Font* TextEngine::font(const std::string& name) {
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return it->second.get();
    // Unknown names measure like the first font, or by estimate; said once.
    console_.print("Font '" + name + "' is not registered; using a fallback");
    std::unique_ptr<Font> f;
    if (!fonts_.empty()) {
        auto& first = *fonts_.begin()->second;
        addFont(name, first.file, first.pixelSize);
    } else {
        fonts_[name] = std::make_unique<Font>();
        fonts_[name]->lineHeight = 24 * 1.2f;
    }
    return fonts_[name].get();
}

// Decodes one UTF-8 character and moves i past it; i must be below s.size(). The mask strips the
// length bits of the lead byte: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. A sequence cut off by
// the end of the text stops there instead of reading on.
static uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto c = uint8_t(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    uint32_t cp = c & (0x3f >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (uint8_t(s[i++]) & 0x3f);
    return cp;
}


float TextEngine::measure(const std::string& fontName, std::string_view text) {
    Font* f = font(fontName);
    float w = 0;
    for (size_t i = 0; i < text.size();) w += f->advance(nextCodepoint(text, i));
    return w;
}

TextLayout TextEngine::layout(std::string_view text, const TextStyle& style) {
    Font* f = font(style.font);
    auto width = [&](std::string_view s) {
        float w = 0;
        for (size_t i = 0; i < s.size();) w += f->advance(nextCodepoint(s, i));
        return w;
    };
    TextLayout out;
    out.lineHeight = f->lineHeight * style.lineSpacing;
    // Brings the screen limit into font pixels, the unit of the advances: a wrapWidth of 300 at
    // scale 0.5 allows 600.
    float limit = (style.wrapWidth > 0 && style.scale > 0) ? style.wrapWidth / style.scale : 0;
    // Paragraphs split on '\n'; words wrap greedily at spaces; a word wider than the limit stands alone.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        std::string line;
        size_t p = 0;
        bool any = false;
        while (p <= para.size()) {
            size_t q = para.find(' ', p);
            if (q == std::string_view::npos) q = para.size();
            std::string_view word = para.substr(p, q - p);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A non-empty line is required, so an overlong first word does not push an empty line
            // ahead of itself.
            if (limit > 0 && !line.empty() && width(candidate) > limit) {
                out.lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            any = true;
            p = q + 1;
        }
        // An empty paragraph still passes the word loop once, so "a\n\nb" gives three lines, the
        // middle one empty.
        if (any) out.lines.push_back(line);
        start = end + 1;
        if (end == text.size()) break;
    }
    if (out.lines.empty()) out.lines.emplace_back();
    for (auto& l : out.lines) {
        float w = width(l);
        out.lineWidths.push_back(w);
        out.width = std::max(out.width, w);
    }
    out.height = out.lineHeight * float(out.lines.size());
    return out;
}

}  // namespace kap
