#pragma once
// Everything the screens ask of the native game host. Screens see only this interface.
#include <string>
#include <vector>

#include "host/messages.h"
#include "host/records.h"
#include "runtime/ids.h"
#include "runtime/modules.h"
#include "runtime/scene.h"

namespace kap {

/// The player figure: a scene object kind of the host's, dressed in the player's equipment.
class PlayerAnim {
public:
    virtual ~PlayerAnim() = default;
    virtual ObjectId object() const = 0;
    virtual void remapPlayerAnim() = 0;  // dress it in the current equipment
    virtual void setGender(int character) = 0;  // 0 hero, 1 Duduveda
    virtual std::string getAnim() const = 0;  // name of the animation playing
    virtual void setAnim(const std::string& name) = 0;
    /// The layer and priority its graphics are drawn at.
    virtual void setDrawOrder(Layer layer, int priority) = 0;
};

class GameHost {
public:
    virtual ~GameHost() = default;

    // ---- Menus and navigation ---------------------------------------------------------------
    virtual void loadMenu(const std::string& menu) = 0;   // replace the current menu
    virtual void quitGame(const std::string& menu) = 0;   // end play, then load the menu
    virtual void loadMinigame(int minigameId) = 0;
    virtual void pushMenu(const std::string& menu) = 0;   // "credits"

    // ---- Popups: each starts one screen with the arguments its screen takes -----------------
    virtual void showQuitGamePrompt(Args args) = 0;
    virtual void showNoMoneyPrompt(Args args) = 0;
    virtual void showNoGoldMoneyPrompt(Args args) = 0;
    virtual void showBuyPremiumPopup(Args args) = 0;
    virtual void showVenuePopup(Args args) = 0;
    virtual void showChallengerPopup(Args args) = 0;
    virtual void showMinigamePopup(Args args) = 0;
    virtual void showSkipWaitTimePrompt(Args args) = 0;
    virtual void showRejuvenatePrompt(Args args) = 0;
    virtual void showFatigueInfo(Args args) = 0;
    virtual void showObjectiveSummary(Args args) = 0;
    virtual void showObjectiveInfo(Args args) = 0;  // name, description, reward type and value, progress text
    virtual void showPowerUpSummary(Args args) = 0;
    virtual void showPowerUpInfo(Args args) = 0;
    virtual void showPopupPowerupInfo(Args args) = 0;
    virtual void showPopupStatInfo(Args args) = 0;
    virtual void showEquipmentInfo(Args args) = 0;  // an item's name key, then its description key
    virtual void showStoreItemInfo(Args args) = 0;  // an information key, then an upgrade key
    virtual void showTutorialSelect(Args args) = 0;
    virtual void showFacebookPrompt(Args args) = 0;
    // Outward views
    virtual void showAchievements() = 0;
    virtual void showMoreGames() = 0;
    virtual void showOfferWall() = 0;

    // ---- Tasks --------------------------------------------------------------------------------
    virtual void killCoroutine(const std::string& routineName) = 0;  // sends MsgKillCoroutine
    virtual void killStoreRoutine() = 0;                             // sends MsgKillStoreRoutine

    // ---- Play ---------------------------------------------------------------------------------
    virtual void pauseGame() = 0;
    virtual void resumeGame() = 0;
    virtual void restartGame() = 0;
    virtual void startChallenge() = 0;
    virtual void startKapwinDada() = 0;  // start play at the current venue
    virtual void setCurrentVenue(int venueId) = 0;

    // ---- Round values ---------------------------------------------------------------------------
    virtual double getScore(bool player = true) = 0;
    virtual double getRoundScore() = 0;
    virtual double getFinalDistance() = 0;
    virtual double getDistanceFromTarget() = 0;
    virtual int numConsecutiveHomeRuns() = 0;
    virtual std::vector<std::string> getBonuses() = 0;
    virtual void applyBonus(int index) = 0;
    virtual void addDistanceToScore() = 0;
    virtual bool playersTurn() = 0;
    virtual int getLevelId() = 0;
    virtual std::vector<std::string> getLettersCollected() = 0;
    virtual double getGoldCoinsEarned() = 0;
    virtual double getPlatinumCoinsEarned() = 0;
    virtual std::vector<StoreItem> getRewardItems() = 0;

    // ---- Presentation ---------------------------------------------------------------------------
    virtual double menuScale() = 0;
    virtual std::string getLocalizedText(const std::string& key) = 0;  // a non-key comes back unchanged
    virtual std::string getDescriptionFont() = 0;
    virtual std::string getMidSizeFont() = 0;
    virtual std::string getMidSizeFont_red() = 0;
    virtual Receiver gameReceiver() = 0;
    /// Sends a message on the game receiver; the host acts on what concerns it.
    virtual void sendContinueGame() = 0;
    virtual void sendPickupCollected(const std::string& kind, ObjectId object) = 0;

    // ---- Coins ----------------------------------------------------------------------------------
    virtual double getGoldCoins() = 0;
    virtual double getPlatinumCoins() = 0;
    virtual void addGoldCoins(double amount) = 0;
    virtual void addPlatinumCoins(double amount) = 0;
    virtual double getGoldRewardCoinsEarned() = 0;
    virtual double getPlatinumRewardCoinsEarned() = 0;
    virtual void updateGoldRewardCoins(double amount) = 0;
    virtual void updatePlatinumRewardCoins(double amount) = 0;
    virtual bool convertPlatinumToGold(double platinum, double gold) = 0;

    // ---- Store ----------------------------------------------------------------------------------
    virtual std::vector<StoreItem> getStoreItems(int category) = 0;
    virtual std::vector<StoreItem> getPlayerItems(int category, bool inGame) = 0;
    virtual bool itemLocked(int category, int id) = 0;
    virtual bool getPlayerItemIsOwned(int category, int id) = 0;
    virtual bool getPlayerItemIsEquipped(int category, int id) = 0;
    virtual bool purchaseItem(int category, int id) = 0;
    virtual void equipItem(int category, int id) = 0;
    /// The store's tabs, in order.
    virtual std::vector<StoreCategory> getStoreCategories() = 0;

    // ---- Real money -----------------------------------------------------------------------------
    virtual bool buyRealItem(const std::string& group, int id) = 0;
    virtual void purchasedCoins() = 0;
    virtual int hasAmazonStore() = 0;

    // ---- Power-ups ------------------------------------------------------------------------------
    virtual void refreshPowerupList() = 0;
    virtual int isPowerupActivated(const StoreItem& item) = 0;
    virtual void togglePowerUp(const StoreItem& item, bool on) = 0;

    // ---- Player ---------------------------------------------------------------------------------
    virtual int getSelectedCharacter() = 0;
    virtual void setSelectedCharacter(int character) = 0;
    virtual StatInfo getPowerStatInfo(bool inPlay = false) = 0;
    virtual StatInfo getContactStatInfo(bool inPlay = false) = 0;
    virtual StatInfo getVisionStatInfo(bool inPlay = false) = 0;
    virtual double playerTotalPower() = 0;
    virtual double playerTotalContact() = 0;
    virtual double playerTotalVision() = 0;
    /// The player figure operations on a scene object (made one if it is not yet).
    virtual PlayerAnim* CastToPlayerAnim(ObjectId object) = 0;

    // ---- Venues ---------------------------------------------------------------------------------
    virtual std::vector<VenueInfo> getPlayerVenues() = 0;
    virtual VenueInfo getVenueInfo(int venueId) = 0;
    virtual bool purchaseVenue(int venueId) = 0;
    virtual int allMissionsCompleted(int venueId) = 0;  // 15 = all

    // ---- Minigames ------------------------------------------------------------------------------
    virtual MinigameInfo getMinigameInfo(int minigameId) = 0;
    virtual bool purchaseMinigame(int minigameId) = 0;
    virtual bool skipWaitTime(int minigameId, double cost) = 0;

    // ---- Fatigue --------------------------------------------------------------------------------
    virtual double getFatigueTime() = 0;
    virtual int useFatiguePowerUp() = 0;
    virtual bool rejuvenatePlayer(double cost) = 0;
    virtual void sendPlayerFatigue() = 0;

    // ---- Missions -------------------------------------------------------------------------------
    virtual const MissionControl& getMissionControl() = 0;
    virtual void clearMissions() = 0;

    // ---- Tutorials ------------------------------------------------------------------------------
    virtual bool isTutorialOn() = 0;
    virtual bool tutorialComplete(const std::string& pageId) = 0;
    virtual void setTutorialComplete(const std::string& pageId) = 0;
    virtual std::vector<TutorialInfo> getTutorials() = 0;
    virtual bool showStoreTutorial() = 0;
    virtual bool showPowerupTutorial() = 0;
    virtual bool showPlayerStatsTutorial() = 0;
    virtual void disableStoreTutorial() = 0;
    virtual void disablePowerupTutorial() = 0;
    virtual void disablePlayerStatsTutorial() = 0;

    // ---- Settings -------------------------------------------------------------------------------
    virtual int isMusicOn() = 0;
    virtual int isSoundOn() = 0;
    virtual int isAndroid() = 0;
    virtual void toggleMusic() = 0;
    virtual void toggleSound() = 0;

    // ---- Social ---------------------------------------------------------------------------------
    virtual int isConnectedToFacebook() = 0;
    virtual void toggleFacebook() = 0;
    virtual void getFBHigscores() = 0;
    virtual std::string getFBProfilePic(const std::string& id) = 0;
    virtual void sendGiftRequest(const std::string& id) = 0;
    virtual void submitAchievement(const std::string& id) = 0;
    virtual void sendTweet(const std::string& text, const std::string& imagePath) = 0;
};

/// The host the scripts talk to.
GameHost& game();
void setGame(GameHost* host);
/// The host `game()` answers with, or null when none is set.
GameHost* currentGame();

}  // namespace kap
