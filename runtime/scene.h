#pragma once
// Scene objects, graphics and touch zones, addressed by generational handles.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/ids.h"
#include "runtime/text_layout.h"

namespace kap {

class Assets;
class Console;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

/// Back to front.
enum class Layer : uint8_t { BG, MAP, OBJECTS, HUD, POPUP };
/// The layer of that name ("BG" ... "POPUP"); none for an unknown name.
std::optional<Layer> layerFromName(std::string_view name);
const char* layerName(Layer layer);

enum class GraphicKind : uint8_t { Image, Frame, Overlay, Animated, Text };

/// Where and how a graphic sits on its object. Anchor (0.5, 0.5) centres it; (0, 0.5) anchors its left end's middle.
struct GraphicStyle {
    Layer layer = Layer::HUD;
    int priority = 50;
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 anchor{0.5f, 0.5f};
    int alpha = 255;
    bool visible = true;
};

struct TextData {
    std::string text;
    TextStyle style;
    TextLayout layout;
};

/// A name of the scene's name table (asset paths, frame names, tags); `Scene::name` gives its text.
enum class NameId : uint32_t { None = 0 };

// Every sprite of every screen keeps one: names are interned ids and the rarely used clip lives in a
// table of its own, so that the record stays small; members are ordered to keep padding out.
struct Graphic {
    ObjectId owner;
    uint32_t gen = 0;
    uint32_t nextOnObject = ~0u;
    uint32_t seq = 0;  // creation order
    NameId asset{};  // image path, sheet path or animation file: Scene::assetName
    NameId frame{};  // frame or animation name: Scene::frameName
    Vec2 size;       // natural size in image pixels (text: laid-out size at scale 1)
    GraphicStyle style;
    GraphicKind kind = GraphicKind::Image;
    uint32_t clipSlot = 0;  // 1 + index in the scene's clip table, 0 when not clipped: Scene::clip
    std::unique_ptr<TextData> text;
};

// The touch router scans every zone: no padding, the flag shares the generation's word.
struct Zone {
    ObjectId owner;
    uint32_t gen : 31 = 0;
    uint32_t enabled : 1 = 1;
    uint32_t nextOnObject = ~0u;
    uint32_t seq = 0;  // creation order
    float w = 0, h = 0;  // pixels, not scaled by the object's scale
    Vec2 anchor{0.5f, 0.5f};
    int priority = 50;
};

/// One visible graphic ready to draw, in draw order.
struct DrawItem {
    GraphicId graphic;
    Vec2 position;  // world position of the anchor point
    Vec2 scale;     // world scale including the graphic's own
    float alpha;    // 0..1: object alpha times graphic alpha
};

class Scene {
public:
    Scene(Assets& assets, TextEngine& text, Console& console);
    /// Tests: the creation counter, to show that orders hold when it runs out.
    void setCreationCounterForTest(uint32_t value) { seq_ = value; }

    /// Called for every destroyed object, before its slot is reused.
    std::function<void(ObjectId)> onDestroyed;

    // Objects
    ObjectId create(std::string_view tag = {}, ObjectId parent = {});
    void destroy(ObjectId id);  // destroys the subtree; a dead id does nothing
    void clear();               // destroys every live object
    bool alive(ObjectId id) const;
    ObjectId find(std::string_view tag) const;  // the most recently created live object with the tag
    void setTag(ObjectId id, std::string_view tag);
    std::string_view tag(ObjectId id) const;
    void setParent(ObjectId id, ObjectId parent);
    ObjectId parent(ObjectId id) const;
    Vec2 position(ObjectId id) const;
    void setPosition(ObjectId id, Vec2 p);
    void move(ObjectId id, float dx, float dy);
    Vec2 scale(ObjectId id) const;
    void setScale(ObjectId id, Vec2 s);
    float alpha(ObjectId id) const;
    void setAlpha(ObjectId id, float a);
    Vec2 worldPosition(ObjectId id) const;
    Vec2 worldScale(ObjectId id) const;
    size_t objectCount() const { return liveObjects_; }
    std::vector<ObjectId> children(ObjectId id) const;
    /// The live objects without a parent, in creation order.
    std::vector<ObjectId> roots() const;

    // Graphics
    GraphicId addImage(ObjectId id, std::string_view path, const GraphicStyle& style);
    GraphicId addFrame(ObjectId id, std::string_view sheet, std::string_view frame, const GraphicStyle& style);
    GraphicId addOverlay(ObjectId id, std::string_view path, const GraphicStyle& style);
    GraphicId addAnimated(ObjectId id, std::string_view file, std::string_view animation, const GraphicStyle& style);
    GraphicId addText(ObjectId id, std::string_view text, const TextStyle& textStyle, const GraphicStyle& style);
    void removeGraphic(GraphicId g);
    const Graphic* graphic(GraphicId g) const;
    Graphic* graphic(GraphicId g);
    std::vector<GraphicId> graphics(ObjectId id) const;
    void setVisible(GraphicId g, bool visible);
    void setGraphicAlpha(GraphicId g, int alpha);
    void setGraphicScale(GraphicId g, Vec2 s);
    void setClip(GraphicId g, std::optional<Rect> clip);
    /// The clip rectangle, in the image's pixels; none when not clipped.
    std::optional<Rect> clip(GraphicId g) const;
    /// The image path, sheet path or animation file of a graphic (empty for a text or a dead handle).
    std::string_view assetName(GraphicId g) const;
    /// The sheet frame or animation name of a graphic (empty for other kinds or a dead handle).
    std::string_view frameName(GraphicId g) const;
    /// The text of a name this scene gave out (a graphic's `asset` or `frame`).
    std::string_view name(NameId id) const { return names_[size_t(id)]; }
    void setText(GraphicId g, std::string_view text);
    int lineCount(GraphicId g) const;
    Vec2 naturalSize(GraphicId g) const;  // image pixels, before any scale
    /// Screen rectangle covered by a graphic (ignores clipping).
    Rect screenRect(GraphicId g) const;

    // Touch zones
    ZoneId addZone(ObjectId id, float w, float h, int priority, Vec2 anchor = {0.5f, 0.5f});
    void removeZone(ZoneId z);
    const Zone* zone(ZoneId z) const;
    /// The object's own zones (not its children's), in creation order.
    std::vector<ZoneId> zones(ObjectId id) const;
    /// Every live zone, enabled or not.
    std::vector<ZoneId> zones() const;
    void setZoneEnabled(ZoneId z, bool enabled);
    void setZoneSize(ZoneId z, float w, float h);
    void setZonePriority(ZoneId z, int priority);
    Rect zoneRect(ZoneId z) const;
    /// The enabled zone under a point that is frontmost: lowest priority, then the latest created.
    ZoneId zoneAt(float x, float y) const;
    /// Every enabled zone of a live object, in slot order: what tests and tools look through for the
    /// places a player can tap.
    std::vector<ZoneId> enabledZones() const;
    /// Every zone of a live object under a point, enabled or not, front-most first (the order the
    /// router decides by: lowest priority, then the latest created): what the inspector explains.
    std::vector<ZoneId> zonesAt(float x, float y) const;

    /// Visible graphics of live objects in draw order: layer back to front, higher priority first, then creation.
    std::vector<DrawItem> drawList() const;

    Assets& assets() { return assets_; }
    TextEngine& textEngine() { return text_; }

private:
    // One per scene object: no padding, the flag shares the generation's word (generations have 30 bits).
    struct Object {
        uint32_t gen : 31 = 0;
        uint32_t alive : 1 = 0;
        NameId tag{};
        Vec2 pos;
        Vec2 scale{1, 1};
        float alpha = 1;
        uint32_t parent = ~0u, firstChild = ~0u, prevSibling = ~0u, nextSibling = ~0u;
        uint32_t firstGraphic = ~0u, firstZone = ~0u;
        uint32_t seq = 0;  // creation order
    };
    Object* get(ObjectId id);
    const Object* get(ObjectId id) const;
    ObjectId idOf(uint32_t index) const { return {index, objects_[index].gen}; }
    void unlink(uint32_t index);
    void link(uint32_t index, uint32_t parent);
    void destroyIndex(uint32_t index);
    GraphicId newGraphic(ObjectId id, GraphicKind kind, const GraphicStyle& style);
    uint32_t nextSeq();
    void renumber();
    NameId intern(std::string_view name);
    NameId lookUp(std::string_view name) const;  // None when the name was never interned
    void releaseClip(Graphic& g);
    void layoutText(Graphic& g);

    Assets& assets_;
    TextEngine& text_;
    [[maybe_unused]] Console& console_;  // for the diagnostics of later scene checks
    std::vector<Object> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<Graphic> graphics_;
    std::vector<uint32_t> freeGraphics_;
    std::vector<Zone> zones_;
    std::vector<uint32_t> freeZones_;
    std::vector<Rect> clips_;
    std::vector<uint32_t> freeClips_;
    // Names are few and live as long as the scene; a deque keeps each string (and so the map's key) in place.
    std::deque<std::string> names_{""};
    std::unordered_map<std::string_view, NameId> nameIds_;
    std::vector<std::vector<uint32_t>> tagged_;  // by tag name: object indices, in the order tagged
    std::vector<size_t> taggedAfterPrune_;       // by tag name: the list's size after its last prune
    size_t liveObjects_ = 0;
    // Creation order of objects, graphics and zones, in 32 bits to keep those records small; when it runs
    // out the live ones are numbered again in the same order.
    uint32_t seq_ = 0;
};

}  // namespace kap
