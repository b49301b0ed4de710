// The not-enough-currency prompts, the premium store's opening, and platinum-to-gold conversion.
#include <fmt/format.h>

#include <cmath>

#include "host/reference/economy.h"
#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap {

namespace {
// Coins change only by whole, finite, sensible amounts; anything else is a caller's mistake.
bool wholeCoins(double amount) { return std::isfinite(amount) && amount == std::floor(amount) && std::fabs(amount) < 1e12; }
}  // namespace

// Both take the in-store flag: 1 when the chain of screens began in the store; missing or anything else is 0.
void ReferenceHost::showNoMoneyPrompt(Args a) { startScreen("showNoMoneyPrompt", Args{a.flag(0) ? 1.0 : 0.0}); }
void ReferenceHost::showBuyPremiumPopup(Args a) { startScreen("showBuyPremiumPopup", Args{a.flag(0) ? 1.0 : 0.0}); }

void ReferenceHost::showNoGoldMoneyPrompt(Args a) {
    const double price = a.number(0, 0);
    if (!(price > 0) || !wholeCoins(price)) {
        log("showNoGoldMoneyPrompt");
        rt_.console.print("showNoGoldMoneyPrompt: the price must be a whole number of gold coins above 0; no prompt");
        return;
    }
    GoldShortfallOffer offer = goldShortfallOffer(price, getGoldCoins());
    startScreen("showNoGoldMoneyPrompt", Args{double(offer.platinum), double(offer.gold)});
}

bool ReferenceHost::convertPlatinumToGold(double platinum, double gold) {
    log("convertPlatinumToGold " + formatNumber(platinum) + " " + formatNumber(gold));
    if (!(platinum > 0) || !(gold > 0) || !wholeCoins(platinum) || !wholeCoins(gold)) {
        rt_.console.print("convertPlatinumToGold: amounts must be whole numbers of coins above 0; nothing converted");
        return false;
    }
    // The host owns the rate (that of its not-enough-gold offer); a caller's other pair is refused.
    if (gold != platinum * double(kGoldPerPlatinum)) {
        rt_.console.print(fmt::format("convertPlatinumToGold: {} platinum buys {} gold, not {}; nothing converted",
                                      formatNumber(platinum), formatNumber(platinum * double(kGoldPerPlatinum)),
                                      formatNumber(gold)));
        return false;
    }
    // One transaction: the platinum is taken and the gold added together, or neither.
    if (!profileWrite("convertPlatinumToGold", profile_.convert(int64_t(platinum), int64_t(gold)))) return false;
    currencyChanged();
    return true;
}

}  // namespace kap
