#include "host/reference/play.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/reference/reference_host.h"
#include "runtime/runtime.h"

namespace kap {

namespace {

// Collision categories: a pickup meets only the ball, its magnet, the batter and the left bound, so
// the world never reports a pickup touching the ground or another pickup.
constexpr uint16 kCatBall = 1, kCatMagnet = 2, kCatPickup = 4, kCatHero = 8, kCatWorld = 16, kCatWorldLeft = 32;

// Shape names, as the pickup screens read them from MsgContact::shapeB.
constexpr const char* kShapeBall = "BALL";
constexpr const char* kShapeMagnet = "BALL_MAGNET";
constexpr const char* kShapeHero = "HERO";
constexpr const char* kShapeWorldLeft = "WORLD_LEFT";
constexpr const char* kShapeGround = "GROUND";
constexpr const char* kShapeFence = "FENCE";
constexpr const char* kShapePickup = "PICKUP";

constexpr const char* kSheet = "xml_resources/sprite_play.xml";
constexpr const char* kIcons = "xml_resources/kp_icons.xml";
constexpr const char* kLetters = "KAPWIN";

constexpr double kStep = 1.0 / 120.0;  // the world's fixed step: the same steps for the same frames
constexpr double kBallRadius = 0.35;   // m: larger than a real ball, so pickups near its path are met
constexpr double kMagnetRadius = 18.0;  // wide enough that a coin can start farther than 75 pixels off on both axes
constexpr double kPickupRadius = 0.6;
constexpr double kFenceHeight = 3.0;
constexpr double kWorldLeft = -12.0;
constexpr double kTicketSpeed = 6.0;  // m/s towards the batter

// An object as one number: the key of the pickups' map, and a body's user data.
uint64_t packObject(ObjectId o) { return (uint64_t(o.gen) << 32) | o.index; }
ObjectId unpackObject(uint64_t bits) { return ObjectId{uint32_t(bits & 0xffffffffu), uint32_t(bits >> 32)}; }

const char* kindText(PlayService::PickupKind k) {
    switch (k) {
        case PlayService::PickupKind::Coin: return "Coin";
        case PlayService::PickupKind::Letter: return "KapwinPickup";
        case PlayService::PickupKind::PowerUp: return "PowerupPickup";
        case PlayService::PickupKind::Trophy: return "TrophyPickup";
        case PlayService::PickupKind::Ticket: return "Ticket";
    }
    return "";
}
const char* screenOf(PlayService::PickupKind k) {
    switch (k) {
        case PlayService::PickupKind::Coin: return "Coin";  // started at collection (or "CoinMag")
        case PlayService::PickupKind::Letter: return "KapwinPickup";
        case PlayService::PickupKind::PowerUp: return "PowerUpPickup";
        case PlayService::PickupKind::Trophy: return "TrophyPickup";
        case PlayService::PickupKind::Ticket: return "Ticket";
    }
    return "";
}

double unitStat(double v) { return std::clamp(v, 0.0, 100.0) / 100.0; }

}  // namespace

// Vision widens the moment in which the bat meets the ball at all.
double swingWindow(const SwingStats& st) { return 0.06 + 0.10 * unitStat(st.vision); }

SwingOutcome judgeSwing(double error, const SwingStats& st, double jitterSpeed, double jitterAngle) {
    const double power = unitStat(st.power), contact = unitStat(st.contact);
    SwingOutcome o;
    const double window = swingWindow(st);
    if (!std::isfinite(error) || std::fabs(error) > window) return o;
    o.contact = true;
    o.perfect = std::fabs(error) <= 0.015;
    // Contact makes an imperfect meeting squarer and steadies what chance adds.
    double q = 1.0 - std::fabs(error) / window;
    q += (1.0 - q) * 0.35 * contact;
    o.quality = q;
    const double steadiness = 1.0 - contact;
    o.speed = (24.0 + 24.0 * power) * (0.45 + 0.55 * q) * (1.0 + 0.04 * jitterSpeed * steadiness);
    // Early swings get under the ball (high), late ones top it (low).
    o.angleDeg = std::clamp(30.0 - 32.0 * (error / window) + 8.0 * jitterAngle * steadiness, -5.0, 70.0);
    return o;
}

// ---- The physics world ---------------------------------------------------------------------------

struct PlayService::Pickup {
    ObjectId object;
    PickupKind kind;
    std::string detail;  // the letter, or the power-up's kind
    b2Body* body = nullptr;
    bool standIn = false;  // no screen of its kind: the host collects it on the matching contact
    bool claimed = false;  // a coin's screen was started, or the stand-in collected it
    bool counted = false;
};

struct PlayService::World : b2ContactListener {
    struct Touch {
        ObjectId a, b;
        const char* shapeA;
        const char* shapeB;
    };
    b2World world{b2Vec2(0.0f, -9.8f)};
    b2Body* ball = nullptr;
    b2Body* ground = nullptr;
    std::vector<Touch> begun;
    std::unordered_map<uint64_t, Pickup*> byObject;
    bool landed = false;
    double landedX = 0;
    double accumulator = 0;

    World() { world.SetContactListener(this); }
    // Fixtures and bodies may be gone by the time contacts are delivered: keep values only.
    void BeginContact(b2Contact* c) override {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        const char* sa = reinterpret_cast<const char*>(fa->GetUserData().pointer);
        const char* sb = reinterpret_cast<const char*>(fb->GetUserData().pointer);
        if ((sa == kShapeBall && sb == kShapeGround) || (sb == kShapeBall && sa == kShapeGround)) {
            if (!landed) {
                landed = true;
                landedX = ball ? ball->GetPosition().x : 0;
            }
            return;
        }
        if (sa != kShapePickup && sb != kShapePickup) return;
        begun.push_back({unpackObject(fa->GetBody()->GetUserData().pointer), unpackObject(fb->GetBody()->GetUserData().pointer), sa, sb});
    }
    b2Body* body(b2BodyType type, double x, double y, ObjectId object) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(float(x), float(y));
        def.userData.pointer = packObject(object);
        return world.CreateBody(&def);
    }
    static b2Fixture* fixture(b2Body* b, const b2Shape& shape, const char* name, uint16 category, uint16 mask, bool sensor) {
        b2FixtureDef def;
        def.shape = &shape;
        def.isSensor = sensor;
        def.density = 1.0f;
        def.friction = 0.4f;
        def.restitution = 0.35f;
        def.filter.categoryBits = category;
        def.filter.maskBits = mask;
        def.userData.pointer = reinterpret_cast<uintptr_t>(name);
        return b->CreateFixture(&def);
    }
    static b2Fixture* box(b2Body* b, double hw, double hh, double cx, double cy, const char* name, uint16 cat, uint16 mask, bool sensor) {
        b2PolygonShape shape;
        shape.SetAsBox(float(hw), float(hh), b2Vec2(float(cx), float(cy)), 0.0f);
        return fixture(b, shape, name, cat, mask, sensor);
    }
    static b2Fixture* circle(b2Body* b, double r, const char* name, uint16 cat, uint16 mask, bool sensor) {
        b2CircleShape shape;
        shape.m_radius = float(r);
        return fixture(b, shape, name, cat, mask, sensor);
    }
};

// ---- The service ---------------------------------------------------------------------------------

PlayService::PlayService(HostCore& core, std::function<void(ObjectId, int)> figure)
    : core_(core), figure_(std::move(figure)) {
    core_.rt.removePhysicsBody = [this](ObjectId object) { removeBody(object); };
}

PlayService::~PlayService() {
    stop();
    core_.rt.removePhysicsBody = nullptr;
}

Task PlayService::listen() {
    PlayService* self = this;
    // Handlers that return nothing never end the wait: one wait for the whole round (stop ends it).
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [self](const MsgFrameUpdate& m) { self->advance(m.time); }),
                  on<MsgPickupCollected>(kGameReceiver, [self](const MsgPickupCollected& m) { self->pickupCollected(m.kind, m.object); }),
                  on<MsgContinueGame>(kGameReceiver, [self](const MsgContinueGame&) { self->continueGame(); }));
}

void PlayService::start(const Setup& setup) {
    stop();
    setup_ = setup;
    if (!std::isfinite(setup_.targetFeet) || setup_.targetFeet < 50) setup_.targetFeet = 300;
    random_ = RoundRandom(setup.seed);
    // The power-ups' effects are fixed for the round here; none draws from the generator at the start.
    const double fatigue = std::isfinite(setup_.fatigue) ? std::clamp(setup_.fatigue, 0.0, 1.0) : 0.0;
    const double rested = hasPowerUp(kHotTub) ? 1.0 : 1.0 - kFatigueCost * fatigue;
    const SwingStats boost = boosts();
    stats_ = {setup_.stats.power * rested + boost.power, setup_.stats.contact * rested + boost.contact,
              setup_.stats.vision * rested + boost.vision};
    lucky_ = hasPowerUp(kClover);
    coinValue_ = hasPowerUp(kDoubleCoins) ? kDoubleCoinValue : 1;
    fireNext_ = hasPowerUp(kFire);
    flightOnFire_ = false;
    hitsOnFire_ = 0;
    score_ = swingScore_ = finalDistance_ = simulated_ = 0;
    streak_ = homeRuns_ = coins_ = trophies_ = tickets_ = 0;
    swingCoins_ = swingLetters_ = 0;
    bonuses_.clear();
    letters_.clear();
    powerUpsCollected_.clear();
    distanceAdded_ = true;
    paused_ = false;
    holds_ = 0;
    pitch_ = 0;
    world_ = std::make_unique<World>();
    listener_ = core_.rt.sched.spawn(listen());
    buildView();
    core_.log(fmt::format("round start venue {} seed {} target {}", setup_.venueId, setup_.seed, formatNumber(setup_.targetFeet)));
    phase_ = Phase::Windup;
    phaseTime_ = 0;
    beginPitch();
    // The countdown holds the first pitch until it is done.
    countdown_ = core_.rt.scene.create("PlayCountdown");
    startHeld("timer", countdown_);
}

void PlayService::stop() {
    auto& scene = core_.rt.scene;
    if (listener_) core_.rt.sched.cancel(listener_);
    listener_ = 0;
    pickups_.clear();
    world_.reset();
    scene.destroy(root_);
    scene.destroy(scene.find("PlaySky"));
    scene.destroy(swingZone_);
    scene.destroy(countdown_);
    scene.destroy(scene.find("HomerunRoot"));
    scene.destroy(scene.find("FastForwardLabel"));
    scene.destroy(powerUpIcons_);
    root_ = ball_ = batter_ = pitcher_ = swingZone_ = countdown_ = powerUpIcons_ = visionMark_ = {};
    ballFrame_ = fireFrame_ = {};
    phase_ = Phase::Idle;
    holds_ = 0;
    paused_ = false;
}

void PlayService::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!running() || phase_ == Phase::Over) return;
    core_.rt.scene.destroy(countdown_);
    countdown_ = core_.rt.scene.create("PlayCountdown");
    startHeld("timer", countdown_);
}

void PlayService::startHeld(const std::string& module, ObjectId object) {
    // Without its screen (not built into this program) play goes straight on.
    if (!core_.rt.modules.has(module)) {
        core_.rt.scene.destroy(object);
        return;
    }
    ++holds_;
    core_.rt.modules.start(module, Args{object});
}

// The tally has just told the player they are on fire (the second home run in a row): the first time,
// the tip explaining it comes before the next pitch.
bool PlayService::holdForFireTip() {
    if (fireTipAsked_) return false;
    fireTipAsked_ = true;
    if (!(distanceFromTarget() < 0 && streak_ == 2) || !onFireTip || !core_.rt.modules.has("TutorialOnFirePopup")) return false;
    if (!onFireTip()) return false;
    ++holds_;
    core_.rt.modules.start("TutorialOnFirePopup");
    return true;
}

void PlayService::continueGame() {
    if (holds_ > 0) --holds_;
}

void PlayService::buildView() {
    auto& scene = core_.rt.scene;
    const float s = float(core_.menuScale());
    const float ppm = float(kPixelsPerMeter) * s;
    root_ = scene.create("PlayWorld");
    GraphicStyle st;
    st.layer = Layer::BG;
    st.priority = 90;
    // The stadium behind, still while the field scrolls.
    ObjectId sky = scene.create("PlaySky");
    scene.setPosition(sky, {core_.rt.width() / 2.0f, core_.rt.height() / 2.0f});
    st.scale = {core_.rt.width() / 720.0f, core_.rt.height() / 360.0f};
    st.scale.x = st.scale.y = std::max(st.scale.x, st.scale.y);
    scene.addFrame(sky, "xml_resources/sprite_main.xml", "background", st);
    // The field: a long strip of ground and the fence at the venue's target distance.
    const double target = setup_.targetFeet / kFeetPerMeter;
    ObjectId ground = scene.create("PlayGround", root_);
    st.layer = Layer::OBJECTS;
    st.priority = 80;
    st.anchor = {0, 0};
    for (int i = -1; i * 60.0 < target + 120; ++i) {
        st.offset = {float(i) * 60 * ppm, 0};
        st.scale = {ppm * 61 / 480.0f, s};  // a little overlap: no seams between the strips
        scene.addFrame(ground, kSheet, "ground", st);
    }
    ObjectId fence = scene.create("PlayFence", root_);
    scene.setPosition(fence, {float(target) * ppm, 0});
    st.offset = {0, 0};
    st.anchor = {0.5f, 1};
    st.scale = {s, float(kFenceHeight) * ppm / 24.0f};
    scene.addFrame(fence, kSheet, "fence", st);

    pitcher_ = scene.create("PlayPitcher", root_);
    scene.setPosition(pitcher_, {float(kPitchDistance) * ppm, 0});
    st.scale = {s, s};
    st.priority = 60;
    scene.addFrame(pitcher_, kSheet, "pitching_machine", st);

    batter_ = scene.create("PlayBatter", root_);
    scene.setPosition(batter_, {-1.0f * ppm, -100 * 0.4f * s});
    if (figure_) figure_(batter_, setup_.character);
    for (GraphicId g : scene.graphics(batter_)) scene.setGraphicScale(g, {0.4f * s, 0.4f * s});

    ball_ = scene.create("PlayBall", root_);
    st.priority = 40;
    st.anchor = {0.5f, 0.5f};
    ballFrame_ = scene.addFrame(ball_, kSheet, "ball", st);
    // A hit on fire: the flaming ball, about twice the ball's size, its ball where the ball is.
    GraphicStyle fire = st;
    fire.scale = {0.4f * s, 0.4f * s};
    fire.anchor = {0.5f, 0.6f};
    fire.visible = false;
    fireFrame_ = scene.addFrame(ball_, kIcons, "fire_ball", fire);

    // With vision, the stretch of the pitch's path that a swing meets, at the plate.
    if (hasPowerUp(kVision)) {
        visionMark_ = scene.create("PlayVisionMark", root_);
        GraphicStyle mark;
        mark.layer = Layer::OBJECTS;
        mark.priority = 45;
        mark.visible = false;
        scene.addFrame(visionMark_, kSheet, "swing_window", mark);
    }

    // The world: ground, fence, the batter's shape for tickets and the left bound.
    World& w = *world_;
    w.ground = w.body(b2_staticBody, 0, 0, ground);
    World::box(w.ground, target + 400, 1.0, target + 400 - 40, -1.0, kShapeGround, kCatWorld, kCatBall, false);
    b2Body* fenceBody = w.body(b2_staticBody, target, 0, fence);
    World::box(fenceBody, 0.25, kFenceHeight / 2, 0, kFenceHeight / 2, kShapeFence, kCatWorld, kCatBall, false);
    b2Body* hero = w.body(b2_staticBody, 0, 0, batter_);
    World::box(hero, 1.0, 1.0, -0.5, 1.0, kShapeHero, kCatHero, kCatPickup, true);
    b2Body* left = w.body(b2_staticBody, kWorldLeft, 0, root_);
    World::box(left, 0.5, 50, 0, 50, kShapeWorldLeft, kCatWorldLeft, kCatPickup, true);

    // A tap anywhere on the field swings; screens in front (pause button, popups) take their own taps.
    swingZone_ = scene.create("PlaySwing");
    scene.addZone(swingZone_, float(core_.rt.width()), float(core_.rt.height()), 200, {0, 0});
    PlayService* self = this;
    struct Tap {
        static Task run(PlayService* self, ObjectId zone) {
            co_await wait(on<MsgTouch>(zone, [self](const MsgTouch& t) {
                if (t.event == TouchEvent::Down) self->swing();
            }));
        }
    };
    core_.rt.sched.spawn(Tap::run(self, swingZone_));
    showPowerUps();
    updateCamera();
}

SwingStats PlayService::boosts() const {
    return {hasPowerUp(kPower) ? kStatBoost : 0.0, hasPowerUp(kContact) ? kStatBoost : 0.0, hasPowerUp(kVision) ? kStatBoost : 0.0};
}

bool PlayService::hasPowerUp(const std::string& kind) const {
    return std::find(setup_.powerUps.begin(), setup_.powerUps.end(), kind) != setup_.powerUps.end();
}

// A row of the active power-ups' pictures along the top left, in front of the field and behind every
// menu and tally. The fire ball shows while a hit is lit or flying on fire.
void PlayService::showPowerUps() {
    auto& scene = core_.rt.scene;
    scene.destroy(powerUpIcons_);
    powerUpIcons_ = scene.create("PlayPowerUps");
    const float s = float(core_.menuScale());
    static const char* kShown[] = {kHotTub, kClover, kMagnet, kDoubleCoins, kPower, kContact, kVision};
    std::vector<std::string> shown;
    for (const char* kind : kShown)
        if (hasPowerUp(kind)) shown.emplace_back(kind);
    if (fireNext_ || flightOnFire_) shown.emplace_back(kFire);
    GraphicStyle st;
    st.layer = Layer::HUD;
    st.priority = 160;
    st.scale = {0.4f * s, 0.4f * s};
    for (size_t i = 0; i < shown.size(); ++i) {
        ObjectId icon = scene.create("PlayPowerUpIcon", powerUpIcons_);
        scene.setPosition(icon, {(20 + 30 * float(i)) * s, 20 * s});
        scene.addFrame(icon, kIcons, "powerup_" + shown[i], st);
    }
}

// The mark spans where the ball is while a swing would meet it: the window either side of the plate,
// at the pitch's speed. It lights while the ball is inside.
void PlayService::updateVisionMark() {
    if (!visionMark_) return;
    auto& scene = core_.rt.scene;
    const float s = float(core_.menuScale());
    const float ppm = float(kPixelsPerMeter) * s;
    const bool pitching = phase_ == Phase::Windup || phase_ == Phase::Pitch;
    const double window = swingWindow(stats_);
    const double reach = kPitchDistance * window / pitchTime_;  // metres either side of the plate
    const bool inside = phase_ == Phase::Pitch && !swung_ && std::fabs(phaseTime_ - pitchTime_) <= window;
    scene.setPosition(visionMark_, {0, -0.9f * ppm});  // the height at which the ball crosses the plate
    for (GraphicId g : scene.graphics(visionMark_)) {
        scene.setVisible(g, pitching);
        const Vec2 size = scene.naturalSize(g);
        if (size.x > 0 && size.y > 0) scene.setGraphicScale(g, {float(2 * reach) * ppm / size.x, 1.6f * ppm / size.y});
        scene.setGraphicAlpha(g, inside ? 255 : 110);
    }
}

void PlayService::showBallOnFire(bool onFire) {
    core_.rt.scene.setVisible(ballFrame_, !onFire);
    core_.rt.scene.setVisible(fireFrame_, onFire);
}

void PlayService::placeBall(double x, double y) {
    const float s = float(core_.menuScale());
    const float ppm = float(kPixelsPerMeter) * s;
    core_.rt.scene.setPosition(ball_, {float(x) * ppm, -float(y) * ppm});
}

void PlayService::updateCamera() {
    auto& scene = core_.rt.scene;
    const float s = float(core_.menuScale());
    const float W = float(core_.rt.width()), H = float(core_.rt.height());
    // Home plate a third of the way in while the pitch comes; in flight the ball stays a quarter of the
    // way in from the left, and the batter's end never shows past the screen's left.
    const Vec2 b = phase_ == Phase::Flight ? scene.position(ball_) : Vec2{0, 0};
    const float x = std::min(W * 0.3f, W * 0.25f - b.x);
    const float groundY = H - 40 * s;
    const float y = std::max(groundY, H * 0.35f - b.y);
    scene.setPosition(root_, {x, y});
}

ObjectId PlayService::addPickup(PickupKind kind, double x, double y, const std::string& detail) {
    if (!world_) return {};
    auto& scene = core_.rt.scene;
    const float s = float(core_.menuScale());
    const float ppm = float(kPixelsPerMeter) * s;
    auto p = std::make_unique<Pickup>();
    p->kind = kind;
    p->detail = detail;
    p->object = scene.create(kindText(kind), root_);
    scene.setPosition(p->object, {float(x) * ppm, -float(y) * ppm});
    GraphicStyle st;
    st.layer = Layer::OBJECTS;
    st.priority = 46;
    st.scale = {0.6f * s, 0.6f * s};
    switch (kind) {
        case PickupKind::Coin: scene.addFrame(p->object, kIcons, "basic_currency_gold_coin_b", st); break;
        case PickupKind::Letter: {
            std::string frame = "letter_";
            for (char c : detail) frame += char(std::tolower(static_cast<unsigned char>(c)));
            scene.addFrame(p->object, kIcons, frame, st);
            break;
        }
        case PickupKind::PowerUp: scene.addFrame(p->object, kIcons, "powerup_" + detail, st); break;
        case PickupKind::Trophy: scene.addFrame(p->object, kSheet, "trophy", st); break;
        case PickupKind::Ticket: break;  // its screen adds its spinning animation
    }
    World& w = *world_;
    const bool ticket = kind == PickupKind::Ticket;
    // Tickets move (towards the batter), so they are dynamic: static bodies never meet the batter's shape.
    p->body = w.body(ticket ? b2_dynamicBody : b2_staticBody, x, y, p->object);
    World::circle(p->body, kPickupRadius, kShapePickup, kCatPickup, kCatBall | kCatMagnet | kCatHero | kCatWorldLeft, true);
    if (ticket) {
        p->body->SetGravityScale(0);
        p->body->SetLinearVelocity(b2Vec2(float(-kTicketSpeed), 0));
    }
    const bool laterScreen = kind == PickupKind::Coin;  // coins' screens start when they are collected
    p->standIn = laterScreen ? !(core_.rt.modules.has("Coin") && core_.rt.modules.has("CoinMag"))
                             : !core_.rt.modules.has(screenOf(kind));
    if (ticket && p->standIn) scene.addFrame(p->object, kIcons, "ticket_0", st);
    ObjectId object = p->object;
    w.byObject[packObject(object)] = p.get();
    pickups_.push_back(std::move(p));
    if (!laterScreen && !pickups_.back()->standIn) core_.rt.modules.start(screenOf(kind), Args{object});
    return object;
}

size_t PlayService::pickupCount() const { return world_ ? world_->byObject.size() : 0; }

PlayService::Pickup* PlayService::pickupOf(ObjectId object) {
    if (!world_) return nullptr;
    auto it = world_->byObject.find(packObject(object));
    return it == world_->byObject.end() ? nullptr : it->second;
}

void PlayService::removeBody(ObjectId object) {
    Pickup* p = pickupOf(object);
    if (!p || !p->body) return;
    // Called from contact handlers after the step, never during it: the world is not locked here.
    world_->world.DestroyBody(p->body);
    p->body = nullptr;
}

bool PlayService::hasBody(ObjectId object) const {
    if (!world_) return false;
    auto it = world_->byObject.find(packObject(object));
    return it != world_->byObject.end() && it->second->body;
}

void PlayService::dropDeadBodies() {
    auto& scene = core_.rt.scene;
    std::erase_if(pickups_, [&](const std::unique_ptr<Pickup>& p) {
        if (scene.alive(p->object)) return false;
        if (p->body) world_->world.DestroyBody(p->body);
        world_->byObject.erase(packObject(p->object));
        return true;
    });
}

void PlayService::scatterPickups() {
    // Last pitch's leftovers go; a fresh field for every pitch.
    auto& scene = core_.rt.scene;
    for (auto& p : pickups_) scene.destroy(p->object);
    dropDeadBodies();
    const double target = setup_.targetFeet / kFeetPerMeter;
    // Coins along the arc a well-hit ball takes (about 35 degrees, landing a little past the fence).
    const double reach = target * 1.1;
    const int coins = 30;
    for (int i = 0; i < coins; ++i) {
        const double x = random_.uniform(12, reach);
        const double arc = x * std::tan(35.0 * M_PI / 180.0) * (1.0 - x / reach);
        const double y = std::max(1.5, arc + random_.uniform(-4, 4));
        addPickup(PickupKind::Coin, x, y);
    }
    // The next letter of the name not yet collected, on most pitches.
    // (Drawn whether or not a letter is left to place: what chance gives a pitch never depends on play.)
    // The clover raises the chances that these draws are compared with; it draws no more for them.
    const bool letter = random_.uniform(0, 1) < (lucky_ ? 0.8 : 0.6);
    const double lx = random_.uniform(target * 0.4, target * 0.9), ly = lx * 0.45 + random_.uniform(-2, 2);
    char next = 0;
    for (const char* c = kLetters; *c && !next; ++c)
        if (letters_.find(*c) == std::string::npos) next = *c;
    if (letter && next) addPickup(PickupKind::Letter, lx, ly, std::string(1, next));
    static const char* kPowerUps[] = {"magnet", "double_coins", "power", "contact", "vision", "fire"};
    if (random_.uniform(0, 1) < (lucky_ ? 0.5 : 0.33)) {
        const int which = int(random_.uniform(0, 6)) % 6;
        const double x = random_.uniform(target * 0.3, target * 0.8);
        addPickup(PickupKind::PowerUp, x, x * 0.5 + random_.uniform(-2, 2), kPowerUps[which]);
    }
    if (random_.uniform(0, 1) < (lucky_ ? 0.3 : 0.2)) {
        const double x = random_.uniform(target * 0.7, target * 1.05);
        addPickup(PickupKind::Trophy, x, std::max(2.0, x * 0.3 + random_.uniform(-3, 3)));
    }
    // A ticket rolls in from the outfield: low ones reach the batter, high ones sail over to the left bound.
    if (random_.uniform(0, 1) < (lucky_ ? 0.4 : 0.25))
        addPickup(PickupKind::Ticket, random_.uniform(30, 50), random_.uniform(0, 1) < (lucky_ ? 0.8 : 0.6) ? 1.0 : 4.5);
    // The clover's extra coins, drawn after everything else of the pitch.
    for (int i = 0; lucky_ && i < kCloverExtraCoins; ++i) {
        const double x = random_.uniform(12, reach);
        const double arc = x * std::tan(35.0 * M_PI / 180.0) * (1.0 - x / reach);
        addPickup(PickupKind::Coin, x, std::max(1.5, arc + random_.uniform(-4, 4)));
    }
}

void PlayService::beginPitch() {
    ++pitch_;
    phase_ = Phase::Windup;
    phaseTime_ = 0;
    flightTime_ = 0;
    swung_ = fastForward_ = perfect_ = fireTipAsked_ = false;
    swingCoins_ = swingLetters_ = 0;
    bonuses_.clear();
    // What chance gives a pitch is drawn here, the same amount whatever the player did before, so one
    // pitch's luck never depends on the last swing and a seed always throws the same pitches.
    pitchTime_ = kPitchDistance / random_.uniform(28.0, 40.0);
    jitterSpeed_ = random_.uniform(-1, 1);
    jitterAngle_ = random_.uniform(-1, 1);
    if (lucky_) jitterSpeed_ = std::fabs(jitterSpeed_);  // luck only ever adds speed
    scatterPickups();
    placeBall(kPitchDistance, 1.8);
    updateCamera();
    updateVisionMark();
    core_.log(fmt::format("pitch {}", pitch_));
}

bool PlayService::swing() {
    if (phase_ != Phase::Pitch || swung_ || paused_ || holds_ > 0) return false;
    swung_ = true;
    const double error = phaseTime_ - pitchTime_;
    SwingOutcome o = judgeSwing(error, stats_, jitterSpeed_, jitterAngle_);
    core_.log(fmt::format("swing {:.3f} {}", error, o.contact ? "contact" : "miss"));
    if (!o.contact) return true;  // the pitch goes on by; it ends when it would have been taken
    perfect_ = o.perfect;
    if (fireNext_) {
        // A lit fire waits for a hit: a miss keeps it for the next pitch.
        fireNext_ = false;
        flightOnFire_ = true;
        ++hitsOnFire_;
        o.speed *= kFireSpeed;
        core_.log("hit on fire");
        showBallOnFire(true);
    }
    launch(o);
    updateVisionMark();
    return true;
}

void PlayService::launch(const SwingOutcome& o) {
    World& w = *world_;
    w.ball = w.body(b2_dynamicBody, 0.3, 0.9, ball_);
    w.ball->SetBullet(true);  // fast and small: no tunnelling through the fence
    w.ball->SetLinearDamping(0.06f);  // air drag
    World::circle(w.ball, kBallRadius, kShapeBall, kCatBall, kCatWorld | kCatPickup, false);
    if (hasPowerUp(kMagnet))
        World::circle(w.ball, kMagnetRadius, kShapeMagnet, kCatMagnet, kCatPickup, true);
    const double a = o.angleDeg * M_PI / 180.0;
    w.ball->SetLinearVelocity(b2Vec2(float(o.speed * std::cos(a)), float(o.speed * std::sin(a))));
    w.landed = false;
    w.accumulator = 0;
    phase_ = Phase::Flight;
    flightTime_ = 0;
}

void PlayService::advance(double dt) {
    if (phase_ == Phase::Idle || paused_ || !(dt > 0)) return;
    dt = std::min(dt, 0.1);  // a stalled frame must not throw the ball through the world
    dropDeadBodies();
    if (holds_ > 0) return;
    // The countdown's object is the host's to remove once it has said play may go on.
    if (countdown_) {
        core_.rt.scene.destroy(countdown_);
        countdown_ = {};
    }
    switch (phase_) {
        case Phase::Windup:
            phaseTime_ += dt;
            simulated_ += dt;
            stepFlight(dt);  // tickets roll while the pitcher winds up
            if (!world_) return;  // a pickup's handler ended the round
            if (phaseTime_ >= kWindupSeconds) {
                phase_ = Phase::Pitch;
                phaseTime_ = 0;
            }
            updateVisionMark();
            break;
        case Phase::Pitch: {
            phaseTime_ += dt;
            simulated_ += dt;
            stepFlight(dt);
            if (!world_) return;
            const double t = phaseTime_ / pitchTime_;
            placeBall(kPitchDistance * (1 - t), 1.8 - 0.9 * t);
            if (phaseTime_ >= pitchTime_ + kLateWindow) endPitch(0, false);
            updateVisionMark();
            break;
        }
        case Phase::Flight: {
            const double rate = fastForward_ ? kFastForwardRate : 1.0;
            flightTime_ += dt * rate;
            simulated_ += dt * rate;
            stepFlight(dt * rate);
            if (!world_) return;
            const b2Vec2 p = world_->ball->GetPosition();
            placeBall(p.x, p.y);
            updateCamera();
            if (!fastForward_ && flightTime_ >= kFastForwardAfter && !world_->landed) {
                fastForward_ = true;
                ObjectId label = core_.rt.scene.create("FastForwardLabel");
                if (core_.rt.modules.has("FastForwardMessage")) core_.rt.modules.start("FastForwardMessage", Args{label});
            }
            if (world_->landed) endPitch(std::max(0.0, world_->landedX) * kFeetPerMeter, true);
            else if (flightTime_ >= kMaxFlightSeconds) endPitch(std::max(0.0, double(p.x)) * kFeetPerMeter, true);
            break;
        }
        case Phase::Tally: {
            if (!fireTipAsked_) {  // the tally has just ended (later: the tip after it has)
                report({.kind = PlayEvent::Kind::Tally});
                if (phase_ != Phase::Tally) return;  // the listener ended the round
                core_.rt.scene.destroy(core_.rt.scene.find("HomerunRoot"));
                core_.rt.scene.destroy(core_.rt.scene.find("FastForwardLabel"));
                if (holdForFireTip()) break;
            }
            if (pitch_ >= kPitchesPerRound) {
                phase_ = Phase::Over;
                core_.rt.console.print(fmt::format("Round over: score {}, {} home runs, {} coins", formatNumber(score_), homeRuns_, coins_));
                core_.log("round over");
                if (onRoundOver) onRoundOver();
                else if (core_.rt.modules.has("ResultsMenu")) core_.rt.modules.start("ResultsMenu");
            } else {
                beginPitch();
            }
            break;
        }
        case Phase::Over:
        case Phase::Idle: break;
    }
}

void PlayService::stepFlight(double dt) {
    if (!world_) return;
    World& w = *world_;
    w.accumulator += dt;
    while (w.accumulator >= kStep) {
        w.accumulator -= kStep;
        w.world.Step(float(kStep), 8, 3);
        deliverContacts();
        if (!world_) return;
    }
    // Bodies that move carry their objects (tickets); static pickups stay where they were placed.
    const float s = float(core_.menuScale());
    const float ppm = float(kPixelsPerMeter) * s;
    for (auto& p : pickups_)
        if (p->body && p->body->GetType() == b2_dynamicBody)
            core_.rt.scene.setPosition(p->object, {p->body->GetPosition().x * ppm, -p->body->GetPosition().y * ppm});
}

void PlayService::deliverContacts() {
    std::vector<World::Touch> touches;
    touches.swap(world_->begun);
    for (const World::Touch& t : touches) {
        if (!world_) return;
        if (t.shapeA == kShapePickup)
            if (Pickup* p = pickupOf(t.a)) onContact(*p, t.b, t.shapeB);
        if (!world_) return;
        if (t.shapeB == kShapePickup)
            if (Pickup* p = pickupOf(t.b)) onContact(*p, t.a, t.shapeA);
    }
}

void PlayService::onContact(Pickup& p, ObjectId other, const char* shape) {
    auto& rt = core_.rt;
    if (!rt.scene.alive(p.object) || !p.body) return;  // collected earlier in this step
    const ObjectId object = p.object;
    rt.sched.send(Receiver(object), MsgContact{other, shape});
    Pickup* still = pickupOf(object);
    if (!still || still->claimed) return;
    const bool byBall = shape == kShapeBall || shape == kShapeMagnet;
    if (still->kind == PickupKind::Coin && byBall) {
        still->claimed = true;
        if (still->standIn) return collectStandIn(*still);
        if (shape == kShapeMagnet) rt.modules.start("CoinMag", Args{object, ball_});
        else rt.modules.start("Coin", Args{object});
        return;
    }
    if (!still->standIn) return;
    if (still->kind == PickupKind::Ticket) {
        if (shape == kShapeHero) collectStandIn(*still);
        else if (shape == kShapeWorldLeft) {
            still->claimed = true;
            removeBody(object);
            rt.scene.destroy(object);
        }
        return;
    }
    if (byBall) collectStandIn(*still);
}

void PlayService::collectStandIn(Pickup& p) {
    p.claimed = true;
    const ObjectId object = p.object;
    const char* kind = kindText(p.kind);
    removeBody(object);
    core_.log(std::string("MsgPickupCollected ") + kind);
    core_.rt.sched.send(kGameReceiver, MsgPickupCollected{kind, object});
    core_.rt.scene.destroy(object);
}

// The pickup's own record says what it was: a coin caught by the magnet reports "Coin" like any other.
void PlayService::pickupCollected(const std::string& /*kind*/, ObjectId object) {
    Pickup* p = pickupOf(object);
    if (!p || p->counted) return;  // not a pickup of this round, or reported already
    p->counted = true;
    switch (p->kind) {
        case PickupKind::Coin:
            coins_ += coinValue_;
            swingCoins_ += coinValue_;
            break;
        case PickupKind::Letter:
            if (!p->detail.empty() && letters_.find(p->detail[0]) == std::string::npos) {
                letters_ += p->detail[0];
                ++swingLetters_;
            }
            break;
        case PickupKind::PowerUp:
            powerUpsCollected_.push_back(p->detail);
            if (p->detail == kFire && !fireNext_) {  // two lit at once make one fire ball
                fireNext_ = true;  // for the next hit: the ball in the air is already on its way
                showPowerUps();
            }
            break;
        case PickupKind::Trophy: ++trophies_; break;
        case PickupKind::Ticket: ++tickets_; break;
    }
    report({.kind = PlayEvent::Kind::Pickup, .coin = p->kind == PickupKind::Coin});
}

void PlayService::report(PlayEvent event) {
    if (!onEvent) return;
    event.score = score_;
    event.coins = coins_;
    event.letters = int(letters_.size());
    event.streak = streak_;
    onEvent(event);
}

void PlayService::endPitch(double feet, bool contact) {
    if (world_ && world_->ball) {
        world_->world.DestroyBody(world_->ball);
        world_->ball = nullptr;
    }
    finalDistance_ = contact && std::isfinite(feet) ? feet : 0;
    if (flightOnFire_) {
        flightOnFire_ = false;
        showBallOnFire(false);
        showPowerUps();
    }
    const double target = setup_.targetFeet;
    const bool homeRun = contact && finalDistance_ > target;
    if (homeRun) {
        ++streak_;
        ++homeRuns_;
    } else {
        streak_ = 0;
    }
    bonuses_.clear();
    if (perfect_) bonuses_.push_back({"bonus_perfect", 250, false});
    if (homeRun && finalDistance_ - target >= 100) bonuses_.push_back({"bonus_distance", 500, false});
    if (homeRun && streak_ >= 2) bonuses_.push_back({"bonus_streak", 100.0 * streak_, false});
    if (swingCoins_ >= 10) bonuses_.push_back({"bonus_coins", 10.0 * swingCoins_, false});
    if (swingLetters_ > 0) bonuses_.push_back({"bonus_letters", 200.0 * swingLetters_, false});
    swingScore_ = 0;
    distanceAdded_ = false;
    core_.log(fmt::format("pitch {} ends {} ft", pitch_, formatNumber(std::floor(finalDistance_ * 10) / 10)));
    phase_ = Phase::Tally;
    ObjectId root = core_.rt.scene.create("HomerunRoot");
    core_.rt.scene.setAlpha(root, 0);
    if (core_.rt.modules.has("Homerun")) {
        startHeld("Homerun", root);
    } else {
        // Without the tally screen the host adds what it would have asked for.
        addDistanceToScore();
        for (size_t i = 0; i < bonuses_.size(); ++i) applyBonus(int(i));
    }
    report({.kind = PlayEvent::Kind::Swing, .swung = swung_, .contact = contact, .perfect = perfect_, .homeRun = homeRun,
            .feet = finalDistance_});
}

std::vector<std::string> PlayService::bonuses() const {
    std::vector<std::string> out;
    out.reserve(bonuses_.size());
    for (const Bonus& b : bonuses_) out.push_back(b.frame);
    return out;
}

void PlayService::addDistanceToScore() {
    if (distanceAdded_) return;  // once per swing
    distanceAdded_ = true;
    // A home run's distance counts double.
    const double points = std::floor(finalDistance_) * (finalDistance_ > setup_.targetFeet ? 2 : 1);
    score_ += points;
    swingScore_ += points;
}

void PlayService::applyBonus(int index) {
    if (index < 0 || size_t(index) >= bonuses_.size() || bonuses_[size_t(index)].applied) return;
    Bonus& b = bonuses_[size_t(index)];
    b.applied = true;
    score_ += b.points;
    swingScore_ += b.points;
}

std::vector<std::string> PlayService::lettersCollected() const {
    std::vector<std::string> out;
    for (const char* c = kLetters; *c; ++c)
        if (letters_.find(*c) != std::string::npos) out.emplace_back(1, *c);
    return out;
}

// ---- The facade: starting play and the round's values ----------------------------------------------

PlayService::Setup roundSetup(VenueService& venues, PlayerService& player, uint64_t seed) {
    PlayService::Setup setup;
    setup.seed = seed;
    setup.venueId = venues.current();
    if (const VenueData* v = venues.data(setup.venueId, "startKapwinDada")) setup.targetFeet = v->targetFeet;
    // The round takes its cost off the stats (the hot tub lets it off).
    setup.fatigue = player.fatigue();
    setup.stats.power = player.total(PlayerService::Power);
    setup.stats.contact = player.total(PlayerService::Contact);
    setup.stats.vision = player.total(PlayerService::Vision);
    setup.character = player.character();
    return setup;
}

double ReferenceHost::getScore(bool player) { return player ? play_.score() : 0; }
double ReferenceHost::getRoundScore() { return play_.swingScore(); }
double ReferenceHost::getFinalDistance() { return play_.finalDistance(); }
double ReferenceHost::getDistanceFromTarget() { return play_.distanceFromTarget(); }
int ReferenceHost::numConsecutiveHomeRuns() { return play_.consecutiveHomeRuns(); }
std::vector<std::string> ReferenceHost::getBonuses() { return play_.bonuses(); }
void ReferenceHost::applyBonus(int index) {
    log(fmt::format("applyBonus {}", index));
    play_.applyBonus(index);
}
void ReferenceHost::addDistanceToScore() {
    log("addDistanceToScore");
    play_.addDistanceToScore();
}
std::vector<std::string> ReferenceHost::getLettersCollected() { return play_.lettersCollected(); }

}  // namespace kap
