#pragma once
// The reference game host: game data from files, the profile in SQLite, small bridges standing in for
// the platform's services, and a call log that tests read. It is the one GameHost facade over services
// per area (venues.h, ...), which share a HostCore (runtime, profile, call log).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/game_host.h"
#include "host/reference/challenges.h"
#include "host/reference/fatigue.h"
#include "host/reference/host_core.h"
#include "host/reference/mission_progress.h"
#include "host/reference/missions.h"
#include "host/reference/outward_pages.h"
#include "host/reference/payment.h"
#include "host/reference/play/modes/venue_round.h"
#include "host/reference/player.h"
#include "host/reference/powerups.h"
#include "host/reference/profile_store.h"
#include "host/reference/session.h"
#include "host/reference/social.h"
#include "host/reference/store.h"
#include "host/reference/tutorials.h"
#include "host/reference/venues.h"
#include "host/reference/wall_clock.h"
#include "runtime/console.h"

namespace kap {

class Runtime;

struct HostConfig {
    std::string profilePath = ":memory:";
    std::string dataDir;  // folder of texts.tsv and the other data files
    // Coins a new profile starts with: enough for the first gold venue, not yet for a platinum one.
    int64_t startingGold = 600, startingPlatinum = 10;
    // A new profile owns the power-ups' starting counts of the data file.
    bool startingPowerups = true;
    bool amazonStore = false;  // the app's purchases go through Amazon's app store (hasAmazonStore)
    double menuScale = 0;      // 0: from the screen, min(W/480, H/320); else this scale (0.25 to 8)
    // Rest and minigame waits run on the system's clock; given a time (seconds since the epoch), on a clock
    // that moves only when told (tests, recorded scripts).
    std::optional<double> clockStart;
};

class ReferenceHost : public GameHost {
public:
    ReferenceHost(Runtime& runtime, const HostConfig& config);
    ~ReferenceHost() override;

    /// Every operation asked of the host, one line each ("loadMenu shop_menu").
    const std::vector<std::string>& calls() const { return core_.calls; }
    bool called(const std::string& line) const;
    void clearCalls() { core_.calls.clear(); }
    ProfileStore& profile() { return profile_; }
    bool profileFallback() const { return profileFallback_; }
    /// What the player is shown while progress is not being saved ("" while it is): the profile fell
    /// back to one in memory, or writes are waiting for the profile to take them.
    std::string profileNotice() const;
    /// Writes again what the profile could not take (at most twice a second); the app calls it each frame.
    void retryProfileWrites();
    void setText(const std::string& key, const std::string& text) { texts_[key] = text; }
    /// The venues as the data file gave them (list position = id).
    const std::vector<VenueData>& venueTable() const { return venues_.table(); }
    void setVenueTable(std::vector<VenueData> venues) { venues_.setTable(std::move(venues)); }
    /// The store's catalogue as the data files gave it.
    const StoreCatalogue& storeCatalogue() const { return store_.catalogue(); }
    void setStoreCatalogue(StoreCatalogue catalogue) { store_.setCatalogue(std::move(catalogue)); }
    /// The payment bridge: its settings, injected answers and the platform's reports.
    PaymentBridge& payments() { return payments_; }
    /// The key the round in play banks under ("round:12"), new across runs and instances.
    const std::string& roundKey() const { return session_.key(); }
    /// Saves a venue's challenge state; winning it shows the venues that unlock after it.
    void setVenueChallenge(int venueId, bool unlocked, bool complete);
    MissionService& missions() { return missions_; }
    /// The objectives counted from the round in play, and their banners.
    MissionProgress& missionProgress() { return missionProgress_; }
    PowerupService& powerups() { return powerups_; }
    /// The challengers and the challenges' rules.
    ChallengeService& challenges() { return challenges_; }
    /// The time of day rest and minigame waits run on.
    WallClock& clock() { return clock_; }
    /// The rest the player needs, and its cures.
    FatigueService& fatigue() { return fatigue_; }
    /// Play: the field, the mode in play and its holds (tests and the app drive and read it).
    PlaySession& session() { return session_; }
    /// The social bridges: their settings and injected answers.
    SocialBridge& social() { return social_; }
    /// The tutorial list as the data file gave it (tests set their own).
    void setTutorialList(std::vector<TutorialInfo> list) { tutorials_.setList(std::move(list)); }
    /// The tutorial option: on, every help page shows again before play.
    void setTutorialsOn(bool on);
    /// Pauses the round in progress and shows the pause menu (the round's pause button, P in the window).
    void showPauseMenu() { session_.showPauseMenu(); }
    /// Reads the texts and data files again (F5 in the window, `reload` in a script). A file with an
    /// error (one the reader reports) keeps the old table, and the console says why; the menu on screen
    /// starts again with what was read. During play the new data waits for the next menu.
    void reloadData();

    // ---- What a phone gives the game ----------------------------------------------------------------
    /// The menu name that, given to quitGame, ends the app (the main menu's quit prompt says yes).
    static constexpr const char* kExitMenu = "exit";
    /// The back button (Escape in the window): in play it pauses, as the pause button does; on the main
    /// menu it asks whether to quit. Elsewhere it does nothing: each screen has its own way back.
    void backButton();
    /// The app is going to the background and may be killed there: play pauses (the pause menu is there
    /// when the player comes back) and every pending profile write is made durable if it can be.
    /// Coming back resumes nothing by itself.
    void enteringBackground();
    /// Yes was said to quitting: the app ends.
    bool exitRequested() const { return exitRequested_; }

    void loadMenu(const std::string& menu) override;
    void quitGame(const std::string& menu) override;
    void loadMinigame(int minigameId) override;
    void pushMenu(const std::string& menu) override;
    void showQuitGamePrompt(Args args) override;
    void showNoMoneyPrompt(Args args) override;
    void showNoGoldMoneyPrompt(Args args) override;
    void showBuyPremiumPopup(Args args) override;
    void showVenuePopup(Args args) override;
    void showChallengerPopup(Args args) override;
    void showMinigamePopup(Args args) override;
    void showSkipWaitTimePrompt(Args args) override;
    void showRejuvenatePrompt(Args args) override;
    void showFatigueInfo(Args args) override;
    void showObjectiveSummary(Args args) override;
    void showObjectiveInfo(Args args) override;
    void showPowerUpSummary(Args args) override;
    void showPowerUpInfo(Args args) override;
    void showPopupPowerupInfo(Args args) override;
    void showPopupStatInfo(Args args) override;
    void showEquipmentInfo(Args args) override;
    void showStoreItemInfo(Args args) override;
    void showTutorialSelect(Args args) override;
    void showFacebookPrompt(Args args) override;
    void showAchievements() override;
    void showMoreGames() override;
    void showOfferWall() override;
    void killCoroutine(const std::string& routineName) override;
    void killStoreRoutine() override;
    void pauseGame() override;
    void resumeGame() override;
    void restartGame() override;
    void startChallenge() override;
    void startKapwinDada() override;
    void setCurrentVenue(int venueId) override;
    double getScore(bool player) override;
    double getRoundScore() override;
    double getFinalDistance() override;
    double getDistanceFromTarget() override;
    int numConsecutiveHomeRuns() override;
    std::vector<std::string> getBonuses() override;
    void applyBonus(int index) override;
    void addDistanceToScore() override;
    bool playersTurn() override;
    int getLevelId() override;
    std::vector<std::string> getLettersCollected() override;
    double getGoldCoinsEarned() override;
    double getPlatinumCoinsEarned() override;
    std::vector<StoreItem> getRewardItems() override;
    double menuScale() override;
    std::string getLocalizedText(const std::string& key) override;
    std::string getDescriptionFont() override;
    std::string getMidSizeFont() override;
    std::string getMidSizeFont_red() override;
    Receiver gameReceiver() override;
    void sendContinueGame() override;
    void sendPickupCollected(const std::string& kind, ObjectId object) override;
    double getGoldCoins() override;
    double getPlatinumCoins() override;
    void addGoldCoins(double amount) override;
    void addPlatinumCoins(double amount) override;
    double getGoldRewardCoinsEarned() override;
    double getPlatinumRewardCoinsEarned() override;
    void updateGoldRewardCoins(double amount) override;
    void updatePlatinumRewardCoins(double amount) override;
    bool convertPlatinumToGold(double platinum, double gold) override;
    std::vector<StoreItem> getStoreItems(int category) override;
    std::vector<StoreItem> getPlayerItems(int category, bool inGame) override;
    bool itemLocked(int category, int id) override;
    bool getPlayerItemIsOwned(int category, int id) override;
    bool getPlayerItemIsEquipped(int category, int id) override;
    bool purchaseItem(int category, int id) override;
    void equipItem(int category, int id) override;
    std::vector<StoreCategory> getStoreCategories() override;
    bool buyRealItem(const std::string& group, int id) override;
    void purchasedCoins() override;
    int hasAmazonStore() override;
    void refreshPowerupList() override;
    int isPowerupActivated(const StoreItem& item) override;
    void togglePowerUp(const StoreItem& item, bool on) override;
    int getSelectedCharacter() override;
    void setSelectedCharacter(int character) override;
    StatInfo getPowerStatInfo(bool inPlay) override;
    StatInfo getContactStatInfo(bool inPlay) override;
    StatInfo getVisionStatInfo(bool inPlay) override;
    double playerTotalPower() override;
    double playerTotalContact() override;
    double playerTotalVision() override;
    PlayerAnim* CastToPlayerAnim(ObjectId object) override;
    std::vector<VenueInfo> getPlayerVenues() override;
    VenueInfo getVenueInfo(int venueId) override;
    bool purchaseVenue(int venueId) override;
    int allMissionsCompleted(int venueId) override;
    MinigameInfo getMinigameInfo(int minigameId) override;
    bool purchaseMinigame(int minigameId) override;
    bool skipWaitTime(int minigameId, double cost) override;
    double getFatigueTime() override;
    int useFatiguePowerUp() override;
    bool rejuvenatePlayer(double cost) override;
    void sendPlayerFatigue() override;
    const MissionControl& getMissionControl() override;
    void clearMissions() override;
    bool isTutorialOn() override;
    bool tutorialComplete(const std::string& pageId) override;
    void setTutorialComplete(const std::string& pageId) override;
    std::vector<TutorialInfo> getTutorials() override;
    bool showStoreTutorial() override;
    bool showPowerupTutorial() override;
    bool showPlayerStatsTutorial() override;
    void disableStoreTutorial() override;
    void disablePowerupTutorial() override;
    void disablePlayerStatsTutorial() override;
    int isMusicOn() override;
    int isSoundOn() override;
    int isAndroid() override;
    void toggleMusic() override;
    void toggleSound() override;
    int isConnectedToFacebook() override;
    void toggleFacebook() override;
    void getFBHigscores() override;
    std::string getFBProfilePic(const std::string& id) override;
    void sendGiftRequest(const std::string& id) override;
    void submitAchievement(const std::string& id) override;
    void sendTweet(const std::string& text, const std::string& imagePath) override;

private:
    void log(const std::string& line) { core_.log(line); }
    void startScreen(const std::string& op, Args args);
    /// A round at the current venue: what the session plays for startKapwinDada.
    PlaySession::ModeMaker venueRound();
    /// Starts the menu's module; when there is none, back to the last menu that opened.
    bool startMenu(const std::string& menu);
    /// The texts of a file, by key.
    std::unordered_map<std::string, std::string> readTexts(const std::string& file);
    void loadTexts(const std::string& file) {
        for (auto& [key, text] : readTexts(file)) texts_[key] = std::move(text);
    }
    std::string dataDir_;
    bool exitRequested_ = false;
    void currencyChanged();
    std::optional<int64_t> coinAmount(const std::string& op, double amount);
    void pending(const std::string& op);
    void powerupsPending(const std::string& op);
    bool profileWrite(const std::string& op, ProfileStore::Write w) { return core_.write(op, w); }

    Runtime& rt_;
    WallClock clock_;
    ProfileStore profile_;
    HostCore core_{rt_, profile_, {}};
    VenueService venues_{core_, [this](int venueId) { return allMissionsCompleted(venueId); }};
    StoreService store_{core_};
    PaymentBridge payments_{core_, {[this](const std::string& key) { return getLocalizedText(key); }, [this] { return menuScale(); }}};
    SocialBridge social_{core_};
    OutwardPages pages_{core_, {[this](const std::string& key) { return getLocalizedText(key); }, [this] { return menuScale(); }}};
    PlayerService player_{core_, [this](int category) { return getStoreItems(category); }, [this] { return fatigue_.fatigue(); }};
    bool profileFallback_ = false;
    MissionService missions_;
    MissionProgress missionProgress_{core_, missions_, [this](bool platinum, int64_t amount) { session_.rewardCredited(platinum, amount); }};
    PowerupService powerups_;
    TutorialService tutorials_;
    ChallengeService challenges_{core_, venues_};
    FatigueService fatigue_{core_, clock_, powerups_};
    PlaySession session_{core_, {player_, powerups_, missions_, missionProgress_, tutorials_, fatigue_}, [this] { return menuScale(); },
                         std::make_unique<VenueRound>()};
    std::string currentMenu_;  // the last menu that opened
    std::string fallbackNotice_;
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace kap
