#pragma once
// The game's messages. App-level ones travel on the game receiver; platform-service answers on the
// frame receiver.
#include <string>
#include <vector>

#include "runtime/ids.h"

namespace kap {

// Game receiver
struct MsgKillCoroutine {
    std::string menu;  // routine name of the screen whose listening wait should end
};
struct MsgKillStoreRoutine {};
struct MsgUpdateStoreCurrency {};
struct MsgPlayerPurchaseItem {
    int itemId = 0;
};
struct MsgPlayerEquipItem {};
struct MsgPlayerChangeEquipment {
    int category = 0;
};
struct MsgPlayerTogglePowerup {
    int itemId = 0;
    bool isClover = false;
};
struct MsgPurchasedVenue {
    int venueId = 0;
};
struct MsgContinueGame {};
struct MsgPickupCollected {
    std::string kind;
    ObjectId object;
};

// Frame receiver: platform services
struct MsgLoginFacebook {
    bool login = false;
};
struct MsgBoughtCurrency {
    std::string name_;
    double amount_ = 0;
};
struct FacebookScore {
    std::string id, name;
    double score = 0;
};
struct MsgFacebookLeaderboardScores {
    std::vector<FacebookScore> scores;
};
struct MsgFacebookAchievement {
    bool result = false;
};
struct MsgTweetStatus {
    int result_ = 0;  // 1 = sent
};

}  // namespace kap
