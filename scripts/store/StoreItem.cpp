/*
 * Turns one catalogue record into a store card and answers taps on its button. The card is built
 * in numbered steps around its own copy of the record, and its starting state is applied through
 * the same setters that later changes use. These setters keep the flags beside the look, and a tap
 * on the button is decided from those flags first, then from the kind of record. A lower priority
 * number is drawn nearer the player, so each part is placed by subtracting from the card's base.
 */
#include "scripts/store/StoreItem.h"

#include "scripts/store/StorePopups.h"

namespace kap {

namespace {
constexpr const char* kFont = "vorlan_font_description";
constexpr int kHiddenBehindTheCard = 100;

// Card texts are placed by the left end of their box: the title by its top (it sits on the card's top
// edge), the others by their middle, so that three bonus lines stay clear of the button.
enum class CardText { Title, Middle };
GraphicId addCardText(Scene& scene, ObjectId obj, const std::string& str, Vec2 at, float scale, TextAlign align, float wrap, Layer layer,
                      int priority, CardText kind = CardText::Middle) {
    TextStyle ts;
    ts.font = kFont;
    ts.scale = scale;
    ts.align = align;
    ts.wrapWidth = wrap;
    GraphicStyle gs;
    gs.layer = layer;
    gs.priority = priority;
    gs.offset = at;
    gs.anchor = {0, kind == CardText::Title ? 0.0f : 0.5f};
    return scene.addText(obj, str, ts, gs);
}
}  // namespace

// A newline goes only between lines, so a record with no boosts gives an empty string, which
// create() reads as a card without a bonus. Power 3, contact 0 and vision -2 give two lines,
// starting with +3 and -2.
std::string storeBonusText(GameHost& host, const StoreItem& r) {
    std::string out;
    const std::pair<int, const char*> boosts[] = {{r.power_, "POWER"}, {r.contact_, "CONTACT"}, {r.vision_, "VISION"}};
    for (auto [value, key] : boosts) {
        if (value == 0) continue;
        if (!out.empty()) out += "\n";
        // A negative value carries its own minus sign.
        out += (value > 0 ? "+" : "") + formatNumber(value) + " " + host.getLocalizedText(key);
    }
    return out;
}

std::string storeButtonLabel(GameHost& host, const StoreItem& r) {
    if (isConversionOffer(r)) return formatNumber(r.platinumValue_);
    if (isOfferWallEntry(r)) return host.getLocalizedText("FREE");
    if (isRealMoneyEntry(r)) return formatDollars(itemPrice(r));
    return formatNumber(itemPrice(r));
}

std::shared_ptr<StoreItemCard> StoreItemCard::create(const ScreenContext& ctx, const StoreItem& data, Layer layer, int p,
                                                     ObjectId parent, float xPos, float yPos) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto c = std::make_shared<StoreItemCard>(ctx);
    c->priority_ = p;
    c->record = data;
    c->id = data.id_;
    c->category = data.category_;
    c->limit = data.limit_;

    // 1-2. Name, picture, price rule.
    c->name = host.getLocalizedText(data.name_);
    const bool hasIcon = !data.iconSpriteName_.empty();
    const std::string pictureSheet = hasIcon ? data.iconSpriteSheetFile_ : data.spriteSheetFile_;
    const std::string pictureFrame = hasIcon ? data.iconSpriteName_ : data.spriteName_;
    c->price = itemPrice(data);
    c->premium = isPremium(data);
    c->isIAP = data.category_ == int(ItemCategory::CURRENCY);
    const bool powerup = data.category_ == int(ItemCategory::POWERUP);

    // 3. The host's lock, unless the player owns it or it can never be locked.
    const bool owned = host.getPlayerItemIsOwned(c->category, c->id) || data.isOwned_;
    // The host's answer is only a starting point: owned items, power-ups, currency and premium
    // items clear it here, and step 5 clears it for cards without boosts. It is applied at the
    // very end.
    bool lock = host.itemLocked(c->category, c->id);
    if (owned || powerup || c->isIAP || c->premium) lock = false;

    // 4. The card and its lock object.
    c->gameobject = scene.create("StoreItem");
    c->lockObj = scene.create("lockObj", c->gameobject);
    c->cardImage = addFrame(c->gameobject, art::sprite_store::item_card,
                            {.layer = Layer::HUD, .priority = p, .scale = u.scale(), .anchor = {0, 0}});
    const Vec2 size = scene.naturalSize(c->cardImage);
    c->width = size.x * s;
    c->height = size.y * s;
    // The overlay hangs on its own child object so that it can fade without the card. With p at 48
    // it sits at 44, in front of the picture at 47, the buttons at 46 and the price coin at 45.
    c->overlay = addFrame(c->lockObj, art::sprite_store::item_card_locked,
                          {.layer = Layer::HUD, .priority = p - 4, .scale = u.scale(), .anchor = {0, 0}});
    c->title = addCardText(scene, c->gameobject, c->name, u(0, -13), 0.7f * s, TextAlign::Right, u(220), layer, p - 4, CardText::Title);

    // 5. Boosts; a card without one is never locked.
    const std::string bonus = storeBonusText(host, data);
    c->hasBonus = !bonus.empty();
    if (!c->hasBonus) lock = false;

    // 6. What the card's kind adds.
    if (powerup) {
        c->infoButton = Button::create(art::sprite_menu::btn_green,
                                       {.layer = Layer::HUD, .priority = p - 2, .parent = c->gameobject, .at = u(162, 55), .scale = s});
        scene.setTag(c->infoButton->gameobject, "infoButton");
        c->infoButton->setText(host.getLocalizedText("MORE_INFO"));
        c->infoButton->setSpamDelay(75);
        // The handler keeps its own copy of the record and no pointer to the card, so the card and
        // its button do not keep each other alive.
        c->infoButton->onTap([&host = ctx.host, record = data] { host.showPowerUpInfo(Args{double(record.id_)}); });
    } else if (c->isIAP) {
        const std::string amount = isOfferWallEntry(data) ? host.getLocalizedText("FREE") : "+" + formatNumber(data.stack_);
        c->amountText = addCardText(scene, c->gameobject, amount, u(145, 33), 0.7f * s, TextAlign::Left, 0, layer, p - 2);
        // A conversion offer has two coins: gold beside the amount gained and platinum beside the
        // price. Here moneyIcon is the price coin; in the other currency entries, which get no
        // price coin, it is the one beside the amount.
        if (isConversionOffer(data)) {
            addFrame(c->gameobject, art::sprite_menu::coin_gold, {.layer = Layer::HUD, .priority = p - 4, .scale = u.scale(), .offset = u(127, 47)});
            c->moneyIcon = addFrame(c->gameobject, art::sprite_menu::coin_platinum,
                                    {.layer = Layer::HUD, .priority = p - 4, .scale = u.scale(), .offset = u(120, 92)});
        } else {
            c->moneyIcon = addFrame(c->gameobject, art::sprite_menu::coin_platinum,
                                    {.layer = Layer::HUD, .priority = p - 4, .scale = u.scale(), .offset = u(127, 47)});
        }
    } else if (c->hasBonus) {
        c->bonusText = addCardText(scene, c->gameobject, bonus, u(115, 37), 0.5f * s, TextAlign::Left, 0, layer, p - 2);
    }

    // 7. The picture; a hat sits lower.
    if (!pictureFrame.empty()) {
        GraphicStyle st;
        st.layer = Layer::HUD;
        st.priority = p - 1;
        st.scale = u.scale();
        st.offset = data.category_ == int(ItemCategory::HAT) ? u(52, 67) : u(52, 56);
        c->picture = scene.addFrame(c->gameobject, pictureSheet, pictureFrame, st);
    }

    // 8. Under the parent, in place.
    scene.setParent(c->gameobject, parent);
    scene.setPosition(c->gameobject, u(xPos, yPos));

    // 9. The purchase button.
    c->purchaseButton = Button::create(art::sprite_menu::btn_green,
                                       {.layer = Layer::HUD, .priority = p - 2, .parent = c->gameobject, .at = u(162, 93), .scale = s});
    scene.setTag(c->purchaseButton->gameobject, "purchaseButton");
    c->purchaseButton->setSpamDelay(50);
    c->purchaseButton->setText(storeButtonLabel(host, data));
    // The card owns the button and the button owns this handler, so a shared pointer here would
    // form a cycle that never frees the card. Once the weak pointer is locked, the card stays
    // alive until purchaseTapped() has finished, even if the list is destroyed meanwhile.
    c->purchaseButton->onTouchUp = [weak = std::weak_ptr<StoreItemCard>(c)]() -> Task {
        if (auto card = weak.lock()) co_await card->purchaseTapped();
    };

    // 10. The coin by the price.
    if (!c->isIAP)
        c->moneyIcon = addFrame(c->gameobject, c->premium ? art::sprite_menu::coin_platinum : art::sprite_menu::coin_gold,
                                {.layer = Layer::HUD, .priority = p - 3, .scale = u.scale(), .offset = u(120, 92)});

    // 11. The state it starts in.
    const bool wearable = data.limit_ > 0;
    // Bought comes before equipped because both write the label and the frame: the other way
    // round, a worn item would read EQUIP. A limit of 0 skips both, so such a card keeps its price
    // even when owned.
    if (owned && wearable) c->setBought(true);
    if ((host.getPlayerItemIsEquipped(c->category, c->id) || data.activated_) && wearable) c->setEquipped(true);
    // Needed for an unlocked card too, since step 4 gives every card an overlay and this call
    // hides it.
    c->setLocked(lock, false);
    return c;
}

// The image is replaced, not edited, so cardImage gets a new id and a copy of the old one goes
// stale. Reusing the priority kept from create() leaves the other parts in front.
void StoreItemCard::setCardFrame(art::Frame frame) {
    auto& scene = ctx_.runtime.scene;
    cardFrame_ = frame;
    scene.removeGraphic(cardImage);
    cardImage = addFrame(gameobject, frame, {.layer = Layer::HUD, .priority = priority_, .scale = ctx_.u.scale(), .anchor = {0, 0}});
}

void StoreItemCard::setBought(bool isBought) {
    bought = isBought;
    if (!isBought) return;
    purchaseButton->setText(ctx_.host.getLocalizedText("EQUIP"));
    if (Graphic* coin = ctx_.runtime.scene.graphic(moneyIcon)) coin->style.priority = kHiddenBehindTheCard;
    setCardFrame(art::sprite_store::item_card_purchased);
}

void StoreItemCard::setEquipped(bool isEquipped) {
    equipped = isEquipped;
    if (isEquipped) {
        purchaseButton->setText(ctx_.host.getLocalizedText("EQUIPPED"));
        setCardFrame(art::sprite_store::item_card_equipped);
    } else if (bought) {
        purchaseButton->setText(ctx_.host.getLocalizedText("EQUIP"));
        setCardFrame(art::sprite_store::item_card_purchased);
    } else {
        // Only the frame is reset. The label is left alone, so a card for sale keeps its price
        // when StoreList::unselectAll() passes over it.
        setCardFrame(art::sprite_store::item_card);
    }
}

void StoreItemCard::setLocked(bool isLocked, bool animate) {
    auto& scene = ctx_.runtime.scene;
    locked = isLocked;
    if (isLocked) {
        scene.setText(title, "");
        scene.setAlpha(lockObj, 1);
        // Alpha and visibility are both restored because each way of unlocking changes a different
        // one: the fade takes the object's alpha to 0, the instant way hides the overlay.
        scene.setVisible(overlay, true);
        scene.setGraphicAlpha(overlay, 255);
        return;
    }
    scene.setText(title, name);
    // The change is relative, from the 1 set on locking down to 0, and is not awaited. The locked
    // flag is already false, so the button works during the fade.
    if (animate) ctx_.runtime.actions.alphaBy(lockObj, -1.0f, 1.0, Ease::QuadOut);
    else scene.setVisible(overlay, false);
}

Task StoreItemCard::purchaseTapped() {
    if (locked) co_return;
    if (bought) {
        // The host's equip message clears the other cards before this one marks itself.
        ctx_.host.equipItem(category, id);
        setEquipped(true);
        co_return;
    }
    if (isConversionOffer(record)) {
        co_await openConvertPlatinumPopup(weak_from_this(), record);
        co_return;
    }
    if (isOfferWallEntry(record)) {
        ctx_.host.showOfferWall();
        co_return;
    }
    if (ctx_.runtime.scene.find("StorePurchasePopup")) co_return;  // one purchase popup at a time
    // With the Amazon store, a real-money entry goes straight to the host. Otherwise it goes
    // through the purchase popup like the remaining items, marked by isIAP in the request.
    if (isRealMoneyEntry(record) && ctx_.host.hasAmazonStore() == 1) {
        ctx_.host.buyRealItem(record.itemGroupName_, id);
        co_return;
    }
    PurchaseRequest request;
    request.price = price;
    request.card = weak_from_this();
    request.category = category;
    request.id = id;
    request.limit = limit;
    request.isIAP = isIAP;
    request.name = name;
    request.premium = premium;
    request.data = record;
    co_await openStorePurchasePopup(std::move(request));
}

}  // namespace kap
