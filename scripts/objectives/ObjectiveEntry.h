#pragma once
// One row of the objective summary: the box (gold-edged for a main objective), the status icon, the
// objective's name, and on the right its reward or its progress text.
#include <memory>
#include <string>

#include "host/game_host.h"
#include "runtime/runtime.h"
#include "scripts/ui/Context.h"

namespace kap {

struct ObjectiveEntrySpec {
    std::string name;          // the objective's name, placeholders filled (objectiveName)
    std::string desc;          // not shown
    int rewardType = 0;        // 0 gold, otherwise platinum
    double rewardValue = 0;
    std::string progressText;  // chosen by the caller
    bool isComplete = false, isMainObjective = false, isFailed = false;
    bool inGame = false;
    Layer layer = Layer::HUD;  // of the name and the progress text; the rest is on "HUD"
    int priority = 50;
    ObjectId parent;
    Vec2 at;
};

struct ObjectiveEntry {
    /// Builds one entry (the `new` of the objective widget).
    static ObjectiveEntry create(const ScreenContext& ctx, const ObjectiveEntrySpec& spec);

    ObjectId gameobject;  // tagged "Objective"
    float height = 0;     // of the box frame at scale 1
    GraphicId name;
    GraphicId box;
    Layer layer = Layer::HUD;
    int priority = 50;
};

/// The objective's display text: its description key looked up, every "XXX" replaced by the target
/// occurrences and every "YYY" by the end target.
std::string objectiveName(GameHost& host, const Mission& mission);

}  // namespace kap
