#pragma once
// The store's catalogue as the data files give it: the items of every category and the store's tabs.
// The player's side (owned, worn) lives in the profile.
#include <string>
#include <vector>

#include "host/records.h"

namespace kap {

class Console;

/// One catalogue entry; `locked` items wait for a purchase (see StoreService::locked).
struct StoreItemData {
    StoreItem item;  // the record without the player's side (isOwned_, activated_)
    bool locked = false;
};

struct StoreCatalogue {
    std::vector<std::vector<StoreItemData>> byCategory;  // by ItemCategory code; position = id_
    std::vector<StoreCategory> tabs;
    const std::vector<StoreItemData>* category(int code) const {
        return code >= 0 && size_t(code) < byCategory.size() ? &byCategory[size_t(code)] : nullptr;
    }
};

/// The category code of a name ("HAT" ... "CURRENCY"), or -1.
int categoryCode(const std::string& name);
/// Sprite sheets the records name: icons on the store sheet, sprites by category.
const char* spriteSheetOf(int category);

/// Reads the catalogue (store.tsv) and the tabs (store_tabs.tsv); each file's header gives its columns.
/// Bad lines are reported and left out; ids run 0, 1, 2, ... per category and each category's list
/// stops at its first gap. Power-ups are not read here: they come from the power-up service.
StoreCatalogue loadStoreCatalogue(const std::string& itemsFile, const std::string& tabsFile, Console& console);

}  // namespace kap
