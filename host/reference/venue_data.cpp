#include "host/reference/data_file.h"
#include "host/reference/venue_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/console.h"

namespace kap {

namespace {

using data::splitTabs;
using data::wholeNumber;

std::optional<double> coordinate(const std::string& text) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(v) || std::fabs(v) > 100000) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<VenueData> loadVenueTable(const std::string& file, Console& console) {
    std::ifstream in(file);
    if (!in) {
        console.print("Venues " + file + ": cannot open; the map will show no venues");
        return {};
    }
    constexpr int kMaxPrice = 1000000000;
    constexpr int kMaxVenues = 1000;
    std::map<int, VenueData> byId;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto bad = [&](const std::string& why) { console.print(fmt::format("Venues {}:{}: {}; line left out", file, lineNo, why)); };
        auto f = splitTabs(line);
        if (f.size() != 9 && f.size() != 10) {
            bad(fmt::format("expected 9 or 10 tab-separated fields, found {}", f.size()));
            continue;
        }
        VenueData v;
        auto id = wholeNumber(f[0], 0, kMaxVenues - 1);
        auto x = coordinate(f[4]), y = coordinate(f[5]);
        auto gold = wholeNumber(f[6], 0, kMaxPrice), platinum = wholeNumber(f[7], 0, kMaxPrice);
        if (!id) {
            bad("id '" + f[0] + "' is not a number from 0 to " + std::to_string(kMaxVenues - 1));
            continue;
        }
        if (f[1].empty() || f[2].empty() || f[3].empty()) {
            bad("name, description and picture must not be empty");
            continue;
        }
        if (!x || !y) {
            bad("map position '" + f[4] + "', '" + f[5] + "' is not a pair of numbers");
            continue;
        }
        if (!gold || !platinum) {
            bad("prices '" + f[6] + "', '" + f[7] + "' must be whole numbers of coins, 0 or more");
            continue;
        }
        if (f[8] == "start") {
            v.unlockAfter = -1;
        } else if (f[8].rfind("after ", 0) == 0) {
            auto after = wholeNumber(f[8].substr(6), 0, kMaxVenues - 1);
            if (!after || *after == *id) {
                bad("unlock rule '" + f[8] + "' must name another venue");
                continue;
            }
            v.unlockAfter = *after;
        } else {
            bad("unlock rule '" + f[8] + "' must be 'start' or 'after N'");
            continue;
        }
        if (f.size() == 10) {
            auto target = coordinate(f[9]);
            if (!target || *target < 100 || *target > 1000) {
                bad("target distance '" + f[9] + "' must be a number of feet from 100 to 1000");
                continue;
            }
            v.targetFeet = *target;
        }
        if (byId.count(*id)) {
            bad("venue " + f[0] + " is given twice");
            continue;
        }
        v.id = *id;
        v.name = f[1];
        v.description = f[2];
        v.picture = f[3];
        v.mapX = *x;
        v.mapY = *y;
        v.goldPrice = *gold;
        v.platinumPrice = *platinum;
        byId[v.id] = v;
    }
    // Screens rely on a venue's id being its position in the list.
    std::vector<VenueData> venues;
    for (auto& [id, v] : byId) {
        if (id != int(venues.size())) {
            console.print(fmt::format("Venues {}: venue {} is missing; venues from {} on are left out", file,
                                      venues.size(), venues.size()));
            break;
        }
        venues.push_back(v);
    }
    for (auto& v : venues)
        if (v.unlockAfter >= int(venues.size())) {
            console.print(fmt::format("Venues {}: venue {} unlocks after venue {}, which does not exist; it stays hidden",
                                      file, v.id, v.unlockAfter));
        }
    return venues;
}

}  // namespace kap
