/*
 * Joins the store catalogue with the player's items in the profile, and sells and equips those
 * items; the ReferenceHost methods further down pass the game's store calls on. An item lookup
 * goes through data(), which checks category and id, and the player's side comes from state(),
 * which reads a per-frame copy of the profile's items. Purchases and equips write to the profile
 * first, then drop that copy, and only then send messages, so a receiver that asks again within
 * the same frame gets fresh state. Calls for the power-up category branch off before they reach
 * StoreService.
 */
#include "host/reference/store.h"

#include <fmt/format.h>

#include "host/reference/data_table.h"
#include "host/reference/reference_host.h"

namespace kap {

void StoreService::load(const std::string& dataDir) {
    catalogue_ = loadStoreCatalogue(dataDir + "/" + data::kStoreItems.file, dataDir + "/" + data::kStoreTabs.file, core_.rt.console);
}

// An id is the position in its category's list, so a range check is the whole lookup: with three
// items, id 3 gives a console line and null. The pointer leads into catalogue_ and dies when
// load() or setCatalogue() replaces it.
const StoreItemData* StoreService::data(int category, int id, const char* op) {
    const auto* list = catalogue_.category(category);
    if (list && id >= 0 && size_t(id) < list->size()) return &(*list)[size_t(id)];
    core_.rt.console.print(fmt::format("{}: the store has no item {} in category {}", op, id, category));
    return nullptr;
}

// The reference stays good while other categories are added, since map nodes do not move, but the
// first call in a new frame or after dropStates() clears the map under it. Do not hold it across
// either.
const std::map<int, ProfileStore::ItemState>& StoreService::states(int category) {
    if (statesFrame_ != core_.rt.frameNumber()) {
        states_.clear();
        statesFrame_ = core_.rt.frameNumber();
    }
    auto it = states_.find(category);
    // A category without items is stored too, as an empty map, so the profile is not asked again
    // this frame.
    if (it == states_.end()) it = states_.emplace(category, core_.profile.items(category)).first;
    return it->second;
}

ProfileStore::ItemState StoreService::state(int category, int id) {
    const auto& all = states(category);
    auto it = all.find(id);
    return it == all.end() ? ProfileStore::ItemState{} : it->second;
}

// Works on a copy, so the player's flags never end up in the shared catalogue. The profile keeps a
// count, of which the card needs only whether it is above zero.
StoreItem StoreService::record(const StoreItemData& d) {
    StoreItem r = d.item;
    ProfileStore::ItemState state = this->state(r.category_, r.id_);
    r.isOwned_ = state.owned > 0;
    r.activated_ = state.equipped;
    return r;
}

std::vector<StoreItem> StoreService::items(int category) {
    std::vector<StoreItem> out;
    if (const auto* list = catalogue_.category(category)) {
        out.reserve(list->size());
        for (const auto& d : *list) out.push_back(record(d));
    }
    return out;
}

std::vector<StoreItem> StoreService::playerItems(int category) {
    std::vector<StoreItem> out = items(category);
    // The id order survives, but positions no longer equal ids: owning 0 and 4 gives a list of
    // two.
    std::erase_if(out, [](const StoreItem& r) { return !r.isOwned_; });
    return out;
}

// Owning a higher number opens everything below it: with item 3 owned, locked items 0 to 3 are
// open and item 4 stays locked. An unknown item counts as not locked, after the console line from
// data().
bool StoreService::locked(int category, int id) {
    const StoreItemData* d = data(category, id, "itemLocked");
    if (!d || !d->locked) return false;
    for (const auto& [ownedId, state] : states(category))
        if (ownedId >= id && state.owned > 0) return false;
    return true;
}

// Purchases use this narrower test, so a premium item can be bought even while locked() reports it
// as locked.
bool StoreService::lockedForSale(const StoreItemData& d) {
    const StoreItem& r = d.item;
    if (isPremium(r) || !hasStatBonus(r)) return false;
    return locked(r.category_, r.id_);
}

bool StoreService::owned(int category, int id) {
    // data() comes first so that an unknown id is reported and the profile is not consulted for
    // it.
    return data(category, id, "getPlayerItemIsOwned") && state(category, id).owned > 0;
}

bool StoreService::equipped(int category, int id) {
    return data(category, id, "getPlayerItemIsEquipped") && state(category, id).equipped;
}

void StoreService::sendEquipped(int category) {
    // The store's list clears every card's worn look on the first, before the tapped card marks itself.
    core_.rt.sched.send(kGameReceiver, MsgPlayerEquipItem{});
    core_.rt.sched.send(kGameReceiver, MsgPlayerChangeEquipment{category});
}

void StoreService::equip(int category, int id) {
    core_.log(fmt::format("equipItem {} {}", category, id));
    const StoreItemData* d = data(category, id, "equipItem");
    if (!d) return;
    // A limit of 0 marks something that cannot be worn; purchase() uses the same test to decide
    // whether to put the item on.
    if (d->item.limit_ <= 0) {
        core_.rt.console.print(fmt::format("equipItem: item {} of category {} is not worn (it has no limit)", id, category));
        return;
    }
    const ProfileStore::Write w = core_.profile.equipItem(category, id);
    // Dropped before the result is looked at, so no outcome of the write can leave an outdated
    // copy behind.
    dropStates();
    if (w == ProfileStore::Write::Refused) {
        core_.rt.console.print(fmt::format("equipItem: item {} of category {} is not owned", id, category));
        return;
    }
    // Refused has its own message above; the other results are judged here, and on false no
    // message goes out.
    if (!core_.write("equipItem", w)) return;
    sendEquipped(category);
}

// The checks run before the profile is touched, so an early return charges nothing. True also
// covers an item that was already owned.
bool StoreService::purchase(int category, int id) {
    core_.log(fmt::format("purchaseItem {} {}", category, id));
    const StoreItemData* d = data(category, id, "purchaseItem");
    if (!d) return false;
    const StoreItem& r = d->item;
    if (r.category_ == int(ItemCategory::CURRENCY)) {
        core_.rt.console.print("purchaseItem: coin offers are bought through the payment side or converted; nothing charged");
        return false;
    }
    if (lockedForSale(*d)) {
        core_.rt.console.print(fmt::format("purchaseItem: item {} of category {} is still locked; nothing charged", id, category));
        return false;
    }
    const bool wearable = r.limit_ > 0;
    // Only one currency is charged: a premium item listed at 500 gold and 3 platinum costs 0 gold
    // and 3 platinum, any other item just its gold.
    const int64_t gold = isPremium(r) ? 0 : r.goldValue_, platinum = isPremium(r) ? r.platinumValue_ : 0;
    const ProfileStore::ItemPurchase bought = core_.profile.purchaseItem(category, id, gold, platinum, wearable, wearable);
    // Must precede the switch: the messages sent there can lead to new queries, which would
    // otherwise see the item as not owned.
    dropStates();
    switch (bought) {
        case ProfileStore::ItemPurchase::Bought:
            if (wearable) sendEquipped(category);
            core_.rt.sched.send(kGameReceiver, MsgPlayerPurchaseItem{id});
            core_.currencyChanged();
            return true;
        case ProfileStore::ItemPurchase::AlreadyOwned:
            // A stale popup: nothing is charged, and the player gets what they asked for, the item worn.
            core_.rt.console.print(fmt::format("purchaseItem: item {} of category {} is already owned; nothing charged", id, category));
            // equip() repeats the limit test, so an owned item that cannot be worn only gets a
            // console line here.
            equip(category, id);
            return true;
        case ProfileStore::ItemPurchase::CannotPay: return false;
        case ProfileStore::ItemPurchase::Failed: break;
    }
    // Of the listed outcomes only Failed gets here; the others have returned.
    core_.rt.console.print(fmt::format("purchaseItem: the profile could not record item {} of category {} ({}); nothing charged",
                                       id, category, core_.profile.writeError()));
    return false;
}

// ---- The facade: store operations. Category 6 (power-ups) belongs to the power-up service; until it
// is here, its operations answer from powerupsPending. ----------------------------------------------

namespace {
constexpr int kPowerups = int(ItemCategory::POWERUP);
}

std::vector<StoreItem> ReferenceHost::getStoreItems(int category) {
    if (category != kPowerups) return store_.items(category);
    powerupsPending("getStoreItems");
    return {};
}
// inGame matters for power-ups alone; the store's categories ignore it.
std::vector<StoreItem> ReferenceHost::getPlayerItems(int category, bool inGame) {
    if (category != kPowerups) return store_.playerItems(category);
    return powerups_.playerItems(inGame);
}
bool ReferenceHost::itemLocked(int category, int id) {
    if (category != kPowerups) return store_.locked(category, id);
    powerupsPending("itemLocked");
    return false;
}
bool ReferenceHost::getPlayerItemIsOwned(int category, int id) {
    if (category != kPowerups) return store_.owned(category, id);
    powerupsPending("getPlayerItemIsOwned");
    return false;
}
bool ReferenceHost::getPlayerItemIsEquipped(int category, int id) {
    if (category != kPowerups) return store_.equipped(category, id);
    powerupsPending("getPlayerItemIsEquipped");
    return false;
}
bool ReferenceHost::purchaseItem(int category, int id) {
    if (category != kPowerups) return store_.purchase(category, id);
    // Logged here only for power-ups, because StoreService::purchase writes the same line itself.
    log(fmt::format("purchaseItem {} {}", category, id));
    powerupsPending("purchaseItem");
    return false;
}
void ReferenceHost::equipItem(int category, int id) {
    if (category != kPowerups) return store_.equip(category, id);
    log(fmt::format("equipItem {} {}", category, id));
    powerupsPending("equipItem");
}
std::vector<StoreCategory> ReferenceHost::getStoreCategories() { return store_.categories(); }

// The store's one-time tutorials: seen once, kept in the profile with the help pages seen.
namespace {
// These keys share the profile's seen marks with the help pages, so a help id must not equal one
// of them. Changing a key makes its tutorial due again for players who have seen it.
constexpr const char* kStoreTutorial = "store_coins";
constexpr const char* kStatsTutorial = "store_stats";
}  // namespace
bool ReferenceHost::showStoreTutorial() { return !profile_.tutorialSeen(kStoreTutorial); }
// The power-up tip's switch is the tutorials' (objectives_powerups.cpp).
bool ReferenceHost::showPlayerStatsTutorial() { return !profile_.tutorialSeen(kStatsTutorial); }
void ReferenceHost::disableStoreTutorial() {
    log("disableStoreTutorial");
    profileWrite("disableStoreTutorial", profile_.setTutorialSeen(kStoreTutorial));
}
void ReferenceHost::disablePlayerStatsTutorial() {
    log("disablePlayerStatsTutorial");
    profileWrite("disablePlayerStatsTutorial", profile_.setTutorialSeen(kStatsTutorial));
}

void ReferenceHost::powerupsPending(const std::string& op) { pending(op + " (power-ups)"); }

}  // namespace kap
