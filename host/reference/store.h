#pragma once
// The store: the catalogue from the data files joined with the player's items in the profile, locks,
// purchases and equipment. Power-ups (category 6) are not this service's: the facade hands that
// category to the power-up service.
#include <map>
#include <string>
#include <vector>

#include "host/records.h"
#include "host/reference/host_core.h"
#include "host/reference/store_data.h"

namespace kap {

class StoreService {
public:
    explicit StoreService(HostCore& core) : core_(core) {}

    /// Reads store.tsv and store_tabs.tsv from the data folder.
    void load(const std::string& dataDir);
    void setCatalogue(StoreCatalogue catalogue) { catalogue_ = std::move(catalogue); }
    const StoreCatalogue& catalogue() const { return catalogue_; }

    /// The category's records in id order, with the player's side filled in; empty for an unknown code.
    std::vector<StoreItem> items(int category);
    /// The player's own items of the category (owned at least once).
    std::vector<StoreItem> playerItems(int category);
    std::vector<StoreCategory> categories() const { return catalogue_.tabs; }

    /// Locked by the data until the player owns an item of its category with this number or a higher one.
    bool locked(int category, int id);
    bool owned(int category, int id);
    bool equipped(int category, int id);
    /// Takes the price and adds the item (worn at once when it has a limit) in one profile transaction;
    /// then MsgPlayerEquipItem and MsgPlayerChangeEquipment (when worn), MsgPlayerPurchaseItem and
    /// MsgUpdateStoreCurrency. False when the player cannot pay or it cannot be written: nothing changed.
    bool purchase(int category, int id);
    /// Wears an owned item; sends MsgPlayerEquipItem and MsgPlayerChangeEquipment before returning.
    void equip(int category, int id);

    /// The record, or a console line naming `op` and null.
    const StoreItemData* data(int category, int id, const char* op);

private:
    /// The player's items of a category, read once a frame: a list of hundreds of cards asks for each.
    /// The store's own writes drop it.
    const std::map<int, ProfileStore::ItemState>& states(int category);
    ProfileStore::ItemState state(int category, int id);
    void dropStates() { statesFrame_ = ~uint64_t(0); }
    StoreItem record(const StoreItemData& d);
    /// The lock as a card shows it: owned, premium and boost-less items are never locked.
    bool lockedForSale(const StoreItemData& d);
    void sendEquipped(int category);

    HostCore& core_;
    StoreCatalogue catalogue_;
    std::map<int, std::map<int, ProfileStore::ItemState>> states_;
    uint64_t statesFrame_ = ~uint64_t(0);
};

}  // namespace kap
