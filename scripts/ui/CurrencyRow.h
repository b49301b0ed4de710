#pragma once
// The currency row: the gold icon and the shown gold total, then the platinum icon and total, 150 units
// apart, in the description font. Popups and the pause menu put it in the bottom-left corner.
#include "host/game_host.h"
#include "scripts/ui/Layout.h"

namespace kap {

struct CurrencyRow {
    ObjectId object;  // tagged "totalCoinObj"
    GraphicId gold, platinum;

    /// The shown totals: the balance less the reward coins of the current play.
    static double shownGold(GameHost& host) { return host.getGoldCoins() - host.getGoldRewardCoinsEarned(); }
    static double shownPlatinum(GameHost& host) { return host.getPlatinumCoins() - host.getPlatinumRewardCoinsEarned(); }

    /// Builds the row on `parent` at `at`, every graphic on `layer` at `priority`, scaled by `s`.
    static CurrencyRow create(ObjectId parent, Vec2 at, Layer layer, int priority, float s, const std::string& font,
                              double goldTotal, double platinumTotal);
    /// Writes new totals; nothing when the row is gone.
    void show(double goldTotal, double platinumTotal) const;
};

}  // namespace kap
