/*
 * Turns a PopupLook into a popup on screen, runs its opening, and takes it away again. build()
 * makes the objects, background, box, controls and zones, lets content() add the rest, then brings
 * the touch zones forward; open() unfolds the root and switches on the zones held back until then.
 * close() hands the objects still alive to the look's closing task, one of the closings functions
 * or a popup's own, and then does the follow-up work. The closing flag, roots and serial are
 * shared between overlapping closes, so that one folds the popup while the others wait for it.
 */
#include "scripts/widgets/PopupFrame.h"

#include <algorithm>
#include <limits>

#include "scripts/widgets/ActionHelper.h"

namespace kap {

namespace looks {
PopupLook prompt(std::string tag, int base) {
    PopupLook l;
    l.tag = std::move(tag);
    l.base = base;
    // The constructor makes the objects through init(); build() reuses them for as long as the
    // root is alive.
    l.made = Made::AtLoad;
    l.textOnRoot = true;
    l.box.frame = art::sprite_menu::box_medium;
    l.closing = closings::shrink;
    l.after.resumeFlag = true;
    return l;
}

// Sets only the names, the base and the background's layer; the caller adjusts the remaining
// defaults, as the help page does with its closing.
PopupLook panel(std::string tag, int base, Layer fadedLayer) {
    PopupLook l;
    l.tag = std::move(tag);
    l.base = base;
    l.faded = "FadedBG";
    l.fadedLayer = fadedLayer;
    return l;
}
}  // namespace looks

namespace closings {
// Callers pass empty ids for objects never made or already gone, so this relies on Scene::destroy
// accepting them.
void destroy(std::initializer_list<ObjectId> objects) {
    for (ObjectId o : objects) rt().scene.destroy(o);
}

// The change is relative: an unfolded root has x scale 1, so -1 brings it to 0 while the height
// stays.
ActionId foldRoot(const PopupObjects& found, double seconds) {
    return rt().actions.scaleBy(found.root, -1, 0, seconds, Ease::QuadIn);
}

// Both fades last equally long, so waiting for the returned text fade covers the currency row too.
ActionId fadeTexts(const PopupObjects& found, double seconds) {
    auto& actions = rt().actions;
    if (found.currency) actions.alphaBy(found.currency, -1, seconds, Ease::QuadIn);
    return actions.alphaBy(found.text, -1, seconds, Ease::QuadIn);
}

Task now(const PopupObjects& found, bool) {
    destroy({found.text, found.faded, found.root});
    co_return;
}

Task shrink(const PopupObjects& found, bool animate) {
    if (animate) co_await waitForAction(foldRoot(found, 0.25));
    destroy({found.text, found.faded, found.root});
}

// The background goes as soon as the texts have faded, so the box folds over the uncovered screen.
// Animated, this takes 0.1 + 0.25 = 0.35 seconds; otherwise everything goes at once.
Task fadeThenShrink(const PopupObjects& found, bool animate) {
    if (animate) co_await waitForAction(fadeTexts(found, 0.1));
    destroy({found.faded});
    if (animate) co_await waitForAction(foldRoot(found, 0.25));
    destroy({found.text, found.root});
}

// The two tweens run one after the other here as well, but the background stays until the box has
// folded.
Task fadeAndShrink(const PopupObjects& found, bool animate) {
    if (animate) {
        co_await waitForAction(fadeTexts(found, 0.1));
        co_await waitForAction(foldRoot(found, 0.25));
    }
    destroy({found.text, found.faded, found.root});
}
}  // namespace closings

// The base is initialised before look_, so the routine name is read before the look is moved from.
PopupFrame::PopupFrame(PopupLook look) : Screen(look.routine), look_(std::move(look)) { init(); }

// The look is computed from context(), which needs the Screen base to exist, so the routine name
// can only be set afterwards.
PopupFrame::PopupFrame(LookFor lookFor) : look_(lookFor(context())) {
    setRoutineName(look_.routine);
    init();
}

void PopupFrame::init() {
    if (look_.currencyRow) {
        // The row shows these stored amounts when it is built; later changes reach it through
        // refreshCurrency().
        shownGold_ = CurrencyRow::shownGold(host);
        shownPlatinum_ = CurrencyRow::shownPlatinum(host);
    }
    if (look_.made == Made::AtLoad) createObjects();
}

Vec2 PopupFrame::frameSize(art::Frame frame) {
    const AtlasFrame* f = rt().assets.frame(frame.sheet, frame.name);
    return f ? Vec2{float(f->frameW), float(f->frameH)} : Vec2{};
}

void PopupFrame::createObjects() {
    auto& scene = runtime.scene;
    // One instance shows one popup: a page shown again replaces the previous one.
    closings::destroy({text_, faded_, root_});
    root_ = scene.create(look_.tag);
    scene.setPosition(root_, {W / 2, H / 2});
    // startUnfold() adds 1 to the x scale, so the root has to start at 0 to end at its full width.
    scene.setScale(root_, {0, 1});
    const std::string textTag = look_.tag + "Text";
    if (look_.textOnRoot) {
        text_ = scene.create(textTag, root_);
    } else {
        text_ = scene.create(textTag);
        scene.setPosition(text_, {W / 2, H / 2});
    }
    // The old id still counts as set after its object is destroyed, and build() would add a
    // background to it.
    faded_ = {};
    if (!look_.faded.empty()) {
        faded_ = scene.create(look_.faded);
        scene.setPosition(faded_, {W / 2, H / 2});
    }
}

// Default priorities count down from the base, lower being in front: with base 20 the background
// and swallow zone get 20, the box and outside-tap zone 19, the close button, texts and buttons
// 18.
void PopupFrame::build() {
    auto& scene = runtime.scene;
    const int base = look_.base;
    // Objects made at load serve the first showing; a close destroys them, so the next showing
    // makes new ones.
    if (look_.made == Made::InShow || !scene.alive(root_)) createObjects();

    if (faded_) {
        GraphicId image = scene.addImage(faded_, art::image::menu_bg_background,
                                         {.layer = look_.fadedLayer, .priority = look_.fadedPriority.value_or(base), .alpha = 200});
        // Each axis on its own, so that the image covers a screen of any aspect.
        Vec2 size = scene.naturalSize(image);
        if (size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});
    }

    GraphicId box;
    const PopupBox& b = look_.box;
    if (b.frame || !b.image.empty()) {
        GraphicStyle st{.layer = Layer::POPUP, .priority = b.priority.value_or(base - 1), .scale = b.scale.value_or(u.scale())};
        box = b.frame ? addFrame(root_, *b.frame, st) : scene.addImage(root_, b.image, st);
    }

    closeButton_.reset();
    const PopupClose& close = look_.close;
    if (close.place != PopupClose::Place::None) {
        // The y axis points down, so the top edge is minus half the box height: a box 300 high at
        // s = 1 gives -150, and close.d moves the button down from there.
        Vec2 at = close.place == PopupClose::Place::FromTop ? Vec2{u(-175), -scene.naturalSize(box).y * s / 2 + u(close.d)}
                                                            : close.position;
        ButtonPtr button = Button::create(art::sprite_menu::btn_close, {.layer = Layer::POPUP,
                                           .priority = close.priority.value_or(base - 2), .parent = root_, .at = at,
                                           .scale = close.scale.value_or(s)});
        closeButton_ = button;
        button->onTouchUp = [self = self<PopupFrame>()]() -> Task {
            // Set before hide(), because close() reads the flag at its end to decide whether to
            // resume the game.
            if (self->look_.close.resumes) self->resume = true;
            co_await self->hide();
        };
    }

    swallowZone_ = {};
    if (look_.swallow.when != PopupSwallow::When::Never) {
        swallowZone_ = scene.addZone(root_, W, H, look_.swallow.priority.value_or(base));
        scene.setZoneEnabled(swallowZone_, look_.swallow.when != PopupSwallow::When::AfterOpening);
    }
    tapOutside_.reset();
    if (look_.tapOutside) {
        ButtonPtr zone = Button::zone({.layer = Layer::POPUP, .priority = look_.tapOutside->priority.value_or(base - 1),
                                       .parent = root_, .size = {W, H}});
        // The delay counts after a press, not before the first: setSpamDelay starts the counter
        // full, so one frame update readies the zone, while after a press a delay of 25 takes 26
        // updates.
        if (look_.tapOutside->spamDelay > 0) zone->setSpamDelay(look_.tapOutside->spamDelay);
        // Off while the popup opens: the second tap of a double tap that opened it must not close it.
        scene.setZoneEnabled(zone->touch, false);
        tapOutside_ = zone;
        zone->onTouchUp = [self = self<PopupFrame>()]() -> Task { co_await self->hide(); };
    }

    content();

    currency_ = {};
    if (look_.currencyRow) addCurrencyRow();
    // Has to follow content() and the currency row, since zones added later keep the priority they
    // were given.
    bringZonesToFront();

    if (!look_.textOnRoot) scene.setPosition(text_, {W / 2, H / 2});
    // open() raises the alpha by 1 over textFade. With a fade of 0 it never does, so the text must
    // stay visible from the start.
    if (look_.opening.textFade > 0) scene.setAlpha(text_, 0);
    if (look_.made == Made::InShow) {
        scene.setPosition(root_, {W / 2, H / 2});
        scene.setScale(root_, {0, 1});
    }
}

namespace {
// Walks the whole subtree, because each button keeps its zone on an object of its own.
void collectZones(const Scene& scene, ObjectId object, std::vector<ZoneId>& out) {
    for (ZoneId z : scene.zones(object)) out.push_back(z);
    for (ObjectId child : scene.children(object)) collectZones(scene, child, out);
}
}  // namespace

// Touches go to the lowest priority number whatever the layer, so a screen beneath with buttons in front
// of the popup's base would take taps beside the box, or on it. The popup's zones move together, keeping
// their order, to just in front of every zone there is; a popup with nothing in front of it keeps its own.
void PopupFrame::bringZonesToFront() {
    // Example: own zones at 38 to 40 and another at 37 give a shift of 37 - 1 - 40 = -4, so they
    // move to 34 to 36. Only zones move; the graphics keep their priorities.
    auto& scene = runtime.scene;
    std::vector<ZoneId> own;
    for (ObjectId o : {root_, text_, faded_}) collectZones(scene, o, own);
    if (own.empty()) return;
    int ownBack = std::numeric_limits<int>::min();
    for (ZoneId z : own) ownBack = std::max(ownBack, scene.zone(z)->priority);
    // With no other zones this stays at the maximum, and the test below leaves the popup's
    // priorities alone.
    int othersFront = std::numeric_limits<int>::max();
    for (ZoneId z : scene.zones()) {
        const int priority = scene.zone(z)->priority;
        // A screen's leaving zone stays in front of everything, a popup opened meanwhile included.
        if (priority == kLeavingBlockerPriority || std::find(own.begin(), own.end(), z) != own.end()) continue;
        othersFront = std::min(othersFront, priority);
    }
    // A tie still moves the zones, by -1, so that the order does not hang on which zone was made
    // last.
    if (othersFront > ownBack) return;
    const int shift = othersFront - 1 - ownBack;
    for (ZoneId z : own) scene.setZonePriority(z, scene.zone(z)->priority + shift);
}

void PopupFrame::addCurrencyRow() {
    row_ = CurrencyRow::create(root_, {-W / 2 + u(30), H / 2 - u(30)}, Layer::POPUP, look_.currencyPriority.value_or(look_.base - 2),
                               s, host.getDescriptionFont(), shownGold_, shownPlatinum_);
    currency_ = row_.object;
    // Invisible until open() fades it in after the unfold.
    runtime.scene.setAlpha(currency_, 0);
}

void PopupFrame::refreshCurrency() {
    shownGold_ = CurrencyRow::shownGold(host);
    shownPlatinum_ = CurrencyRow::shownPlatinum(host);
    row_.show(shownGold_, shownPlatinum_);
}

// currency_ is set by build(), so asking for listeners before that adds none.
void PopupFrame::frameListeners(Listeners& add) {
    if (currency_) add.push_back(on<&PopupFrame::onCurrency>(host.gameReceiver(), this));
}

Task PopupFrame::show() {
    build();
    co_await open();
}

Task PopupFrame::run() {
    co_await show();
    // close() ends the routine by its name, so a popup without one does not start listening here.
    // One killed during its opening does not either.
    if (!routineName().empty() && look_.listens && !killed()) co_await listen();
}

// The currency fade is started but not waited for, so it runs beside the text fade. The help page
// calls build() and startUnfold() directly, and none of the later steps here happen for it.
Task PopupFrame::open() {
    auto& actions = runtime.actions;
    const PopupOpening& o = look_.opening;
    co_await waitForAction(startUnfold());
    if (currency_) actions.alphaBy(currency_, 1, o.currencyFade, Ease::BackOut);
    if (o.textFade > 0) co_await waitForAction(actions.alphaBy(text_, 1, o.textFade, Ease::QuadOut));
    if (look_.swallow.when != PopupSwallow::When::Always) runtime.scene.setZoneEnabled(swallowZone_, true);
    if (ButtonPtr zone = tapOutside_.lock()) runtime.scene.setZoneEnabled(zone->touch, true);
}

ActionId PopupFrame::startUnfold() { return runtime.actions.scaleBy(root_, 1, 0, look_.opening.unfold, Ease::BackOut); }

namespace {
// Clears the closing flag when the closing hide ends, or when its frame is destroyed before (its objects
// went, and the tween it waited for with them); a later closing has its own serial and stays set.
struct ClosingGuard {
    uint32_t serial;
    uint32_t* current;
    bool* closing;
    ~ClosingGuard() {
        // If closing 1 is cut off and its frame goes after closing 2 has begun, the serial is
        // already 2, so the flag belonging to closing 2 is left set.
        if (*current == serial) *closing = false;
    }
};
}  // namespace

Task PopupFrame::close(bool animate) {
    auto& scene = runtime.scene;
    // Holds the popup until this task ends; the guard below points into its members and is
    // destroyed before this is.
    auto keep = self<PopupFrame>();
    if (closing_) {
        // Another hide is folding this popup: wait for it, and leave the requests to it.
        const ObjectId folding = closingRoot_;
        while (closing_ && closingRoot_ == folding && scene.alive(folding)) co_await wait(onAny<MsgFrameUpdate>(kFrameReceiver));
        // That hide finished and did the follow-up work, so repeating it here would resume the
        // game or kill the routine twice.
        if (closedRoot_ == folding) co_return;
        // That closing was cut off (its objects destroyed, or the popup shown again): close what is here now.
    }
    const PopupObjects found{scene.alive(root_) ? root_ : ObjectId{}, scene.alive(text_) ? text_ : ObjectId{},
                             scene.alive(faded_) ? faded_ : ObjectId{}, scene.alive(currency_) ? currency_ : ObjectId{}};
    // When the root is already gone, the closing, the messages and closed() are skipped, but the
    // resume and the kill below still run.
    if (found.root) {
        closing_ = true;
        closingRoot_ = found.root;
        ClosingGuard guard{++closingSerial_, &closingSerial_, &closing_};
        // Nothing reacts to a touch while the popup folds: the first way out taken is the one carried out.
        LeavingGuard leaving = beginLeaving();
        co_await look_.closing(found, animate);
        leaving.release();
        // Recorded only when the closing ran to its end; this is how a waiting hide tells a
        // finished closing from one cut off.
        closedRoot_ = found.root;
        closing_ = false;
        if (look_.after.continueMessage) host.sendContinueGame();
        if (look_.after.storeKill) host.killStoreRoutine();
        // Runs with the flag cleared and touches released, so a handler can wait or show the popup
        // again, as the help page's onClose may.
        co_await closed();
    }
    if (look_.after.resumeFlag && resume) host.resumeGame();
    if (!routineName().empty()) host.killCoroutine(routineName());
}

// Texts hang on text_, so they fade with it; buttons and pictures hang on the root and only fold.
GraphicId PopupFrame::addText(const std::string& str, Vec2 at, const TextStyle& style, std::optional<int> priority) {
    return runtime.scene.addText(text_, str, style,
                                 {.layer = Layer::POPUP, .priority = priority.value_or(look_.base - 2), .offset = at});
}

GraphicId PopupFrame::message(const std::string& key, float y, float wrap) {
    return addText(text(key), u(0, y), descriptionStyle(0.5f * s, u(wrap)));
}

TextStyle PopupFrame::descriptionStyle(float scale, float wrap) {
    return TextStyle{.font = "vorlan_font_description", .scale = scale, .align = TextAlign::Centre, .wrapWidth = wrap};
}

ButtonPtr PopupFrame::addButton(art::Frame frame, Vec2 at, const std::string& tag, const std::string& labelKey,
                                std::optional<int> priority) {
    ButtonPtr b = Button::create(frame, {.layer = Layer::POPUP,
                                  .priority = priority.value_or(look_.base - 2), .parent = root_, .at = at, .scale = s});
    runtime.scene.setTag(b->gameobject, tag);
    if (!labelKey.empty()) b->setText(text(labelKey));
    return b;
}

// A given handler replaces the closing one entirely, so it has to call hide() itself if the popup
// should go.
void PopupFrame::yesNo(std::function<Task()> onYes, std::function<Task()> onNo) {
    auto closes = [self = self<PopupFrame>()]() -> Task { co_await self->hide(); };
    addButton(art::sprite_menu::btn_green, u(-60, 25), "buttonYes", "MAIN_YES")->onTouchUp = onYes ? std::move(onYes) : closes;
    addButton(art::sprite_menu::btn_red, u(60, 25), "buttonNo", "MAIN_NO")->onTouchUp = onNo ? std::move(onNo) : closes;
}

ButtonPtr PopupFrame::priceButton(bool platinum, double price, Vec2 at, const std::string& tag, std::optional<int> priority) {
    // With base 20 the button is at 18, its label at 17 and the coin at 16, in front of both. A
    // priority passed in moves only the button and label.
    addPicture(platinum ? art::sprite_menu::coin_platinum : art::sprite_menu::coin_gold, {at.x - u(45), at.y}, s, look_.base - 4);
    // The price digits are no key, so they come back from the lookup as they are.
    return addButton(art::sprite_menu::btn_green, at, tag, formatNumber(price), priority);
}

GraphicId PopupFrame::addPicture(art::Frame frame, Vec2 at, float scale, int priority) {
    return addFrame(root_, frame, {.layer = Layer::POPUP, .priority = priority, .scale = {scale, scale}, .offset = at});
}

}  // namespace kap
