#include "host/reference/reference_host.h"

#include "runtime/runtime.h"

// Operations whose screens are not built yet: each says so once per call and answers neutrally.
// A screen that needs one moves it to the file of its area and implements it for real.

namespace kap {

void ReferenceHost::startChallenge() {
    pending("startChallenge");
}
bool ReferenceHost::playersTurn() {
    pending("playersTurn");
    return false;
}
std::vector<StoreItem> ReferenceHost::getRewardItems() {
    pending("getRewardItems");
    return {};
}
std::vector<StoreItem> ReferenceHost::getStoreItems(int /*category*/) {
    pending("getStoreItems");
    return {};
}
bool ReferenceHost::itemLocked(int /*category*/, int /*id*/) {
    pending("itemLocked");
    return false;
}
bool ReferenceHost::getPlayerItemIsOwned(int /*category*/, int /*id*/) {
    pending("getPlayerItemIsOwned");
    return false;
}
bool ReferenceHost::getPlayerItemIsEquipped(int /*category*/, int /*id*/) {
    pending("getPlayerItemIsEquipped");
    return false;
}
bool ReferenceHost::purchaseItem(int /*category*/, int /*id*/) {
    pending("purchaseItem");
    return false;
}
void ReferenceHost::equipItem(int /*category*/, int /*id*/) {
    pending("equipItem");
}
std::vector<std::string> ReferenceHost::getStoreCategories() {
    pending("getStoreCategories");
    return {};
}
bool ReferenceHost::buyRealItem(const std::string& /*group*/, int /*id*/) {
    pending("buyRealItem");
    return false;
}
void ReferenceHost::purchasedCoins() {
    pending("purchasedCoins");
}
int ReferenceHost::hasAmazonStore() {
    pending("hasAmazonStore");
    return 0;
}
MinigameInfo ReferenceHost::getMinigameInfo(int /*minigameId*/) {
    pending("getMinigameInfo");
    return {};
}
bool ReferenceHost::purchaseMinigame(int /*minigameId*/) {
    pending("purchaseMinigame");
    return false;
}
bool ReferenceHost::skipWaitTime(int /*minigameId*/, double /*cost*/) {
    pending("skipWaitTime");
    return false;
}
double ReferenceHost::getFatigueTime() {
    pending("getFatigueTime");
    return 0;
}
int ReferenceHost::useFatiguePowerUp() {
    pending("useFatiguePowerUp");
    return 0;
}
bool ReferenceHost::rejuvenatePlayer(double /*cost*/) {
    pending("rejuvenatePlayer");
    return false;
}
std::vector<TutorialInfo> ReferenceHost::getTutorials() {
    pending("getTutorials");
    return {};
}
bool ReferenceHost::showStoreTutorial() {
    pending("showStoreTutorial");
    return false;
}
bool ReferenceHost::showPlayerStatsTutorial() {
    pending("showPlayerStatsTutorial");
    return false;
}
void ReferenceHost::disableStoreTutorial() {
    pending("disableStoreTutorial");
}
void ReferenceHost::disablePlayerStatsTutorial() {
    pending("disablePlayerStatsTutorial");
}
int ReferenceHost::isConnectedToFacebook() {
    pending("isConnectedToFacebook");
    return 0;
}
void ReferenceHost::toggleFacebook() {
    pending("toggleFacebook");
}
void ReferenceHost::getFBHigscores() {
    pending("getFBHigscores");
}
std::string ReferenceHost::getFBProfilePic(const std::string& /*id*/) {
    pending("getFBProfilePic");
    return {};
}
void ReferenceHost::sendGiftRequest(const std::string& /*id*/) {
    pending("sendGiftRequest");
}
void ReferenceHost::submitAchievement(const std::string& /*id*/) {
    pending("submitAchievement");
}
void ReferenceHost::sendTweet(const std::string& /*text*/, const std::string& /*imagePath*/) {
    pending("sendTweet");
}

}  // namespace kap
