// The generated art: every manifest entry exists in its atlas or as a file, button frames have their
// pressed frames, trimmed equipment frames keep their full size; the animation file and its checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "runtime/anim_file.h"
#include "runtime/runtime.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// One "frame" line with the sheet it belongs to. The style decides whether a pressed frame is
// expected; w and h stay 0 when the size cannot be read.
struct ManifestFrame {
    std::string sheet, name, style;
    int w = 0, h = 0;
};

// Just enough of the manifest's line format to list what it promises.
std::vector<ManifestFrame> manifestEntries(std::vector<std::string>& images, std::vector<std::string>& sounds) {
    // Frames are returned, images and sounds are appended to the caller's lists. A manifest that
    // cannot be opened yields no frames, which the caller's minimum count catches.
    std::ifstream in(std::string(KAP_SOURCE_ASSETS) + "/art_manifest.txt");
    std::vector<ManifestFrame> frames;
    std::string line, sheet;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kw, name, size, style;
        // Skips blank lines, where no keyword can be read, and comment lines.
        if (!(ls >> kw) || kw[0] == '#') continue;
        // A sheet line holds for all frame lines after it, until the next sheet line.
        if (kw == "sheet") ls >> sheet;
        if (kw == "sound") ls >> name, sounds.push_back(name);
        if (kw == "image") ls >> name, images.push_back(name);
        if (kw != "frame") continue;
        ls >> name >> size >> style;
        ManifestFrame f{sheet, name, style};
        // "120x200" gives w = 120 and h = 200.
        std::sscanf(size.c_str(), "%dx%d", &f.w, &f.h);
        frames.push_back(f);
    }
    return frames;
}

class GeneratedArt : public ::testing::Test {
protected:
    Console console;
    // Takes the console declared above it, so the two must stay in this order.
    Assets assets{console};
    void SetUp() override { assets.addRoot(KAP_GENERATED_ASSETS); }
};

TEST_F(GeneratedArt, EveryManifestEntryExistsWithItsSize) {
    std::vector<std::string> images, sounds;
    auto frames = manifestEntries(images, sounds);
    // Guards the loop below: with an empty or unread manifest it would check nothing and pass.
    ASSERT_GT(frames.size(), 100u);
    for (auto& f : frames) {
        SCOPED_TRACE(f.sheet + " " + f.name);
        const AtlasFrame* af = assets.frame(f.sheet, f.name);
        ASSERT_NE(af, nullptr);
        // frameW and frameH are the full size before trimming, which is what the manifest states;
        // the stored piece may be smaller.
        EXPECT_EQ(af->frameW, f.w);
        EXPECT_EQ(af->frameH, f.h);
        // Tested in both directions: these styles must have a "_down" frame, and a frame of
        // another style must not have one.
        bool pressable = f.style == "button" || f.style == "round" || f.style == "tab" || f.style == "glyph" || f.style == "bigbutton";
        EXPECT_EQ(assets.frame(f.sheet, f.name + "_down") != nullptr, pressable);
    }
    for (auto& i : images) EXPECT_TRUE(assets.imageSize(i)) << i;
    for (auto& s : sounds) EXPECT_FALSE(assets.resolve(s).empty()) << s;
    // Only the "_down" lookups of frames without a pressed look may complain.
    for (auto& line : console.lines()) EXPECT_NE(line.find("_down'"), std::string::npos) << line;
}

TEST_F(GeneratedArt, EquipmentFramesAreTrimmedButKeepTheFigureFrame) {
    const AtlasFrame* body = assets.frame("xml_resources/sprite_guy.xml", "kapwin_idle");
    const AtlasFrame* hat = assets.frame("xml_resources/sprite_guy.xml", "hat_0");
    ASSERT_TRUE(body && hat);
    EXPECT_EQ(body->frameX, 0);
    EXPECT_EQ(hat->frameW, 120);
    EXPECT_EQ(hat->frameH, 200);
    EXPECT_LT(hat->w, 120);  // only the cap is stored
    // A trimmed frame stores how far its piece is moved as a negative number. With w = 60 and
    // frameX = -30 the piece would end at 60 + 30 = 90, inside the 120 wide figure frame; the next
    // check holds that edge to the limit.
    EXPECT_LT(hat->frameY, 0);
    EXPECT_LE(hat->w - hat->frameX, 120);
}

TEST_F(GeneratedArt, PickupAnimationRefersToFramesThatExist) {
    AnimLibrary anims(assets, console);
    const Animation* a = anims.animation("xml_bin/anim_pickup.bin", "pickup_ticket");
    ASSERT_NE(a, nullptr);
    ASSERT_FALSE(a->frames.empty());
    for (auto& f : a->frames) EXPECT_NE(assets.frame(a->sheet, f.frame), nullptr) << f.frame;
    // Compares addresses, so it is the same frame object and not just an equal one. A time just
    // past the duration must wrap to it.
    EXPECT_EQ(&a->frameAt(0), &a->frames[0]);
    EXPECT_EQ(&a->frameAt(a->duration() + 0.01), &a->frames[0]);  // loops
    EXPECT_TRUE(console.lines().empty());
}

// Two frames of 0.1 and 0.2 seconds, 0.3 in all. The byte offset in the malformed cases depends on
// the lengths of these names.
AnimFile sampleFile() {
    AnimFile f;
    f.animations.push_back({"spin", "xml_resources/kp_icons.xml", {{"ticket_0", 0.1f}, {"ticket_1", 0.2f}}});
    return f;
}

TEST(AnimFileFormat, RoundTripsAndFindsFramesByTime) {
    std::string error;
    auto back = parseAnimFile(encodeAnimFile(sampleFile()), error);
    ASSERT_TRUE(back) << error;
    const Animation* a = back->find("spin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sheet, "xml_resources/kp_icons.xml");
    EXPECT_EQ(a->frameAt(0.05).frame, "ticket_0");
    EXPECT_EQ(a->frameAt(0.15).frame, "ticket_1");
    // 0.35 is past the end and wraps to 0.05, inside the first frame.
    EXPECT_EQ(a->frameAt(0.35).frame, "ticket_0");
    EXPECT_EQ(back->find("other"), nullptr);
}

TEST(AnimFileFormat, MalformedFilesAreRejectedWithAReason) {
    std::string good = encodeAnimFile(sampleFile());
    std::string badVersion = good;
    // The version follows the 8 bytes of the magic, so this turns it into 9, the number the
    // message must repeat.
    badVersion[8] = 9;
    std::string zeroFrames = good;
    // Offset 46: 12 header bytes, a 2-byte length and the 4 letters of "spin", a 2-byte length and
    // the 26 characters of the sheet path. Renaming either in sampleFile moves it.
    zeroFrames[12 + 2 + 4 + 2 + 26] = 0;  // the frame count of "spin"
    AnimFile negative = sampleFile();
    // The encoder writes the value as it is; rejecting it is the parser's part.
    negative.animations[0].frames[1].seconds = -1;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "bad magic"},
        {"a PNG", "\x89PNG\r\n\x1a\n\0\0\0\0", "bad magic"},
        {"future version", badVersion, "unsupported version 9"},
        {"cut short", good.substr(0, good.size() - 3), "truncated"},
        {"trailing bytes", good + "x", "after the last animation"},
        {"no frames", zeroFrames, "no frames"},
        {"negative duration", encodeAnimFile(negative), "positive duration"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseAnimFile(c.bytes, error)) << c.what;
        // Only a part of the message is compared, so its wording around the reason may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AnimFileFormat, LibraryReportsAMissingOrBrokenFileOnceAndSkipsIt) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("kap_anim_test_" + std::to_string(getpid()));
    fs::create_directories(dir / "xml_bin");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // library reads them.
    std::ofstream(dir / "xml_bin/broken.bin") << "not an animation";
    Console console;
    Assets assets(console);
    assets.addRoot(dir.string());
    AnimLibrary anims(assets, console);
    EXPECT_EQ(anims.animation("xml_bin/missing.bin", "pickup_ticket"), nullptr);
    // Asked a second time on purpose: the result is null again, but the console gets no second
    // line.
    EXPECT_EQ(anims.animation("xml_bin/missing.bin", "pickup_ticket"), nullptr);
    EXPECT_EQ(anims.animation("xml_bin/broken.bin", "pickup_ticket"), nullptr);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Animation xml_bin/missing.bin: file not found",
                                                         "Animation xml_bin/broken.bin: not an animation file (bad magic)"}));
    std::error_code ec;
    // With an error code, a failed clean-up does not throw and cannot fail the test.
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kap::test
