#pragma once
// The venues as the data file gives them; the player's progress on them lives in the profile.
#include <optional>
#include <string>
#include <vector>

namespace kap {

class Console;

struct VenueData {
    int id = 0;
    std::string name, description, picture;  // localization keys and a frame of sprite_map.xml
    double mapX = 0, mapY = 0;                // unscaled map pixels
    int goldPrice = 0, platinumPrice = 0;     // a platinum price above 0 wins over the gold price
    int unlockAfter = -1;                     // shown from the start (-1), or once this venue's challenge is won
    double targetFeet = 300;                  // the fence: a ball landing beyond it is a home run
};

/// Venues 0 to 4 have challengers.
inline constexpr int kChallengerVenues = 5;

/// Reads a venue table (tab-separated: id, name key, description key, picture frame, map x, map y, gold
/// price, platinum price, unlock rule "start" or "after N", and optionally the target distance in feet, 100
/// to 1000, 300 when left out). Bad lines are reported and left out; ids
/// must run 0, 1, 2, ... and the list stops at the first gap.
std::vector<VenueData> loadVenueTable(const std::string& file, Console& console);

}  // namespace kap
