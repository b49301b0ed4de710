/*
 * Turns a scene and its running tweens into plain rows of text and numbers, reading through const
 * references. sceneTree starts a recursive walk at each root and words the graphics and zones as
 * it goes. hitTest asks the scene twice about one point, for the zone that takes a touch and for
 * the list of zones there, and explains each zone by comparing it with the winner. pathOf names
 * objects for both hitTest and tweens.
 */
#include "app/inspect.h"

#include <fmt/format.h>

namespace kap::app::inspect {
namespace {

const char* easeName(Ease e) {
    switch (e) {
        case Ease::Linear: return "linear";
        case Ease::QuadIn: return "quad in";
        case Ease::QuadOut: return "quad out";
        case Ease::QuadInOut: return "quad in-out";
        case Ease::BackIn: return "back in";
        case Ease::BackOut: return "back out";
        case Ease::BackInOut: return "back in-out";
    }
    return "?";
}

// Text wins over a frame name, and a frame name over the bare asset name. An id that no longer
// resolves reads "(gone)".
std::string describe(const Scene& scene, GraphicId g) {
    const Graphic* gr = scene.graphic(g);
    if (!gr) return "(gone)";
    std::string what;
    // The cut is at 40 bytes, and a shorter or empty text passes through whole.
    if (gr->text) what = fmt::format("text \"{}\"", gr->text->text.substr(0, 40));
    else if (!scene.frameName(g).empty()) what = fmt::format("frame '{}' of {}", scene.frameName(g), scene.assetName(g));
    else what = fmt::format("image {}", scene.assetName(g));
    return fmt::format("{}, {} {}{}", what, layerName(gr->style.layer), gr->style.priority, gr->style.visible ? "" : ", hidden");
}

void addSubtree(const Scene& scene, ObjectId id, int depth, std::vector<ObjectRow>& out) {
    ObjectRow row;
    row.id = id;
    row.depth = depth;
    row.tag = std::string(scene.tag(id));
    row.position = scene.position(id);
    row.world = scene.worldPosition(id);
    row.scale = scene.scale(id);
    row.alpha = scene.alpha(id);
    for (GraphicId g : scene.graphics(id)) row.graphics.push_back(describe(scene, g));
    for (ZoneId z : scene.zones(id)) {
        const Zone* zone = scene.zone(z);
        row.zones.push_back(fmt::format("zone {}x{} at priority {} ({})", zone->w, zone->h, zone->priority, zone->enabled ? "enabled" : "disabled"));
    }
    // The row goes in before the children are visited, which puts parents first: depths run 0, 1,
    // 2, then back to 1 for the next child of the root.
    out.push_back(std::move(row));
    for (ObjectId c : scene.children(id)) addSubtree(scene, c, depth + 1, out);
}

}  // namespace

std::vector<ObjectRow> sceneTree(const Scene& scene) {
    std::vector<ObjectRow> out;
    for (ObjectId root : scene.roots()) addSubtree(scene, root, 0, out);
    return out;
}

std::string pathOf(const Scene& scene, ObjectId object) {
    std::string path;
    // Climbs towards the root and puts each tag in front, so c under b under a grows from "c" to
    // "b / c" to "a / b / c". An object that is not alive gives an empty path.
    for (ObjectId o = object; scene.alive(o); o = scene.parent(o)) {
        const std::string tag = scene.tag(o).empty() ? "(untagged)" : std::string(scene.tag(o));
        path = path.empty() ? tag : tag + " / " + path;
    }
    return path;
}

std::vector<ZoneHit> hitTest(const Scene& scene, Vec2 at) {
    std::vector<ZoneHit> out;
    const ZoneId taker = scene.zoneAt(at.x, at.y);
    const Zone* winner = scene.zone(taker);
    for (ZoneId z : scene.zonesAt(at.x, at.y)) {
        const Zone* zone = scene.zone(z);
        ZoneHit hit{z, zone->owner, pathOf(scene, zone->owner), zone->priority, bool(zone->enabled), z == taker, {}};
        if (hit.takes) hit.why = "takes it: the enabled zone here with the lowest priority number, and of those the latest made";
        else if (!zone->enabled) hit.why = "disabled";
        else if (winner && winner->priority < zone->priority) hit.why = fmt::format("behind: priority {} is in front of {}", winner->priority, zone->priority);
        else hit.why = "behind: as far in front, but made earlier";
        out.push_back(std::move(hit));
    }
    return out;
}

std::vector<TweenRow> tweens(const Runtime& runtime) {
    std::vector<TweenRow> out;
    for (const Actions::TweenInfo& t : runtime.actions.tweens())
        out.push_back({t.id, t.object, pathOf(runtime.scene, t.object),
                       fmt::format("{}, {}, {:.2f} of {:.2f} s", t.property, easeName(t.ease), t.elapsed, t.duration)});
    return out;
}

}  // namespace kap::app::inspect
