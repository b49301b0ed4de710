#include "host/reference/reference_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <fstream>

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

/// The host's player figure: frames of "xml_resources/sprite_guy.xml" on the given object.
class PlayerFigure : public PlayerAnim {
public:
    PlayerFigure(ReferenceHost& host, ObjectId obj) : host_(host), obj_(obj), gender_(host.getSelectedCharacter()) {}
    ObjectId object() const override { return obj_; }
    void setGender(int character) override {
        gender_ = character == 1 ? 1 : 0;
        remapPlayerAnim();
    }
    std::string getAnim() const override { return anim_; }
    void setAnim(const std::string& name) override {
        anim_ = name;
        remapPlayerAnim();
    }
    void remapPlayerAnim() override {
        auto& scene = host_.rt_.scene;
        for (auto g : parts_) scene.removeGraphic(g);
        parts_.clear();
        static const char* kSheet = "xml_resources/sprite_guy.xml";
        GraphicStyle st;
        st.layer = Layer::OBJECTS;
        st.priority = 50;
        std::string body = std::string(gender_ == 1 ? "duduveda" : "kapwin") + "_" + anim_;
        parts_.push_back(scene.addFrame(obj_, kSheet, body, st));
        // Equipment worn shows as frames named after the category and item ("hat_2", "bat_0").
        static const std::pair<int, const char*> kWorn[] = {{int(ItemCategory::HAT), "hat"}, {int(ItemCategory::BAT), "bat"}};
        for (auto [category, prefix] : kWorn) {
            auto id = host_.profile_.queryInt("SELECT item_id FROM items WHERE category = ? AND equipped = 1",
                                              {std::to_string(category)});
            if (!id) continue;
            st.priority -= 1;
            parts_.push_back(scene.addFrame(obj_, kSheet, fmt::format("{}_{}", prefix, *id), st));
        }
    }

private:
    ReferenceHost& host_;
    ObjectId obj_;
    int gender_;
    std::string anim_ = "idle";
    std::vector<GraphicId> parts_;
};

ReferenceHost::ReferenceHost(Runtime& runtime, const HostConfig& config)
    : rt_(runtime), config_(config), missions_(profile_, runtime.console), powerups_(profile_, runtime.console), tutorials_(profile_) {
    if (!profile_.open(config.profilePath)) {
        // Play goes on with a fresh profile in memory; the file on disk is left exactly as it was.
        rt_.console.print("Profile error: " + profile_.error() + ". Playing with a temporary profile.");
        profileFallback_ = true;
        profile_.open(":memory:");
    }
    if (!config.dataDir.empty()) loadTexts(config.dataDir + "/texts.tsv");
    if (!config.dataDir.empty()) venues_ = loadVenueTable(config.dataDir + "/venues.tsv", rt_.console);
    if (!config.dataDir.empty()) missions_.setTable(loadMissionTable(config.dataDir + "/missions.tsv", rt_.console));
    if (!config.dataDir.empty()) powerups_.setTable(loadPowerupTable(config.dataDir + "/powerups.tsv", rt_.console));
    if (config.startingPowerups) powerups_.grantStartingCounts();
    // Keyed like any grant, so a new profile is given its starting coins once.
    if (profile_.created() && (config.startingGold > 0 || config.startingPlatinum > 0))
        profile_.creditGrant("starting-balance", config.startingGold, config.startingPlatinum);
}

ReferenceHost::~ReferenceHost() = default;

bool ReferenceHost::called(const std::string& line) const {
    return std::find(calls_.begin(), calls_.end(), line) != calls_.end();
}

void ReferenceHost::loadTexts(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        rt_.console.print("Texts " + file + ": cannot open; keys will show as they are");
        return;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            rt_.console.print(fmt::format("Texts {}:{}: expected KEY<tab>text", file, lineNo));
            continue;
        }
        std::string text = line.substr(tab + 1);
        // "\n" in the file stands for a line break.
        for (size_t p; (p = text.find("\\n")) != std::string::npos;) text.replace(p, 2, "\n");
        texts_[line.substr(0, tab)] = text;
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
void ReferenceHost::quitGame(const std::string& menu) {
    log("quitGame " + menu);
    paused_ = false;
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
    // Ending play takes down what it showed: the play itself and the pause or results menu over it.
    rt_.scene.clear();
    currentMenu_.clear();  // play's screens are gone: fall back to the main menu if need be
    startMenu(menu);
}
void ReferenceHost::loadMinigame(int minigameId) { log(fmt::format("loadMinigame {}", minigameId)); }
void ReferenceHost::pushMenu(const std::string& menu) {
    log("pushMenu " + menu);
    rt_.console.print("Showing " + menu);
}

// ---- Popups ------------------------------------------------------------------------------------

void ReferenceHost::showQuitGamePrompt(Args a) { startScreen("showQuitGamePrompt", std::move(a)); }
void ReferenceHost::showMinigamePopup(Args a) { startScreen("showMinigamePopup", std::move(a)); }
void ReferenceHost::showSkipWaitTimePrompt(Args a) { startScreen("showSkipWaitTimePrompt", std::move(a)); }
void ReferenceHost::showRejuvenatePrompt(Args a) { startScreen("showRejuvenatePrompt", std::move(a)); }
void ReferenceHost::showFatigueInfo(Args a) { startScreen("showFatigueInfo", std::move(a)); }
void ReferenceHost::showPopupPowerupInfo(Args a) { startScreen("showPopupPowerupInfo", std::move(a)); }
void ReferenceHost::showPopupStatInfo(Args a) { startScreen("showPopupStatInfo", std::move(a)); }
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
void ReferenceHost::showOfferWall() {
    log("showOfferWall");
    rt_.console.print("Showing the offer wall");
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
    paused_ = true;
}
void ReferenceHost::resumeGame() {
    log("resumeGame");
    paused_ = false;
}
void ReferenceHost::restartGame() {
    log("restartGame");
    paused_ = false;
    powerups_.startRound();  // a restart is a round start: the switched-on power-ups are taken again
    goldReward_ = platinumReward_ = goldEarned_ = platinumEarned_ = 0;
    rt_.scene.clear();  // the round starts afresh, without the menu that asked for it
}
int ReferenceHost::getLevelId() { return currentVenue_; }

// ---- Presentation ------------------------------------------------------------------------------

double ReferenceHost::menuScale() {
    if (config_.menuScale > 0) return config_.menuScale;
    return std::min(rt_.width() / 480.0, rt_.height() / 320.0);
}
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

void ReferenceHost::currencyChanged() { rt_.sched.send(kGameReceiver, MsgUpdateStoreCurrency{}); }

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
    if (n && profile_.changeCoins(*n, 0)) currencyChanged();
}
void ReferenceHost::addPlatinumCoins(double amount) {
    log("addPlatinumCoins " + formatNumber(amount));
    auto n = coinAmount("addPlatinumCoins", amount);
    if (n && profile_.changeCoins(0, *n)) currencyChanged();
}
double ReferenceHost::getGoldRewardCoinsEarned() { return goldReward_; }
double ReferenceHost::getPlatinumRewardCoinsEarned() { return platinumReward_; }
void ReferenceHost::updateGoldRewardCoins(double amount) {
    log("updateGoldRewardCoins " + formatNumber(amount));
    auto n = coinAmount("updateGoldRewardCoins", amount);
    if (!n || !profile_.changeCoins(*n, 0)) return;
    goldReward_ += double(*n);
    goldEarned_ += double(*n);
    currencyChanged();
}
void ReferenceHost::updatePlatinumRewardCoins(double amount) {
    log("updatePlatinumRewardCoins " + formatNumber(amount));
    auto n = coinAmount("updatePlatinumRewardCoins", amount);
    if (!n || !profile_.changeCoins(0, *n)) return;
    platinumReward_ += double(*n);
    platinumEarned_ += double(*n);
    currencyChanged();
}
double ReferenceHost::getGoldCoinsEarned() { return goldEarned_; }
double ReferenceHost::getPlatinumCoinsEarned() { return platinumEarned_; }

// ---- Player ------------------------------------------------------------------------------------

int ReferenceHost::getSelectedCharacter() { return profile_.setting("character", "0") == "1" ? 1 : 0; }
void ReferenceHost::setSelectedCharacter(int character) {
    log(fmt::format("setSelectedCharacter {}", character));
    profile_.setSetting("character", character == 1 ? "1" : "0");
}
PlayerAnim* ReferenceHost::CastToPlayerAnim(ObjectId object) {
    if (!rt_.scene.alive(object)) return nullptr;
    std::erase_if(figures_, [&](auto& kv) { return !rt_.scene.alive(kv.second->object()); });
    auto& slot = figures_[Receiver(object).bits()];
    if (!slot) slot = std::make_unique<PlayerFigure>(*this, object);
    return slot.get();
}

// ---- Settings ----------------------------------------------------------------------------------

int ReferenceHost::isMusicOn() { return profile_.setting("music", "1") == "1" ? 1 : 0; }
int ReferenceHost::isSoundOn() { return profile_.setting("sound", "1") == "1" ? 1 : 0; }
int ReferenceHost::isAndroid() { return 0; }
void ReferenceHost::toggleMusic() {
    log("toggleMusic");
    profile_.setSetting("music", isMusicOn() ? "0" : "1");
}
void ReferenceHost::toggleSound() {
    log("toggleSound");
    profile_.setSetting("sound", isSoundOn() ? "0" : "1");
}

}  // namespace kap
