#include "scripts/widgets/StatBar.h"

#include <algorithm>
#include <cmath>

#include "host/game_host.h"

namespace kap {

namespace {
// Pixel widths round up, but 70 x 0.2 must stay 14 and not become 15 through a floating-point tail.
int ceilPixels(double v) { return int(std::ceil(v - 1e-9)); }
}  // namespace

StatSegments statSegments(const StatInfo& stat, float barWidth) {
    const double p = stat.playerStat_;
    double e = stat.equipmentStat_;
    // Own value and equipment together fill at most the whole bar.
    if (p + e > 100) e = 100 - p;
    const double fatigue = std::clamp(std::isnan(stat.fatigue_) ? 0.0 : stat.fatigue_, 0.0, 1.0);

    int pw = ceilPixels(barWidth * (p + stat.statBoost_) / 100);
    int ew = ceilPixels(barWidth * e / 100);
    const int fw = std::max(0, ceilPixels(std::max(0, pw + ew) * fatigue));
    // Fatigue eats the equipment segment first, then the player's own.
    ew -= fw;
    if (ew < 0) {
        pw += ew;
        ew = 0;
    }
    return {std::max(pw, 0), ew, fw};
}

std::string statLabel(const std::string& name, const StatInfo& stat, bool showTempStats) {
    double shown = std::max(0.0, stat.playerStat_ + stat.equipmentStat_);
    std::string text = name + ": " + formatNumber(shown);
    if (showTempStats && stat.statBoost_ > 0) text += " (+" + formatNumber(stat.statBoost_) + ")";
    return text;
}

std::shared_ptr<StatBar> StatBar::create(const ScreenContext& ctx, const StatInfo& statData, bool showTempStats, Layer layer,
                                         int priority, ObjectId parent, float xPos, float yPos) {
    auto bar = std::make_shared<StatBar>();
    auto& scene = ctx.runtime.scene;
    const float s = ctx.s;
    bar->layer = layer;
    bar->priority = priority;
    bar->gameobject = scene.create({}, parent);
    scene.setPosition(bar->gameobject, {xPos, yPos});

    GraphicStyle st;
    st.layer = bar->layer;
    st.scale = {s, s};
    st.priority = priority;
    bar->empty = scene.addFrame(bar->gameobject, kSheet, "stat_empty", st);
    const float L = scene.naturalSize(bar->empty).x;
    bar->segments = statSegments(statData, L);

    // Each segment is drawn from its own full-length image, clipped in place to the stretch it covers;
    // the image's left end is lined up with the empty bar's, should the two differ in length.
    auto segment = [&](const char* image, int prio, int start, int width) {
        st.priority = prio;
        GraphicId g = scene.addImage(bar->gameobject, image, st);
        Vec2 size = scene.naturalSize(g);
        if (size.x > 0) scene.graphic(g)->style.offset = {(size.x - L) / 2 * s, 0};
        scene.setClip(g, Rect{float(start), 0, float(width), size.y});
        return g;
    };
    const StatSegments& w = bar->segments;
    bar->baseSegment = segment(kBaseImage, priority - 1, 0, w.base);
    bar->equipmentSegment = segment(kEquipmentImage, priority - 2, w.base, w.equipment);
    bar->fatigueSegment = segment(kFatigueImage, priority - 3, w.base + w.equipment, w.fatigue);

    // Grows with the menu scale like the bar; 12 pixels tall at scale 1, the least at which the bold
    // face's colon keeps two dots.
    TextStyle ts;
    ts.font = "vorlan_font_description";
    ts.scale = kLabelScale * s;
    ts.align = TextAlign::Centre;
    GraphicStyle ls;
    ls.layer = bar->layer;
    ls.priority = priority - 4;
    ls.offset = {0, s};
    bar->label = scene.addText(bar->gameobject, statLabel(ctx.host.getLocalizedText(statData.statName_), statData,
                                                          showTempStats),
                               ts, ls);
    // A long label (a boost shown) narrows to stay on the bar, but never below readable.
    const float labelWidth = scene.naturalSize(bar->label).x;
    const float room = L - kLabelMargin;
    if (labelWidth * kLabelScale > room && labelWidth > 0) {
        const float k = std::max(room / labelWidth, kSmallestLabelScale) * s;
        scene.setGraphicScale(bar->label, {k, k});
    }
    return bar;
}

}  // namespace kap
