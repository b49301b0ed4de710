#include "host/reference/reference_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/reference/data_table.h"
#include "runtime/runtime.h"

namespace kap {

namespace {
std::string describe(const Arg& a) {
    struct V {
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const { return formatNumber(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(ObjectId o) const { return fmt::format("object#{}", o.index); }
    };
    return std::visit(V{}, a);
}
}  // namespace

namespace {
/// A few words for the on-screen notice.
const char* shortReason(ProfileStore::Problem p) {
    switch (p) {
        case ProfileStore::Problem::Damaged: return "the profile is damaged";
        case ProfileStore::Problem::Newer: return "the profile is from a newer version";
        case ProfileStore::Problem::NotAProfile: return "the profile file is not a profile";
        case ProfileStore::Problem::ReadOnly: return "the profile is read-only";
        case ProfileStore::Problem::InUse: return "the profile is in use";
        case ProfileStore::Problem::DiskFull: return "the disk is full";
        case ProfileStore::Problem::DiskError: return "disk error";
        case ProfileStore::Problem::CannotOpen: return "the profile cannot be opened";
        case ProfileStore::Problem::None: break;
    }
    return "the profile cannot be written";
}
}  // namespace

ReferenceHost::ReferenceHost(Runtime& runtime, const HostConfig& config)
    : rt_(runtime), missions_(profile_, runtime.console), powerups_(profile_, runtime.console), tutorials_(profile_) {
    if (config.menuScale > 0) core_.fixedMenuScale = std::clamp(config.menuScale, 0.25, 8.0);
    if (config.clockStart) clock_.set(*config.clockStart);
    if (!profile_.open(config.profilePath, config.startingGold, config.startingPlatinum)) {
        // Play goes on in memory; the file on disk is left exactly as it was. A file that is sound but
        // cannot be written is copied, so that the player still sees their own coins and progress.
        using P = ProfileStore::Problem;
        const P problem = profile_.problem();
        const std::string why = profile_.error();
        const bool readable = problem == P::ReadOnly || problem == P::InUse || problem == P::DiskFull || problem == P::DiskError;
        if (readable && profile_.openCopy(config.profilePath)) {
            rt_.console.print("Profile error: " + why + ". Playing on a copy of it in memory: progress will not be saved.");
        } else {
            rt_.console.print("Profile error: " + why + ". Playing with a temporary profile: progress will not be saved.");
            profile_.open(":memory:", config.startingGold, config.startingPlatinum);
        }
        profileFallback_ = true;
        fallbackNotice_ = std::string("Progress is not being saved: ") + shortReason(problem);
    }
    if (!profile_.auditError().empty()) rt_.console.print("Profile warning: " + profile_.auditError());
    dataDir_ = config.dataDir;
    if (!config.dataDir.empty()) {
        auto path = [&](const data::Table& table) { return config.dataDir + "/" + table.file; };
        loadTexts(path(data::kTexts));
        venues_.load(path(data::kVenues));
        missions_.setTable(loadMissionTable(path(data::kMissions), rt_.console));
        powerups_.setTable(loadPowerupTable(path(data::kPowerups), rt_.console));
        challenges_.load(path(data::kChallengers));
        tutorials_.setList(loadTutorialTable(path(data::kTutorials), rt_.console));
        social_.setFriends(loadFriendTable(path(data::kFriends), rt_.console));
    }
    venues_.setChallengeRule([this](int venueId) { return challenges_.open(venueId); });
    if (config.startingPowerups) powerups_.grantStartingCounts();
    if (!config.dataDir.empty()) store_.load(config.dataDir);
    payments_.setAmazonStore(config.amazonStore);
    // The simulated payment store's own list lives beside the profile, whatever became of the profile.
    if (config.profilePath != ":memory:") payments_.setPlatformFile(config.profilePath + ".payments");
    // Real-money purchases the last run could not credit (it ended in between): credited now, once.
    payments_.redeliver();
}

ReferenceHost::~ReferenceHost() {
    session_.settle();
    if (profile_.pendingWrites() == 0) return;
    // The last chance for what the profile could not take: wait longer for it than a frame could.
    profile_.setWriteWait(std::chrono::milliseconds(1000));
    if (profile_.retryPending(true)) payments_.finishKept();
    else
        rt_.console.print(fmt::format("Profile error: {} changes could not be saved ({}); they are lost",
                                      profile_.pendingWrites(), profile_.writeError()));
}

std::string ReferenceHost::profileNotice() const {
    if (profileFallback_) return fallbackNotice_;
    if (profile_.pendingWrites() > 0)
        return std::string("Not saved yet: ") + shortReason(profile_.writeProblem()) + "; retrying";
    return {};
}

void ReferenceHost::retryProfileWrites() {
    if (profile_.pendingWrites() == 0) return;
    size_t before = profile_.pendingWrites();
    if (!profile_.retryPending()) return;
    rt_.console.print(fmt::format("Profile: {} changes kept until it could take them are saved", before));
    payments_.finishKept();
}

bool ReferenceHost::called(const std::string& line) const {
    return std::find(core_.calls.begin(), core_.calls.end(), line) != core_.calls.end();
}

std::unordered_map<std::string, std::string> ReferenceHost::readTexts(const std::string& file) {
    std::unordered_map<std::string, std::string> out;
    data::read(data::kTexts, file, rt_.console, [&](const data::Row& f) -> data::Verdict {
        if (f[0].empty()) return "the key must not be empty";
        std::string text = f[1];
        // "\n" in the file stands for a line break.
        for (size_t p; (p = text.find("\\n")) != std::string::npos;) text.replace(p, 2, "\n");
        out[f[0]] = text;
        return {};
    });
    return out;
}

void ReferenceHost::reloadData() {
    log("reloadData");
    if (dataDir_.empty()) {
        rt_.console.print("Reload: this host reads no data files");
        return;
    }
    auto path = [&](const data::Table& table) { return dataDir_ + "/" + table.file; };
    // Whether reading a file reported anything: the reader names the file in every line it prints.
    auto clean = [&](const std::string& file, auto read) {
        const size_t mark = rt_.console.printed();
        auto table = read();
        if (!rt_.console.printedSince(mark, file)) return std::optional(std::move(table));
        rt_.console.print("Reload: " + file + " has errors; its old data stays");
        return std::optional<decltype(table)>();
    };
    const std::string textsFile = path(data::kTexts), venuesFile = path(data::kVenues), missionsFile = path(data::kMissions),
                      powerupsFile = path(data::kPowerups), itemsFile = path(data::kStoreItems), tabsFile = path(data::kStoreTabs);
    if (auto texts = clean(textsFile, [&] { return readTexts(textsFile); })) texts_ = std::move(*texts);
    if (auto venues = clean(venuesFile, [&] { return loadVenueTable(venuesFile, rt_.console); })) venues_.setTable(std::move(*venues));
    if (auto missions = clean(missionsFile, [&] { return loadMissionTable(missionsFile, rt_.console); })) missions_.setTable(std::move(*missions));
    if (auto powerups = clean(powerupsFile, [&] { return loadPowerupTable(powerupsFile, rt_.console); })) powerups_.setTable(std::move(*powerups));
    const size_t mark = rt_.console.printed();
    StoreCatalogue catalogue = loadStoreCatalogue(itemsFile, tabsFile, rt_.console);
    if (!rt_.console.printedSince(mark, itemsFile) && !rt_.console.printedSince(mark, tabsFile)) store_.setCatalogue(std::move(catalogue));
    else rt_.console.print("Reload: the store's files have errors; its old data stays");
    rt_.console.print("Reload: data read again");
    if (session_.running()) return;  // play goes on; the next menu shows the new data
    if (!currentMenu_.empty()) {
        rt_.scene.clear();
        startMenu(currentMenu_);
    }
}

void ReferenceHost::pending(const std::string& op) { rt_.console.print(op + ": not available in this build yet"); }

void ReferenceHost::startScreen(const std::string& op, Args args) {
    std::string line = op;
    std::vector<Arg> converted;
    for (size_t i = 0; i < args.size(); ++i) {
        line += " " + describe(args.at(i));
        // Flags reach the screen as 1 or 0.
        if (auto* b = std::get_if<bool>(&args.at(i))) converted.emplace_back(*b ? 1.0 : 0.0);
        else converted.push_back(args.at(i));
    }
    log(line);
    const std::string module = rt_.modules.openedBy(op);
    // The screen that asked stays as it is: a popup not built yet never takes the screen away.
    if (module.empty()) {
        rt_.console.print("No screen for " + op + " yet");
        return;
    }
    rt_.modules.start(module, Args(std::move(converted)));
}

bool ReferenceHost::startMenu(const std::string& menu) {
    const std::string module = rt_.modules.openedBy(menu);
    if (!module.empty() && rt_.modules.start(module)) {
        currentMenu_ = menu;
        return true;
    }
    // The menu that asked has closed itself by now: go back to the last menu that opened, or to the
    // main menu, rather than leave an empty screen.
    const std::string back = !currentMenu_.empty() && currentMenu_ != menu ? currentMenu_ : "main_menu";
    rt_.console.print("No screen for " + menu + " yet; back to " + back);
    if (back != menu) {
        const std::string backModule = rt_.modules.openedBy(back);
        if (!backModule.empty()) rt_.modules.start(backModule);
    }
    return false;
}

// ---- Menus and navigation --------------------------------------------------------------------

void ReferenceHost::loadMenu(const std::string& menu) {
    log("loadMenu " + menu);
    startMenu(menu);
}
void ReferenceHost::backButton() {
    log("backButton");
    auto& scene = rt_.scene;
    if (session_.running()) {
        session_.showPauseMenu();  // pauses only play in progress, not play already paused or over
        return;
    }
    // On the main menu with nothing over it, as a phone player expects: the question before quitting.
    if (currentMenu_ == "main_menu" && scene.find("MainMenu") && !scene.find("QuitGamePrompt"))
        showQuitGamePrompt({std::string(kExitMenu), false});
}

void ReferenceHost::enteringBackground() {
    log("enteringBackground");
    if (session_.running()) session_.showPauseMenu();
    if (!profile_.retryPending(true))
        rt_.console.print("Going to the background: " + std::to_string(profile_.pendingWrites()) +
                          " changes could not be saved yet (" + profile_.writeError() + ")");
}

void ReferenceHost::quitGame(const std::string& menu) {
    log("quitGame " + menu);
    if (menu == kExitMenu && !session_.running()) {
        exitRequested_ = true;
        return;
    }
    session_.leave();
    // Ending play takes down what it showed: the play itself and the pause or results menu over it.
    rt_.scene.clear();
    currentMenu_.clear();  // play's screens are gone: fall back to the main menu if need be
    startMenu(menu);
}
void ReferenceHost::loadMinigame(int minigameId) { log(fmt::format("loadMinigame {}", minigameId)); }
void ReferenceHost::pushMenu(const std::string& menu) {
    log("pushMenu " + menu);
    // The credits are a page of the host's own, over the title background the options leave; Back
    // opens the options again.
    if (menu == "credits") return pages_.open("Credits", getLocalizedText("CREDITS_TEXT"), [this] { startMenu("options"); });
    rt_.console.print("No menu " + menu + " to push; back to " + (currentMenu_.empty() ? "main_menu" : currentMenu_));
    startMenu(currentMenu_.empty() ? "main_menu" : currentMenu_);
}

// ---- Popups ------------------------------------------------------------------------------------

void ReferenceHost::showQuitGamePrompt(Args a) { startScreen("showQuitGamePrompt", std::move(a)); }
void ReferenceHost::showMinigamePopup(Args a) { startScreen("showMinigamePopup", std::move(a)); }
void ReferenceHost::showSkipWaitTimePrompt(Args a) { startScreen("showSkipWaitTimePrompt", std::move(a)); }
void ReferenceHost::showPopupPowerupInfo(Args a) { startScreen("showPopupPowerupInfo", std::move(a)); }
void ReferenceHost::showPopupStatInfo(Args a) { startScreen("showPopupStatInfo", std::move(a)); }
void ReferenceHost::showEquipmentInfo(Args a) { startScreen("showEquipmentInfo", std::move(a)); }
void ReferenceHost::showStoreItemInfo(Args a) { startScreen("showStoreItemInfo", std::move(a)); }
void ReferenceHost::showTutorialSelect(Args a) { startScreen("showTutorialSelect", std::move(a)); }
void ReferenceHost::showFacebookPrompt(Args a) { startScreen("showFacebookPrompt", std::move(a)); }

// The outward views are the host's own pages; here a console line stands for them.
void ReferenceHost::showAchievements() {
    log("showAchievements");
    rt_.console.print("Showing achievements");
}
void ReferenceHost::showMoreGames() {
    log("showMoreGames");
    rt_.console.print("Showing more games");
}

// ---- Tasks -------------------------------------------------------------------------------------

void ReferenceHost::killCoroutine(const std::string& routineName) {
    log("killCoroutine " + routineName);
    rt_.sched.send(kGameReceiver, MsgKillCoroutine{routineName});
}
void ReferenceHost::killStoreRoutine() {
    log("killStoreRoutine");
    rt_.sched.send(kGameReceiver, MsgKillStoreRoutine{});
}

// ---- Play --------------------------------------------------------------------------------------

void ReferenceHost::pauseGame() {
    log("pauseGame");
    session_.pause();
}
void ReferenceHost::resumeGame() {
    log("resumeGame");
    session_.resume();
}
void ReferenceHost::restartGame() {
    log("restartGame");
    session_.restart();
}
int ReferenceHost::getLevelId() { return venues_.current(); }

// What the in-play screens read is the mode's.
double ReferenceHost::getScore(bool player) { return player ? session_.mode().score() : session_.mode().opponentScore(); }
double ReferenceHost::getRoundScore() { return session_.mode().swingScore(); }
double ReferenceHost::getFinalDistance() { return session_.mode().finalDistance(); }
double ReferenceHost::getDistanceFromTarget() { return session_.mode().distanceFromTarget(); }
int ReferenceHost::numConsecutiveHomeRuns() { return session_.mode().consecutiveHomeRuns(); }
std::vector<std::string> ReferenceHost::getBonuses() { return session_.mode().bonuses(); }
void ReferenceHost::applyBonus(int index) {
    log(fmt::format("applyBonus {}", index));
    session_.mode().applyBonus(index);
}
void ReferenceHost::addDistanceToScore() {
    log("addDistanceToScore");
    session_.mode().addDistanceToScore();
}
std::vector<std::string> ReferenceHost::getLettersCollected() { return session_.mode().lettersCollected(); }

// ---- Presentation ------------------------------------------------------------------------------

double ReferenceHost::menuScale() { return core_.menuScale(); }
std::string ReferenceHost::getLocalizedText(const std::string& key) {
    auto it = texts_.find(key);
    return it == texts_.end() ? key : it->second;
}
std::string ReferenceHost::getDescriptionFont() { return "vorlan_font_description"; }
std::string ReferenceHost::getMidSizeFont() { return "vorlan_font_midsize"; }
std::string ReferenceHost::getMidSizeFont_red() { return "vorlan_font_midsize_red"; }
Receiver ReferenceHost::gameReceiver() { return kGameReceiver; }
void ReferenceHost::sendContinueGame() {
    log("MsgContinueGame");
    rt_.sched.send(kGameReceiver, MsgContinueGame{});
}
void ReferenceHost::sendPickupCollected(const std::string& kind, ObjectId object) {
    log("MsgPickupCollected " + kind);
    rt_.sched.send(kGameReceiver, MsgPickupCollected{kind, object});
}

// ---- Coins -------------------------------------------------------------------------------------

void ReferenceHost::currencyChanged() { core_.currencyChanged(); }

double ReferenceHost::getGoldCoins() { return double(profile_.gold()); }
double ReferenceHost::getPlatinumCoins() { return double(profile_.platinum()); }
// Coins are whole: a fractional, infinite or NaN amount is refused with one console line rather
// than truncated, so that no coin is created or lost by a conversion of the number.
std::optional<int64_t> ReferenceHost::coinAmount(const std::string& op, double amount) {
    if (std::isfinite(amount) && amount == std::trunc(amount) && std::fabs(amount) < 9.0e15) return int64_t(amount);
    rt_.console.print(op + ": refused amount " + formatNumber(amount) + " (coins are whole numbers)");
    return std::nullopt;
}

void ReferenceHost::addGoldCoins(double amount) {
    log("addGoldCoins " + formatNumber(amount));
    auto n = coinAmount("addGoldCoins", amount);
    if (!n) return;
    if (session_.over()) return session_.bank(*n, 0);
    if (profileWrite("addGoldCoins", profile_.addCoins(*n, 0, "addGoldCoins"))) currencyChanged();
}
void ReferenceHost::addPlatinumCoins(double amount) {
    log("addPlatinumCoins " + formatNumber(amount));
    // During a real-money purchase's MsgBoughtCurrency this is that purchase's credit, keyed by its id.
    if (payments_.creditDelivered(amount)) return;
    auto n = coinAmount("addPlatinumCoins", amount);
    if (!n) return;
    if (session_.over()) return session_.bank(0, *n);
    if (profileWrite("addPlatinumCoins", profile_.addCoins(0, *n, "addPlatinumCoins"))) currencyChanged();
}

// Rewards credited in play count as play's earnings; the session keeps them.
double ReferenceHost::getGoldRewardCoinsEarned() { return session_.goldRewards(); }
double ReferenceHost::getPlatinumRewardCoinsEarned() { return session_.platinumRewards(); }
void ReferenceHost::updateGoldRewardCoins(double amount) {
    log("updateGoldRewardCoins " + formatNumber(amount));
    if (auto n = coinAmount("updateGoldRewardCoins", amount)) session_.addReward("updateGoldRewardCoins", false, *n);
}
void ReferenceHost::updatePlatinumRewardCoins(double amount) {
    log("updatePlatinumRewardCoins " + formatNumber(amount));
    if (auto n = coinAmount("updatePlatinumRewardCoins", amount)) session_.addReward("updatePlatinumRewardCoins", true, *n);
}
double ReferenceHost::getGoldCoinsEarned() { return session_.goldEarned(); }
double ReferenceHost::getPlatinumCoinsEarned() { return session_.platinumEarned(); }

// ---- Player ------------------------------------------------------------------------------------

void ReferenceHost::setSelectedCharacter(int character) {
    log(fmt::format("setSelectedCharacter {}", character));
    profileWrite("setSelectedCharacter", profile_.setSetting("character", character == 1 ? "1" : "0"));
}

// ---- Settings ----------------------------------------------------------------------------------

int ReferenceHost::isMusicOn() { return profile_.setting("music", "1") == "1" ? 1 : 0; }
int ReferenceHost::isSoundOn() { return profile_.setting("sound", "1") == "1" ? 1 : 0; }
int ReferenceHost::isAndroid() { return 0; }
std::vector<TutorialInfo> ReferenceHost::getTutorials() { return tutorials_.list(); }
void ReferenceHost::setTutorialsOn(bool on) {
    log(std::string("setTutorialsOn ") + (on ? "1" : "0"));
    profileWrite("setTutorialsOn", tutorials_.setOn(on));
}
void ReferenceHost::toggleMusic() {
    log("toggleMusic");
    profileWrite("toggleMusic", profile_.setSetting("music", isMusicOn() ? "0" : "1"));
}
void ReferenceHost::toggleSound() {
    log("toggleSound");
    profileWrite("toggleSound", profile_.setSetting("sound", isSoundOn() ? "0" : "1"));
}

}  // namespace kap
