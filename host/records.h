#pragma once
// Records the host hands to the screens; read only, and only while the screen lives.
#include <string>
#include <vector>

namespace kap {

enum class ItemCategory : int { HAT = 0, GLOVE = 1, BAT = 2, SHIRT = 3, PANTS = 4, SHOES = 5, POWERUP = 6, CURRENCY = 7 };

/// A player stat as the bars show it.
struct StatInfo {
    std::string statName_;
    double playerStat_ = 0;     // 0..100
    double equipmentStat_ = 0;  // may be negative
    double statBoost_ = 0;
    double fatigue_ = 0;        // 0..1
};

struct StoreItem {
    int id_ = 0;
    int category_ = 0;
    std::string name_;
    std::string iconSpriteSheetFile_, iconSpriteName_;
    std::string spriteSheetFile_, spriteName_;
    std::string itemGroupName_;
    int goldValue_ = 0;
    int platinumValue_ = 0;
    int stack_ = 0;
    int limit_ = 0;
    bool showInStore_ = true;
    int power_ = 0, contact_ = 0, vision_ = 0;
    bool isOwned_ = false;
    bool activated_ = false;
    double rareItems_ = 0;
    std::string description_;  // localization key of the item's description
};

/// The price rule: the gold price when above 0, else the platinum price (the item is then premium). A
/// real-money entry takes its number the same way, as cents.
inline int itemPrice(const StoreItem& r) { return r.goldValue_ > 0 ? r.goldValue_ : r.platinumValue_; }
inline bool isPremium(const StoreItem& r) { return r.goldValue_ <= 0; }
/// A CURRENCY record of the group "convert": platinum paid for gold, whatever its stack.
inline bool isConversionOffer(const StoreItem& r) {
    return r.category_ == int(ItemCategory::CURRENCY) && r.itemGroupName_ == "convert";
}
/// Any other CURRENCY record: a platinum pack for real money, or (stack 0) the free offer-wall entry.
inline bool isRealMoneyEntry(const StoreItem& r) { return r.category_ == int(ItemCategory::CURRENCY) && !isConversionOffer(r); }
inline bool isOfferWallEntry(const StoreItem& r) { return isRealMoneyEntry(r) && r.stack_ == 0; }
inline bool hasStatBonus(const StoreItem& r) { return r.power_ != 0 || r.contact_ != 0 || r.vision_ != 0; }

/// One tab of the store: its frame on the store sheet and the ItemCategory code it lists.
struct StoreCategory {
    std::string iconSprite;
    int id = 0;
};

struct VenueInfo {
    int id_ = 0;
    bool unlocked_ = false;
    bool purchased_ = false;
    double goldValue_ = 0;
    double platinumValue_ = 0;
    bool challengeUnlocked_ = false;
    bool challengeComplete_ = false;
    double map_x_ = 0, map_y_ = 0;
    std::string name_;
    std::string description_;
    std::string pictureSprite_;
};

/// A venue's price: the platinum price when it has one, else the gold price.
inline double effectivePrice(const VenueInfo& v) { return v.platinumValue_ > 0 ? v.platinumValue_ : v.goldValue_; }
/// The player must buy the venue before playing it.
inline bool needsBuying(const VenueInfo& v) { return effectivePrice(v) > 0 && !v.purchased_; }

struct MinigameInfo {
    int id_ = 0;
    std::string name_;
    std::string description_;
    std::string pictureSprite_;
    bool unlocked_ = false;
    double goldValue_ = 0;
    double platinumValue_ = 0;
    double timeLeft_ = 0;
};

/// One objective of a venue.
struct Mission {
    std::string description;  // localization key; may hold "XXX" and "YYY"
    int targetOccurrences = 1;
    int currentOccurrences = 0;
    double endTarget = 0;
    int rewardType = 0;  // 0 gold, otherwise platinum
    int rewardValue = 0;
    bool isCompleted = false;
    bool isFailed = false;
    bool mainObjective = false;

    std::string getDescription() const { return description; }
    int getTargetOccurrences() const { return targetOccurrences; }
    int getCurrentOccurrences() const { return currentOccurrences; }
    double getEndTarget() const { return endTarget; }
    int getRewardType() const { return rewardType; }
    int getRewardValue() const { return rewardValue; }
    bool completed() const { return isCompleted; }
    bool failed() const { return isFailed; }
    bool isMainObjective() const { return mainObjective; }
};

/// The objectives of every venue.
class MissionControl {
public:
    std::vector<std::vector<Mission>> venues;  // by venue id

    int totalMissions(int venueId) const { return valid(venueId) ? int(venues[size_t(venueId)].size()) : 0; }
    const Mission* getMissionById(int missionId, int venueId) const {
        if (!valid(venueId) || missionId < 0 || missionId >= totalMissions(venueId)) return nullptr;
        return &venues[size_t(venueId)][size_t(missionId)];
    }
    /// Completed main objectives (out of 5) with `mainOnly`; otherwise the bonus count the texts show.
    int totalMissionsCompleted(int venueId, bool mainOnly = false) const {
        int n = 0;
        if (!valid(venueId)) return 0;
        for (auto& m : venues[size_t(venueId)])
            if (m.isCompleted && m.mainObjective == mainOnly) ++n;
        return n;
    }

private:
    bool valid(int venueId) const { return venueId >= 0 && size_t(venueId) < venues.size(); }
};

struct TutorialInfo {
    std::string name_;
    std::string spriteId_;
};

}  // namespace kap
