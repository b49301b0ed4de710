// The store's road as a player walks it, from a script the window's recorder could have written: into
// the store from the main menu, a tab change, a premium item too dear, the premium store, a pack paid for
// on the host's payment sheet and credited once, the item bought after all, and home.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/script.h"
#include "app/shots.h"

namespace kap::test {
namespace {

TEST(StoreRoad, AScriptedVisitBuysAPackAndThenThePremiumGlove) {
    std::string error;
    auto script = app::loadScript(KAP_TEST_FIXTURE_ASSETS "/../store_road.txt", error);
    ASSERT_TRUE(script) << error;
    app::Session s(app::defaultSessionConfig());
    std::vector<std::string> shots;
    std::vector<std::string> found;
    app::ScriptPlayer player(s, [&](const std::string& name) {
        shots.push_back(name);
        if (name == "payment_sheet") found.push_back(s.runtime.scene.find("PaymentSheet") ? "sheet" : "no sheet");
        return true;
    });
    ASSERT_TRUE(player.run(*script));
    const auto& calls = s.host.calls();
    auto count = [&](const std::string& line) { return std::count(calls.begin(), calls.end(), line); };
    EXPECT_EQ(found, (std::vector<std::string>{"sheet"}));
    EXPECT_EQ(count("loadMenu shop_menu"), 1);
    EXPECT_EQ(count("purchaseItem 1 3"), 2);  // refused, then bought
    EXPECT_EQ(count("showNoMoneyPrompt 1"), 1);
    EXPECT_EQ(count("showBuyPremiumPopup 1"), 1);
    EXPECT_EQ(count("buyRealItem platinum_pack 3"), 1);
    EXPECT_EQ(count("addPlatinumCoins 150"), 1);  // by the store menu; the premium store leaves it
    EXPECT_EQ(count("loadMenu main_menu"), 2);
    // 10 to start, 150 bought, 20 paid for the glove; the gold is untouched.
    EXPECT_EQ(s.host.profile().platinum(), 140);
    EXPECT_EQ(s.host.profile().gold(), 600);
    EXPECT_TRUE(s.host.getPlayerItemIsEquipped(1, 3));
    EXPECT_TRUE(s.runtime.scene.find("MainMenu"));
    EXPECT_FALSE(s.runtime.scene.find("StoreMenu"));
    EXPECT_EQ(shots, (std::vector<std::string>{"payment_sheet", "store", "main_menu"}));
}

}  // namespace
}  // namespace kap::test
