// The golden contact sheet: every registered screen, started as the tour starts it, photographed at
// 480x320, at 960x540 (menu scale about 1.7) and at 960x640 (menu scale 2) in the middle of its opening,
// at rest, and for popups in the middle of its closing, against the pictures in tests/golden/sheet.
//
// Beside each resting picture, a text record of the scene catches what pixels cannot: priorities of
// graphics that do not overlap, zones, rectangles to a tenth of a pixel.
//
// Regenerate on purpose with KAP_UPDATE_GOLDENS=1 ctest --preset ci -R Golden, then look at every new
// picture before committing it. A changed picture fails with the screen, size and moment in its name and
// leaves the picture it got in the temp folder.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/shots.h"
#include "tests/platform/pixels.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

/// Taps the point one frame down, one frame up: the tapped handler has run when it returns.
void tapAt(app::Session& s, Vec2 p) {
    s.runtime.pushTouch({TouchInput::Kind::Press, p.x, p.y});
    s.step();
    s.runtime.pushTouch({TouchInput::Kind::Release, p.x, p.y});
    s.step();
}

/// Where a player sees the object tagged `tag`, or the first object showing sheet frame `frame`.
std::optional<Vec2> tagged(app::Session& s, const std::string& tag) {
    ObjectId o = s.runtime.scene.find(tag);
    if (!o) return std::nullopt;
    return s.runtime.scene.worldPosition(o);
}
std::optional<Vec2> showingFrame(app::Session& s, const std::string& frame) {
    for (auto& d : s.runtime.scene.drawList())
        if (s.runtime.scene.frameName(d.graphic) == frame) return s.runtime.scene.worldPosition(s.runtime.scene.graphic(d.graphic)->owner);
    return std::nullopt;
}

/// Where the tap that closes a popup lands, from the control its declaration names (nullopt: that control
/// is not on screen).
std::optional<Vec2> closingTap(app::Session& s, const CloseControl& control) {
    switch (control.by) {
        case CloseControl::By::Tag: return tagged(s, control.name);
        case CloseControl::By::Frame: return showingFrame(s, control.name);
        case CloseControl::By::BesideTheBox: return Vec2{5, 5};
        case CloseControl::By::Nothing: break;
    }
    return std::nullopt;
}

// Frames are counted from the module's start (opening, rest) and from the frame in which the closing
// tap's release was handled (closing). The opening's frame is the module's own (its declaration).
constexpr int kClosing = 7;

enum class Pictures : uint8_t { All, OpeningAndRest, ClosingOnly };

struct Sheet {
    std::string label;  // the pictures' name; the module's, unless the same module is shown twice
    std::string module;
    Pictures pictures = Pictures::All;  // All: the closing too, for a popup
    std::optional<Args> args = {};      // default: the tour's arguments
    std::function<void(app::Session&)> given = {};  // the player's state before the screen starts
};

/// Second looks at a module that no declaration gives: other arguments, another state of the player.
/// Each comes right after its module's own row.
const std::vector<Sheet>& secondLooks() {
    static const std::vector<Sheet> rows = {
        // A venue still to buy: price button and currency row (its closing is the same instant one).
        {"VenuePopupToBuy", "VenuePopup", Pictures::OpeningAndRest, Args{1.0}},
        // The first visit shows the currency tutorial over the store; a returning player sees none.
        {"StoreMenuReturning", "StoreMenu", Pictures::All, {}, [](app::Session& s) { s.host.disableStoreTutorial(); }},
        // A later challenge won with no next venue: four tabs, the coins collected counted into the total.
        {"ResultsMenuChallengeAgain", "ResultsMenuChallenge", Pictures::All, Args{1.0, 1.0, -1.0}},
        {"ResultsMenuChallengeLost", "ResultsMenuChallenge", Pictures::All, Args{0.0, 0.0, -1.0}},
        // An hour and two minutes of rest, a hot tub owned: both cures (the module's own row is rested).
        {"FatigueMeterInfoTired", "FatigueMeterInfo", Pictures::All, {},
         [](app::Session& s) {
             s.host.clock().set(1.7e9);  // a clock that stands still: the countdown is the frames' alone
             s.host.fatigue().setFatigue(3725.0 / s.host.fatigue().rule.fullRest);
             s.host.powerups().add(0, 1);
         }},
        // The tour's help page closes at once; a page shown with the animated closing folds.
        {"HelpScreenFolding", "HelpScreen", Pictures::ClosingOnly, Args{std::string("main_01"), true}},
    };
    return rows;
}

/// The order of the sheet's page; a module not named here comes after these, by name.
constexpr const char* kPageOrder[] = {
    "MainMenu", "VenueSelect", "VenuePopup", "StoreMenu", "StorePurchasePopup", "ConvertPlatinumPopup",
    "BuyPremiumPopup", "PopupCurrencyInfo", "PopupStatInfo", "StoreEquipmentInfo", "StoreItemInfo", "NoMoneyPrompt",
    "NoGoldMoneyPrompt", "QuitGamePrompt", "PauseMenu", "timer", "Homerun", "FastForwardMessage", "CollectKapwin",
    "MissionComplete", "MissionCompleteProgress", "KapwinPickup", "PowerUpPickup", "TrophyPickup", "Coin", "CoinMag",
    "Ticket", "ResultsMenu", "ObjectiveSummary", "PowerUpSummary", "ObjectiveItemInfo", "PowerUpItemInfo",
    "PopupPowerupInfo", "TutorialOnFirePopup", "HelpScreen",
};

/// One row per registered module, from its declaration, each followed by its second looks.
const std::vector<Sheet>& sheets() {
    static const std::vector<Sheet> rows = [] {
        app::Session probe(app::defaultSessionConfig());
        std::vector<std::string> modules(std::begin(kPageOrder), std::end(kPageOrder));
        for (const std::string& m : probe.runtime.modules.names())
            if (std::find(modules.begin(), modules.end(), m) == modules.end()) modules.push_back(m);
        std::vector<Sheet> out;
        for (const std::string& m : modules) {
            if (!probe.runtime.modules.has(m)) continue;
            out.push_back({m, m});
            for (const Sheet& extra : secondLooks())
                if (extra.module == m) out.push_back(extra);
        }
        return out;
    }();
    return rows;
}

/// The module's declaration, read from a fresh session's registry.
const ModuleSpec& declared(app::Session& s, const Sheet& sheet) {
    const ModuleSpec* spec = s.runtime.modules.spec(sheet.module);
    if (!spec) throw std::runtime_error(sheet.module + " is not registered");
    return *spec;
}

struct Size {
    int w, h;
};
// 960x540 is menu scale 1.69; 960x640 is a whole 2, where faults of doubled lengths show.
const Size kSizes[] = {{480, 320}, {960, 540}, {960, 640}};

fs::path goldenDir() { return fs::path(KAP_TEST_GOLDENS) / "sheet"; }
bool updating() {
    const char* update = std::getenv("KAP_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

/// Compares the shot with its golden (±2 per channel); in update mode writes the golden instead.
void expectMatchesGolden(SDL_Surface* shot, const std::string& name, const std::string& what) {
    fs::path golden = goldenDir() / (name + ".png");
    if (updating()) {
        std::error_code ec;
        fs::create_directories(goldenDir(), ec);
        ASSERT_EQ(IMG_SavePNG(shot, golden.c_str()), 0) << IMG_GetError();
        return;
    }
    fs::path actual = fs::temp_directory_path() / "kap_golden" / (name + ".actual.png");
    auto keepActual = [&] {
        std::error_code ec;
        fs::create_directories(actual.parent_path(), ec);
        IMG_SavePNG(shot, actual.c_str());
    };
    SDL_Surface* loaded = IMG_Load(golden.c_str());
    if (!loaded) {
        keepActual();
        ADD_FAILURE() << what << ": no reference picture " << golden << " (the shot is in " << actual
                      << "); make it with KAP_UPDATE_GOLDENS=1 ctest --preset ci -R Golden";
        return;
    }
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (ref->w != shot->w || ref->h != shot->h) {
        keepActual();
        ADD_FAILURE() << what << ": the reference " << golden << " is " << ref->w << "x" << ref->h << ", the shot "
                      << shot->w << "x" << shot->h << " (in " << actual << ")";
        SDL_FreeSurface(ref);
        return;
    }
    int worst = 0, differing = 0;
    int minX = ref->w, minY = ref->h, maxX = -1, maxY = -1;
    for (int y = 0; y < ref->h; ++y)
        for (int x = 0; x < ref->w; ++x) {
            Pixel a = pixelAt(ref, x, y), b = pixelAt(shot, x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            worst = std::max(worst, d);
            if (d > 2) {
                ++differing;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    SDL_FreeSurface(ref);
    if (differing) {
        keepActual();
        ADD_FAILURE() << what << " changed: " << differing << " pixels off by more than 2 (worst " << worst
                      << ") within x " << minX << ".." << maxX << ", y " << minY << ".." << maxY << "; got " << actual
                      << ", expected " << golden << ". If the change is meant, regenerate with KAP_UPDATE_GOLDENS=1 "
                      << "ctest --preset ci -R Golden and look at the new picture.";
    }
}

/// What a picture cannot show exactly: every drawn graphic (layer, priority, what it shows, its screen
/// rectangle and alpha), sorted so that the order of creation of equals does not matter; then which zone
/// priority takes a touch at each cell of a 60 x 40 grid ("." where no zone does).
std::vector<std::string> sceneLines(app::Session& s) {
    Scene& scene = s.runtime.scene;
    std::vector<std::string> drawn;
    for (auto& d : scene.drawList()) {
        const Graphic* g = scene.graphic(d.graphic);
        const std::string asset(scene.name(g->asset)), frame(scene.name(g->frame));
        std::string what = g->kind == GraphicKind::Text    ? "text \"" + g->text->text.substr(0, 40) + "\""
                           : g->kind == GraphicKind::Frame ? "frame " + frame
                                                           : "image " + asset + (frame.empty() ? "" : ":" + frame);
        for (char& c : what)
            if (c == '\n') c = '|';
        Rect r = scene.screenRect(d.graphic);
        drawn.push_back(fmt::format("draw {} {} {} at {:.1f},{:.1f} size {:.1f}x{:.1f} alpha {:.2f}", layerName(g->style.layer),
                                    g->style.priority, what, r.x, r.y, r.w, r.h, d.alpha));
    }
    std::sort(drawn.begin(), drawn.end());
    const int cols = 60, rows = 40;
    const float cw = float(s.runtime.width()) / cols, ch = float(s.runtime.height()) / rows;
    for (int y = 0; y < rows; ++y) {
        std::string line = "touch";
        for (int x = 0; x < cols; ++x) {
            ZoneId z = scene.zoneAt((x + 0.5f) * cw, (y + 0.5f) * ch);
            const Zone* zone = scene.zone(z);
            line += zone ? fmt::format(" {}", zone->priority) : std::string(" .");
        }
        drawn.push_back(line);
    }
    return drawn;
}

/// Compares the scene's lines with their golden text; in update mode writes the golden instead.
void expectSceneMatchesGolden(const std::vector<std::string>& lines, const std::string& name, const std::string& what) {
    fs::path golden = goldenDir() / (name + ".txt");
    if (updating()) {
        std::ofstream out(golden);
        for (auto& l : lines) out << l << "\n";
        return;
    }
    fs::path actual = fs::temp_directory_path() / "kap_golden" / (name + ".actual.txt");
    std::ifstream in(golden);
    std::vector<std::string> expected;
    for (std::string l; std::getline(in, l);) expected.push_back(l);
    if (expected == lines) return;
    std::error_code ec;
    fs::create_directories(actual.parent_path(), ec);
    std::ofstream out(actual);
    for (auto& l : lines) out << l << "\n";
    if (!in.is_open() && expected.empty()) {
        ADD_FAILURE() << what << ": no reference scene " << golden << " (got " << actual
                      << "); make it with KAP_UPDATE_GOLDENS=1 ctest --preset ci -R Golden";
        return;
    }
    // Drawn lines as sets (the golden is sorted), the touch grid row by row.
    auto part = [](const std::vector<std::string>& all, const char* kind) {
        std::vector<std::string> out;
        for (auto& l : all)
            if (l.rfind(kind, 0) == 0) out.push_back(l);
        return out;
    };
    std::string diff;
    int shown = 0;
    auto note = [&](const std::string& line) {
        if (shown++ < 16) diff += "\n  " + line;
    };
    std::vector<std::string> was = part(expected, "draw "), now = part(lines, "draw ");
    std::vector<std::string> gone, added;
    std::set_difference(was.begin(), was.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::back_inserter(added));
    for (auto& l : gone) note("expected " + l);
    for (auto& l : added) note("     got " + l);
    was = part(expected, "touch"), now = part(lines, "touch");
    for (size_t i = 0; i < std::max(was.size(), now.size()); ++i)
        if (i >= was.size() || i >= now.size() || was[i] != now[i])
            note(fmt::format("touch row {}: expected {}\n                 got {}", i, i < was.size() ? was[i] : "(none)",
                             i < now.size() ? now[i] : "(none)"));
    if (shown > 16) diff += fmt::format("\n  ... and {} more", shown - 16);
    ADD_FAILURE() << what << ": the scene changed (priorities, places, sizes or touch zones); got " << actual
                  << ", expected " << golden << diff
                  << "\nIf the change is meant, regenerate with KAP_UPDATE_GOLDENS=1 ctest --preset ci -R Golden.";
}

struct Case {
    size_t row;
    Size size;
};

class GoldenContactSheet : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenContactSheet, OpeningRestAndClosingMatchTheirPictures) {
    const Sheet& sheet = sheets()[GetParam().row];
    const Size size = GetParam().size;
    app::SessionConfig config = app::defaultSessionConfig();
    config.width = size.w, config.height = size.h;
    app::Session s(config);
    app::Camera camera(s);
    const std::string prefix = fmt::format("{}_{}x{}", sheet.label, size.w, size.h);
    auto shoot = [&](const char* moment) {
        ASSERT_TRUE(camera.draw()) << SDL_GetError();
        expectMatchesGolden(camera.surface(), prefix + "_" + moment,
                            fmt::format("{} at {}x{} (menu scale {}), {}", sheet.label, size.w, size.h,
                                        formatNumber(s.host.menuScale()), moment));
    };

    if (sheet.given) sheet.given(s);
    const ModuleSpec& spec = declared(s, sheet);
    const bool closingOnly = sheet.pictures == Pictures::ClosingOnly;
    const bool closes = spec.popup && sheet.pictures != Pictures::OpeningAndRest;
    ASSERT_TRUE(s.runtime.modules.start(sheet.module, sheet.args ? *sheet.args : app::tourArguments(sheet.module, s)));
    ASSERT_LT(spec.openingPictureFrame, spec.restPictureFrame) << sheet.label << ": its opening is pictured after its rest";
    s.steps(spec.openingPictureFrame);
    if (!closingOnly) shoot("opening");
    s.steps(spec.restPictureFrame - spec.openingPictureFrame);
    if (!closingOnly) {
        shoot("rest");
        expectSceneMatchesGolden(sceneLines(s), prefix + "_rest",
                                 fmt::format("{} at {}x{}, rest", sheet.label, size.w, size.h));
    }
    if (!closes) return;
    ASSERT_NE(spec.closedBy.by, CloseControl::By::Nothing) << sheet.label << ": a popup that declares no control that closes it (closedBy)";
    std::optional<Vec2> at = closingTap(s, spec.closedBy);
    ASSERT_TRUE(at) << sheet.label << ": the control that closes it (" << spec.closedBy.name << ") is not on screen";
    tapAt(s, *at);
    s.steps(kClosing);
    shoot("closing");
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (size_t r = 0; r < sheets().size(); ++r)
        for (Size size : kSizes) out.push_back({r, size});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenContactSheet, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return fmt::format("{}_{}x{}", sheets()[info.param.row].label, info.param.size.w,
                                                info.param.size.h);
                         });

TEST(GoldenContactSheetRows, EveryRegisteredScreenHasARow) {
    app::Session probe(app::defaultSessionConfig());
    std::set<std::string> covered;
    for (auto& row : sheets()) covered.insert(row.module);
    for (auto& m : probe.runtime.modules.names())
        EXPECT_TRUE(covered.count(m)) << m << " is registered but not on the contact sheet: add its row to sheets()";
}

/// tests/golden/sheet/index.html: every picture of the sheet on one page, a row per screen.
std::string indexHtml() {
    app::Session probe(app::defaultSessionConfig());
    std::string html =
        "<!doctype html>\n<meta charset=\"utf-8\">\n<title>kapwin contact sheet</title>\n"
        "<style>body{font-family:sans-serif;background:#1d2a44;color:#eee}td{vertical-align:top;padding:4px}"
        "img{width:240px;border:1px solid #567}th{text-align:left}</style>\n"
        "<h1>Contact sheet: mid-opening, at rest, mid-closing</h1>\n<table>\n";
    for (auto& row : sheets()) {
        html += fmt::format("<tr><th colspan=\"6\">{}</th></tr>\n<tr>", row.label);
        for (Size size : kSizes)
            for (const char* moment : {"opening", "rest", "closing"}) {
                const bool closing = std::string(moment) == "closing";
                const bool shot = closing ? declared(probe, row).popup && row.pictures != Pictures::OpeningAndRest
                                          : row.pictures != Pictures::ClosingOnly;
                const std::string file = fmt::format("{}_{}x{}_{}.png", row.label, size.w, size.h, moment);
                html += shot ? fmt::format("<td><a href=\"{0}\"><img src=\"{0}\" alt=\"{0}\"></a><br>{1}x{2} {3}</td>", file,
                                           size.w, size.h, moment)
                             : std::string("<td></td>");
            }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

TEST(GoldenContactSheetRows, TheIndexPageShowsEveryPicture) {
    fs::path index = goldenDir() / "index.html";
    if (updating()) {
        std::ofstream(index) << indexHtml();
        return;
    }
    std::ifstream in(index);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), indexHtml()) << index << " is out of date: regenerate with KAP_UPDATE_GOLDENS=1 ctest --preset ci -R Golden";
}

TEST(GoldenContactSheetRows, TheLargerSizeHasAMenuScaleAboutTwo) {
    app::SessionConfig config = app::defaultSessionConfig();
    config.width = kSizes[1].w, config.height = kSizes[1].h;
    app::Session s(config);
    EXPECT_GE(s.host.menuScale(), 1.6);
}

}  // namespace
}  // namespace kap::test
