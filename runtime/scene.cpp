/*
 * Holds the scene as slot tables of objects, graphics and touch zones, addressed by ids that pair
 * a slot index with a generation. Each object heads linked lists of its children, graphics and
 * zones, joined by indices with ~0u as the end. Calls first resolve their id, so a stale one
 * changes nothing and reads as a neutral value, even after its slot is reused. One sequence
 * counter stamps everything created and settles ties in tag lookup, hit testing and drawing. World
 * transforms are not cached: they are worked out from the parent chain whenever a rectangle, hit
 * test or draw list needs them.
 */
#include "runtime/scene.h"

#include <algorithm>
#include <cassert>

#include "runtime/assets.h"
#include "runtime/console.h"

namespace kap {

// The position of a name is its Layer value, used in both directions, so this order must match the
// enum and the loop bound below must match the length.
static const char* const kLayerNames[] = {"BG", "MAP", "OBJECTS", "HUD", "POPUP"};

std::optional<Layer> layerFromName(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (name == kLayerNames[i]) return Layer(i);
    return std::nullopt;
}

const char* layerName(Layer layer) { return kLayerNames[int(layer)]; }

namespace {
// The slot tables grow by a quarter rather than double: what sits unused at their end stays a small
// share of a big scene.
template <class V>
void grow(V& v) {
    // From empty the capacity goes 16, 36, 61 and so on. Growth moves the elements, so a pointer
    // or reference into a table must not be kept across an addition.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + v.capacity() / 4 + 16);
    v.emplace_back();
}
}  // namespace

Scene::Scene(Assets& assets, TextEngine& text, Console& console) : assets_(assets), text_(text), console_(console) {}

uint32_t Scene::nextSeq() {
    // Without renumbering the counter would wrap to 0, and new items would sort as older than
    // those already there.
    if (seq_ == UINT32_MAX) renumber();
    return ++seq_;
}

// Closes the gaps while keeping the relative order across all three tables: live stamps 5, 90 and
// 4000 become 1, 2 and 3, and the next one issued is 4.
void Scene::renumber() {
    std::vector<uint32_t*> live;
    for (Object& o : objects_)
        if (o.alive) live.push_back(&o.seq);
    for (Graphic& g : graphics_)
        if (g.gen) live.push_back(&g.seq);
    for (Zone& z : zones_)
        if (z.gen) live.push_back(&z.seq);
    // Sorting pointers to the stamps lets the loop below write the new values straight into their
    // owners.
    std::sort(live.begin(), live.end(), [](const uint32_t* a, const uint32_t* b) { return *a < *b; });
    seq_ = 0;
    for (uint32_t* s : live) *s = ++seq_;
}

// The generation check is what tells a destroyed object from a newer one in the same slot. The
// pointer holds only until objects_ grows.
Scene::Object* Scene::get(ObjectId id) {
    if (!id || id.index >= objects_.size()) return nullptr;
    Object& o = objects_[id.index];
    return (o.alive && o.gen == id.gen) ? &o : nullptr;
}

const Scene::Object* Scene::get(ObjectId id) const { return const_cast<Scene*>(this)->get(id); }

NameId Scene::intern(std::string_view name) {
    if (name.empty()) return NameId::None;
    if (auto it = nameIds_.find(name); it != nameIds_.end()) return it->second;
    // The id is the index the name is about to take in names_, so it has to be computed before the
    // append. Equal names share an id and can be compared as integers.
    const NameId id{uint32_t(names_.size())};
    nameIds_.emplace(names_.emplace_back(name), id);
    return id;
}

// Unlike intern this adds nothing, so asking for unknown tags does not fill the name table.
NameId Scene::lookUp(std::string_view name) const {
    auto it = nameIds_.find(name);
    return it == nameIds_.end() ? NameId::None : it->second;
}

ObjectId Scene::create(std::string_view tag, ObjectId parent) {
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = uint32_t(objects_.size());
        grow(objects_);
    }
    Object& o = objects_[index];
    // The generation survives in the slot and is raised at each reuse. It is kept within the bits
    // a Receiver can carry and skips 0 when it wraps.
    uint32_t gen = (o.gen + 1) & Receiver::kGenMask;
    // Clears whatever the previous occupant left, links included; the next generation has to be
    // read from the slot before this.
    o = Object{};
    o.gen = gen == 0 ? 1 : gen;
    o.alive = true;
    o.seq = nextSeq();
    ++liveObjects_;
    ObjectId id{index, o.gen};
    if (!tag.empty()) setTag(id, tag);
    // An empty or dead parent is accepted and leaves the new object a root.
    if (Object* p = get(parent)) link(index, parent.index), (void)p;
    return id;
}

// The entry under a former tag is not removed here, and setting the same tag twice lists the
// object twice. Readers of tagged_ must therefore check each entry against the object's current
// tag.
void Scene::setTag(ObjectId id, std::string_view tag) {
    Object* o = get(id);
    if (!o) return;
    o->tag = intern(tag);
    if (o->tag != NameId::None) {
        const size_t t = size_t(o->tag);
        if (t >= tagged_.size()) tagged_.resize(t + 1), taggedAfterPrune_.resize(t + 1);
        auto& list = tagged_[t];
        // Prune dead entries now and then so a tag reused by many short-lived objects stays small; only
        // once the list has doubled since the last prune, so that many live objects of one tag (a list
        // of hundreds of cards) are not scanned at every creation.
        size_t& pruned = taggedAfterPrune_[t];
        // If 40 entries survive a prune, the next one waits until the list holds 80. Lists of up
        // to 32 are never scanned.
        if (list.size() > 32 && list.size() >= 2 * pruned) {
            std::erase_if(list, [&](uint32_t i) { return !objects_[i].alive || objects_[i].tag != o->tag; });
            pruned = list.size();
        }
        list.push_back(id.index);
    }
}

std::string_view Scene::tag(ObjectId id) const {
    const Object* o = get(id);
    return o ? name(o->tag) : std::string_view();
}

ObjectId Scene::find(std::string_view tag) const {
    const NameId id = lookUp(tag);
    // Asset and frame names share the id space with tags, so a known name may have an id beyond
    // the end of tagged_.
    if (id == NameId::None || size_t(id) >= tagged_.size()) return {};
    const auto& list = tagged_[size_t(id)];
    const Object* best = nullptr;
    uint32_t bestIndex = 0;
    for (uint32_t i : list) {
        const Object& o = objects_[i];
        // An entry may point at a dead slot or one reused under another tag, so both are checked.
        // Among several live matches the most recently created object wins.
        if (o.alive && o.tag == id && (!best || o.seq > best->seq)) best = &o, bestIndex = i;
    }
    return best ? ObjectId{bestIndex, best->gen} : ObjectId{};
}

// Inserts at the head, which needs no walk but leaves the list newest first. The object must not
// be in another list, as its old neighbours are not updated.
void Scene::link(uint32_t index, uint32_t parent) {
    Object& o = objects_[index];
    Object& p = objects_[parent];
    o.parent = parent;
    o.prevSibling = ~0u;
    o.nextSibling = p.firstChild;
    if (p.firstChild != ~0u) objects_[p.firstChild].prevSibling = index;
    p.firstChild = index;
}

void Scene::unlink(uint32_t index) {
    Object& o = objects_[index];
    if (o.parent == ~0u) return;
    // With no previous sibling the object is the head of the list, so the parent's link is the one
    // to redirect.
    if (o.prevSibling != ~0u) objects_[o.prevSibling].nextSibling = o.nextSibling;
    else objects_[o.parent].firstChild = o.nextSibling;
    if (o.nextSibling != ~0u) objects_[o.nextSibling].prevSibling = o.prevSibling;
    // A cleared parent is what marks an object as a root, and it makes a second unlink do nothing.
    o.parent = o.prevSibling = o.nextSibling = ~0u;
}

// A dead parent, or the object itself, turns it into a root. A descendant must not be passed as
// the parent, since the world transforms climb until they meet a root. Even under the same parent,
// the object becomes the last child.
void Scene::setParent(ObjectId id, ObjectId parent) {
    if (!get(id)) return;
    unlink(id.index);
    if (get(parent) && !(parent == id)) link(id.index, parent.index);
}

ObjectId Scene::parent(ObjectId id) const {
    const Object* o = get(id);
    return (o && o->parent != ~0u) ? idOf(o->parent) : ObjectId{};
}

std::vector<ObjectId> Scene::children(ObjectId id) const {
    std::vector<ObjectId> out;
    const Object* o = get(id);
    if (!o) return out;
    for (uint32_t c = o->firstChild; c != ~0u; c = objects_[c].nextSibling) out.push_back(idOf(c));
    std::reverse(out.begin(), out.end());  // creation order
    return out;
}

// Freed slots are reused, so slot order is not creation order and the roots are sorted by their
// stamps.
std::vector<ObjectId> Scene::roots() const {
    std::vector<std::pair<uint32_t, ObjectId>> found;
    for (uint32_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].alive && objects_[i].parent == ~0u) found.push_back({objects_[i].seq, idOf(i)});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ObjectId> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

void Scene::destroy(ObjectId id) {
    if (!get(id)) return;
    unlink(id.index);
    destroyIndex(id.index);
}

// Destroying the roots is enough, because each takes its whole subtree with it.
void Scene::clear() {
    for (uint32_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].alive && objects_[i].parent == ~0u) destroy(idOf(i));
}

void Scene::destroyIndex(uint32_t index) {
    // Children first; iterative over siblings, recursive over depth (scene trees are shallow).
    while (objects_[index].firstChild != ~0u) {
        // Unlinking moves firstChild on to the next sibling, which is what brings this loop to its
        // end.
        uint32_t c = objects_[index].firstChild;
        unlink(c);
        destroyIndex(c);
    }
    // Fetched only after the children are gone: an onDestroyed callback that created objects could
    // have moved the table.
    Object& o = objects_[index];
    for (uint32_t g = o.firstGraphic; g != ~0u;) {
        // The next index is read before the slot is given back.
        uint32_t next = graphics_[g].nextOnObject;
        // Generation 0 marks a free slot. The old value need not be remembered, as new graphics
        // draw theirs from a running counter.
        graphics_[g].gen = 0;
        graphics_[g].text.reset();
        releaseClip(graphics_[g]);
        freeGraphics_.push_back(g);
        g = next;
    }
    for (uint32_t z = o.firstZone; z != ~0u;) {
        uint32_t next = zones_[z].nextOnObject;
        zones_[z].gen = 0;
        freeZones_.push_back(z);
        z = next;
    }
    ObjectId id{index, o.gen};
    o.alive = false;
    o.firstGraphic = o.firstZone = ~0u;
    --liveObjects_;
    // The callback runs when the object already reads as dead and its zones no longer resolve,
    // which is how the runtime finds the fingers to let go. The slot is freed only afterwards, so
    // an object created in the callback cannot take it.
    if (onDestroyed) onDestroyed(id);
    freeObjects_.push_back(index);
}

bool Scene::alive(ObjectId id) const { return get(id) != nullptr; }

Vec2 Scene::position(ObjectId id) const {
    const Object* o = get(id);
    return o ? o->pos : Vec2{};
}
void Scene::setPosition(ObjectId id, Vec2 p) {
    if (Object* o = get(id)) o->pos = p;
}
void Scene::move(ObjectId id, float dx, float dy) {
    if (Object* o = get(id)) o->pos = {o->pos.x + dx, o->pos.y + dy};
}
// A dead object reads as scale 1, which leaves any product it enters unchanged.
Vec2 Scene::scale(ObjectId id) const {
    const Object* o = get(id);
    return o ? o->scale : Vec2{1, 1};
}
void Scene::setScale(ObjectId id, Vec2 s) {
    if (Object* o = get(id)) o->scale = s;
}
float Scene::alpha(ObjectId id) const {
    const Object* o = get(id);
    return o ? o->alpha : 0.0f;
}
// Stored as given, so it can be read back outside 0 to 1; drawList limits it when drawing.
void Scene::setAlpha(ObjectId id, float a) {
    if (Object* o = get(id)) o->alpha = a;
}

// The parent's world scale stretches the local position, while the object's own scale plays no
// part. A child at (10, 5) under a root at (100, 50) with scale 2 lands at (120, 60).
Vec2 Scene::worldPosition(ObjectId id) const {
    const Object* o = get(id);
    if (!o) return {};
    if (o->parent == ~0u) return o->pos;
    ObjectId p = idOf(o->parent);
    Vec2 pp = worldPosition(p), ps = worldScale(p);
    return {pp.x + ps.x * o->pos.x, pp.y + ps.y * o->pos.y};
}

Vec2 Scene::worldScale(ObjectId id) const {
    const Object* o = get(id);
    if (!o) return {1, 1};
    if (o->parent == ~0u) return o->scale;
    Vec2 ps = worldScale(idOf(o->parent));
    return {ps.x * o->scale.x, ps.y * o->scale.y};
}

// Graphics

GraphicId Scene::newGraphic(ObjectId id, GraphicKind kind, const GraphicStyle& style) {
    Object* o = get(id);
    if (!o) return {};
    uint32_t index;
    if (!freeGraphics_.empty()) {
        index = freeGraphics_.back();
        freeGraphics_.pop_back();
    } else {
        index = uint32_t(graphics_.size());
        grow(graphics_);
    }
    Graphic& g = graphics_[index];
    static uint32_t genCounter = 0;
    // One counter serves all graphics, so a reused slot gets a new generation without knowing its
    // last one. Should the counter wrap, 0 is skipped because it means free.
    g.gen = ++genCounter == 0 ? ++genCounter : genCounter;
    g.owner = id;
    g.kind = kind;
    g.seq = nextSeq();
    g.style = style;
    // A reused slot is not reset as a whole. The fields set here would otherwise keep old values;
    // text and clip were already released when the slot was freed.
    g.asset = g.frame = NameId::None;
    g.size = {};
    // Graphics are linked newest first, so a listing in creation order has to reverse the chain.
    g.nextOnObject = o->firstGraphic;
    o->firstGraphic = index;
    return {index, g.gen};
}

// The owner must be alive as well as the generation matching. The pointer is good only until
// another graphic is added.
Graphic* Scene::graphic(GraphicId id) {
    if (!id || id.index >= graphics_.size()) return nullptr;
    Graphic& g = graphics_[id.index];
    return (g.gen == id.gen && get(g.owner)) ? &g : nullptr;
}
const Graphic* Scene::graphic(GraphicId id) const { return const_cast<Scene*>(this)->graphic(id); }

GraphicId Scene::addImage(ObjectId id, std::string_view path, const GraphicStyle& style) {
    GraphicId gid = newGraphic(id, GraphicKind::Image, style);
    if (Graphic* g = graphic(gid)) {
        g->asset = intern(path);
        // When the image size is not available the graphic still exists, with size 0 by 0, and its
        // screen rectangle has no area.
        if (auto size = assets_.imageSize(path)) g->size = {float(size->w), float(size->h)};
    }
    return gid;
}

GraphicId Scene::addOverlay(ObjectId id, std::string_view path, const GraphicStyle& style) {
    GraphicId gid = addImage(id, path, style);
    if (Graphic* g = graphic(gid)) g->kind = GraphicKind::Overlay;
    return gid;
}

GraphicId Scene::addFrame(ObjectId id, std::string_view sheet, std::string_view frame, const GraphicStyle& style) {
    GraphicId gid = newGraphic(id, GraphicKind::Frame, style);
    if (Graphic* g = graphic(gid)) {
        g->asset = intern(sheet);
        g->frame = intern(frame);
        if (const AtlasFrame* f = assets_.frame(sheet, frame)) g->size = {float(f->frameW), float(f->frameH)};
    }
    return gid;
}

// The animation name is kept in the frame field, so frameName returns it. No size is set, so
// naturalSize and screenRect report zero width and height.
GraphicId Scene::addAnimated(ObjectId id, std::string_view file, std::string_view animation, const GraphicStyle& style) {
    GraphicId gid = newGraphic(id, GraphicKind::Animated, style);
    if (Graphic* g = graphic(gid)) {
        g->asset = intern(file);
        g->frame = intern(animation);
    }
    return gid;
}

// Has to run after each change of the text or its style, since lineCount, naturalSize and
// screenRect read the stored result.
void Scene::layoutText(Graphic& g) {
    g.text->layout = text_.layout(g.text->text, g.text->style);
    g.size = {g.text->layout.width, g.text->layout.height};
}

GraphicId Scene::addText(ObjectId id, std::string_view text, const TextStyle& textStyle, const GraphicStyle& style) {
    GraphicStyle st = style;
    // Both scales are folded into the graphic's own: a text scale of 0.5 with a style scale of (2,
    // 1) gives (1, 0.5).
    st.scale = {textStyle.scale * style.scale.x, textStyle.scale * style.scale.y};
    GraphicId gid = newGraphic(id, GraphicKind::Text, st);
    if (Graphic* g = graphic(gid)) {
        g->text = std::make_unique<TextData>();
        g->text->text = text;
        g->text->style = textStyle;
        layoutText(*g);
    }
    return gid;
}

void Scene::setText(GraphicId id, std::string_view text) {
    Graphic* g = graphic(id);
    // Graphics of other kinds carry no text data and are left alone.
    if (!g || !g->text) return;
    g->text->text = text;
    layoutText(*g);
}

int Scene::lineCount(GraphicId id) const {
    const Graphic* g = graphic(id);
    return (g && g->text) ? g->text->layout.lineCount() : 0;
}

void Scene::removeGraphic(GraphicId id) {
    Graphic* g = graphic(id);
    if (!g) return;
    Object* o = get(g->owner);
    // Points at the link that leads to the graphic, whether the owner's head or a neighbour's
    // field, so both cases are cut out the same way. The loop relies on the graphic being in its
    // owner's list.
    uint32_t* link = &o->firstGraphic;
    while (*link != id.index) link = &graphics_[*link].nextOnObject;
    *link = g->nextOnObject;
    g->gen = 0;
    g->text.reset();
    releaseClip(*g);
    freeGraphics_.push_back(id.index);
}

std::vector<GraphicId> Scene::graphics(ObjectId id) const {
    std::vector<GraphicId> out;
    const Object* o = get(id);
    if (!o) return out;
    for (uint32_t g = o->firstGraphic; g != ~0u; g = graphics_[g].nextOnObject) out.push_back({g, graphics_[g].gen});
    std::reverse(out.begin(), out.end());
    return out;
}

void Scene::setVisible(GraphicId id, bool visible) {
    if (Graphic* g = graphic(id)) g->style.visible = visible;
}
void Scene::setGraphicAlpha(GraphicId id, int alpha) {
    if (Graphic* g = graphic(id)) g->style.alpha = std::clamp(alpha, 0, 255);
}
// Replaces the whole scale. For a text that includes the factor addText took from its TextStyle,
// so the caller must multiply it in again to keep it.
void Scene::setGraphicScale(GraphicId id, Vec2 s) {
    if (Graphic* g = graphic(id)) g->style.scale = s;
}
// Rectangles live in a side table, and clipSlot holds the index plus one so that 0 can mean no
// clip. A graphic that already has a slot keeps it and only the rectangle changes.
void Scene::setClip(GraphicId id, std::optional<Rect> clip) {
    Graphic* g = graphic(id);
    if (!g) return;
    if (!clip) return releaseClip(*g);
    if (!g->clipSlot) {
        if (!freeClips_.empty()) {
            g->clipSlot = freeClips_.back() + 1;
            freeClips_.pop_back();
        } else {
            clips_.emplace_back();
            // Read after the append, so the size is already the new index plus one: the first clip
            // gets slot 1 and lies in clips_[0].
            g->clipSlot = uint32_t(clips_.size());
        }
    }
    clips_[g->clipSlot - 1] = *clip;
}

// Resetting the slot to 0 keeps a second release from putting the same index on the free list
// twice.
void Scene::releaseClip(Graphic& g) {
    if (g.clipSlot) freeClips_.push_back(g.clipSlot - 1);
    g.clipSlot = 0;
}

std::optional<Rect> Scene::clip(GraphicId id) const {
    const Graphic* g = graphic(id);
    if (!g || !g->clipSlot) return std::nullopt;
    return clips_[g->clipSlot - 1];
}

std::string_view Scene::assetName(GraphicId id) const {
    const Graphic* g = graphic(id);
    return g ? name(g->asset) : std::string_view();
}

std::string_view Scene::frameName(GraphicId id) const {
    const Graphic* g = graphic(id);
    return g ? name(g->frame) : std::string_view();
}
Vec2 Scene::naturalSize(GraphicId id) const {
    const Graphic* g = graphic(id);
    return g ? g->size : Vec2{};
}

// The offset is stretched by the owner's scale only, the size by both scales. For an owner at
// (100, 100) with scale 2, offset (5, 0), size 20 by 10, graphic scale 1 and a centred anchor of
// (0.5, 0.5), the result is (90, 90, 40, 20).
Rect Scene::screenRect(GraphicId id) const {
    const Graphic* g = graphic(id);
    if (!g) return {};
    Vec2 wp = worldPosition(g->owner), ws = worldScale(g->owner);
    float sx = ws.x * g->style.scale.x, sy = ws.y * g->style.scale.y;
    float w = g->size.x * sx, h = g->size.y * sy;
    float ax = wp.x + ws.x * g->style.offset.x, ay = wp.y + ws.y * g->style.offset.y;
    return {ax - g->style.anchor.x * w, ay - g->style.anchor.y * h, w, h};
}

// Zones

std::vector<ZoneId> Scene::zones(ObjectId id) const {
    std::vector<ZoneId> out;
    const Object* o = get(id);
    if (!o) return out;
    for (uint32_t z = o->firstZone; z != ~0u; z = zones_[z].nextOnObject) out.push_back({z, zones_[z].gen});
    std::reverse(out.begin(), out.end());
    return out;
}

ZoneId Scene::addZone(ObjectId id, float w, float h, int priority, Vec2 anchor) {
    Object* o = get(id);
    if (!o) return {};
    uint32_t index;
    if (!freeZones_.empty()) {
        index = freeZones_.back();
        freeZones_.pop_back();
    } else {
        index = uint32_t(zones_.size());
        grow(zones_);
    }
    Zone& z = zones_[index];
    static uint32_t genCounter = 0;
    genCounter = (genCounter + 1) & 0x7fffffffu;  // a zone keeps 31 bits of it
    // Generation 0 is reserved for free slots, so a wrapped counter restarts at 1.
    const uint32_t gen = genCounter ? genCounter : (genCounter = 1);
    z = Zone{};
    z.gen = gen;
    z.owner = id;
    z.seq = nextSeq();
    z.w = w;
    z.h = h;
    z.anchor = anchor;
    z.priority = priority;
    z.nextOnObject = o->firstZone;
    o->firstZone = index;
    return {index, gen};
}

const Zone* Scene::zone(ZoneId id) const {
    if (!id || id.index >= zones_.size()) return nullptr;
    const Zone& z = zones_[id.index];
    return (z.gen == id.gen && get(z.owner)) ? &z : nullptr;
}

void Scene::removeZone(ZoneId id) {
    if (!zone(id)) return;
    Zone& z = zones_[id.index];
    Object* o = get(z.owner);
    // Works on the link itself, as removeGraphic does, so the first zone of an object needs no
    // special case.
    uint32_t* link = &o->firstZone;
    while (*link != id.index) link = &zones_[*link].nextOnObject;
    *link = z.nextOnObject;
    z.gen = 0;
    freeZones_.push_back(id.index);
}

std::vector<ZoneId> Scene::zones() const {
    std::vector<ZoneId> out;
    for (uint32_t i = 0; i < zones_.size(); ++i)
        if (zones_[i].gen && get(zones_[i].owner)) out.push_back({i, zones_[i].gen});
    return out;
}

void Scene::setZonePriority(ZoneId id, int priority) {
    if (zone(id)) zones_[id.index].priority = priority;
}

void Scene::setZoneEnabled(ZoneId id, bool enabled) {
    if (zone(id)) zones_[id.index].enabled = enabled;
}

void Scene::setZoneSize(ZoneId id, float w, float h) {
    if (zone(id)) zones_[id.index].w = w, zones_[id.index].h = h;
}

// Zone sizes ignore scale, so shrinking an object does not shrink its touch area; ancestors'
// scales still shift its position. A 40 by 20 zone anchored at (0.5, 0.5) on an object at (100,
// 50) covers (80, 40, 40, 20).
Rect Scene::zoneRect(ZoneId id) const {
    const Zone* z = zone(id);
    if (!z) return {};
    Vec2 p = worldPosition(z->owner);
    return {p.x - z->anchor.x * z->w, p.y - z->anchor.y * z->h, z->w, z->h};
}

ZoneId Scene::zoneAt(float x, float y) const {
    const Zone* best = nullptr;
    uint32_t bestIndex = 0;
    for (uint32_t i = 0; i < zones_.size(); ++i) {
        const Zone& z = zones_[i];
        // A disabled zone is passed over entirely, so a touch on it reaches whatever enabled zone
        // lies behind.
        if (!z.gen || !z.enabled || !get(z.owner)) continue;
        // The lower priority number is in front: 1 beats 5, and at equal priority the newer zone
        // wins. Testing this before the rectangle spares the climb through the parents for zones
        // that could not win.
        if (best && (z.priority > best->priority || (z.priority == best->priority && z.seq < best->seq))) continue;
        if (!zoneRect({i, z.gen}).contains(x, y)) continue;
        best = &z;
        bestIndex = i;
    }
    return best ? ZoneId{bestIndex, best->gen} : ZoneId{};
}

// The result is in slot order and says nothing about which zone is in front.
std::vector<ZoneId> Scene::enabledZones() const {
    std::vector<ZoneId> out;
    for (uint32_t i = 0; i < zones_.size(); ++i) {
        const Zone& z = zones_[i];
        if (z.gen && z.enabled && get(z.owner)) out.push_back({i, z.gen});
    }
    return out;
}

// Disabled zones are included, so the first entry can differ from what zoneAt returns for the same
// point.
std::vector<ZoneId> Scene::zonesAt(float x, float y) const {
    std::vector<ZoneId> out;
    for (uint32_t i = 0; i < zones_.size(); ++i) {
        const Zone& z = zones_[i];
        if (z.gen && get(z.owner) && zoneRect({i, z.gen}).contains(x, y)) out.push_back({i, z.gen});
    }
    // Sorts front to back by the same rule as zoneAt: lower priority first, then newer first.
    std::sort(out.begin(), out.end(), [this](ZoneId a, ZoneId b) {
        const Zone &za = zones_[a.index], &zb = zones_[b.index];
        return za.priority != zb.priority ? za.priority < zb.priority : za.seq > zb.seq;
    });
    return out;
}

std::vector<DrawItem> Scene::drawList() const {
    struct Keyed {
        DrawItem item;
        Layer layer;
        int priority;
        uint32_t seq;
    };
    std::vector<Keyed> items;
    for (uint32_t i = 0; i < graphics_.size(); ++i) {
        const Graphic& g = graphics_[i];
        if (!g.gen || !g.style.visible || g.style.alpha == 0) continue;
        const Object* o = get(g.owner);
        // Only the owner's own alpha is looked at. A transparent parent does not hide its
        // children, so fading a tree means setting each object in it.
        if (!o || o->alpha <= 0) continue;
        Vec2 wp = worldPosition(g.owner), ws = worldScale(g.owner);
        // Object alpha runs from 0 to 1 and graphic alpha from 0 to 255: 0.5 with 128 gives about
        // 0.25.
        DrawItem d{{i, g.gen},
                   {wp.x + ws.x * g.style.offset.x, wp.y + ws.y * g.style.offset.y},
                   {ws.x * g.style.scale.x, ws.y * g.style.scale.y},
                   std::clamp(o->alpha, 0.0f, 1.0f) * float(g.style.alpha) / 255.0f};
        items.push_back({d, g.style.layer, g.style.priority, g.seq});
    }
    // Orders back to front. Within a layer, higher priority numbers come first and lower ones are
    // drawn over them, which agrees with the zones. Stamps are unique, so graphics equal in both
    // keep a stable order from frame to frame, older ones beneath.
    std::sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.seq < b.seq;
    });
    std::vector<DrawItem> out;
    out.reserve(items.size());
    for (auto& k : items) out.push_back(k.item);
    return out;
}

}  // namespace kap
