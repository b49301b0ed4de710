#pragma once
// The reference host's rules for turning one currency into the other.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kap {

/// What one platinum coin buys when the host converts, here and in its not-enough-gold offer.
inline constexpr int64_t kGoldPerPlatinum = 100;

struct GoldShortfallOffer {
    int64_t platinum = 0, gold = 0;
};

/// The offer made when a gold price cannot be paid: just enough whole platinum coins, at the host's
/// rate, to cover what the balance lacks, and the gold they buy. At least one coin is offered, so a
/// price that the balance covers after all (it changed meanwhile) still gets a sensible offer.
/// Example: price 500 with 120 gold lacks 380, which takes 4 platinum for 400 gold.
inline GoldShortfallOffer goldShortfallOffer(double price, double goldBalance) {
    double lacking = price - std::max(0.0, goldBalance);
    int64_t platinum = lacking > 0 ? int64_t(std::ceil(lacking / double(kGoldPerPlatinum))) : 1;
    if (platinum < 1) platinum = 1;
    return {platinum, platinum * kGoldPerPlatinum};
}

}  // namespace kap
