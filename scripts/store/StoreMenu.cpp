// Store menu: category tabs across the top, the selected category's list of cards on the right, and
// on the left a player card with the figure in its current equipment, the two character buttons, the
// player's gold and platinum and the three stat bars. Home leaves for the main menu. Purchases, equips
// and coin changes update the screen while it listens; a finished real-money purchase is credited here.
#include "scripts/store/StoreList.h"
#include "scripts/store/StorePopups.h"
#include "scripts/ui/Screen.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

constexpr const char* kFont = "vorlan_font_description";
constexpr int kCharacterHero = 0, kCharacterSecond = 1;

class StoreMenu final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "StoreMenu", .openedBy = {"shop_menu"}, .openingPictureFrame = 30}; }
    explicit StoreMenu(const Args&) : Screen() {}

    Task show() override;
    Task hide() override;
    /// show, then the wait set until MsgKillStoreRoutine.
    Task run() override {
        co_await show();
        co_await listeningWait();
    }

private:
    // The tab buttons live in their own tasks; holding them here would keep this screen alive through
    // their handlers.
    struct Tab {
        ObjectId button;
        Vec2 rest;
        int category = 0;
        bool active = false;
    };

    void listeners(Listeners& add) override {
        const Receiver g = host.gameReceiver();
        add.push_back(on<&StoreMenu::onCurrency>(g, this));
        add.push_back(on<&StoreMenu::onEquipmentChanged>(g, this));
        add.push_back(on<&StoreMenu::onKillStore>(g, this));
        add.push_back(on<&StoreMenu::onPurchased>(g, this));
        add.push_back(on<&StoreMenu::onEquipped>(g, this));
        add.push_back(on<&StoreMenu::onBoughtCurrency>(kFrameReceiver, this));
    }
    void onCurrency(const MsgUpdateStoreCurrency&) { updateCurrency(); }
    void onEquipmentChanged(const MsgPlayerChangeEquipment&) {
        updateStats();
        if (PlayerAnim* figure = host.CastToPlayerAnim(figureObj_)) figure->remapPlayerAnim();
    }
    bool onKillStore(const MsgKillStoreRoutine&) { return true; }
    // The list is not rebuilt: the player keeps the scroll position and finds the item where it was.
    void onPurchased(const MsgPlayerPurchaseItem& m) {
        if (list_) list_->unlockItem(m.itemId);
    }
    void onEquipped(const MsgPlayerEquipItem&) {
        if (list_) list_->unselectAll();
    }
    void onBoughtCurrency(const MsgBoughtCurrency& m) {
        host.addPlatinumCoins(m.amount_);
        host.purchasedCoins();
    }

    void updateCurrency();
    void updateStats();
    void addTabs();
    Task openTab(size_t index);
    void chooseCharacter(int character);

    ObjectId root_, card_, figureObj_, tabs_, static_;
    GraphicId goldText_, platinumText_;
    std::vector<StatBarPtr> bars_;
    StoreListPtr list_;
    std::vector<Tab> tabList_;
    size_t lastActive_ = 0;
    bool changingTab_ = false;
    float cardScale_ = 1;
    float listShown_ = 1;  // the part of the screen's height below the list's top: how far the list scrolls
    Vec2 listOffset_;
};

void StoreMenu::updateCurrency() {
    auto& scene = runtime.scene;
    scene.setText(goldText_, formatNumber(host.getGoldCoins()));
    scene.setText(platinumText_, formatNumber(host.getPlatinumCoins()));
}

void StoreMenu::updateStats() {
    auto& scene = runtime.scene;
    for (auto& bar : bars_) scene.destroy(bar->gameobject);
    bars_.clear();
    const StatInfo stats[] = {host.getContactStatInfo(false), host.getVisionStatInfo(false), host.getPowerStatInfo(false)};
    const float ys[] = {-65, -40, -15};
    for (int k = 0; k < 3; ++k) bars_.push_back(StatBar::create(context(), stats[k], false, Layer::HUD, 44, card_, u(187), u(ys[k])));
}

void StoreMenu::addTabs() {
    auto& scene = runtime.scene;
    const std::vector<StoreCategory> categories = host.getStoreCategories();
    if (categories.empty()) return;
    const float spacing = (W - u(45)) / float(categories.size());
    for (size_t i = 0; i < categories.size(); ++i) {
        Tab tab;
        tab.category = categories[i].id;
        const Vec2 leftEdge{u(45) + spacing * float(i), u(17)};
        ButtonPtr button = Button::create({.sheet = art::sprite_store::sheet, .frame = categories[i].iconSprite, .layer = Layer::HUD,
                                     .priority = 40, .parent = tabs_, .at = leftEdge, .down = DownFrame::Same, .scale = s});
        // Created at the left edge, then moved right by half its frame, so that the frame starts there.
        const float half = scene.naturalSize(button->upSprite).x * s / 2;
        tab.rest = {leftEdge.x + half, leftEdge.y};
        tab.button = button->gameobject;
        scene.setPosition(tab.button, tab.rest);
        scene.setTag(tab.button, "storeTab");
        button->onTouchUp = [self = self<StoreMenu>(), i]() -> Task { co_await self->openTab(i); };
        tabList_.push_back(std::move(tab));
    }
    lastActive_ = 0;
}

Task StoreMenu::openTab(size_t index) {
    // No new list once the store is leaving: it would outlive the store.
    if (leaving() || changingTab_ || index >= tabList_.size() || tabList_[index].active) co_return;
    auto& scene = runtime.scene;
    Tab& last = tabList_[lastActive_];
    scene.setPosition(last.button, last.rest);
    last.active = false;
    lastActive_ = index;
    Tab& tab = tabList_[index];
    scene.setPosition(tab.button, {tab.rest.x, tab.rest.y + u(10)});
    tab.active = true;
    // Held by this task: a change cut off by the store's leaving (its list destroyed under it) clears it.
    HeldFlag changing(changingTab_);
    const int category = tab.category;
    if (list_) co_await list_->hide();
    co_await StoreList::show(context(), list_, category, listOffset_.x, listOffset_.y, listShown_);
}

void StoreMenu::chooseCharacter(int character) {
    if (host.getSelectedCharacter() == character) return;
    host.setSelectedCharacter(character);
    // Asked again each time: the host's figure lives only as long as its object.
    PlayerAnim* figure = host.CastToPlayerAnim(figureObj_);
    if (!figure) return;
    figure->setGender(character);
    figure->setDrawOrder(Layer::HUD, 44);
}

Task StoreMenu::show() {
    auto& scene = runtime.scene;
    // 1. The objects.
    root_ = scene.create("StoreMenu");
    card_ = scene.create("StorePlayerCard");
    figureObj_ = scene.create("PlayerAnimObject");
    tabs_ = scene.create("StoreTabs");
    static_ = scene.create("StoreStatic");
    scene.setPosition(card_, {0, H});
    scene.setPosition(static_, {W / 2, H / 2});

    // 2. The tab bar, stretched across the screen; the card scale leaves room under it.
    GraphicId bar = addFrame(tabs_, art::sprite_store::tab_bar,
                             {.layer = Layer::HUD, .priority = 43, .scale = u.scale(), .offset = u(0, -9), .anchor = {0, 0}});
    const Vec2 barSize = scene.naturalSize(bar);
    if (barSize.x > 0) scene.setGraphicScale(bar, {W / barSize.x, s});
    cardScale_ = (H - (barSize.y + 10) * s) / H;
    scene.setScale(card_, {cardScale_, cardScale_});

    // 3. Tabs.
    addTabs();

    // 4. Home, characters, the card, coins, the figure, the totals.
    auto home = Button::create(art::sprite_menu::btn_home_small,
                               {.layer = Layer::HUD, .priority = 40, .parent = static_, .at = {-W / 2 + u(23), -H / 2 + u(23)}, .scale = s});
    scene.setTag(home->gameobject, "homeButton");
    home->onTouchUp = wayOut([this] {
        host.killStoreRoutine();
        host.loadMenu("main_menu");
    });
    auto hero = Button::create(art::sprite_store::btn_gender_male,
                               {.layer = Layer::HUD, .priority = 40, .parent = card_, .at = u(195, -290), .scale = s});
    scene.setTag(hero->gameobject, "heroButton");
    hero->onTap([self = self<StoreMenu>()] { self->chooseCharacter(kCharacterHero); });
    auto second = Button::create(art::sprite_store::btn_gender_female,
                                 {.layer = Layer::HUD, .priority = 40, .parent = card_, .at = u(235, -290), .scale = s});
    scene.setTag(second->gameobject, "secondCharacterButton");
    second->onTap([self = self<StoreMenu>()] { self->chooseCharacter(kCharacterSecond); });
    addFrame(card_, art::sprite_store::player_card, {.layer = Layer::HUD, .priority = 45, .scale = u.scale(), .anchor = {0, 1}});
    addFrame(card_, art::sprite_menu::coin_platinum,
             {.layer = Layer::HUD, .priority = 44, .scale = u.scale(), .offset = u(5, -5), .anchor = {0, 1}});
    addFrame(card_, art::sprite_menu::coin_gold, {.layer = Layer::HUD, .priority = 44, .scale = u.scale(), .offset = u(5, -45), .anchor = {0, 1}});
    if (PlayerAnim* figure = host.CastToPlayerAnim(figureObj_)) {
        scene.setScale(figureObj_, {0.85f * cardScale_ * s, 0.85f * cardScale_ * s});
        scene.setPosition(figureObj_, {130 * s * cardScale_, H - 210 * s * cardScale_});
        figure->setDrawOrder(Layer::HUD, 44);
    }
    TextStyle total;
    total.font = kFont;
    total.scale = 0.7f * s;
    total.align = TextAlign::Left;
    total.wrapWidth = u(150);
    goldText_ = scene.addText(card_, "", total, {.layer = Layer::HUD, .priority = 44, .offset = u(40, -47), .anchor = {0, 1}});
    platinumText_ = scene.addText(card_, "", total, {.layer = Layer::HUD, .priority = 44, .offset = u(40, -7), .anchor = {0, 1}});
    // The list starts low enough that the selected tab, 10 units down, clears the first card's title,
    // and scrolls as far as the lower start asks for to bring its last card into view.
    const float listTop = (barSize.y + 24) * s;
    listOffset_ = {W * 0.5f - u(238), -H * 0.5f + listTop};
    listShown_ = (H - listTop) / H;

    // 5. Totals and stats.
    updateCurrency();
    updateStats();

    // 6. The first tab opens by itself, without a click.
    if (!tabList_.empty()) co_await openTab(0);

    // 7. The currency tutorial on the first visit: the store listens from the end of its opening.
    if (host.showStoreTutorial()) {
        co_await showPopupCurrencyInfo();
        host.disableStoreTutorial();
    }
}

Task StoreMenu::hide() {
    auto& scene = runtime.scene;
    // A tab change under way is cut short: its list goes at once, and the task sliding it ends with it.
    if (list_ && changingTab_) list_->destroy();
    else if (list_) co_await list_->hide();
    if (scene.alive(root_)) {
        // The root holds nothing visible: the screen holds still for this half second.
        co_await waitForAction(runtime.actions.moveBy(root_, W - scene.position(root_).x, 0, 0.5, Ease::QuadIn));
        for (ObjectId o : {root_, static_, card_, figureObj_, tabs_}) scene.destroy(o);
    } else {
        runtime.console.print("Where'd the store go?");
    }
}

}  // namespace

KAP_SCREEN(StoreMenu);

}  // namespace kap
