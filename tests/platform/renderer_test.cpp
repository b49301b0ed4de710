// The renderer: trimmed frames land where the untrimmed frame would put them, clips cut in image pixels,
// scale and alpha apply, missing art is reported and skipped; text lines drawn match the layout's widths.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/sdl/renderer.h"
#include "tests/platform/pixels.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// An 8 x 8 atlas: red left half, blue right half; frame "blue" is the right half, trimmed from an 8 x 8 frame
// in which it sits at x = 2.
class RendererTest : public ::testing::Test {
protected:
    // ctest runs each test in its own process, in parallel: every test gets its own folder.
    fs::path dir = fs::temp_directory_path() / ("kap_renderer_test_" + std::to_string(getpid()));
    // Built in SetUp, once the asset folder it is pointed at has its files.
    std::unique_ptr<Runtime> runtime;

    void SetUp() override {
        fs::create_directories(dir / "xml_resources");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_Rect right{4, 0, 4, 8};
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        IMG_SavePNG(s, (dir / "xml_resources/test.png").string().c_str());
        SDL_FreeSurface(s);
        // Frame "blue" covers x 2 to 6 of its 8 pixel wide untrimmed frame, because frameX is the
        // negative of the trimmed margin. "all" is the whole image with no trimming, and "turned"
        // is there only to be refused for its rotation.
        std::ofstream(dir / "xml_resources/test.xml")
            << "<TextureAtlas imagePath=\"test.png\">"
               "<SubTexture name=\"blue\" x=\"4\" y=\"0\" width=\"4\" height=\"8\" frameX=\"-2\" frameY=\"0\" frameWidth=\"8\" frameHeight=\"8\"/>"
               "<SubTexture name=\"all\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>"
               "<SubTexture name=\"turned\" x=\"0\" y=\"0\" width=\"8\" height=\"4\" rotated=\"true\"/></TextureAtlas>";
        // Cut off inside a tag, so the XML parser has to fail on it.
        std::ofstream(dir / "xml_resources/broken.xml") << "<TextureAtlas><SubTexture";
        RuntimeConfig rc;
        rc.width = 40, rc.height = 24;
        rc.assetRoots = {dir.string()};
        // The temporary folder holds no fonts, so the list comes from the source tree's assets.
        rc.fontList = std::string(KAP_SOURCE_ASSETS) + "/fonts/fonts.txt";
        runtime = std::make_unique<Runtime>(rc);
    }
    void TearDown() override {
        // The runtime goes before the folder its assets come from.
        runtime.reset();
        // With an error code, a folder that can't be removed doesn't throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Which columns of row `y` are (mostly) blue after drawing.
    std::string blueColumns(SDL_Surface* s, int y) {
        std::string row;
        // One character per screen column, so a failed comparison shows the expected and drawn
        // rows as pictures that can be counted.
        for (int x = 0; x < s->w; ++x) row += pixelAt(s, x, y).b > 100 ? 'B' : '.';
        return row;
    }
};

TEST_F(RendererTest, TrimmedFrameClipAndScaleLandOnTheRightPixels) {
    // The expected columns follow from object x + scale * frame x. Unscaled, the blue part starts
    // at 10 + 2 = 12 and is 4 wide, columns 12 to 15; at scale 2 it starts at 10 + 2 * 2 = 14 and
    // is 8 wide, columns 14 to 21.
    struct Case {
        const char* what;
        Vec2 scale;
        // Counted from the corner of the untrimmed frame, not of the trimmed picture. A clip of x
        // 3 to 5 leaves columns 13 and 14; a clip of x 0 to 3 meets the blue part only at x 2,
        // which is column 12.
        std::optional<Rect> clip;
        const char* row;  // row 12 of the 40 x 24 screen, object at (10, 10), anchor top-left
    } cases[] = {
        {"trimmed frame", {1, 1}, std::nullopt, "............BBBB........................"},
        {"clip inside the trimmed part", {1, 1}, Rect{3, 0, 2, 8}, ".............BB........................."},
        {"clip over the transparent margin", {1, 1}, Rect{0, 0, 3, 8}, "............B..........................."},
        {"scale 2", {2, 2}, std::nullopt, "..............BBBBBBBB.................."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectId o = runtime->scene.create();
        runtime->scene.setPosition(o, {10, 10});
        GraphicStyle st;
        st.anchor = {0, 0};
        st.scale = c.scale;
        GraphicId g = runtime->scene.addFrame(o, "xml_resources/test.xml", "blue", st);
        runtime->scene.setClip(g, c.clip);
        sdl::Offscreen screen(40, 24);
        sdl::Renderer renderer(screen.renderer(), *runtime);
        renderer.draw(0);
        // Row 12 lies inside the picture at both scales, as it starts at row 10 and is at least 8
        // rows high.
        EXPECT_EQ(blueColumns(screen.surface(), 12), c.row);
        // The scene is shared by the cases, so an object left behind would show up in the next
        // case's row.
        runtime->scene.destroy(o);
    }
    EXPECT_TRUE(runtime->console.lines().empty());
}

TEST_F(RendererTest, AlphaOfObjectAndGraphicMultiply) {
    ObjectId o = runtime->scene.create();
    // Centred on x 20, the 8 pixel frame covers columns 16 to 23 and its blue half starts at 20,
    // so column 22 is blue.
    runtime->scene.setPosition(o, {20, 12});
    runtime->scene.setAlpha(o, 0.5f);
    GraphicId g = runtime->scene.addFrame(o, "xml_resources/test.xml", "all", {});
    // Object alpha is a fraction, graphic alpha a byte: 0.5 * 128 / 255 is about 0.25, and 0.25 of
    // full blue is about 64.
    runtime->scene.setGraphicAlpha(g, 128);
    sdl::Offscreen screen(40, 24);
    sdl::Renderer renderer(screen.renderer(), *runtime);
    renderer.draw(0);
    Pixel p = pixelAt(screen.surface(), 22, 12);  // the blue half, over black
    EXPECT_NEAR(p.b, 64, 3);
}

TEST_F(RendererTest, MissingOrBrokenArtIsReportedOnceAndSkipped) {
    ObjectId o = runtime->scene.create();
    runtime->scene.setPosition(o, {20, 12});
    runtime->scene.addFrame(o, "xml_resources/broken.xml", "x", {});
    runtime->scene.addFrame(o, "xml_resources/test.xml", "nothing", {});
    runtime->scene.addImage(o, "gfx/missing", {});
    runtime->scene.addAnimated(o, "xml_bin/missing.bin", "pickup_ticket", {});
    runtime->scene.addFrame(o, "xml_resources/test.xml", "turned", {});
    runtime->scene.addFrame(o, "xml_resources/test.xml", "all", {});  // still drawn
    sdl::Offscreen screen(40, 24);
    sdl::Renderer renderer(screen.renderer(), *runtime);
    renderer.draw(0);
    // The second frame meets the same bad art again; the count of five lines below holds only if
    // nothing is reported twice.
    renderer.draw(1.0 / 60);
    EXPECT_GT(pixelAt(screen.surface(), 22, 12).b, 200);
    auto& lines = runtime->console.lines();
    // An assertion, because the lines are indexed below. They come in the order in which the
    // graphics were added.
    ASSERT_EQ(lines.size(), 5u);
    // rfind from position 0 tests for a prefix; what follows it is left open.
    EXPECT_EQ(lines[0].rfind("Atlas xml_resources/broken.xml: XML error", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Atlas xml_resources/test.xml: no frame 'nothing'");
    EXPECT_EQ(lines[2], "Image gfx/missing: file not found");
    EXPECT_EQ(lines[3], "Animation xml_bin/missing.bin: file not found");
    EXPECT_EQ(lines[4], "Atlas xml_resources/test.xml: frame 'turned' is rotated; export the atlas without rotation");
}

// The window draws each line with SDL_ttf from the same font files that the layout measures with FreeType:
// the drawn widths must agree, or wrapped lines overflow their boxes.
TEST_F(RendererTest, DrawnLineWidthsAgreeWithTheLayout) {
    ASSERT_TRUE(sdl::initText());
    const char* texts[] = {"Continue", "Not enough gold coins!", "WAVE 1234567890", "Tap to play again", "Settings"};
    for (const char* font : {"vorlan_font_description", "vorlan_font_midsize", "vorlan_font_plain"}) {
        auto [file, px] = runtime->text.fontFile(font);
        ASSERT_FALSE(file.empty()) << font;
        TTF_Font* f = TTF_OpenFont(file.c_str(), px);
        ASSERT_NE(f, nullptr);
        // SDL_ttf kerns by default, which shifts letter pairs and would change the widths compared
        // here.
        TTF_SetFontKerning(f, 0);
        for (const char* t : texts) {
            TextStyle st;
            st.font = font;
            // The first width is the whole text's, as none of these texts has a line break and no
            // wrap width is set.
            float laidOut = runtime->text.layout(t, st).lineWidths[0];
            int w = 0, h = 0;
            TTF_SizeUTF8(f, t, &w, &h);
            EXPECT_NEAR(float(w), laidOut, 2.0f) << font << ": " << t;
        }
        TTF_CloseFont(f);
    }
}

// Wrapping judged by the window's own font engine: every line fits the wrap width, and the next line's
// first word would not have fitted on it.
TEST_F(RendererTest, WrappedLinesFitAsTheWindowDrawsThem) {
    ASSERT_TRUE(sdl::initText());
    struct Case {
        const char* text;
        float scale, wrap;
    } cases[] = {
        {"Not enough gold coins to buy this item.", 0.5f, 200},
        {"Not enough gold coins to buy this item.", 1.0f, 200},
        {"Rest or use a hot tub to recover from fatigue before the next round.", 0.45f, 250},
        {"You need XXX more platinum coins. Buy some in the premium store?", 0.6f, 355},
    };
    auto [file, px] = runtime->text.fontFile("vorlan_font_description");
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    ASSERT_NE(f, nullptr);
    TTF_SetFontKerning(f, 0);
    // Measures at the font's full size; callers multiply by the case's scale. At scale 0.5 a wrap
    // width of 200 therefore leaves room for about 400 pixels measured here.
    auto width = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return float(w);
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle st;
        st.scale = c.scale;
        st.wrapWidth = c.wrap;
        auto lines = runtime->text.layout(c.text, st).lines;
        // With a single line the check on the following word would never run.
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Joining with single spaces must give back the text, which shows that each break used
            // up one space and no word was lost or repeated.
            joined += (i ? " " : "") + lines[i];
            EXPECT_LE(width(lines[i]) * c.scale, c.wrap + 1) << lines[i];
            if (i + 1 < lines.size()) {
                // On a line of one word find gives npos, and substr then takes the whole line.
                std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
                // Catches lines broken too early: with the next word added, the line has to reach
                // the limit, give or take one pixel.
                EXPECT_GT(width(lines[i] + " " + next) * c.scale, c.wrap - 1) << lines[i] << " + " << next;
            }
        }
        EXPECT_EQ(joined, c.text);
    }
    TTF_CloseFont(f);
    TextStyle plain;
    // Line breaks in the text split it even when no wrap width has been set.
    EXPECT_EQ(runtime->text.layout("one\ntwo\nthree", plain).lineCount(), 3);
    plain.wrapWidth = 40;
    EXPECT_EQ(runtime->text.layout("Supercalifragilistic", plain).lineCount(), 1);  // a word wider than the limit stands alone
}

TEST_F(RendererTest, TextIsDrawnWhereTheLayoutPutsIt) {
    ObjectId o = runtime->scene.create();
    runtime->scene.setPosition(o, {0, 0});
    TextStyle ts;
    ts.font = "vorlan_font_description";
    ts.scale = 0.5f;
    ts.align = TextAlign::Left;
    GraphicStyle gs;
    gs.anchor = {0, 0};
    GraphicId g = runtime->scene.addText(o, "IIII\nIIII", ts, gs);
    // The layout's own answer for where the text goes; the drawn pixels are held against it.
    Rect r = runtime->scene.screenRect(g);
    sdl::Offscreen screen(40, 40);
    sdl::Renderer renderer(screen.renderer(), *runtime);
    renderer.draw(0);
    int lit = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Skips the background and the faint edge pixels of smoothed letters.
            if (pixelAt(screen.surface(), x, y).r < 128) continue;
            ++lit;
            // The box is grown by one pixel on each side to allow for rounding.
            if (!Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}.contains(float(x), float(y))) ++outside;
        }
    // A blank screen would pass the check for stray pixels, so some text must be seen first.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, TextSqueezesWithItsObjectsHorizontalScale) {
    // A text on a folding popup's root: at half the width it stays inside its half-width layout box.
    for (float sx : {1.0f, 0.5f, 0.1f}) {
        ObjectId o = runtime->scene.create();
        runtime->scene.setPosition(o, {60, 20});
        runtime->scene.setScale(o, {sx, 1});
        TextStyle ts;
        ts.font = "vorlan_font_description";
        ts.scale = 0.6f;
        GraphicId g = runtime->scene.addText(o, "WWWWWWWW", ts, {});
        // Taken after the object's scale is set, so the box is already narrowed.
        Rect r = runtime->scene.screenRect(g);
        sdl::Offscreen screen(120, 40);
        sdl::Renderer renderer(screen.renderer(), *runtime);
        renderer.draw(0);
        // Both start outside the 120 pixel screen; maxX stays at -1 if nothing was drawn, and the
        // assertion below stops there.
        int minX = 1000, maxX = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (pixelAt(screen.surface(), x, y).r >= 128) minX = std::min(minX, x), maxX = std::max(maxX, x);
        ASSERT_GE(maxX, 0) << sx;
        EXPECT_GE(float(minX), r.x - 2) << sx;
        EXPECT_LE(float(maxX), r.x + r.w + 2) << sx;
        // The text must also fill a good part of the box, or one squeezed too far or cut short
        // would pass the two checks above.
        EXPECT_GT(float(maxX - minX), r.w * 0.6f) << sx;
        runtime->scene.destroy(o);
    }
}

}  // namespace
}  // namespace kap::test
