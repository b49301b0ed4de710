#pragma once
// One player stat as a labelled bar of up to three segments: own value (with boost), equipment, fatigue.
#include <memory>
#include <string>

#include "host/records.h"
#include "runtime/runtime.h"
#include "scripts/ui/Context.h"

namespace kap {

/// Segment widths in image pixels of a bar `barWidth` pixels long; each segment starts where the previous ends.
struct StatSegments {
    int base = 0, equipment = 0, fatigue = 0;
};
StatSegments statSegments(const StatInfo& stat, float barWidth);
/// "Name: 70", or "Name: 57 (+10)" when the boost is shown and above 0; `name` is already localized.
std::string statLabel(const std::string& name, const StatInfo& stat, bool showTempStats);

class StatBar {
public:
    static constexpr const char* kSheet = art::sprite_menu::sheet;
    static constexpr const char* kBaseImage = art::image::menu_common_stat_equipment;
    static constexpr const char* kEquipmentImage = art::image::menu_common_stat_player;
    static constexpr const char* kFatigueImage = art::image::menu_common_stat_fatigue;
    /// The label's scale (times the menu scale), the narrowest it may take to fit, and the bar's length
    /// (image pixels) it leaves free.
    static constexpr float kLabelScale = 0.5f, kSmallestLabelScale = 0.42f, kLabelMargin = 6;

    /// `new` of the bar. Built once: owners show new values by destroying `gameobject` and building anew.
    static std::shared_ptr<StatBar> create(const ScreenContext& ctx, const StatInfo& statData, bool showTempStats,
                                           Layer layer = Layer::HUD, int priority = 50,
                                           ObjectId parent = {}, float xPos = 0, float yPos = 0);

    Layer layer = Layer::HUD;
    int priority = 50;
    ObjectId gameobject;
    GraphicId empty, baseSegment, equipmentSegment, fatigueSegment, label;
    StatSegments segments;
};

using StatBarPtr = std::shared_ptr<StatBar>;

}  // namespace kap
