/*
 * Builds the store catalogue from an item file and a tab file. Each item row is checked field by
 * field, and a check that fails returns its reason as the verdict, while an empty verdict accepts
 * the row. Accepted items collect in one map per category, which sorts them by id and shows up
 * duplicates. A second pass copies each map into a list up to the first missing id, so position
 * equals id, as StoreService::data() needs. Tabs are read last and keep their file order.
 */
#include "host/reference/store_data.h"

#include <fmt/format.h>

#include <map>

#include "host/reference/data_table.h"
#include "host/reference/economy.h"
#include "runtime/console.h"

namespace kap {

namespace {

// The position of a name is its ItemCategory code, so the order must follow that enum and
// kCategories must equal the number of names.
constexpr const char* kCategoryNames[] = {"HAT", "GLOVE", "BAT", "SHIRT", "PANTS", "SHOES", "POWERUP", "CURRENCY"};
constexpr int kCategories = 8;
constexpr int kMaxItems = 1000;
// One billion still fits a 32-bit int, whose largest value is 2,147,483,647.
constexpr int kMaxPrice = 1000000000;
constexpr int kMaxBoost = 100;

using data::wholeNumber;

// "-" stands for an empty field, which a tab-separated line cannot show.
std::string optionalField(const std::string& f) { return f == "-" ? std::string() : f; }

}  // namespace

// The match is exact and case-sensitive: "BAT" gives 2, "bat" gives -1.
int categoryCode(const std::string& name) {
    for (int i = 0; i < kCategories; ++i)
        if (name == kCategoryNames[i]) return i;
    return -1;
}

const char* spriteSheetOf(int category) {
    if (category == int(ItemCategory::POWERUP)) return "xml_resources/kp_icons.xml";
    if (category == int(ItemCategory::CURRENCY)) return "xml_resources/sprite_store.xml";
    return "xml_resources/sprite_guy.xml";
}

StoreCatalogue loadStoreCatalogue(const std::string& itemsFile, const std::string& tabsFile, Console& console) {
    StoreCatalogue out;
    // Sized up front so that each code from 0 to 7 has a list, even if no row fills it; category()
    // then returns null only for codes outside that range.
    out.byCategory.resize(kCategories);
    std::vector<std::map<int, StoreItemData>> byId(kCategories);
    data::read(data::kStoreItems, itemsFile, console, [&](const data::Row& f) -> data::Verdict {
        const int category = categoryCode(f[0]);
        if (category < 0) return "category '" + f[0] + "' is not one of HAT GLOVE BAT SHIRT PANTS SHOES CURRENCY";
        // The name is a valid category, so it needs its own refusal; the tab file below does
        // accept it.
        if (category == int(ItemCategory::POWERUP)) return "power-ups come from the power-up service, not this file";
        auto id = wholeNumber(f[1], 0, kMaxItems - 1);
        if (!id) return fmt::format("id '{}' is not a number from 0 to {}", f[1], kMaxItems - 1);
        if (f[2].empty()) return "the name key must not be empty";
        auto gold = wholeNumber(f[7], 0, kMaxPrice), platinum = wholeNumber(f[8], 0, kMaxPrice);
        auto stack = wholeNumber(f[9], 0, kMaxPrice), limit = wholeNumber(f[10], 0, kMaxItems);
        if (!gold || !platinum) return "prices '" + f[7] + "', '" + f[8] + "' must be whole numbers, 0 or more";
        if (!stack || !limit) return "stack '" + f[9] + "' and limit '" + f[10] + "' must be whole numbers, 0 or more";
        if (f[11] != "yes" && f[11] != "no") return "shown '" + f[11] + "' must be 'yes' or 'no'";
        // Boosts may be negative, so an item can also lower a value.
        auto power = wholeNumber(f[12], -kMaxBoost, kMaxBoost), contact = wholeNumber(f[13], -kMaxBoost, kMaxBoost),
             vision = wholeNumber(f[14], -kMaxBoost, kMaxBoost);
        if (!power || !contact || !vision)
            return fmt::format("boosts must be whole numbers from {} to {}", -kMaxBoost, kMaxBoost);
        if (f[15] != "open" && f[15] != "locked") return "lock '" + f[15] + "' must be 'open' or 'locked'";
        const std::string group = optionalField(f[6]);
        // For a conversion, stack is the gold handed out and platinum the price. The product is
        // taken in 64 bits because a platinum price near kMaxPrice could overflow an int.
        if (category == int(ItemCategory::CURRENCY) && group == "convert" &&
            (*platinum <= 0 || int64_t(*stack) != int64_t(*platinum) * kGoldPerPlatinum))
            return fmt::format("a conversion offer must give {} gold per platinum coin", kGoldPerPlatinum);
        if (category == int(ItemCategory::CURRENCY) && group.empty())
            return "a coin offer needs its group ('convert' or the product group of the payment side)";
        // The first row with an id wins. Rejected rows never enter the map, so a bad row does not
        // block a later good one with the same id.
        if (byId[size_t(category)].count(*id)) return fmt::format("{} {} is given twice", f[0], *id);
        StoreItemData d;
        StoreItem& r = d.item;
        r.id_ = *id;
        r.category_ = category;
        r.name_ = f[2];
        r.description_ = optionalField(f[3]);
        r.iconSpriteName_ = optionalField(f[4]);
        // Without a sprite name the sheet stays empty as well, so a record never names a sheet
        // with nothing to pick from it.
        r.iconSpriteSheetFile_ = r.iconSpriteName_.empty() ? "" : "xml_resources/sprite_store.xml";
        r.spriteName_ = optionalField(f[5]);
        r.spriteSheetFile_ = r.spriteName_.empty() ? "" : spriteSheetOf(category);
        r.itemGroupName_ = group;
        r.goldValue_ = *gold;
        r.platinumValue_ = *platinum;
        r.stack_ = *stack;
        r.limit_ = *limit;
        r.showInStore_ = f[11] == "yes";
        r.power_ = *power;
        r.contact_ = *contact;
        r.vision_ = *vision;
        d.locked = f[15] == "locked";
        byId[size_t(category)][*id] = std::move(d);
        return {};
    });
    // The store list runs over the numbers 0 to count − 1: a category stops at its first gap.
    for (int c = 0; c < kCategories; ++c) {
        auto& list = out.byCategory[size_t(c)];
        for (auto& [id, d] : byId[size_t(c)]) {
            // The map runs in ascending id order, so the list's size is the next id expected. With
            // ids 0, 1 and 3, the size is 2 when 3 comes up: 2 is reported missing and the list
            // ends after 1.
            if (id != int(list.size())) {
                data::report(data::kStoreItems, itemsFile, console,
                             fmt::format("{} {} is missing; {} from {} on are left out", kCategoryNames[c], list.size(),
                                         kCategoryNames[c], list.size()));
                break;
            }
            list.push_back(std::move(d));
        }
    }

    data::read(data::kStoreTabs, tabsFile, console, [&](const data::Row& f) -> data::Verdict {
        const int category = categoryCode(f[0]);
        if (category < 0) return "category '" + f[0] + "' is not a category";
        if (f[1].empty()) return "the tab's frame must not be empty";
        // One tab per category; the first row stays and later ones are reported.
        for (auto& t : out.tabs)
            if (t.id == category) return "category '" + f[0] + "' has a tab already";
        out.tabs.push_back({f[1], category});
        return {};
    });
    return out;
}

}  // namespace kap
