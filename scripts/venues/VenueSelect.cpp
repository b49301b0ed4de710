// The venue map: one marker per unlocked venue (its frame tells the venue's state), a touch zone that
// opens the venue's popup, the stat bars, a title and a home button; markers fall in after the map
// slides in, and a bought venue's marker is swapped at once.
#include <algorithm>
#include <optional>

#include "scripts/module.h"
#include "scripts/widgets/ActionHelper.h"
#include "scripts/widgets/Button.h"
#include "scripts/widgets/StatBar.h"

namespace kap {
namespace {

constexpr const char* kMapSheet = "xml_resources/sprite_map.xml";
constexpr const char* kMenuSheet = "xml_resources/sprite_menu.xml";
constexpr const char* kRoutine = "VenueSelect";
constexpr int kBase = 50;
constexpr int kAllMissions = 15;

/// Rows tried from the top; a challenge state wins over the lock.
std::string markerFrame(const VenueInfo& v, int listPosition) {
    if (v.challengeUnlocked_ && !v.challengeComplete_) return "arrow_challenge";
    if (v.challengeUnlocked_ && v.challengeComplete_) {
        int done = game().allMissionsCompleted(listPosition);
        if (done < kAllMissions) return "arrow_gold";
        if (done == kAllMissions) return "arrow_platinum";
    }
    if (needsBuying(v)) return "arrow_lock";
    return "arrow";
}

class VenueSelect : public std::enable_shared_from_this<VenueSelect> {
public:
    VenueSelect() : s_(float(game().menuScale())), W_(float(rt().width())), H_(float(rt().height())) {}

    Task show();
    void hide();
    void updateVenue(int venueId);
    /// The listening wait: purchases swap markers; only the kill by name ends it.
    Task listen();

private:
    struct Marker {
        ObjectId object;  // carries the marker's button
        int priority = 0;
        Vec2 rest;        // where it stands on the map once fallen in
        ActionId fall;
    };

    void addMarker(const VenueInfo& venue, int position);
    ObjectId makeMarkerButton(const std::string& frame, Vec2 at, int priority, int tapVenue);
    void addStatBars();
    WaitEntry purchaseEntry() {
        return on<MsgPurchasedVenue>(game().gameReceiver(), [this](const MsgPurchasedVenue& m) { updateVenue(m.venueId); });
    }
    WaitEntry killEntry() {
        return on<MsgKillCoroutine>(game().gameReceiver(), [this](const MsgKillCoroutine& m) {
            if (m.menu != kRoutine) return false;
            killed_ = true;
            return true;
        });
    }
    /// A wait of the opening that still swaps bought venues' markers and ends with the screen.
    Scheduler::WaitAwaiter openingWait(ActionId action) {
        if (!rt().actions.alive(action)) return waitForAction(action);
        return wait(onAny<MsgActionCompleted>(Receiver(action)), purchaseEntry(), killEntry());
    }

    float s_, W_, H_;
    ObjectId root_, static_, map_, waiter_;
    std::vector<std::optional<Marker>> markers_;  // by list position; empty where a venue is not on the map
    bool killed_ = false;
};

ObjectId VenueSelect::makeMarkerButton(const std::string& frame, Vec2 at, int priority, int tapVenue) {
    auto& scene = rt().scene;
    ObjectId marker = scene.create({}, map_);
    scene.setPosition(marker, at);
    auto button = Button::create(kMapSheet, frame, "MAP", priority, marker, 0, 0, false, s_);
    if (tapVenue >= 0)
        button->onTouchUp = [tapVenue]() -> Task {
            game().showVenuePopup(Args{double(tapVenue)});
            co_return;
        };
    return marker;
}

void VenueSelect::addMarker(const VenueInfo& venue, int i) {
    auto& scene = rt().scene;
    const float x = float(venue.map_x_), y = float(venue.map_y_);
    Marker m;
    m.priority = 48 - i;
    m.object = makeMarkerButton(markerFrame(venue, i), {x * s_, y * s_}, m.priority, -1);
    markers_[size_t(i)] = m;

    // The zone lies in front of the marker, a little right of and below its centre.
    auto zone = Button::zone("MAP", 47 - i, map_, (x + 10) * s_, (y + 5) * s_, 75 * s_, 75 * s_);
    zone->onTouchUp = [id = venue.id_]() -> Task {
        game().showVenuePopup(Args{double(id)});
        co_return;
    };

    ObjectId star = scene.create({}, map_);
    scene.setPosition(star, {x * s_, y * s_});
    GraphicStyle st;
    st.layer = Layer::MAP;
    st.priority = 49 - i;
    st.scale = {s_, s_};
    st.offset = {4 * s_, 0};
    scene.addFrame(star, kMapSheet, "star_gold", st);
}

void VenueSelect::addStatBars() {
    const StatInfo stats[] = {game().getContactStatInfo(), game().getVisionStatInfo(), game().getPowerStatInfo()};
    for (int k = 1; k <= 3; ++k)
        StatBar::create(stats[k - 1], false, "MAP", kBase, static_, -W_ / 2 + 75 * s_, H_ / 2 - 95 * s_ + k * 25 * s_);
}

Task VenueSelect::show() {
    auto& scene = rt().scene;
    root_ = scene.create(kRoutine);
    static_ = scene.create("VenueSelectStatic");
    scene.setPosition(static_, {W_ / 2, H_ / 2});
    map_ = scene.create("MapObject");

    GraphicStyle title;
    title.layer = Layer::MAP;
    title.priority = 49;
    title.scale = {0.8f * s_, 0.8f * s_};
    title.offset = {0, -H_ / 2 + 22 * s_};
    scene.addFrame(static_, kMapSheet, "map_title", title);

    std::vector<VenueInfo> venues = game().getPlayerVenues();
    markers_.assign(venues.size(), std::nullopt);
    for (size_t i = 0; i < venues.size(); ++i)
        if (venues[i].unlocked_) addMarker(venues[i], int(i));

    auto home = Button::create(kMenuSheet, "btn_home_small", "MAP", 49, static_, -W_ / 2 + 20 * s_, -H_ / 2 + 20 * s_,
                               true, s_);
    home->onTouchUp = [self = shared_from_this()]() -> Task {
        self->hide();
        co_return;
    };

    GraphicStyle picture;
    picture.layer = Layer::MAP;
    picture.priority = kBase;
    picture.scale = {s_, s_};
    picture.anchor = {0, 0};
    GraphicId mapPicture = scene.addFrame(map_, kMapSheet, "map", picture);
    // Fitted whole into the screen and centred; the map object itself keeps scale 1.
    Vec2 size = scene.naturalSize(mapPicture);
    Vec2 placed{0, 0};
    if (size.x > 0 && size.y > 0) {
        float f = std::min(H_ / size.y, W_ / size.x);
        placed = {(W_ - size.x * f) / 2, (H_ - size.y * f) / 2};
    }
    scene.setPosition(map_, placed);

    addStatBars();
    game().sendPlayerFatigue();

    // Opening: the map slides in from the right, then the markers drop in one after another.
    waiter_ = scene.create({}, root_);
    for (auto& m : markers_) {
        if (!m) continue;
        m->rest = scene.position(m->object);
        scene.setPosition(m->object, {m->rest.x - 50 * s_, -H_});
    }
    auto& actions = rt().actions;
    scene.setPosition(map_, {W_, placed.y});
    co_await openingWait(actions.moveBy(map_, placed.x - W_, 0, 0.6, Ease::BackOut));
    if (killed_) co_return;
    for (auto& m : markers_) {
        if (!m) continue;
        const Vec2 from{m->rest.x - 50 * s_, -H_};
        scene.setPosition(m->object, from);
        m->fall = actions.moveBy(m->object, m->rest.x - from.x, m->rest.y - from.y, 0.5, Ease::QuadIn);
        co_await openingWait(actions.delay(0.2, waiter_));
        if (killed_) co_return;
    }
}

Task VenueSelect::listen() {
    auto keep = shared_from_this();  // the entries point at this screen
    if (killed_) co_return;
    co_await wait(purchaseEntry(), killEntry());
}

void VenueSelect::updateVenue(int venueId) {
    if (venueId < 0 || size_t(venueId) >= markers_.size() || !markers_[size_t(venueId)]) return;
    auto& scene = rt().scene;
    Marker& m = *markers_[size_t(venueId)];
    // A marker bought while still falling in lands at once rather than stopping in mid-air.
    const bool falling = rt().actions.alive(m.fall);
    const Vec2 at = falling ? m.rest : scene.position(m.object);
    scene.destroy(m.object);
    // The venue's state picks the frame, as when the map was built: "arrow" for a venue now owned,
    // and a challenge marker stays one.
    const std::string frame = markerFrame(game().getVenueInfo(venueId), venueId);
    m.object = makeMarkerButton(frame, at, m.priority, venueId);
    m.fall = {};
}

void VenueSelect::hide() {
    auto& scene = rt().scene;
    if (scene.alive(root_)) {
        for (ObjectId o : {root_, static_, map_, waiter_}) scene.destroy(o);
    } else {
        rt().console.print("Where'd venue select go?");
    }
    game().killCoroutine(kRoutine);
    game().loadMenu("main_menu");
}

Task venueSelectModule(Args) {
    auto screen = std::make_shared<VenueSelect>();
    co_await screen->show();
    co_await screen->listen();
}

}  // namespace

KAP_SCREEN_MODULE(VenueSelect, venueSelectModule);

}  // namespace kap
