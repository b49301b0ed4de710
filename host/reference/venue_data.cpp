/*
 * Loads the venue table into a list where a venue's position is its id. Rows are checked one by
 * one and gathered in a map, which sorts them and catches duplicates; the list is then filled up
 * to the first missing id. Unlock rules are compared with the finished list at the very end, since
 * a row may name a venue that comes later in the file.
 */
#include "host/reference/venue_data.h"

#include <fmt/format.h>

#include <map>

#include "host/reference/data_table.h"
#include "runtime/console.h"

namespace kap {

std::vector<VenueData> loadVenueTable(const std::string& file, Console& console) {
    constexpr int kMaxPrice = 1000000000;
    constexpr int kMaxVenues = 1000;
    using data::wholeNumber;
    auto coordinate = [](const std::string& text) { return data::number(text, -100000, 100000); };
    std::map<int, VenueData> byId;
    const bool opened = data::read(data::kVenues, file, console, [&](const data::Row& f) -> data::Verdict {
        VenueData v;
        auto id = wholeNumber(f[0], 0, kMaxVenues - 1);
        auto x = coordinate(f[4]), y = coordinate(f[5]);
        auto gold = wholeNumber(f[6], 0, kMaxPrice), platinum = wholeNumber(f[7], 0, kMaxPrice);
        if (!id) return "id '" + f[0] + "' is not a number from 0 to " + std::to_string(kMaxVenues - 1);
        if (f[1].empty() || f[2].empty() || f[3].empty()) return "name, description and picture must not be empty";
        if (!x || !y) return "map position '" + f[4] + "', '" + f[5] + "' is not a pair of numbers";
        if (!gold || !platinum) return "prices '" + f[6] + "', '" + f[7] + "' must be whole numbers of coins, 0 or more";
        if (f[8] == "start") {
            // Below every valid id, so the closing check on unlock rules never trips over it.
            v.unlockAfter = -1;
        } else if (f[8].rfind("after ", 0) == 0) {
            // Skips the six characters of "after ", so "after 3" leaves "3".
            auto after = wholeNumber(f[8].substr(6), 0, kMaxVenues - 1);
            // A venue waiting for itself could never open. Whether the other one exists cannot be
            // known until all rows are in.
            if (!after || *after == *id) return "unlock rule '" + f[8] + "' must name another venue";
            v.unlockAfter = *after;
        } else {
            return "unlock rule '" + f[8] + "' must be 'start' or 'after N'";
        }
        // The tenth field is optional; without it targetFeet keeps the default of VenueData.
        if (f.size() == 10) {
            auto target = data::number(f[9], 100, 1000);
            if (!target) return "target distance '" + f[9] + "' must be a number of feet from 100 to 1000";
            v.targetFeet = *target;
        }
        if (byId.count(*id)) return "venue " + f[0] + " is given twice";
        v.id = *id;
        v.name = f[1];
        v.description = f[2];
        v.picture = f[3];
        v.mapX = *x;
        v.mapY = *y;
        v.goldPrice = *gold;
        v.platinumPrice = *platinum;
        byId[v.id] = v;
        return {};
    });
    if (!opened) return {};
    // Screens rely on a venue's id being its position in the list.
    std::vector<VenueData> venues;
    for (auto& [id, v] : byId) {
        // With ids 0, 1 and 3 the list holds two venues when 3 comes up, so venue 2 is reported
        // missing and 3 is dropped.
        if (id != int(venues.size())) {
            data::report(data::kVenues, file, console,
                         fmt::format("venue {} is missing; venues from {} on are left out", venues.size(), venues.size()));
            break;
        }
        venues.push_back(v);
    }
    // Runs after the cut above, so it also catches rules naming a venue that was dropped: with
    // venues 0 to 2 kept, "after 5" is reported. The venue itself stays in the list, as removing
    // it would shift the ids behind it.
    for (auto& v : venues)
        if (v.unlockAfter >= int(venues.size())) {
            data::report(data::kVenues, file, console,
                         fmt::format("venue {} unlocks after venue {}, which does not exist; it stays hidden", v.id,
                                     v.unlockAfter));
        }
    return venues;
}

}  // namespace kap
