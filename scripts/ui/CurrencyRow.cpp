/*
 * Builds the row as one object with two icons and two number texts, and returns the ids of the
 * object and the texts by value, so that later totals go into the same graphics.
 */
#include "scripts/ui/CurrencyRow.h"

#include "runtime/runtime.h"

namespace kap {

CurrencyRow CurrencyRow::create(ObjectId parent, Vec2 at, Layer layer, int priority, float s, const std::string& font,
                                double goldTotal, double platinumTotal) {
    auto& scene = rt().scene;
    const Units u{s};
    CurrencyRow row;
    row.object = scene.create("totalCoinObj", parent);
    scene.setPosition(row.object, at);
    const TextStyle text{.font = font, .scale = s, .align = TextAlign::Left};
    auto icon = [&](float x) { return GraphicStyle{.layer = layer, .priority = priority, .scale = u.scale(0.7f), .offset = {u(x), 0}}; };
    // The anchor pins the left middle of a total to its offset, so a longer number grows to the
    // right, away from its icon: at scale 2 the gold text starts 50 pixels from the row's origin.
    auto total = [&](float x) { return GraphicStyle{.layer = layer, .priority = priority, .offset = {u(x), 0}, .anchor = {0, 0.5f}}; };
    addFrame(row.object, art::kp_icons::basic_currency_gold_coin_b, icon(0));
    row.gold = scene.addText(row.object, formatNumber(goldTotal), text, total(25));
    addFrame(row.object, art::kp_icons::premium_currency_platinum_coin, icon(150));
    row.platinum = scene.addText(row.object, formatNumber(platinumTotal), text, total(175));
    return row;
}

void CurrencyRow::show(double goldTotal, double platinumTotal) const {
    // Both graphics are gone with the row; setText on a dead graphic does nothing.
    rt().scene.setText(gold, formatNumber(goldTotal));
    rt().scene.setText(platinum, formatNumber(platinumTotal));
}

}  // namespace kap
