#pragma once
// The frame most popups share: a box at the screen centre over a darkened, touch-swallowing background,
// unfolding sideways from a vertical line and folding back into it, with the texts fading in after the
// unfold and out before the fold; and the currency row in the bottom-left corner.
//
// A popup derives from PopupFrame, starts from a preset look and changes what differs, and adds its own
// content in `content()` from the pieces below:
//
//     class NoMoneyPrompt final : public PopupFrame {
//     public:
//         static ModuleSpec spec();                    // name, opener, arguments, sample
//         explicit NoMoneyPrompt(const Args& a) : PopupFrame(look()) {}
//     private:
//         static PopupLook look() {
//             PopupLook l = looks::prompt("NoMoneyPrompt");   // made at load, box_medium, base 30, shrink
//             l.faded = "FadedBG_nomoney";
//             l.close = PopupClose::fromTop(10, 1.0f);
//             return l;
//         }
//         void content() override { message("NOT_ENOUGH_MONEY"); yesNo(...); }
//     };
//     KAP_SCREEN(NoMoneyPrompt);
//
// Everything else is the frame's: building (root, text object, faded background, box, close button,
// swallowing zone, tap-outside zone, currency row), the opening, the closing by the look's closing
// function, the after-closing requests (continue message, store kill, resume flag, kill by name), the
// listening wait (currency refresh, the popup's listeners, the kill entry last) and the guard that a
// popup closes once however many buttons are tapped during its fold.
//
// Life of a popup:
//
//   made        root folded at scale (0, 1) (Made::AtLoad: by the constructor; else by build)
//   opening     root unfolds; then the currency row and the texts fade in; buttons already work, a tap
//               outside waits for the opening to end
//   open        with a routine name: listening until MsgKillCoroutine names it
//   closing     by hide, from a button's task; a hide during the fold joins it and adds nothing
//   destroyed   then: continue message, store kill (both only when found), resume flag, kill by name
//
// hide acts on the objects this instance made, kept as handles, so another popup whose objects carry the
// same tags is never touched.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scripts/ui/CurrencyRow.h"
#include "scripts/ui/Screen.h"
#include "scripts/widgets/Button.h"

namespace kap {

class PopupFrame;

/// What hide found of the popup; any may be gone.
struct PopupObjects {
    ObjectId root, text, faded, currency;
};

/// A closing: animates (when `animate`) and destroys what was found. The frame makes the requests after.
using Closing = Task (*)(const PopupObjects& found, bool animate);

/// The closings popups share, and the steps a popup's own closing is made of. They are plain functions
/// with no screen at hand, so they reach the scene through rt().
namespace closings {
/// Everything destroyed at once.
Task now(const PopupObjects& found, bool animate);
/// The root folds in 0.25 s (quadratic ease-in); then everything goes.
Task shrink(const PopupObjects& found, bool animate);
/// Texts fade in 0.1 s, the faded background goes, the root folds in 0.25 s, the rest goes.
Task fadeThenShrink(const PopupObjects& found, bool animate);
/// As fadeThenShrink, but the faded background stays until the fold has ended.
Task fadeAndShrink(const PopupObjects& found, bool animate);

/// The root's scale by (−1, 0) with quadratic ease-in.
ActionId foldRoot(const PopupObjects& found, double seconds);
/// Text object (and currency row) alpha by −1 with quadratic ease-in; returns the text's tween.
ActionId fadeTexts(const PopupObjects& found, double seconds);
void destroy(std::initializer_list<ObjectId> objects);
}  // namespace closings

enum class Made : uint8_t { InShow, AtLoad };

/// The box: a frame (art::sprite_menu::box_small, box_medium, box_large) or an image, centred on the
/// root at priority base − 1.
struct PopupBox {
    std::optional<art::Frame> frame;  // none (and no image): no box
    std::string image;                // an image in place of a frame (art::image::menu_store_info_popup)
    std::optional<Vec2> scale;      // default (s, s)
    std::optional<int> priority;    // default base − 1
};

/// The close button ("btn_close") on the root at priority base − 2; its tap calls hide.
struct PopupClose {
    enum class Place : uint8_t { None, FromTop, At };
    Place place = Place::None;
    float d = 0;                  // FromTop: at (−175·s, −(box height)·s/2 + d·s)
    Vec2 position;                // At: the popup's own position on the root
    std::optional<float> scale;   // default s
    std::optional<int> priority;  // default base − 2
    bool resumes = false;         // the tap sets the resume flag before hide

    static PopupClose none() { return {}; }
    static PopupClose fromTop(float d, std::optional<float> scale = {}) { return {Place::FromTop, d, {}, scale}; }
    static PopupClose at(Vec2 position, std::optional<float> scale = {}) { return {Place::At, 0, position, scale}; }
};

/// The full-screen zone that takes every touch the popup's buttons miss, whatever lies beneath: when a
/// screen beneath has zones in front of the popup's, the popup's zones all move in front of them.
struct PopupSwallow {
    enum class When : uint8_t { Always, AfterOpening, ReEnabledAfterOpening, Never };
    When when = When::Always;     // AfterOpening: disabled while the popup opens
    std::optional<int> priority;  // default base
};

/// A W × H zone button: a tap that no button takes calls hide, once the popup has opened.
struct PopupTapOutside {
    std::optional<int> priority;  // default base − 1
    int spamDelay = 0;
};

struct PopupOpening {
    double unfold = 0.45;        // root scale by (+1, 0), back ease-out
    double textFade = 0.15;      // text object alpha by +1, quadratic ease-out; 0: the text is not faded
    double currencyFade = 0.45;  // currency row alpha by +1, back ease-out, after the unfold, not waited for
};

/// Requests hide makes once the popup is gone.
struct AfterClosing {
    bool continueMessage = false;  // MsgContinueGame, when the popup was found
    bool storeKill = false;        // killStoreRoutine, when the popup was found
    bool resumeFlag = false;       // resumeGame when the popup's `resume` was set
};

/// Everything the frame needs to know of a popup. Start from a preset in `looks`.
struct PopupLook {
    std::string tag;                 // the root's; the text object's is tag + "Text"
    int base = 0;
    Made made = Made::InShow;
    bool textOnRoot = false;         // the text object on the root; else alone at the screen centre
    std::string faded;               // the faded background's tag; empty: none
    Layer fadedLayer = Layer::POPUP;
    std::optional<int> fadedPriority;  // default base
    PopupBox box;
    PopupClose close;
    PopupSwallow swallow;
    std::optional<PopupTapOutside> tapOutside;
    PopupOpening opening;
    Closing closing = closings::now;
    AfterClosing after;
    std::string routine;             // kill by name: the listening wait, and hide ends with killCoroutine
    bool listens = true;             // with a routine: show ends with the listening wait
    bool currencyRow = false;
    std::optional<int> currencyPriority;  // default base − 2
};

namespace looks {
/// A question over play or a menu, made at load: text on the root, "box_medium", base 30, shrinking,
/// resuming play on close only when a button set the resume flag.
PopupLook prompt(std::string tag, int base = 30);
/// A popup made in show with its texts alone at the centre and a "FadedBG" on `fadedLayer`.
PopupLook panel(std::string tag, int base, Layer fadedLayer = Layer::POPUP);
}  // namespace looks

class PopupFrame : public Screen {
public:
    explicit PopupFrame(PopupLook look);
    /// A look that depends on the screen's context (a box sized by the menu scale).
    using LookFor = PopupLook (*)(const ScreenContext&);
    explicit PopupFrame(LookFor lookFor);

    /// Builds and opens the popup.
    Task show() override;
    /// show, then with a routine name (and `listens`) the listening wait.
    Task run() override;
    /// Closes the popup with its closing animation (`close(false)` without it).
    Task hide() override { return close(true); }
    /// Closes the popup by its closing, then makes the after-closing requests.
    Task close(bool animate) override;

    // The steps of show, for popups that run them themselves.
    void build();
    virtual Task open();
    /// Starts the root's unfold and returns its tween.
    ActionId startUnfold();

    /// Re-reads the shown totals and writes them into the currency row.
    void refreshCurrency();
    double shownGoldTotal() const { return shownGold_; }
    double shownPlatinumTotal() const { return shownPlatinum_; }

    ObjectId root() const { return root_; }
    ObjectId textObject() const { return text_; }
    ObjectId fadedBackground() const { return faded_; }
    ObjectId currencyRowObject() const { return currency_; }
    /// The close button, while it exists.
    ButtonPtr closeButton() const { return closeButton_.lock(); }
    const PopupLook& look() const { return look_; }

    /// The module-level resume flag.
    bool resume = false;

    /// Natural size of a frame (0 when missing), for popups that place by it.
    static Vec2 frameSize(art::Frame frame);

protected:
    /// The popup's own texts, buttons and pictures; the root, text object and box exist.
    virtual void content() {}
    /// After a hide that found and closed the popup, before the resume request and the kill by name.
    virtual Task closed() { co_return; }

    // Content pieces; everything on layer "POPUP", priorities from the base.
    /// A text on the text object, centred at `at`, at priority base − 2 unless given.
    GraphicId addText(const std::string& str, Vec2 at, const TextStyle& style, std::optional<int> priority = {});
    /// A localized message in the description font at 0.5·s, centred at (0, y·s), wrapped at wrap·s
    /// (by default 30 units clear of each side of the prompt's box, 360 wide).
    GraphicId message(const std::string& key, float y = -35, float wrap = 300);
    /// The description font, centre-aligned, at `scale`, wrapped at `wrap` (screen pixels; 0 none).
    static TextStyle descriptionStyle(float scale, float wrap);
    /// A button on the root at base − 2, tagged, labelled with a key's text, scale s.
    ButtonPtr addButton(art::Frame frame, Vec2 at, const std::string& tag, const std::string& labelKey,
                        std::optional<int> priority = {});
    /// The yes/no row: "buttonYes" (green, "MAIN_YES") at (−60·s, 25·s) and "buttonNo" (red, "MAIN_NO") at
    /// (60·s, 25·s). A handler left empty closes the popup.
    void yesNo(std::function<Task()> onYes, std::function<Task()> onNo = {});
    /// A price: a coin picture 45·s left of a green button labelled with the price, the coin at base − 4.
    ButtonPtr priceButton(bool platinum, double price, Vec2 at, const std::string& tag, std::optional<int> priority = {});
    /// A frame on the root.
    GraphicId addPicture(art::Frame frame, Vec2 at, float scale, int priority);

private:
    void frameListeners(Listeners& add) override;
    void onCurrency(const MsgUpdateStoreCurrency&) { refreshCurrency(); }
    void init();
    void createObjects();
    void addCurrencyRow();
    void bringZonesToFront();

    PopupLook look_;
    ObjectId root_, text_, faded_, currency_;
    CurrencyRow row_;
    ZoneId swallowZone_;
    // Weak: each button lives in its input task, and its handler holds this popup.
    std::weak_ptr<Button> closeButton_, tapOutside_;
    double shownGold_ = 0, shownPlatinum_ = 0;
    // The closing under way: a hide that comes meanwhile joins it. Cleared by a guard in the closing
    // hide's frame, so a closing cut off with its objects never locks the popup.
    uint32_t closingSerial_ = 0;
    bool closing_ = false;
    ObjectId closingRoot_, closedRoot_;
};

}  // namespace kap
