#include "scripts/widgets/PopupFrame.h"

#include "scripts/widgets/ActionHelper.h"

namespace kap {

// Life of a popup:
//
//   made        root folded at scale (0, 1) (AtLoad: by the constructor; else by build)
//   opening     root unfolds; then the currency row and the texts fade in; buttons already work
//   open        with a routine name: listening until MsgKillCoroutine names it
//   closing     by hide, from a button's task; a second hide joins this one
//   destroyed   then: continue message, store kill (both only when found), resume flag, kill by name

PopupFrame::PopupFrame(PopupParams params)
    : s(float(game().menuScale())), W(float(rt().width())), H(float(rt().height())), params_(std::move(params)) {
    if (params_.textTag.empty()) params_.textTag = params_.rootTag + "Text";
    if (params_.textPlacement == TextPlacement::ByCreation)
        params_.textPlacement = params_.created == Created::AtLoad ? TextPlacement::OnRoot : TextPlacement::Alone;
    if (params_.currencyRow) {
        shownGold_ = game().getGoldCoins() - game().getGoldRewardCoinsEarned();
        shownPlatinum_ = game().getPlatinumCoins() - game().getPlatinumRewardCoinsEarned();
    }
    if (params_.created == Created::AtLoad) createObjects();
}

float PopupFrame::frameHeight(const std::string& frame) {
    const AtlasFrame* f = rt().assets.frame(kMenuSheet, frame);
    return f ? float(f->frameH) : 0.0f;
}

void PopupFrame::createObjects() {
    auto& scene = rt().scene;
    // One instance shows one popup: a page shown again replaces the previous one.
    destroy({text_, faded_, root_});
    root_ = scene.create(params_.rootTag);
    scene.setPosition(root_, {W / 2, H / 2});
    scene.setScale(root_, {0, 1});
    if (params_.textPlacement == TextPlacement::OnRoot) {
        text_ = scene.create(params_.textTag, root_);
    } else {
        text_ = scene.create(params_.textTag);
        scene.setPosition(text_, {W / 2, H / 2});
    }
    faded_ = {};
    if (!params_.fadedTag.empty()) {
        faded_ = scene.create(params_.fadedTag);
        scene.setPosition(faded_, {W / 2, H / 2});
    }
}

void PopupFrame::build() {
    auto& scene = rt().scene;
    const int base = params_.base;
    if (params_.created == Created::InShow || !scene.alive(root_)) createObjects();

    if (faded_) {
        GraphicStyle st;
        st.layer = params_.fadedLayer;
        st.priority = params_.fadedPriority.value_or(base);
        st.alpha = 200;
        GraphicId image = scene.addImage(faded_, kFadedBackgroundImage, st);
        // Each axis on its own, so that the image covers a screen of any aspect.
        Vec2 size = scene.naturalSize(image);
        if (size.x > 0 && size.y > 0) scene.setScale(faded_, {W / size.x, H / size.y});
    }

    GraphicId box;
    if (!params_.box.frame.empty() || !params_.box.image.empty()) {
        GraphicStyle st;
        st.layer = Layer::POPUP;
        st.priority = params_.box.priority.value_or(base - 1);
        st.scale = params_.box.scale.value_or(Vec2{s, s});
        box = params_.box.frame.empty() ? scene.addImage(root_, params_.box.image, st)
                                        : scene.addFrame(root_, kMenuSheet, params_.box.frame, st);
    }

    closeButton_.reset();
    const PopupCloseButton& close = params_.closeButton;
    if (close.place != PopupCloseButton::Place::None) {
        Vec2 at = close.position;
        if (close.place == PopupCloseButton::Place::FromTop)
            at = {-175 * s, -scene.naturalSize(box).y * s / 2 + close.d * s};
        ButtonPtr button = Button::create(kMenuSheet, "btn_close", "POPUP", close.priority.value_or(base - 2), root_,
                                          at.x, at.y, true, close.scale);
        closeButton_ = button;
        button->onTouchUp = [self = shared_from_this()]() -> Task {
            if (self->params_.closeButton.closeResumes) self->resume = true;
            co_await self->hide();
        };
    }

    swallowZone_ = {};
    if (params_.swallow.present) {
        swallowZone_ = scene.addZone(root_, W, H, params_.swallow.priority.value_or(base));
        scene.setZoneEnabled(swallowZone_, params_.swallow.enabledWhileOpening);
    }
    tapOutside_.reset();
    if (params_.tapOutside.present) {
        ButtonPtr zone = Button::zone("POPUP", params_.tapOutside.priority.value_or(base - 1), root_, 0, 0, W, H);
        if (params_.tapOutside.spamDelay > 0) zone->setSpamDelay(params_.tapOutside.spamDelay);
        tapOutside_ = zone;
        zone->onTouchUp = [self = shared_from_this()]() -> Task { co_await self->hide(); };
    }

    content();

    currency_ = {};
    if (params_.currencyRow) addCurrencyRow();

    if (params_.textPlacement == TextPlacement::Alone) scene.setPosition(text_, {W / 2, H / 2});
    if (params_.opening.textFade > 0) scene.setAlpha(text_, 0);
    if (params_.created == Created::InShow) {
        scene.setPosition(root_, {W / 2, H / 2});
        scene.setScale(root_, {0, 1});
    }
}

void PopupFrame::addCurrencyRow() {
    auto& scene = rt().scene;
    currency_ = scene.create("totalCoinObj", root_);
    scene.setPosition(currency_, {-W / 2 + 30 * s, H / 2 - 30 * s});
    scene.setAlpha(currency_, 0);
    GraphicStyle icon;
    icon.layer = Layer::POPUP;
    icon.priority = params_.currencyPriority.value_or(params_.base - 2);
    icon.scale = {0.7f * s, 0.7f * s};
    GraphicStyle total = icon;
    total.scale = {1, 1};
    total.anchor = {0, 0.5f};
    TextStyle font;
    font.font = game().getDescriptionFont();
    font.scale = s;
    font.align = TextAlign::Left;

    scene.addFrame(currency_, kIconSheet, "basic_currency_gold_coin_b", icon);
    total.offset = {25 * s, 0};
    goldText_ = scene.addText(currency_, formatNumber(shownGold_), font, total);
    icon.offset = {150 * s, 0};
    scene.addFrame(currency_, kIconSheet, "premium_currency_platinum_coin", icon);
    total.offset = {175 * s, 0};
    platinumText_ = scene.addText(currency_, formatNumber(shownPlatinum_), font, total);
}

void PopupFrame::refreshCurrency() {
    shownGold_ = game().getGoldCoins() - game().getGoldRewardCoinsEarned();
    shownPlatinum_ = game().getPlatinumCoins() - game().getPlatinumRewardCoinsEarned();
    // Both graphics are gone with the row; setText on a dead graphic does nothing.
    rt().scene.setText(goldText_, formatNumber(shownGold_));
    rt().scene.setText(platinumText_, formatNumber(shownPlatinum_));
}

Task PopupFrame::show() {
    build();
    co_await open();
    if (!params_.routineName.empty() && params_.listens) co_await listen();
}

Task PopupFrame::open() {
    auto& actions = rt().actions;
    const PopupOpening& o = params_.opening;
    co_await ActionHelper::waitForAction(startUnfold());
    if (currency_) actions.alphaBy(currency_, 1, o.currencyFade, Ease::BackOut);
    if (o.textFade > 0) co_await ActionHelper::waitForAction(actions.alphaBy(text_, 1, o.textFade, Ease::QuadOut));
    if (params_.swallow.enableAfterOpening || !params_.swallow.enabledWhileOpening)
        rt().scene.setZoneEnabled(swallowZone_, true);
}

ActionId PopupFrame::startUnfold() {
    return rt().actions.scaleBy(root_, 1, 0, params_.opening.unfold, Ease::BackOut);
}

Scheduler::WaitAwaiter PopupFrame::listeningWait(std::vector<WaitEntry> own) {
    std::vector<WaitEntry> entries;
    Receiver gameReceiver = game().gameReceiver();
    if (currency_)
        entries.push_back(on<MsgUpdateStoreCurrency>(gameReceiver, [this](const MsgUpdateStoreCurrency&) { refreshCurrency(); }));
    for (auto& e : own) entries.push_back(std::move(e));
    entries.push_back(on<MsgKillCoroutine>(gameReceiver, [this](const MsgKillCoroutine& m) {
        if (m.menu != params_.routineName) return false;
        rt().console.print("Killing " + params_.routineName + " Routine...");
        killed_ = true;
        return true;
    }));
    return rt().sched.waitList(std::move(entries));
}

Task PopupFrame::listen() {
    // Held for the wait: the entries point at this popup.
    auto keep = shared_from_this();
    killed_ = false;
    co_await listeningWait(listenEntries());
}

Task PopupFrame::hide(bool animate) {
    auto& scene = rt().scene;
    auto keep = shared_from_this();
    if (closing_) {
        // Another hide is folding the popup: wait for it, and leave the requests to it.
        ObjectId folding = root_;
        while (closing_ && scene.alive(folding)) co_await wait(onAny<MsgFrameUpdate>(kFrameReceiver));
        if (!closing_) co_return;
        closing_ = false;  // that hide was cut off with its objects: finish the job here
    }
    PopupObjects found{scene.alive(root_) ? root_ : ObjectId{}, scene.alive(text_) ? text_ : ObjectId{},
                       scene.alive(faded_) ? faded_ : ObjectId{}, scene.alive(currency_) ? currency_ : ObjectId{}};
    if (found.root) {
        closing_ = true;
        if (params_.closing == Closing::Own) co_await closeOwn(found, animate);
        else co_await closeByVariant(found, animate);
        closing_ = false;
        if (params_.continueMessage) game().sendContinueGame();
        if (params_.storeKill) game().killStoreRoutine();
        co_await closed();
    }
    if (params_.resumeFlag && resume) game().resumeGame();
    if (!params_.routineName.empty()) game().killCoroutine(params_.routineName);
}

Task PopupFrame::closeByVariant(const PopupObjects& found, bool animate) {
    switch (params_.closing) {
        case Closing::Shrink:
            if (animate) co_await ActionHelper::waitForAction(shrinkRoot(found, 0.25));
            destroy({found.text, found.faded, found.root});
            break;
        case Closing::FadeThenShrink:
            if (animate) co_await ActionHelper::waitForAction(fadeTexts(found, 0.1));
            destroy({found.faded});
            if (animate) co_await ActionHelper::waitForAction(shrinkRoot(found, 0.25));
            destroy({found.text, found.root});
            break;
        case Closing::FadeAndShrink:
            if (animate) {
                co_await ActionHelper::waitForAction(fadeTexts(found, 0.1));
                co_await ActionHelper::waitForAction(shrinkRoot(found, 0.25));
            }
            destroy({found.text, found.faded, found.root});
            break;
        case Closing::None:
        case Closing::Own: destroy({found.text, found.faded, found.root}); break;
    }
}

Task PopupFrame::closeOwn(const PopupObjects& found, bool /*animate*/) {
    destroy({found.text, found.faded, found.root});
    co_return;
}

ActionId PopupFrame::shrinkRoot(const PopupObjects& found, double seconds) {
    return rt().actions.scaleBy(found.root, -1, 0, seconds, Ease::QuadIn);
}

ActionId PopupFrame::fadeTexts(const PopupObjects& found, double seconds) {
    auto& actions = rt().actions;
    if (found.currency) actions.alphaBy(found.currency, -1, seconds, Ease::QuadIn);
    return actions.alphaBy(found.text, -1, seconds, Ease::QuadIn);
}

void PopupFrame::destroy(std::initializer_list<ObjectId> objects) {
    for (ObjectId o : objects) rt().scene.destroy(o);
}

GraphicId PopupFrame::addText(const std::string& str, Vec2 at, const TextStyle& style, int priority) {
    GraphicStyle st;
    st.layer = Layer::POPUP;
    st.priority = priority;
    st.offset = at;
    return rt().scene.addText(text_, str, style, st);
}

TextStyle PopupFrame::descriptionStyle(float scale, float wrap) {
    TextStyle ts;
    ts.font = "vorlan_font_description";
    ts.scale = scale;
    ts.align = TextAlign::Centre;
    ts.wrapWidth = wrap;
    return ts;
}

ButtonPtr PopupFrame::addButton(const std::string& frame, Vec2 at, int priority, const std::string& tag,
                                const std::string& labelKey, float scale) {
    ButtonPtr b = Button::create(kMenuSheet, frame, "POPUP", priority, root_, at.x, at.y, true, scale);
    rt().scene.setTag(b->gameobject, tag);
    if (!labelKey.empty()) b->setText(text(labelKey));
    return b;
}

GraphicId PopupFrame::addPicture(const std::string& sheet, const std::string& frame, Vec2 at, float scale,
                                 int priority) {
    GraphicStyle st;
    st.layer = Layer::POPUP;
    st.priority = priority;
    st.scale = {scale, scale};
    st.offset = at;
    return rt().scene.addFrame(root_, sheet, frame, st);
}

}  // namespace kap
