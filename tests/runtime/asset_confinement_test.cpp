// Asset names that come from data (an atlas's imagePath, a help page id, an animation's sheet) stay
// inside the asset folders, and what the console says of one that leaves them is the same whether or
// not a file is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/anim_file.h"
#include "runtime/assets.h"
#include "runtime/console.h"
#include "tests/fixture.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after the process and the test, so parallel runs don't collide.
// Inside it, "assets" is the one root registered and "outside" is its sibling, one step up from
// any root path. Declaration order matters: base is built before the paths derived from it, and
// the console before the Assets that takes it.
class AssetConfinementTest : public ::testing::Test {
protected:
    fs::path base = fs::temp_directory_path() / ("kap_assets_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path root = base / "assets", outside = base / "outside";
    Console console;
    Assets assets{console};

    void SetUp() override {
        fs::create_directories(root / "xml_resources");
        fs::create_directories(root / "gfx");
        fs::create_directories(outside);
        const fs::path png = fs::path(KAP_TEST_FIXTURE_ASSETS) / "gfx/help/main_01.png";
        // A real image lies outside the root, so a refused name that points at it fails because of
        // the name and not for want of a file.
        fs::copy_file(png, outside / "secret.png");
        fs::copy_file(png, root / "gfx/sheet.png");
        // An imagePath is taken from the XML's own folder: from assets/xml_resources, two steps up
        // reach the folder that holds "outside", while one step up is still inside the root.
        atlas("escapes.xml", "../../outside/secret.png");
        atlas("absolute.xml", (outside / "secret.png").string());
        atlas("sibling.xml", "../gfx/sheet.png");
        assets.addRoot(root.string());
    }
    void TearDown() override { fs::remove_all(base); }
    // Writes an atlas with a single 4 by 4 frame. The xml_resources folder must exist already, as
    // the stream would not create it.
    void atlas(const std::string& name, const std::string& image) {
        std::ofstream(root / "xml_resources" / name)
            << "<TextureAtlas imagePath=\"" << image << "\"><SubTexture name=\"f\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></TextureAtlas>";
    }
};

TEST_F(AssetConfinementTest, NamesThatLeaveTheRootsAreRefusedAlikeWhetherOrNotTheFileExists) {
    const std::string exists = "../outside/secret.png", absent = "../outside/absent.png";
    // The names cover a plain step up, one hidden behind a real folder, a missing extension, an
    // absolute path, backslashes and an embedded NUL. The last needs its length given: 13
    // characters, the NUL and the x make 15, and without it the string would stop at the NUL and
    // be the valid gfx/sheet.png.
    for (const std::string& name : {exists, absent, std::string("gfx/../../outside/secret"), std::string("../outside/secret"),
                                    (outside / "secret.png").string(), std::string("gfx\\..\\..\\outside\\secret.png"),
                                    std::string("gfx/sheet.png\0x", 15)}) {
        EXPECT_FALSE(Assets::isAssetName(name)) << name;
        EXPECT_EQ(assets.resolve(name), "") << name;
        EXPECT_FALSE(assets.imageSize(name)) << name;
    }
    // Both messages have the same wording apart from the name, so the console does not tell which
    // of the two files exists.
    EXPECT_TRUE(console.contains("Image " + exists + ": not an asset name (it leaves the asset folders)"));
    EXPECT_TRUE(console.contains("Image " + absent + ": not an asset name (it leaves the asset folders)"));
    // Only a whole ".." segment is a step up: "..sheet" is an ordinary name. The check looks at
    // the name alone, as no file called ..sheet was made.
    for (const char* fine : {"gfx/sheet.png", "gfx/sheet", "gfx/./sheet.png", "gfx/..sheet"})
        EXPECT_TRUE(Assets::isAssetName(fine)) << fine;
    // The extension may be left out: the only file that fits is gfx/sheet.png.
    EXPECT_TRUE(assets.imageSize("gfx/sheet"));
}

TEST_F(AssetConfinementTest, AnAtlasImageIsTakenFromItsRootOnly) {
    EXPECT_EQ(assets.atlas("xml_resources/escapes.xml"), nullptr);
    EXPECT_TRUE(console.contains("Atlas xml_resources/escapes.xml: imagePath '../../outside/secret.png' leaves the asset folders"));
    // This imagePath names an existing file by its absolute path, and still gives no atlas.
    EXPECT_EQ(assets.atlas("xml_resources/absolute.xml"), nullptr);
    // Up and down again inside the root is fine: packers may keep images beside the XML folder.
    const Atlas* sibling = assets.atlas("xml_resources/sibling.xml");
    ASSERT_NE(sibling, nullptr);
    // The stored path is normalised: the "xml_resources/.." part is gone.
    EXPECT_EQ(sibling->imagePath, root.string() + "/gfx/sheet.png");
}

// Two names are checked here: the sheet written inside an animation file, and the name of the
// animation file itself.
TEST_F(AssetConfinementTest, AnAnimationSheetGoesThroughTheSameCheck) {
    AnimFile file;
    file.animations.push_back({"spin", "../outside/evil.xml", {{"f", 0.1f}}});
    std::ofstream(root / "anim.bin", std::ios::binary) << encodeAnimFile(file);
    AnimLibrary anims(assets, console);
    // The animation itself loads with its bad sheet name intact; the refusal comes when that name
    // is asked for as an atlas.
    const Animation* a = anims.animation("anim.bin", "spin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(assets.atlas(a->sheet), nullptr);
    EXPECT_TRUE(console.contains("Atlas ../outside/evil.xml: not an asset name (it leaves the asset folders)"));
    EXPECT_EQ(anims.file("../anim.bin"), nullptr);
    // No such file was made, so a null alone would prove little; the message shows that the name
    // was what got refused.
    EXPECT_TRUE(console.contains("Animation ../anim.bin: not an asset name (it leaves the asset folders)"));
}

// The id reaches the image name behind "gfx/help/", so the message holds the joined name. Two of
// the eight steps up would only undo that prefix; the rest leave the root.
TEST_F(ScreenTest, AHelpPageIdCannotReachOutsideTheAssetFolders) {
    h.start("HelpScreen", Args{std::string("../../../../../../../../etc/passwd")});
    h.runFrames(2);
    EXPECT_TRUE(h.runtime.console.contains(
        "Image gfx/help/../../../../../../../../etc/passwd: not an asset name (it leaves the asset folders)"));
}

}  // namespace
}  // namespace kap::test
