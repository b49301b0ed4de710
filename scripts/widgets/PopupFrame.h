#pragma once
// The frame most popups share: a box at the screen centre over a darkened, touch-swallowing background,
// unfolding sideways from a vertical line and folding back into it, with the texts fading in after the
// unfold and out before the fold; and the currency row in the bottom-left corner.
//
// A popup derives from PopupFrame, fills a PopupParams (one assignment per row of its parameter table;
// a row left out keeps the default written beside it) and adds its own content in `content()`:
//
//     class QuitGamePrompt final : public PopupFrame {
//         QuitGamePrompt(const Args& a) : PopupFrame(frameParams()) {}  // at load: objects exist now
//         static PopupParams frameParams();                    // p.rootTag = ...; p.base = 30; ...
//         void content() override;                             // texts, buttons and their taps
//         Task closeOwn(const PopupObjects& found, bool animate) override;  // only for Closing::Own
//     };
//     Task module(Args a) { auto p = std::make_shared<QuitGamePrompt>(a); co_await p->show(); }
//
// How each kind of member uses it:
// - Objects created in show: PopupFrame creates root, text object and faded background in `build()`.
//   Popups built by a call (`new` of the purchase and conversion popups) are the same kind: their
//   constructor function makes the instance and awaits `show()`.
// - Objects created at load: Created::AtLoad; the constructor creates them (root at the centre at
//   scale (0, 1)), before the module body calls `show()`.
// - Text object attached to the root: TextPlacement::OnRoot (the default for AtLoad), else alone.
// - Faded background on another layer (the help page's on "HUD"): fadedLayer; none: fadedTag empty.
// - Box, close button, zones: their structs below. Every priority defaults to its place under the base
//   and can be set on its own (a box at the base itself, a swallowing zone at 400 behind everything);
//   the box may be an image or scaled per axis; the close button may sit at the popup's own position
//   (`frameHeight` gives the box height to place it by); the swallowing zone may stay disabled while
//   the popup opens; the tap-outside zone may have a spam delay. A row that depends on the popup's
//   data (a currency row only for a venue still to buy) is set in the params from that data.
// - Buttons' taps: the close button and the tap-outside zone call the frame's `hide()`. A close button
//   that sets the resume flag first uses `closeResumes`; one that does more after hide gets its
//   handler replaced in `content()` (`closeButton()->onTouchUp`). Work a closing must always do goes
//   in `closeOwn` or `closed()`, never in a wrapper around hide, so that every way out does it.
// - Opening variants: PopupOpening (unfold time, text fade time or no text fade); a show that returns
//   at once (the help page) calls `build()` and `startUnfold()`; a wholly different opening overrides
//   `open()`.
// - Closing: Shrink, FadeThenShrink, FadeAndShrink, None; Closing::Own calls the popup's `closeOwn`,
//   which animates and destroys, reusing the steps below (`shrinkRoot`, `fadeTexts`, `destroy`). The
//   frame still does the lookup, the already-gone case, overlapping hides and the after-closing
//   requests (continue message, store kill, resume flag, kill by name) for every variant. Work of the
//   popup's own that follows a closing (the help page's close handler) goes in `closed()`.
// - `animate`: every popup's `hide(animate)`; those whose hide takes no flag call `hide()`.
// - Listening wait: a routine name makes `show()` end with `listen()`. Its entries are the currency
//   row's MsgUpdateStoreCurrency refresh (when the row exists), then the popup's `listenEntries()`,
//   then, last, the MsgKillCoroutine entry. A popup that waits repeatedly (a countdown) loops on
//   `listeningWait()` itself, holding its own shared_ptr meanwhile, and reads `killed()`.
// - Currency row: currencyRow; the shown totals are read when the instance is made and refreshed by
//   `refreshCurrency()` (the listening wait does it on every currency update).
//
// hide acts on the objects this instance made, kept as handles (safe across tasks), so another popup
// whose objects carry the same tags is never touched. A hide that comes while a closing animation
// runs (a second button tapped during the fold) waits for that closing to end and adds nothing: the
// popup closes once and every after-closing request is made once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "scripts/widgets/Button.h"

namespace kap {

inline constexpr const char* kMenuSheet = "xml_resources/sprite_menu.xml";
inline constexpr const char* kIconSheet = "xml_resources/kp_icons.xml";
inline constexpr const char* kFadedBackgroundImage = "gfx/menu/bg/background";

enum class Created : uint8_t { InShow, AtLoad };
enum class TextPlacement : uint8_t { ByCreation, Alone, OnRoot };
enum class Closing : uint8_t { None, Shrink, FadeThenShrink, FadeAndShrink, Own };

/// The box: a frame of the menu sheet, or an image, centred on the root.
struct PopupBox {
    std::string frame;                // "box_small", "box_medium", "box_large"; empty: no box
    std::optional<Vec2> scale;        // default (s, s)
    std::string image;                // an image in place of a frame ("gfx/menu/store/info_popup")
    std::optional<int> priority;      // default base − 1
};

struct PopupCloseButton {
    enum class Place : uint8_t { None, FromTop, At };
    Place place = Place::None;
    float d = 0;                  // FromTop: at (−175·s, −(box height)·s/2 + d·s)
    Vec2 position;                // At: the popup's own position on the root
    float scale = 1;
    std::optional<int> priority;  // default base − 2
    bool closeResumes = false;    // the tap sets the resume flag before hide

    static PopupCloseButton none() { return {}; }
    static PopupCloseButton fromTop(float d, float scale) { return {Place::FromTop, d, {}, scale}; }
    static PopupCloseButton at(Vec2 position, float scale) { return {Place::At, 0, position, scale}; }
};

/// The full-screen zone that takes every touch the popup's buttons miss.
struct PopupSwallowZone {
    bool present = true;
    std::optional<int> priority;         // default base
    bool enabledWhileOpening = true;     // false: disabled until the opening has ended
    bool enableAfterOpening = false;     // enabled once more when the opening has ended
};

/// A W × H zone button: a tap that no button takes calls hide.
struct PopupTapOutside {
    bool present = false;
    std::optional<int> priority;  // default base − 1
    int spamDelay = 0;
};

struct PopupOpening {
    double unfold = 0.45;     // root scale by (+1, 0), back ease-out
    double textFade = 0.15;   // text object alpha by +1, quadratic ease-out; 0: the text is not faded
    double currencyFade = 0.45;  // currency row alpha by +1, back ease-out, after the unfold, not waited for
};

struct PopupParams {
    std::string rootTag;
    Created created = Created::InShow;
    std::string textTag;                             // default rootTag + "Text"
    TextPlacement textPlacement = TextPlacement::ByCreation;  // alone for InShow, on the root for AtLoad
    std::string fadedTag;                            // empty: no faded background
    Layer fadedLayer = Layer::POPUP;
    std::optional<int> fadedPriority;                // default base
    int base = 0;
    PopupBox box;
    PopupCloseButton closeButton;
    PopupSwallowZone swallow;
    PopupTapOutside tapOutside;
    PopupOpening opening;
    Closing closing = Closing::None;
    bool resumeFlag = false;        // hide ends with resumeGame when `resume` is set
    bool continueMessage = false;   // hide sends MsgContinueGame after destroying the popup
    std::string routineName;        // kill by name: hide ends with killCoroutine of it
    bool listens = true;            // with a routine name: show ends with the listening wait
    bool storeKill = false;         // hide asks killStoreRoutine after destroying the popup
    bool currencyRow = false;
    std::optional<int> currencyPriority;  // default base − 2
};

/// What hide found of the popup; any may be gone.
struct PopupObjects {
    ObjectId root, text, faded, currency;
};

class PopupFrame : public std::enable_shared_from_this<PopupFrame> {
public:
    explicit PopupFrame(PopupParams params);
    virtual ~PopupFrame() = default;
    PopupFrame(const PopupFrame&) = delete;
    PopupFrame& operator=(const PopupFrame&) = delete;

    /// Builds and opens the popup; with a routine name it then listens until killed by name.
    Task show();
    /// Closes the popup by its closing variant, then makes the after-closing requests.
    Task hide(bool animate = true);

    // The steps of show, for popups that run them themselves.
    void build();
    virtual Task open();
    /// Starts the root's unfold and returns its tween.
    ActionId startUnfold();
    Task listen();
    /// One listening wait: currency refresh, `own`, then the kill entry (last).
    Scheduler::WaitAwaiter listeningWait(std::vector<WaitEntry> own = {});
    bool killed() const { return killed_; }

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
    const PopupParams& params() const { return params_; }

    /// The module-level resume flag.
    bool resume = false;

    /// Natural height of a frame of the menu sheet (0 when missing), for popups that place by it.
    static float frameHeight(const std::string& frame);

protected:
    /// The popup's own texts, buttons and pictures; the root, text object and box exist.
    virtual void content() {}
    /// The popup's own listening entries, placed before the kill entry.
    virtual std::vector<WaitEntry> listenEntries() { return {}; }
    /// Closing::Own: animate (when `animate`) and destroy; runs only when the root was found.
    virtual Task closeOwn(const PopupObjects& found, bool animate);
    /// After a hide that found and closed the popup, before the resume request and the kill by name.
    virtual Task closed() { co_return; }

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    // Content helpers; everything on layer "POPUP".
    std::string text(const std::string& key) const { return game().getLocalizedText(key); }
    /// A text graphic on the text object, centred at `at`.
    GraphicId addText(const std::string& str, Vec2 at, const TextStyle& style, int priority);
    /// The description font, centre-aligned, at `scale`, wrapped at `wrap` (screen pixels; 0 none).
    static TextStyle descriptionStyle(float scale, float wrap);
    /// A button of the menu sheet on the root, with its object tagged and labelled with a key's text.
    ButtonPtr addButton(const std::string& frame, Vec2 at, int priority, const std::string& tag,
                        const std::string& labelKey, float scale);
    /// A frame of a sheet on the root.
    GraphicId addPicture(const std::string& sheet, const std::string& frame, Vec2 at, float scale, int priority);

    // Closing steps for closeOwn.
    ActionId shrinkRoot(const PopupObjects& found, double seconds);
    /// Text object (and currency row) alpha by −1, quadratic ease-in; returns the text's tween.
    ActionId fadeTexts(const PopupObjects& found, double seconds);
    void destroy(std::initializer_list<ObjectId> objects);

    const float s, W, H;

private:
    void createObjects();
    void addCurrencyRow();
    Task closeByVariant(const PopupObjects& found, bool animate);

    PopupParams params_;
    ObjectId root_, text_, faded_, currency_;
    GraphicId goldText_, platinumText_;
    ZoneId swallowZone_;
    // Weak: each button lives in its input task, and its handler holds this popup.
    std::weak_ptr<Button> closeButton_, tapOutside_;
    double shownGold_ = 0, shownPlatinum_ = 0;
    bool closing_ = false;
    bool killed_ = false;
};

}  // namespace kap
