#include "host/reference/data_file.h"
#include "host/reference/store_data.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "host/reference/economy.h"
#include "runtime/console.h"

namespace kap {

namespace {

constexpr const char* kCategoryNames[] = {"HAT", "GLOVE", "BAT", "SHIRT", "PANTS", "SHOES", "POWERUP", "CURRENCY"};
constexpr int kCategories = 8;
constexpr int kMaxItems = 1000;
constexpr int kMaxPrice = 1000000000;
constexpr int kMaxBoost = 100;

using data::splitTabs;
using data::wholeNumber;

// "-" stands for an empty field, which a tab-separated line cannot show.
std::string optionalField(const std::string& f) { return f == "-" ? std::string() : f; }

template <class Each>
void readLines(const std::string& file, Each each) {
    std::ifstream in(file);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        each(lineNo, splitTabs(line));
    }
}

}  // namespace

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
    out.byCategory.resize(kCategories);
    if (!std::ifstream(itemsFile)) console.print("Store " + itemsFile + ": cannot open; the store will show no items");
    std::vector<std::map<int, StoreItemData>> byId(kCategories);
    readLines(itemsFile, [&](int lineNo, const std::vector<std::string>& f) {
        auto bad = [&](const std::string& why) {
            console.print(fmt::format("Store {}:{}: {}; line left out", itemsFile, lineNo, why));
        };
        if (f.size() != 16) return bad(fmt::format("expected 16 tab-separated fields, found {}", f.size()));
        const int category = categoryCode(f[0]);
        if (category < 0) return bad("category '" + f[0] + "' is not one of HAT GLOVE BAT SHIRT PANTS SHOES CURRENCY");
        if (category == int(ItemCategory::POWERUP)) return bad("power-ups come from the power-up service, not this file");
        auto id = wholeNumber(f[1], 0, kMaxItems - 1);
        if (!id) return bad(fmt::format("id '{}' is not a number from 0 to {}", f[1], kMaxItems - 1));
        if (f[2].empty()) return bad("the name key must not be empty");
        auto gold = wholeNumber(f[7], 0, kMaxPrice), platinum = wholeNumber(f[8], 0, kMaxPrice);
        auto stack = wholeNumber(f[9], 0, kMaxPrice), limit = wholeNumber(f[10], 0, kMaxItems);
        if (!gold || !platinum) return bad("prices '" + f[7] + "', '" + f[8] + "' must be whole numbers, 0 or more");
        if (!stack || !limit) return bad("stack '" + f[9] + "' and limit '" + f[10] + "' must be whole numbers, 0 or more");
        if (f[11] != "yes" && f[11] != "no") return bad("shown '" + f[11] + "' must be 'yes' or 'no'");
        auto power = wholeNumber(f[12], -kMaxBoost, kMaxBoost), contact = wholeNumber(f[13], -kMaxBoost, kMaxBoost),
             vision = wholeNumber(f[14], -kMaxBoost, kMaxBoost);
        if (!power || !contact || !vision)
            return bad(fmt::format("boosts must be whole numbers from {} to {}", -kMaxBoost, kMaxBoost));
        if (f[15] != "open" && f[15] != "locked") return bad("lock '" + f[15] + "' must be 'open' or 'locked'");
        const std::string group = optionalField(f[6]);
        if (category == int(ItemCategory::CURRENCY) && group == "convert" &&
            (*platinum <= 0 || int64_t(*stack) != int64_t(*platinum) * kGoldPerPlatinum))
            return bad(fmt::format("a conversion offer must give {} gold per platinum coin", kGoldPerPlatinum));
        if (category == int(ItemCategory::CURRENCY) && group.empty())
            return bad("a coin offer needs its group ('convert' or the product group of the payment side)");
        if (byId[size_t(category)].count(*id)) return bad(fmt::format("{} {} is given twice", f[0], *id));
        StoreItemData d;
        StoreItem& r = d.item;
        r.id_ = *id;
        r.category_ = category;
        r.name_ = f[2];
        r.description_ = optionalField(f[3]);
        r.iconSpriteName_ = optionalField(f[4]);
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
    });
    // The store list runs over the numbers 0 to count − 1: a category stops at its first gap.
    for (int c = 0; c < kCategories; ++c) {
        auto& list = out.byCategory[size_t(c)];
        for (auto& [id, d] : byId[size_t(c)]) {
            if (id != int(list.size())) {
                console.print(fmt::format("Store {}: {} {} is missing; {} from {} on are left out", itemsFile,
                                          kCategoryNames[c], list.size(), kCategoryNames[c], list.size()));
                break;
            }
            list.push_back(std::move(d));
        }
    }

    if (!std::ifstream(tabsFile)) console.print("Store " + tabsFile + ": cannot open; the store will show no tabs");
    readLines(tabsFile, [&](int lineNo, const std::vector<std::string>& f) {
        auto bad = [&](const std::string& why) {
            console.print(fmt::format("Store tabs {}:{}: {}; line left out", tabsFile, lineNo, why));
        };
        if (f.size() != 2) return bad(fmt::format("expected 2 tab-separated fields, found {}", f.size()));
        const int category = categoryCode(f[0]);
        if (category < 0) return bad("category '" + f[0] + "' is not a category");
        if (f[1].empty()) return bad("the tab's frame must not be empty");
        for (auto& t : out.tabs)
            if (t.id == category) return bad("category '" + f[0] + "' has a tab already");
        out.tabs.push_back({f[1], category});
    });
    return out;
}

}  // namespace kap
