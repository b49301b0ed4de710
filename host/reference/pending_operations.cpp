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
std::vector<TutorialInfo> ReferenceHost::getTutorials() {
    pending("getTutorials");
    return {};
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
