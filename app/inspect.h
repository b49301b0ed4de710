#pragma once
// What the live inspector shows, read from a running game and never changing it: the scene tree, why a
// touch at a point would go to the zone it goes to, the live tweens. Kept apart from the drawing (Dear
// ImGui, inspector.cpp) so that tests read the same rows the window shows.
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace kap::app::inspect {

struct ObjectRow {
    ObjectId id;
    int depth = 0;  // 0 for a root
    std::string tag;
    Vec2 position, world;  // on the parent; on screen
    Vec2 scale;
    float alpha = 1;
    std::vector<std::string> graphics;  // "frame 'btn_close' of xml_resources/sprite_menu.xml, HUD 40"
    std::vector<std::string> zones;     // "zone 40x40 at priority 38 (enabled)"
};
/// Every live object, roots in creation order, each followed by its subtree (depth first).
std::vector<ObjectRow> sceneTree(const Scene& scene);

struct ZoneHit {
    ZoneId zone;
    ObjectId owner;
    std::string ownerTag;
    int priority = 0;
    bool enabled = false;
    bool takes = false;  // the touch goes to this zone
    std::string why;     // why it takes the touch, or why it does not
};
/// Every zone under the point, front-most first, with the one a touch there goes to and why.
std::vector<ZoneHit> hitTest(const Scene& scene, Vec2 at);

struct TweenRow {
    ActionId id;
    ObjectId object;
    std::string objectTag, what;  // "move, back out, 0.35 of 1 s"
};
std::vector<TweenRow> tweens(const Runtime& runtime);

/// The path of tags from the root to an object ("StoreMenu / StoreTabs / storeTab").
std::string pathOf(const Scene& scene, ObjectId object);

}  // namespace kap::app::inspect
