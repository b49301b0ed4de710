// Objective summary: a venue's five main and ten bonus objectives as a scrolling list under two headers
// that count what is done, each with its state and reward and, in play, its progress; a tap on one shows
// its details. Before play a continue button leads on to the power-up summary or, with no power-ups,
// straight into the round; the close button leaves.
#include <vector>

#include "scripts/objectives/ObjectiveEntry.h"
#include "scripts/ui/ListScreen.h"

namespace kap {
namespace {

constexpr int kMainObjectives = 5, kBonusObjectives = 10;

class ObjectiveSummary final : public ListScreen {
public:
    static ModuleSpec spec() {
        return {.name = "ObjectiveSummary", .openedBy = {"showObjectiveSummary"},
                .args = {{"venueId", ArgKind::Number, 0.0}, {"inGame", ArgKind::Number, 0.0}}, .sample = {0.0, 0.0}, .openingPictureFrame = 30};
    }
    explicit ObjectiveSummary(const Args& a) : ListScreen("ObjectiveSummary"), venueId_(int(a.number(0))), inGame_(a.number(1) == 1) {}

    Task show() override;
    Task hide() override { return close(true); }
    /// Slides the list out, or (on to the power-up summary) takes it away at once.
    Task close(bool animate) override;

private:
    struct Row {
        GraphicId box;
        std::string name, description, details;  // details: the progress text the objective's details show
        int rewardType = 0;
        double rewardValue = 0;
    };

    void build();
    void addRows();
    void addHeader(const std::string& key, int done, int of, float rowY);
    std::string progressText(const Mission& m) const;
    std::string detailsText(const Mission& m) const;
    void showDetails(Vec2 at);

    int venueId_;
    bool inGame_;
    float listHeight_ = 0;
    std::vector<Row> rows_;
};

std::string ObjectiveSummary::progressText(const Mission& m) const {
    if (m.completed()) return text("OBJECTIVE_COMPLETE");
    if (m.failed()) return text("OBJECTIVE_FAILED");
    if (!inGame_) return text("OBJECTIVE_PROGRESS_EMPTY");
    return fillPlaceholders(text("OBJECTIVE_PROGRESS"), formatNumber(m.getCurrentOccurrences()), formatNumber(m.getTargetOccurrences()));
}

// The details tell how far an objective has come in either setting: before play the row has no room for
// it, but an objective part done is not "not started".
std::string ObjectiveSummary::detailsText(const Mission& m) const {
    if (!inGame_ && !m.completed() && !m.failed() && m.getCurrentOccurrences() > 0)
        return fillPlaceholders(text("OBJECTIVE_PROGRESS"), formatNumber(m.getCurrentOccurrences()), formatNumber(m.getTargetOccurrences()));
    return progressText(m);
}

void ObjectiveSummary::addHeader(const std::string& key, int done, int of, float rowY) {
    const TextStyle style{.font = "vorlan_font_description", .scale = 0.7f * s, .align = TextAlign::Centre, .wrapWidth = u(335)};
    runtime.scene.addText(root_, fillPlaceholders(text(key), formatNumber(done), formatNumber(of)), style,
                       {.layer = Layer::HUD, .priority = 43, .offset = {0, rowY - u(40)}});
}

void ObjectiveSummary::addRows() {
    const MissionControl& missions = host.getMissionControl();
    float y = -H / 2 + u(70);
    bool mainSeen = false;
    const int total = missions.totalMissions(venueId_);
    for (int id = 0; id < total; ++id) {
        const Mission* m = missions.getMissionById(id, venueId_);
        if (!m) continue;
        const std::string name = objectiveName(host, *m);
        if (m->isMainObjective()) {
            mainSeen = true;
            if (id == 0) addHeader("MAIN_OBJECTIVES_TITLE", missions.totalMissionsCompleted(venueId_, true), kMainObjectives, y);
        } else if (mainSeen) {
            // Room for the bonus header, in design units so that it clears the row above at any scale;
            // counted in the list's height so that the last rows can be scrolled clear of the fade.
            y += u(35);
            listHeight_ += u(35);
            mainSeen = false;
            addHeader("BONUS_OBJECTIVES_TITLE", missions.totalMissionsCompleted(venueId_), kBonusObjectives, y);
        }
        Row row{.name = name, .description = name, .details = detailsText(*m), .rewardType = m->getRewardType(),
                .rewardValue = double(m->getRewardValue())};
        ObjectiveEntry entry = ObjectiveEntry::create(context(), {.name = name, .desc = name, .rewardType = row.rewardType,
                                                       .rewardValue = row.rewardValue, .progressText = progressText(*m),
                                                       .isComplete = m->completed(), .isMainObjective = m->isMainObjective(),
                                                       .isFailed = m->failed(), .inGame = inGame_, .layer = Layer::HUD,
                                                       .priority = 43, .parent = root_, .at = {0, y}});
        row.box = entry.box;
        rows_.push_back(std::move(row));
        y += u(60);
        listHeight_ += u(60);
    }
    // Room below the last row, scaled like the rows.
    listHeight_ += u(150);
}

void ObjectiveSummary::build() {
    createBackgroundAndRoot();
    addRows();
    addSwipeList(listHeight_);
    // Weak: the swipe list's handler lives in its input task, which must not keep the screen alive.
    swipe_->onTap = [screen = std::weak_ptr<ObjectiveSummary>(self<ObjectiveSummary>())](Vec2 at) {
        if (auto summary = screen.lock()) summary->showDetails(at);
    };

    addCloseButton()->onTouchUp = wayOut([this] {
        if (!inGame_) host.clearMissions();
    });
    if (!inGame_) {
        host.refreshPowerupList();
        // Only the power-ups the summary will list count: one earned in play alone leads to no list.
        int listed = 0;
        for (const StoreItem& item : host.getPlayerItems(int(ItemCategory::POWERUP), false)) listed += item.id_ >= 0;
        ButtonPtr next = addContinueButton(listed > 0 ? "Continue" : "Play Ball");
        // On to the power-up summary, which comes in over this list as it goes.
        if (listed > 0) next->onTouchUp = wayOut([this] { host.showPowerUpSummary({}); }, false);
        else next->onTouchUp = wayOut([this] { startPlay(PlayStart::NewRound); });
    }
    addGradient();
}

Task ObjectiveSummary::show() {
    build();
    co_await slideIn();
}

void ObjectiveSummary::showDetails(Vec2 at) {
    for (const Row& row : rows_) {
        if (!runtime.scene.screenRect(row.box).contains(at.x, at.y)) continue;
        host.showObjectiveInfo({row.name, row.description, double(row.rewardType), row.rewardValue, row.details});
        return;
    }
}

Task ObjectiveSummary::close(bool animate) {
    if (!rootAlive()) co_return;
    if (listHeight_ > 0) destroySwipeList();
    if (animate) co_await slideOut();
    destroyAll();
}


}  // namespace

KAP_SCREEN(ObjectiveSummary);

}  // namespace kap
