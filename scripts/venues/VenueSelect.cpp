// The venue map: one marker per unlocked venue (its frame tells the venue's state), a touch zone that
// opens the venue's popup, the stat bars, a title and a home button; markers fall in after the map
// slides in, and a bought venue's marker is swapped at once.
#include <algorithm>
#include <optional>

#include "scripts/ui/Screen.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

namespace map = art::sprite_map;
constexpr const char* kRoutine = "VenueSelect";
constexpr int kBase = 50;
constexpr int kAllMissions = 15;

/// Rows tried from the top; a challenge state wins over the lock.
art::Frame markerFrame(GameHost& host, const VenueInfo& v, int listPosition) {
    if (v.challengeUnlocked_ && !v.challengeComplete_) return map::arrow_challenge;
    if (v.challengeUnlocked_ && v.challengeComplete_) {
        int done = host.allMissionsCompleted(listPosition);
        if (done < kAllMissions) return map::arrow_gold;
        if (done == kAllMissions) return map::arrow_platinum;
    }
    if (needsBuying(v)) return map::arrow_lock;
    return map::arrow;
}

class VenueSelect final : public Screen {
public:
    static ModuleSpec spec() { return {.name = "VenueSelect", .openedBy = {"venue_select"}, .openingPictureFrame = 80}; }
    explicit VenueSelect(const Args&) : Screen(kRoutine) {}

    Task show() override;
    Task hide() override;

private:
    // Purchases swap markers while the map opens and while it listens; only the kill by name ends it.
    void listeners(Listeners& add) override { add.push_back(on<&VenueSelect::updateVenue>(host.gameReceiver(), this)); }
    void updateVenue(const MsgPurchasedVenue& m);

    struct Marker {
        ObjectId object;  // carries the marker's button
        int priority = 0;
        Vec2 rest;        // where it stands on the map once fallen in
        ActionId fall;
    };

    void addMarker(const VenueInfo& venue, int position);
    ObjectId makeMarkerButton(art::Frame frame, Vec2 at, int priority, int tapVenue);
    void addStatBars();
    /// A wait of the opening that still swaps bought venues' markers and ends with the screen.
    Scheduler::WaitAwaiter openingWait(ActionId action) {
        if (!runtime.actions.alive(action)) return waitForAction(action);
        return listeningWait({onAny<MsgActionCompleted>(Receiver(action))});
    }

    ObjectId root_, static_, map_, waiter_;
    std::vector<std::optional<Marker>> markers_;  // by list position; empty where a venue is not on the map
};

// Map zones stay behind every popup (the venue popup's base is 40) and behind the full-screen lists opened
// over the map (the objective and power-up summaries take touches from 45), however many venues there are;
// equal priorities go to the zone made last, which keeps later markers in front as lower numbers would.
constexpr int kFrontmostMapPriority = 41;
constexpr int kFrontmostMapZonePriority = 46;
int markerPriority(int listPosition) { return std::max(48 - listPosition, kFrontmostMapPriority + 1); }
int markerZonePriority(int listPosition) { return std::max(47 - listPosition, kFrontmostMapZonePriority); }

ObjectId VenueSelect::makeMarkerButton(art::Frame frame, Vec2 at, int priority, int tapVenue) {
    auto& scene = runtime.scene;
    ObjectId marker = scene.create({}, map_);
    scene.setPosition(marker, at);
    auto button = Button::create(frame, {.layer = Layer::MAP, .priority = priority, .parent = marker, .down = DownFrame::Same, .scale = s});
    if (tapVenue >= 0) button->onTap([&host = host, tapVenue] { host.showVenuePopup(Args{double(tapVenue)}); });
    // The venue's zone in front of the marker takes its taps; the marker's own stays off, so that nothing
    // of the map lies in front of the full-screen lists opened over it.
    runtime.scene.setZoneEnabled(button->touch, false);
    return marker;
}

void VenueSelect::addMarker(const VenueInfo& venue, int i) {
    auto& scene = runtime.scene;
    const float x = float(venue.map_x_), y = float(venue.map_y_);
    Marker m;
    m.priority = markerPriority(i);
    m.object = makeMarkerButton(markerFrame(host, venue, i), u(x, y), m.priority, -1);
    markers_[size_t(i)] = m;

    // The zone lies in front of the marker, a little right of and below its centre.
    auto zone = Button::zone(
        {.layer = Layer::MAP, .priority = markerZonePriority(i), .parent = map_, .at = u(x + 10, y + 5), .size = u(75, 75)});
    zone->onTap([&host = host, id = venue.id_] { host.showVenuePopup(Args{double(id)}); });

    ObjectId star = scene.create({}, map_);
    scene.setPosition(star, u(x, y));
    addFrame(star, map::star_gold, {.layer = Layer::MAP, .priority = 49 - i, .scale = u.scale(), .offset = u(4, 0)});
}

void VenueSelect::addStatBars() {
    const StatInfo stats[] = {host.getContactStatInfo(), host.getVisionStatInfo(), host.getPowerStatInfo()};
    for (int k = 1; k <= 3; ++k)
        StatBar::create(context(), stats[k - 1], false, Layer::MAP, kBase, static_, -W / 2 + u(75), H / 2 - u(95) + k * u(25));
}

Task VenueSelect::show() {
    auto& scene = runtime.scene;
    root_ = scene.create(kRoutine);
    static_ = scene.create("VenueSelectStatic");
    scene.setPosition(static_, {W / 2, H / 2});
    map_ = scene.create("MapObject");

    addFrame(static_, map::map_title,
                   {.layer = Layer::MAP, .priority = 49, .scale = u.scale(0.8f), .offset = {0, -H / 2 + u(22)}});

    std::vector<VenueInfo> venues = host.getPlayerVenues();
    markers_.assign(venues.size(), std::nullopt);
    for (size_t i = 0; i < venues.size(); ++i)
        if (venues[i].unlocked_) addMarker(venues[i], int(i));

    auto home = Button::create(art::sprite_menu::btn_home_small, {.layer = Layer::MAP, .priority = 49, .parent = static_, .at = {-W / 2 + u(20), -H / 2 + u(20)}, .scale = s});
    home->onTouchUp = wayOut([this] {
        host.killCoroutine(kRoutine);
        host.loadMenu("main_menu");
    });

    GraphicId mapPicture =
        addFrame(map_, map::map, {.layer = Layer::MAP, .priority = kBase, .scale = u.scale(), .anchor = {0, 0}});
    // Fitted whole into the screen and centred; the map object itself keeps scale 1.
    Vec2 size = scene.naturalSize(mapPicture);
    Vec2 placed{0, 0};
    if (size.x > 0 && size.y > 0) {
        float f = std::min(H / size.y, W / size.x);
        placed = {(W - size.x * f) / 2, (H - size.y * f) / 2};
    }
    scene.setPosition(map_, placed);

    addStatBars();
    host.sendPlayerFatigue();

    // Opening: the map slides in from the right, then the markers drop in one after another.
    waiter_ = scene.create({}, root_);
    for (auto& m : markers_) {
        if (!m) continue;
        m->rest = scene.position(m->object);
        scene.setPosition(m->object, {m->rest.x - u(50), -H});
    }
    auto& actions = runtime.actions;
    scene.setPosition(map_, {W, placed.y});
    co_await openingWait(actions.moveBy(map_, placed.x - W, 0, 0.6, Ease::BackOut));
    if (killed()) co_return;
    for (auto& m : markers_) {
        if (!m) continue;
        const Vec2 from{m->rest.x - u(50), -H};
        scene.setPosition(m->object, from);
        m->fall = actions.moveBy(m->object, m->rest.x - from.x, m->rest.y - from.y, 0.5, Ease::QuadIn);
        co_await openingWait(actions.delay(0.2, waiter_));
        if (killed()) co_return;
    }
}

void VenueSelect::updateVenue(const MsgPurchasedVenue& msg) {
    const int venueId = msg.venueId;
    if (venueId < 0 || size_t(venueId) >= markers_.size() || !markers_[size_t(venueId)]) return;
    auto& scene = runtime.scene;
    Marker& m = *markers_[size_t(venueId)];
    // A marker bought while still falling in lands at once rather than stopping in mid-air.
    const bool falling = runtime.actions.alive(m.fall);
    const Vec2 at = falling ? m.rest : scene.position(m.object);
    scene.destroy(m.object);
    // The venue's state picks the frame, as when the map was built: "arrow" for a venue now owned,
    // and a challenge marker stays one.
    const art::Frame frame = markerFrame(host, host.getVenueInfo(venueId), venueId);
    m.object = makeMarkerButton(frame, at, m.priority, venueId);
    m.fall = {};
}

Task VenueSelect::hide() {
    auto& scene = runtime.scene;
    if (scene.alive(root_)) {
        for (ObjectId o : {root_, static_, map_, waiter_}) scene.destroy(o);
    } else {
        runtime.console.print("Where'd venue select go?");
    }
    co_return;
}

}  // namespace

KAP_SCREEN(VenueSelect);

}  // namespace kap
