// The popups' shared contract, one row per popup: how it is opened, the frame-by-frame opening, and for
// each control the player can tap: where it sits, what the host is asked (in order), the console lines,
// the sounds, and the closing frame by frame; and over the screen each opens over in play, that a tap at
// any control of that screen does what a tap beside the box does. Every registered popup also gets the
// rows its declaration gives (its sample arguments, the control that closes it), so a new popup is
// checked without a row here. Run at menu scale 1 and 2.
//
// The expected curves are computed here from the easing formulas, not from the runtime's own table, so
// that a changed duration, easing or start of any closing step fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

// ---- Expected curves --------------------------------------------------------------------------------

enum class Curve { QuadIn, QuadOut, BackOut };

double curve(Curve c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (c) {
        case Curve::QuadIn: return t * t;
        case Curve::QuadOut: return t * (2 - t);
        case Curve::BackOut: {
            const double k = 1.70158;
            t -= 1;
            return t * t * ((k + 1) * t + k) + 1;
        }
    }
    return t;
}

enum class Prop { RootScaleX, TextAlpha, FadedAlpha, CurrencyAlpha };
const char* propName(Prop p) {
    switch (p) {
        case Prop::RootScaleX: return "root scale x";
        case Prop::TextAlpha: return "text alpha";
        case Prop::FadedAlpha: return "faded background alpha";
        case Prop::CurrencyAlpha: return "currency row alpha";
    }
    return "?";
}

/// One property going from `from` to `to` over `seconds`, beginning `start` seconds after frame 0.
struct Track {
    Prop prop;
    float from, to;
    double start, seconds;
    Curve curve;
};

/// Frame 0 is the frame in which the popup was opened, or in which the closing tap's release was
/// handled. Every track is checked each frame until `goneAt`; from that frame on the root, the text
/// object and the faded background are gone (0: gone in frame 0; -1: the popup stays).
struct Timeline {
    std::vector<Track> tracks;
    int goneAt = -1;
    int frames = 0;  // how many frames to check when the popup stays
    int fadedGoneAt = -1;  // a closing that takes the faded background away first: gone from this frame
};

constexpr double kFrame = 1.0 / 60.0;

double expectedAt(const Track& t, int frame) {
    const int startFrame = int(std::lround(t.start / kFrame));
    if (frame <= startFrame) return t.from;
    return t.from + (t.to - t.from) * curve(t.curve, (frame - startFrame) * kFrame / t.seconds);
}

// The closings and openings the popups use.
Timeline goneAtOnce() { return {{}, 0}; }
Timeline staysOpen() { return {{{Prop::RootScaleX, 1, 1, 0, 1, Curve::QuadIn}, {Prop::TextAlpha, 1, 1, 0, 1, Curve::QuadIn}}, -1, 30}; }
/// The root folds in 0.25 s (quadratic ease-in); the texts ride on it; gone when the fold ends.
Timeline shrink() {
    return {{{Prop::RootScaleX, 1, 0, 0, 0.25, Curve::QuadIn}, {Prop::TextAlpha, 1, 1, 0, 1, Curve::QuadIn}}, 15};
}
/// The texts fade in 0.1 s, then the root folds in 0.25 s (both quadratic ease-in); with
/// `fadedFirst`, the faded background goes when the fade has ended.
Timeline fadeThenFold(bool fadedFirst) {
    Timeline t{{{Prop::TextAlpha, 1, 0, 0, 0.1, Curve::QuadIn}, {Prop::RootScaleX, 1, 0, 0.1, 0.25, Curve::QuadIn}}, 21};
    if (fadedFirst) t.fadedGoneAt = 6;
    return t;
}
/// Unfold in 0.45 s (back ease-out), then the text fades in over 0.15 s (quadratic ease-out).
Timeline unfoldThenText() {
    return {{{Prop::RootScaleX, 0, 1, 0, 0.45, Curve::BackOut}, {Prop::TextAlpha, 0, 1, 0.45, 0.15, Curve::QuadOut}}, -1, 45};
}
/// With the currency row: it fades in over 0.45 s (back ease-out) from the end of the unfold, beside the text.
Timeline unfoldThenTextAndCurrency() {
    Timeline t = unfoldThenText();
    t.tracks.push_back({Prop::CurrencyAlpha, 0, 1, 0.45, 0.45, Curve::BackOut});
    t.frames = 60;
    return t;
}

// ---- Where a control is ------------------------------------------------------------------------------

constexpr const char* kMenuSheet = "xml_resources/sprite_menu.xml";

float frameHeight(Harness& h, const char* frame) {
    const AtlasFrame* f = h.runtime.assets.frame(kMenuSheet, frame);
    return f ? float(f->frameH) : 0.0f;
}

struct Control {
    std::string name;
    /// The object a player sees; empty for a bare point of the screen.
    std::function<ObjectId(Harness&)> object;
    /// Its place from the screen centre in design units (the menu scale multiplies them on screen).
    std::function<Vec2(Harness&)> design;
    std::optional<Vec2> screenPoint = {};  // a bare point: tapped as it is, at any scale
};

Control tagged(std::string tag, std::function<Vec2(Harness&)> design) {
    return {tag, [tag](Harness& h) { return h.find(tag); }, std::move(design)};
}
/// The object showing a frame of the menu sheet (the close button has no tag).
Control showing(std::string frame, std::function<Vec2(Harness&)> design) {
    return {frame, [frame](Harness& h) {
                for (auto& d : h.runtime.scene.drawList())
                    if (h.runtime.scene.frameName(d.graphic) == frame) return h.runtime.scene.graphic(d.graphic)->owner;
                return ObjectId{};
            },
            std::move(design)};
}
/// The button whose label shows a text key's text.
Control labelled(std::string key, std::function<Vec2(Harness&)> design) {
    return {key, [key](Harness& h) {
                const std::string shown = h.host.getLocalizedText(key);
                for (auto& d : h.runtime.scene.drawList())
                    if (const Graphic* g = h.runtime.scene.graphic(d.graphic); g->text && g->text->text == shown) return g->owner;
                return ObjectId{};
            },
            std::move(design)};
}
/// A tap on the darkened screen beside the box, near the top-left corner.
Control beside() { return {"beside the box", {}, {}, Vec2{5, 5}}; }
std::function<Vec2(Harness&)> at(float x, float y) {
    return [x, y](Harness&) { return Vec2{x, y}; };
}

// ---- The table --------------------------------------------------------------------------------------

constexpr const char* kClick = "audio/sfx/menu_click.wav";
constexpr const char* kCash = "audio/sfx/cash_register.wav";

struct Tap {
    Control control;
    std::vector<std::string> calls;    // host calls from the tap until a second after the closing
    std::vector<std::string> console;  // console lines over the same time
    std::vector<std::string> sounds;
    Timeline closing;
    std::function<void(Harness&)> given = {};  // the player's state before the popup opens
};

struct PopupRow {
    const char* name;
    const char* rootTag;
    const char* textTag;
    const char* fadedTag;
    std::function<void(Harness&)> open;  // between two frames: frame 0 is the next
    Timeline opening;
    std::vector<Tap> taps;
};

/// The quit prompt's own closing: background and text fade in 0.1 s while the root folds in 0.25 s;
/// the objects go half a second after the fade.
Timeline quitClosing() {
    return {{{Prop::FadedAlpha, 1, 0, 0, 0.1, Curve::QuadIn},
             {Prop::RootScaleX, 1, 0, 0, 0.25, Curve::QuadIn},
             {Prop::TextAlpha, 1, 0, 0, 0.1, Curve::QuadIn}},
            36};
}

std::function<void(Harness&)> wallet(int64_t gold, int64_t platinum) {
    return [gold, platinum](Harness& h) { ASSERT_TRUE(h.host.profile().changeCoins(gold, platinum)); };
}

/// An hour of rest left as the popup is set up, `hotTubs` hot tubs owned and `platinum` coins.
std::function<void(Harness&)> tiredWithHotTubs(int hotTubs, int64_t platinum = 0) {
    return [hotTubs, platinum](Harness& h) {
        ASSERT_EQ(h.host.fatigue().setFatigue(0.5), ProfileStore::Write::Done);
        if (hotTubs > 0) {
            ASSERT_TRUE(h.host.powerups().add(0, hotTubs));
        }
        if (platinum > 0) {
            ASSERT_TRUE(h.host.profile().changeCoins(0, platinum));
        }
    };
}

// The screens the popups lead to are stand-ins that print their arrival (see StandIns below).
const std::vector<PopupRow>& popups() {
    static const std::vector<PopupRow> rows = {
        {"VenuePopup (free venue)", "VenuePopup", "VenuePopupText", "FadedBG",
         [](Harness& h) { h.host.showVenuePopup({0.0}); }, unfoldThenText(),
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_large") / 2 + 3}; }),
              {"killCoroutine VenuePopup"}, {"Killing VenuePopup Routine..."}, {kClick}, goneAtOnce()},
             {beside(), {"killCoroutine VenuePopup"}, {"Killing VenuePopup Routine..."}, {kClick}, goneAtOnce()},
             {tagged("buttonPlay", at(95, 55)),
              {"killCoroutine VenuePopup", "setCurrentVenue 0", "showObjectiveSummary 0 0"},
              {"Killing VenuePopup Routine...", "ObjectiveSummary 0 0 arrives, popup gone"}, {kClick}, goneAtOnce()},
         }},
        {"VenuePopup (challenge open)", "VenuePopup", "VenuePopupText", "FadedBG",
         [](Harness& h) {
             h.host.setVenueChallenge(0, true, false);
             h.host.showVenuePopup({0.0});
         },
         unfoldThenText(),
         {
             // Two buttons share the tag: the one tapped here is Challenge, above Play.
             {labelled("CHALLENGE", at(95, 20)),
              {"killCoroutine VenuePopup", "setCurrentVenue 0", "showChallengerPopup 0 0"},
              {"Killing VenuePopup Routine...", "ChallengerPopup 0 0 arrives, popup gone"}, {kClick}, goneAtOnce()},
         }},
        {"VenuePopup (venue to buy)", "VenuePopup", "VenuePopupText", "FadedBG",
         [](Harness& h) { h.host.showVenuePopup({1.0}); }, unfoldThenTextAndCurrency(),
         {
             {tagged("buttonPurchase", at(90, 55)),
              {"purchaseVenue 1", "killCoroutine VenuePopup", "setCurrentVenue 1", "showObjectiveSummary 1 0"},
              {"Killing VenuePopup Routine...", "ObjectiveSummary 1 0 arrives, popup gone"}, {kClick, kCash},
              goneAtOnce(), wallet(500, 0)},
             // Short of coins: the platinum prompt opens over the popup, which stays.
             {tagged("buttonPurchase", at(90, 55)), {"purchaseVenue 1", "showNoMoneyPrompt 0"},
              {"NoMoneyPrompt 0 arrives, popup still there"}, {kClick}, staysOpen(), wallet(499, 0)},
         }},
        {"NoMoneyPrompt", "NoMoneyPrompt", "NoMoneyPromptText", "FadedBG_nomoney",
         [](Harness& h) { h.host.showNoMoneyPrompt({}); }, unfoldThenText(),
         {
             {tagged("buttonYes", at(-60, 25)), {"showBuyPremiumPopup 0"},
              {"BuyPremiumPopup 0 arrives, popup gone"}, {kClick}, goneAtOnce()},
             {tagged("buttonNo", at(60, 25)), {}, {}, {kClick}, shrink()},
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {}, {}, {kClick}, shrink()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"NoGoldMoneyPrompt", "NoGoldMoneyPrompt", "NoGoldMoneyPromptText", "FadedBG_nomoney",
         [](Harness& h) { h.host.showNoGoldMoneyPrompt({500.0}); }, unfoldThenText(),
         {
             // 120 gold of 500: 4 platinum buy the 400 missing.
             {tagged("buttonOK", at(0, 43)), {"convertPlatinumToGold 4 400"}, {}, {kClick, kCash}, shrink(),
              wallet(120, 7)},
             {tagged("buttonOK", at(0, 43)), {"convertPlatinumToGold 4 400", "showNoMoneyPrompt 1"},
              {"NoMoneyPrompt 1 arrives, popup gone"}, {kClick}, shrink(), wallet(120, 3)},
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -0.75f * frameHeight(h, "box_medium") + 20}; }),
              {}, {}, {kClick}, shrink(), wallet(120, 7)},
             {beside(), {}, {}, {kClick}, shrink(), wallet(120, 7)},
         }},
        {"QuitGamePrompt", "QuitGamePrompt", "QuitGamePromptText", "FadedBG_p",
         [](Harness& h) { h.host.showQuitGamePrompt({std::string("venue_select"), true}); }, unfoldThenText(),
         {
             {tagged("buttonYes", at(-60, 25)), {"killStoreRoutine", "quitGame venue_select"},
              {"VenueSelect arrives, popup gone"}, {kClick}, quitClosing()},
             {tagged("buttonNo", at(60, 25)), {"killStoreRoutine"}, {}, {kClick}, quitClosing()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"ObjectiveItemInfo", "ObjectiveItemInfo", "ObjectiveItemInfoText", "FadedBG_p",
         [](Harness& h) {
             h.host.showObjectiveInfo({std::string("MISSION_NAME"), std::string("MISSION_DESC"), 0.0, 250.0, std::string("1 / 3")});
         },
         unfoldThenText(),
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_large") / 2 + 10}; }), {}, {}, {kClick},
              fadeThenFold(false)},
             {beside(), {}, {}, {kClick}, fadeThenFold(false)},
         }},
        {"PowerUpItemInfo", "PowerUpItemInfo", "PowerUpItemInfoText", "FadedBG_p",
         [](Harness& h) { h.start("PowerUpItemInfo", Args(h.runtime.modules.spec("PowerUpItemInfo")->sample)); },
         unfoldThenText(),
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }), {}, {}, {kClick},
              fadeThenFold(false)},
             {beside(), {}, {}, {kClick}, fadeThenFold(false)},
         }},
        {"PopupPowerupInfo", "PopupPowerupInfo", "PopupPowerupInfoText", "FadedBG2",
         [](Harness& h) { h.host.showPopupPowerupInfo({}); }, unfoldThenText(),
         {
             {tagged("buttonOK", [](Harness& h) { return Vec2{0, 0.30f * frameHeight(h, "box_large")}; }), {"MsgContinueGame"}, {},
              {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"TutorialOnFirePopup", "PopupStatInfo", "PopupStatInfoText", "FadedBG2",
         [](Harness& h) { h.start("TutorialOnFirePopup"); }, unfoldThenText(),
         {
             {tagged("buttonOK", [](Harness& h) { return Vec2{0, 0.45f * 1.25f * frameHeight(h, "box_large")}; }),
              {"MsgContinueGame"}, {}, {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"ChallengerPopup (from the venue popup)", "ChallengerPopup", "ChallengerPopupText", "FadedBG",
         [](Harness& h) { h.start("ChallengerPopup", {3.0, 0.0}); }, unfoldThenText(),
         {
             {tagged("buttonDecline", at(100, 95)), {}, {}, {kClick}, fadeThenFold(true)},
             // The challenge is not open: the host says so and the popup stays for the player to decline.
             {tagged("buttonAccept", at(-30, 95)), {"startChallenge"}, {"startChallenge: venue 0 has no open challenge"}, {kClick},
              staysOpen()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"ChallengerPopup (in play)", "ChallengerPopup", "ChallengerPopupText", "FadedBG",
         [](Harness& h) { h.start("ChallengerPopup", {0.0, 1.0}); }, unfoldThenText(),
         {
             {tagged("buttonDecline", at(100, 95)), {"resumeGame"}, {}, {kClick}, fadeThenFold(true)},
         }},
        {"StorePurchasePopup (a 400-gold hat)", "StorePurchasePopup", "StorePurchasePopupText", "FadedBG_SPP",
         [](Harness& h) { h.start("StorePurchasePopup", {0.0, 1.0}); }, unfoldThenText(),
         {
             // The first item with a boost: the stats tutorial opens after the popup has gone.
             {tagged("buttonBuy", at(0, 51)), {"purchaseItem 0 1", "showPopupStatInfo", "disablePlayerStatsTutorial"},
              {"PopupStatInfo arrives, popup gone"}, {kClick, kCash}, fadeThenFold(false), wallet(400, 0)},
             {tagged("buttonBuy", at(0, 51)), {"purchaseItem 0 1", "showNoGoldMoneyPrompt 1 100"},
              {"NoGoldMoneyPrompt 1 100 arrives, popup gone"}, {kClick}, goneAtOnce(), wallet(399, 0)},
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {}, {}, {kClick}, fadeThenFold(false)},
             {beside(), {}, {}, {kClick}, fadeThenFold(false)},
         }},
        {"StorePurchasePopup (a premium glove)", "StorePurchasePopup", "StorePurchasePopupText", "FadedBG_SPP",
         [](Harness& h) { h.start("StorePurchasePopup", {1.0, 3.0}); }, unfoldThenText(),
         {
             {tagged("buttonBuy", at(0, 51)), {"purchaseItem 1 3", "showNoMoneyPrompt 1"},
              {"NoMoneyPrompt 1 arrives, popup gone"}, {kClick}, goneAtOnce(), wallet(5000, 19)},
         }},
        {"ConvertPlatinumPopup", "ConvertPlatinumPopup", "ConvertPlatinumPopupText", "FadedBG_SPP",
         [](Harness& h) { h.start("ConvertPlatinumPopup", {5.0}); }, unfoldThenText(),
         {
             {tagged("buttonBuy", at(0, 51)), {"convertPlatinumToGold 1 100"}, {}, {kClick, kCash}, fadeThenFold(false),
              wallet(0, 1)},
             {tagged("buttonBuy", at(0, 51)), {"convertPlatinumToGold 1 100", "showNoMoneyPrompt 1"},
              {"NoMoneyPrompt 1 arrives, popup gone"}, {kClick}, fadeThenFold(false)},
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {}, {}, {kClick}, fadeThenFold(false)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"BuyPremiumPopup", "BuyPremiumPopup", "BuyPremiumPopupText", "FadedBG2",
         [](Harness& h) { h.host.showBuyPremiumPopup({0.0}); }, unfoldThenText(),
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_large") / 2 + 3}; }),
              {"killCoroutine BuyPremiumPopup"}, {"Killing BuyPremiumPopup Routine..."}, {kClick}, fadeThenFold(true)},
             // The fourth pack starts the second row; its confirmation opens over the premium store.
             {tagged("buttonPack", at(-114, 51)), {}, {}, {kClick}, staysOpen()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"PopupCurrencyInfo", "PopupCurrencyInfo", "PopupCurrencyInfoText", "FadedBG2",
         [](Harness& h) { h.start("PopupCurrencyInfo"); }, unfoldThenText(),
         {
             {tagged("buttonOK", at(0, 72)), {}, {}, {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"PopupStatInfo", "PopupStatInfo", "PopupStatInfoText", "FadedBG2",
         [](Harness& h) { h.host.showPopupStatInfo({}); }, unfoldThenText(),
         {
             {tagged("buttonOK", at(0, 72)), {}, {}, {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"StoreEquipmentInfo", "StoreEquipmentInfo", "StoreEquipmentInfoText", "FadedBG_p",
         [](Harness& h) { h.host.showEquipmentInfo({std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")}); },
         unfoldThenText(),
         {
             {showing("btn_close", at(-175, -110)), {}, {}, {kClick}, fadeThenFold(false)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"StoreItemInfo", "StoreItemInfo", "StoreItemInfoText", "",
         [](Harness& h) { h.host.showStoreItemInfo({std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")}); },
         unfoldThenText(),
         {
             {showing("btn_close", at(-175, -110)), {}, {}, {kClick}, fadeThenFold(false)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"FatigueMeterInfo (tired, a hot tub owned)", "FatigueMeterInfo", "FatigueMeterTimerText", "FadedBG_p",
         [](Harness& h) { h.host.showFatigueInfo({}); },
         {{{Prop::RootScaleX, 0, 1, 0, 0.7, Curve::BackOut}, {Prop::TextAlpha, 0, 1, 0.7, 0.15, Curve::QuadOut}}, -1, 60},
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {"resumeGame"}, {}, {kClick}, goneAtOnce(), tiredWithHotTubs(1)},
             // The one hot tub soaks it all away: gone at once, play goes on.
             {tagged("buttonHotTub", at(-60, 25)), {"useFatiguePowerUp", "getFatigueTime", "resumeGame"}, {}, {kClick},
              goneAtOnce(), tiredWithHotTubs(1)},
             // Closed first, play still paused: the prompt takes over.
             {tagged("buttonPurchase", at(60, 25)), {"showRejuvenatePrompt 4"}, {"RejuvenatePrompt 4 arrives, popup gone"}, {kClick},
              goneAtOnce(), tiredWithHotTubs(1)},
         }},
        {"FatigueMeterInfo (rested)", "FatigueMeterInfo", "FatigueMeterTimerText", "FadedBG_p",
         [](Harness& h) { h.host.showFatigueInfo({}); },
         {{{Prop::RootScaleX, 0, 1, 0, 0.7, Curve::BackOut}, {Prop::TextAlpha, 0, 1, 0.7, 0.15, Curve::QuadOut}}, -1, 60},
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {"resumeGame"}, {}, {kClick}, goneAtOnce()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"RejuvenatePrompt", "RejuvenatePrompt", "RejuvenatePromptText", "FadedBG",
         [](Harness& h) { h.host.showRejuvenatePrompt({}); },
         {{{Prop::RootScaleX, 0, 1, 0, 0.7, Curve::BackOut}, {Prop::CurrencyAlpha, 0, 1, 0.7, 0.45, Curve::BackOut},
           {Prop::TextAlpha, 0, 1, 0.7, 0.45, Curve::QuadOut}}, -1, 80},
         {
             {tagged("buttonHotTub", at(-60, 25)), {"rejuvenatePlayer 4", "resumeGame", "killCoroutine RejuvenatePrompt"},
              {"Killing RejuvenatePrompt Routine..."}, {kClick, kCash}, goneAtOnce(), tiredWithHotTubs(0, 10)},
             {tagged("buttonHotTub", at(-60, 25)), {"rejuvenatePlayer 4", "showNoMoneyPrompt 0"}, {"NoMoneyPrompt 0 arrives, popup still there"}, {kClick}, staysOpen(),
              tiredWithHotTubs(0, 3)},
             // Back to the fatigue information with the rest as it is now (2.383 s of frames have run).
             {tagged("buttonPurchase", at(60, 25)), {"killCoroutine RejuvenatePrompt", "showFatigueInfo 3597.617 0"},
              {"Killing RejuvenatePrompt Routine...", "FatigueMeterInfo 3597.617 0 arrives, popup gone"}, {kClick}, goneAtOnce(), tiredWithHotTubs(0)},
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_medium") / 2 + 10}; }),
              {"killCoroutine RejuvenatePrompt", "showFatigueInfo 3597.617 0"},
              {"Killing RejuvenatePrompt Routine...", "FatigueMeterInfo 3597.617 0 arrives, popup gone"}, {kClick},
              goneAtOnce(), tiredWithHotTubs(0)},
             {beside(), {}, {}, {}, staysOpen(), tiredWithHotTubs(0)},
         }},
        {"FatigueInfoPopup", "PopupStatInfo", "PopupStatInfoText", "FadedBG2",
         [](Harness& h) { h.start("FatigueInfoPopup"); }, unfoldThenText(),
         {
             {tagged("buttonOK", [](Harness& h) { return Vec2{0, 0.45f * 1.25f * frameHeight(h, "box_large")}; }),
              {"MsgContinueGame"}, {}, {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"HelpScreen", "HelpScreen", "HelpScreenText", "FadedBG",
         [](Harness& h) { h.start("HelpScreen", {std::string("main_01")}); },
         {{{Prop::RootScaleX, 0, 1, 0, 0.45, Curve::BackOut}, {Prop::TextAlpha, 1, 1, 0, 1, Curve::QuadOut}}, -1, 30},
         {
             {tagged("ContinueButton", at(180, 140)), {}, {}, {kClick}, goneAtOnce()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"HelpScreen (animated closing)", "HelpScreen", "HelpScreenText", "FadedBG",
         [](Harness& h) { h.start("HelpScreen", {std::string("main_01"), true}); },
         {{{Prop::RootScaleX, 0, 1, 0, 0.45, Curve::BackOut}}, -1, 30},
         {
             {tagged("ContinueButton", at(180, 140)), {}, {}, {kClick},
              {{{Prop::RootScaleX, 1, 0, 0, 0.3, Curve::QuadIn}, {Prop::TextAlpha, 1, 1, 0, 1, Curve::QuadIn}}, 18}},
         }},
        {"TutorialSelect", "TutorialSelect", "TutorialSelectText", "FadedBG2",
         [](Harness& h) { h.host.showTutorialSelect({}); }, unfoldThenText(),
         {
             {showing("btn_close", [](Harness& h) { return Vec2{-175, -frameHeight(h, "box_large") / 2 + 3}; }),
              {"killCoroutine TutorialSelect"}, {}, {kClick}, fadeThenFold(true)},  // nothing listens by that name
             // A tutorial's page opens in front; the list stays.
             {labelled("HELP_LIST_HOW_TO_PLAY", at(-0.3f * 380, -0.2f * 240)), {}, {}, {kClick}, staysOpen()},
             {beside(), {}, {}, {}, staysOpen()},
         }},
        {"SocialPopUp", "SocialPopUp", "SocialPopUpText", "FadedBG2",
         [](Harness& h) { h.host.showFacebookPrompt({1.0}); }, unfoldThenText(),
         {
             {tagged("buttonOK", [](Harness& h) { return Vec2{0, 0.8f * frameHeight(h, "box_small")}; }),
              {"MsgContinueGame"}, {}, {kClick}, fadeThenFold(true)},
             {beside(), {}, {}, {}, staysOpen()},
         }},
    };
    return rows;
}

// ---- Running a row -----------------------------------------------------------------------------------

class PopupContract : public ::testing::TestWithParam<int> {
protected:
    /// A fresh game for one row's tap, the screens it leads to replaced by stand-ins that say whether
    /// the popup was already gone.
    void fresh(const PopupRow& row) {
        h_.reset();
        h_.emplace(480 * GetParam(), 320 * GetParam());
        popupRoot_ = row.rootTag;
        for (auto standIn : {std::pair{"ObjectiveSummary", "showObjectiveSummary"}, std::pair{"ChallengerPopup", "showChallengerPopup"},
                             std::pair{"BuyPremiumPopup", "showBuyPremiumPopup"}, std::pair{"NoMoneyPrompt", "showNoMoneyPrompt"},
                             std::pair{"FatigueMeterInfo", "showFatigueInfo"}, std::pair{"RejuvenatePrompt", "showRejuvenatePrompt"},
                             std::pair{"VenueSelect", "venue_select"}, std::pair{"MainMenu", "main_menu"},
                             std::pair{"NoGoldMoneyPrompt", "showNoGoldMoneyPrompt"}, std::pair{"PopupStatInfo", "showPopupStatInfo"}})
            if (standIn.first != popupRoot_) h_->runtime.modules.add(standIn.first, standIn.second, [this, name = standIn.first](Args args) -> Task {
                std::string line = name;
                for (size_t i = 0; i < args.size(); ++i) line += " " + formatNumber(args.number(i));
                line += h_->find(popupRoot_) ? " arrives, popup still there" : " arrives, popup gone";
                rt().console.print(line);
                co_return;
            });
    }
    Harness& h() { return *h_; }
    float s() { return float(h().host.menuScale()); }

    /// Checks every track of the timeline, frame by frame, from frame 0 (the current one).
    void expectTimeline(const PopupRow& row, const Timeline& t, const std::string& what) {
        Scene& scene = h().runtime.scene;
        const int last = t.goneAt >= 0 ? t.goneAt : t.frames;
        const bool failedBefore = HasFailure();
        // The first frame that differs is reported; the rest of that curve would only repeat it.
        for (int frame = 0; frame <= last && HasFailure() == failedBefore; ++frame) {
            if (frame > 0) h().runFrames(1);
            ObjectId root = h().find(row.rootTag), text = h().find(row.textTag);
            ObjectId faded = *row.fadedTag ? h().find(row.fadedTag) : root;  // "": a popup without one
            if (t.goneAt >= 0 && frame >= t.goneAt) {
                EXPECT_FALSE(root || text || faded) << what << ": still there in frame " << frame;
                continue;
            }
            const bool fadedGone = t.fadedGoneAt >= 0 && frame >= t.fadedGoneAt;
            EXPECT_EQ(bool(faded), !fadedGone) << what << ": faded background in frame " << frame;
            ASSERT_TRUE(root && text) << what << ": gone by frame " << frame;
            if (fadedGone) {
                EXPECT_FALSE(faded) << what << ": faded background still there in frame " << frame;
            }
            ASSERT_TRUE(root && text && (faded || fadedGone)) << what << ": gone by frame " << frame;
            for (const Track& track : t.tracks) {
                ObjectId currency = h().find("totalCoinObj");
                if (track.prop == Prop::CurrencyAlpha) {
                    ASSERT_TRUE(currency) << what << ": no currency row in frame " << frame;
                }
                if (track.prop == Prop::FadedAlpha && fadedGone) continue;
                double got = track.prop == Prop::RootScaleX   ? scene.scale(root).x
                             : track.prop == Prop::TextAlpha  ? scene.alpha(text)
                             : track.prop == Prop::FadedAlpha ? scene.alpha(faded)
                                                              : scene.alpha(currency);
                EXPECT_NEAR(got, expectedAt(track, frame), 1e-3) << what << ": " << propName(track.prop) << " in frame " << frame;
            }
        }
    }

    std::optional<Harness> h_;
    std::string popupRoot_;
};

TEST_P(PopupContract, EveryPopupOpensAndEachOfItsControlsDoesWhatItsRowSays) {
    for (const PopupRow& row : popups()) {
        for (size_t i = 0; i < row.taps.size(); ++i) {
            const Tap& tap = row.taps[i];
            const std::string what = fmt::format("{}, {} (scale {})", row.name, tap.control.name, GetParam());
            fresh(row);
            Harness& hh = h();
            if (tap.given) tap.given(hh);
            hh.runFrames(1);
            hh.host.clearCalls();
            hh.runtime.console.clear();
            row.open(hh);
            expectTimeline(row, row.opening, what + ", opening");
            hh.runSeconds(1);  // at rest
            hh.host.clearCalls();
            hh.runtime.console.clear();
            hh.runtime.sound().clearPlayed();

            const Vec2 centre{hh.runtime.width() / 2.0f, hh.runtime.height() / 2.0f};
            Vec2 point = tap.control.screenPoint.value_or(Vec2{});
            if (tap.control.design) {
                const Vec2 design = tap.control.design(hh);
                point = {centre.x + design.x * s(), centre.y + design.y * s()};
            }
            if (tap.control.object) {
                ObjectId o = tap.control.object(hh);
                ASSERT_TRUE(o) << what << ": not on screen";
                Vec2 p = hh.screenPos(o);
                EXPECT_NEAR(p.x, point.x, 1e-3) << what << ": x";
                EXPECT_NEAR(p.y, point.y, 1e-3) << what << ": y";
                point = p;
            }
            hh.tapAt(point.x, point.y);
            expectTimeline(row, tap.closing, what + ", closing");
            hh.runSeconds(1);
            EXPECT_EQ(hh.host.calls(), tap.calls) << what;
            EXPECT_EQ(hh.runtime.console.lines(), tap.console) << what;
            EXPECT_EQ(hh.runtime.sound().played(), tap.sounds) << what;
            if (tap.closing.goneAt >= 0) {
                EXPECT_EQ(hh.runtime.sched.liveTaskCount(), 0u) << what << ": a task outlived the popup";
            }
        }
    }
}

// ---- Every declared popup ----------------------------------------------------------------------------

/// The control a popup's declaration names, as a player finds it.
Control declaredControl(const CloseControl& control) {
    switch (control.by) {
        case CloseControl::By::Tag: return tagged(control.name, {});
        case CloseControl::By::Frame: return showing(control.name, {});
        case CloseControl::By::BesideTheBox: return beside();
        case CloseControl::By::Nothing: break;
    }
    return {"no control"};
}

// What every registered popup's declaration promises, whether or not popups() has rows for it: started by
// name with its sample arguments it opens, its declared control is there once it has opened, and a tap on
// it closes it with one click, leaving no object and no task behind.
TEST_P(PopupContract, EveryDeclaredPopupOpensFromItsSampleAndClosesByItsDeclaredControl) {
    std::vector<std::string> popupModules;
    {
        Harness probe;
        for (const std::string& module : probe.runtime.modules.names())
            if (probe.runtime.modules.spec(module)->popup) popupModules.push_back(module);
    }
    ASSERT_FALSE(popupModules.empty());
    for (const std::string& module : popupModules) {
        const std::string what = fmt::format("{} closed by its declared control (scale {})", module, GetParam());
        h_.reset();
        h_.emplace(480 * GetParam(), 320 * GetParam());
        Harness& hh = h();
        const ModuleSpec& spec = *hh.runtime.modules.spec(module);
        hh.runFrames(1);
        const size_t objectsBefore = hh.runtime.scene.objectCount();
        // Where the closing leads on, an empty stand-in: what is left is this popup's alone.
        if (!spec.closedBy.leadsTo.empty()) hh.runtime.modules.add(spec.closedBy.leadsTo, [](Args) -> Task { co_return; });
        hh.start(module, Args(spec.sample));
        hh.runSeconds(1);  // opened
        EXPECT_GT(hh.runtime.scene.objectCount(), objectsBefore) << what << ": nothing on screen";
        ASSERT_NE(spec.closedBy.by, CloseControl::By::Nothing) << what << ": its declaration names no control that closes it";
        const Control control = declaredControl(spec.closedBy);
        Vec2 point = control.screenPoint.value_or(Vec2{});
        if (control.object) {
            const ObjectId o = control.object(hh);
            ASSERT_TRUE(o) << what << ": " << control.name << " is not on screen";
            point = hh.screenPos(o);
        }
        hh.runtime.sound().clearPlayed();
        hh.tapAt(point.x, point.y);
        hh.runSeconds(1);
        EXPECT_EQ(hh.runtime.scene.objectCount(), objectsBefore) << what << ": objects left behind";
        EXPECT_EQ(hh.runtime.sched.liveTaskCount(), 0u) << what << ": a task outlived the popup";
        EXPECT_EQ(hh.runtime.sound().played(), std::vector<std::string>{kClick}) << what;
    }
}

// ---- What lies beneath -------------------------------------------------------------------------------

/// The screen a popup opens over in play, opened for real (no stand-ins) before the popup.
struct Beneath {
    const char* row;  // a row of popups() with a tap beside the box
    std::function<void(Harness&)> open;
};

void store(Harness& h) {
    h.host.disableStoreTutorial();
    h.host.loadMenu("shop_menu");
}
void venueMap(Harness& h) { h.host.loadMenu("venue_select"); }
void powerUpSummary(Harness& h) { h.start("PowerUpSummary", {0.0, 0.0}); }

const std::vector<Beneath>& beneath() {
    static const std::vector<Beneath> rows = {
        {"VenuePopup (free venue)", venueMap},
        {"NoMoneyPrompt", store},
        {"NoGoldMoneyPrompt", store},
        {"QuitGamePrompt", [](Harness& h) { h.start("PauseMenu"); }},
        {"ObjectiveItemInfo", [](Harness& h) { h.host.showObjectiveSummary({0.0, 0.0}); }},
        {"PowerUpItemInfo", powerUpSummary},
        {"PopupPowerupInfo", powerUpSummary},
        {"StorePurchasePopup (a 400-gold hat)", store},
        {"ConvertPlatinumPopup", store},
        {"BuyPremiumPopup", store},
        {"PopupCurrencyInfo", store},
        {"PopupStatInfo", store},
        {"StoreEquipmentInfo", store},
        {"StoreItemInfo", store},
        {"HelpScreen", venueMap},
    };
    return rows;
}

bool within(const Scene& scene, ObjectId object, ObjectId ancestor) {
    for (ObjectId o = object; o; o = scene.parent(o))
        if (o == ancestor) return true;
    return false;
}

/// Every zone that takes a touch somewhere on the screen, each at the point of a fine grid nearest its centre
/// where it does.
std::vector<Vec2> controlPoints(Harness& h) {
    const Scene& scene = h.runtime.scene;
    const float step = 4 * float(h.host.menuScale());
    std::map<std::pair<uint32_t, uint32_t>, std::pair<float, Vec2>> nearest;  // zone -> distance², point
    for (float y = step / 2; y < float(h.runtime.height()); y += step)
        for (float x = step / 2; x < float(h.runtime.width()); x += step) {
            const ZoneId z = scene.zoneAt(x, y);
            if (!z.gen) continue;
            const Rect r = scene.zoneRect(z);
            const float dx = x - (r.x + r.w / 2), dy = y - (r.y + r.h / 2);
            auto [it, added] = nearest.try_emplace({z.index, z.gen}, dx * dx + dy * dy, Vec2{x, y});
            if (!added && dx * dx + dy * dy < it->second.first) it->second = {dx * dx + dy * dy, Vec2{x, y}};
        }
    std::vector<Vec2> points;
    for (auto& [zone, found] : nearest) points.push_back(found.second);
    return points;
}

TEST_P(PopupContract, ATapAtAnyOtherControlOfTheScreenBeneathDoesWhatATapBesideTheBoxDoes) {
    for (const Beneath& b : beneath()) {
        const auto row = std::find_if(popups().begin(), popups().end(), [&](const PopupRow& r) { return r.name == std::string(b.row); });
        ASSERT_NE(row, popups().end()) << b.row;
        const auto beside = std::find_if(row->taps.begin(), row->taps.end(), [](const Tap& t) { return t.control.name == "beside the box"; });
        ASSERT_NE(beside, row->taps.end()) << b.row;
        const bool closes = beside->closing.goneAt >= 0;
        std::vector<Vec2> points;
        // The screen beneath at rest, then the popup open over it at rest.
        auto openBoth = [&] {
            h_.reset();
            h_.emplace(480 * GetParam(), 320 * GetParam());
            if (beside->given) beside->given(h());
            b.open(h());
            h().runSeconds(3);
            points = controlPoints(h());
            row->open(h());
            h().runSeconds(1);
            h().host.clearCalls();
            h().runtime.console.clear();
            h().runtime.sound().clearPlayed();
        };
        openBoth();
        ASSERT_GT(points.size(), 1u) << b.row << ": no screen beneath";
        int tapped = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (closes && tapped > 0) openBoth();
            Harness& hh = h();
            Scene& scene = hh.runtime.scene;
            const Vec2 at = points[i];
            const std::string what = fmt::format("{} over its screen, a tap at ({}, {}) (scale {})", b.row, at.x, at.y, GetParam());
            const ObjectId root = hh.find(row->rootTag);
            ASSERT_TRUE(root) << what << ": the popup is not open";
            const Zone* taker = scene.zone(scene.zoneAt(at.x, at.y));
            ASSERT_TRUE(taker) << what << ": no zone takes it";
            // One of the popup's own buttons lies over this control: it is the popup's to take.
            if (taker->owner != root && within(scene, taker->owner, root) && !scene.graphics(taker->owner).empty()) continue;
            EXPECT_TRUE(within(scene, taker->owner, root)) << what << ": taken at priority " << taker->priority << " beneath the popup";
            ++tapped;
            hh.tapAt(at.x, at.y);
            hh.runSeconds(1);
            EXPECT_EQ(hh.host.calls(), beside->calls) << what;
            EXPECT_EQ(hh.runtime.console.lines(), beside->console) << what;
            EXPECT_EQ(hh.runtime.sound().played(), beside->sounds) << what;
            EXPECT_EQ(bool(hh.find(row->rootTag)), !closes) << what;
            hh.host.clearCalls();
            hh.runtime.console.clear();
            hh.runtime.sound().clearPlayed();
        }
        EXPECT_GT(tapped, 0) << b.row;
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScale, PopupContract, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("x{}", info.param); });

}  // namespace
}  // namespace kap::test
