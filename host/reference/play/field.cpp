#include "art/names.h"
#include "host/reference/play/field.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "runtime/text_format.h"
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

const char* kindText(PickupKind k) {
    switch (k) {
        case PickupKind::Coin: return "Coin";
        case PickupKind::Letter: return "KapwinPickup";
        case PickupKind::PowerUp: return "PowerupPickup";
        case PickupKind::Trophy: return "TrophyPickup";
        case PickupKind::Ticket: return "Ticket";
    }
    return "";
}
const char* screenOf(PickupKind k) {
    switch (k) {
        case PickupKind::Coin: return "Coin";  // started at collection (or "CoinMag")
        case PickupKind::Letter: return "KapwinPickup";
        case PickupKind::PowerUp: return "PowerUpPickup";
        case PickupKind::Trophy: return "TrophyPickup";
        case PickupKind::Ticket: return "Ticket";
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

struct Field::Pickup {
    ObjectId object;
    PickupKind kind;
    std::string detail;  // the letter, or the power-up's kind
    b2Body* body = nullptr;
    bool standIn = false;  // no screen of its kind: the host collects it on the matching contact
    bool claimed = false;  // a coin's screen was started, or the stand-in collected it
    bool counted = false;
};

struct Field::World : b2ContactListener {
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

// ---- The field ------------------------------------------------------------------------------------

Field::Field(HostCore& core, std::function<void(ObjectId, int)> figure) : core_(core), figure_(std::move(figure)) {
    core_.rt.removePhysicsBody = [this](ObjectId object) { removeBody(object); };
}

Field::~Field() {
    close();
    core_.rt.removePhysicsBody = nullptr;
}

float Field::scale() const { return float(core_.menuScale()); }

void Field::open(const Setup& setup, FieldEvents& events) {
    close();
    setup_ = setup;
    events_ = &events;
    random_ = RoundRandom(setup.seed);
    simulated_ = 0;
    pitch_ = 0;
    world_ = std::make_unique<World>();
    buildView();
}

void Field::close() {
    auto& scene = core_.rt.scene;
    pickups_.clear();
    world_.reset();
    scene.destroy(root_);
    scene.destroy(scene.find("PlaySky"));
    scene.destroy(swingZone_);
    removeFastForwardLabel();
    root_ = ball_ = batter_ = pitcher_ = swingZone_ = visionMark_ = {};
    ballFrame_ = fireFrame_ = {};
    phase_ = Phase::Idle;
}

void Field::buildView() {
    auto& scene = core_.rt.scene;
    const float s = scale();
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
    scene.addFrame(sky, art::sprite_main::background.sheet, art::sprite_main::background.name, st);
    // The field: a long strip of ground and the fence at the setup's distance.
    const double fence = setup_.fenceFeet / kFeetPerMeter;
    ObjectId ground = scene.create("PlayGround", root_);
    st.layer = Layer::OBJECTS;
    st.priority = 80;
    st.anchor = {0, 0};
    for (int i = -1; i * 60.0 < fence + 120; ++i) {
        st.offset = {float(i) * 60 * ppm, 0};
        st.scale = {ppm * 61 / 480.0f, s};  // a little overlap: no seams between the strips
        scene.addFrame(ground, art::sprite_play::ground.sheet, art::sprite_play::ground.name, st);
    }
    ObjectId fenceObject = scene.create("PlayFence", root_);
    scene.setPosition(fenceObject, {float(fence) * ppm, 0});
    st.offset = {0, 0};
    st.anchor = {0.5f, 1};
    st.scale = {s, float(kFenceHeight) * ppm / 24.0f};
    scene.addFrame(fenceObject, art::sprite_play::fence.sheet, art::sprite_play::fence.name, st);

    pitcher_ = scene.create("PlayPitcher", root_);
    scene.setPosition(pitcher_, {float(kPitchDistance) * ppm, 0});
    st.scale = {s, s};
    st.priority = 60;
    scene.addFrame(pitcher_, art::sprite_play::pitching_machine.sheet, art::sprite_play::pitching_machine.name, st);

    batter_ = scene.create("PlayBatter", root_);
    scene.setPosition(batter_, {-1.0f * ppm, -100 * 0.4f * s});
    if (figure_) figure_(batter_, setup_.character);
    for (GraphicId g : scene.graphics(batter_)) scene.setGraphicScale(g, {0.4f * s, 0.4f * s});

    ball_ = scene.create("PlayBall", root_);
    st.priority = 40;
    st.anchor = {0.5f, 0.5f};
    ballFrame_ = scene.addFrame(ball_, art::sprite_play::ball.sheet, art::sprite_play::ball.name, st);
    // A hit on fire: the flaming ball, about twice the ball's size, its ball where the ball is.
    GraphicStyle fire = st;
    fire.scale = {0.4f * s, 0.4f * s};
    fire.anchor = {0.5f, 0.6f};
    fire.visible = false;
    fireFrame_ = scene.addFrame(ball_, art::kp_icons::fire_ball.sheet, art::kp_icons::fire_ball.name, fire);

    // The stretch of the pitch's path that a swing meets, at the plate.
    if (setup_.markSwingWindow) {
        visionMark_ = scene.create("PlayVisionMark", root_);
        GraphicStyle mark;
        mark.layer = Layer::OBJECTS;
        mark.priority = 45;
        mark.visible = false;
        scene.addFrame(visionMark_, art::sprite_play::swing_window.sheet, art::sprite_play::swing_window.name, mark);
    }

    // The world: ground, fence, the batter's shape for tickets and the left bound.
    World& w = *world_;
    w.ground = w.body(b2_staticBody, 0, 0, ground);
    World::box(w.ground, fence + 400, 1.0, fence + 400 - 40, -1.0, kShapeGround, kCatWorld, kCatBall, false);
    b2Body* fenceBody = w.body(b2_staticBody, fence, 0, fenceObject);
    World::box(fenceBody, 0.25, kFenceHeight / 2, 0, kFenceHeight / 2, kShapeFence, kCatWorld, kCatBall, false);
    b2Body* hero = w.body(b2_staticBody, 0, 0, batter_);
    World::box(hero, 1.0, 1.0, -0.5, 1.0, kShapeHero, kCatHero, kCatPickup, true);
    b2Body* left = w.body(b2_staticBody, kWorldLeft, 0, root_);
    World::box(left, 0.5, 50, 0, 50, kShapeWorldLeft, kCatWorldLeft, kCatPickup, true);

    // A tap anywhere on the field; screens in front (pause button, popups) take their own taps.
    swingZone_ = scene.create("PlaySwing");
    scene.addZone(swingZone_, float(core_.rt.width()), float(core_.rt.height()), 200, {0, 0});
    Field* self = this;
    struct Tap {
        static Task run(Field* self, ObjectId zone) {
            co_await wait(on<MsgTouch>(zone, [self](const MsgTouch& t) {
                if (t.event == TouchEvent::Down && self->onTap) self->onTap();
            }));
        }
    };
    core_.rt.sched.spawn(Tap::run(self, swingZone_));
    updateCamera();
}

void Field::removeFastForwardLabel() { core_.rt.scene.destroy(core_.rt.scene.find("FastForwardLabel")); }

// The mark spans where the ball is while a swing would meet it: the window either side of the plate,
// at the pitch's speed. It lights while the ball is inside.
void Field::updateVisionMark() {
    if (!visionMark_) return;
    auto& scene = core_.rt.scene;
    const float ppm = float(kPixelsPerMeter) * scale();
    const bool pitching = phase_ == Phase::Windup || phase_ == Phase::Pitch;
    const double window = swingWindow(setup_.batter);
    const double reach = kPitchDistance * window / chance_.arrival;  // metres either side of the plate
    const bool inside = phase_ == Phase::Pitch && !swung_ && std::fabs(phaseTime_ - chance_.arrival) <= window;
    scene.setPosition(visionMark_, {0, -0.9f * ppm});  // the height at which the ball crosses the plate
    for (GraphicId g : scene.graphics(visionMark_)) {
        scene.setVisible(g, pitching);
        const Vec2 size = scene.naturalSize(g);
        if (size.x > 0 && size.y > 0) scene.setGraphicScale(g, {float(2 * reach) * ppm / size.x, 1.6f * ppm / size.y});
        scene.setGraphicAlpha(g, inside ? 255 : 110);
    }
}

void Field::showBallOnFire(bool onFire) {
    core_.rt.scene.setVisible(ballFrame_, !onFire);
    core_.rt.scene.setVisible(fireFrame_, onFire);
}

void Field::placeBall(double x, double y) {
    const float ppm = float(kPixelsPerMeter) * scale();
    core_.rt.scene.setPosition(ball_, {float(x) * ppm, -float(y) * ppm});
}

void Field::updateCamera() {
    auto& scene = core_.rt.scene;
    const float s = scale();
    const float W = float(core_.rt.width()), H = float(core_.rt.height());
    // Home plate a third of the way in while the pitch comes; in flight the ball stays a quarter of the
    // way in from the left, and the batter's end never shows past the screen's left.
    const Vec2 b = phase_ == Phase::Flight ? scene.position(ball_) : Vec2{0, 0};
    const float x = std::min(W * 0.3f, W * 0.25f - b.x);
    const float groundY = H - 40 * s;
    const float y = std::max(groundY, H * 0.35f - b.y);
    scene.setPosition(root_, {x, y});
}

// ---- Pitches and the swing -----------------------------------------------------------------------------

void Field::throwPitch() {
    ++pitch_;
    phase_ = Phase::Windup;
    phaseTime_ = 0;
    flightTime_ = 0;
    swung_ = fastForward_ = false;
    plannedTap_.reset();
    // What chance gives a pitch is drawn here, the same amount whatever the player did before, so one
    // pitch's luck never depends on the last swing and a seed always throws the same pitches.
    chance_.arrival = kPitchDistance / random_.uniform(28.0, 40.0);
    chance_.jitterSpeed = random_.uniform(-1, 1);
    chance_.jitterAngle = random_.uniform(-1, 1);
    if (events_) events_->pitchDrawn(chance_);
    placeBall(kPitchDistance, 1.8);
    updateCamera();
    updateVisionMark();
    core_.log(fmt::format("pitch {}", pitch_));
}

std::optional<SwingOutcome> Field::swing() {
    if (phase_ != Phase::Pitch || swung_) return std::nullopt;
    swung_ = true;
    const double error = phaseTime_ - chance_.arrival;
    SwingOutcome o = judgeSwing(error, setup_.batter, chance_.jitterSpeed, chance_.jitterAngle);
    core_.log(fmt::format("swing {:.3f} {}", error, o.contact ? "contact" : "miss"));
    return o;
}

void Field::launch(const SwingOutcome& o) {
    World& w = *world_;
    w.ball = w.body(b2_dynamicBody, 0.3, 0.9, ball_);
    w.ball->SetBullet(true);  // fast and small: no tunnelling through the fence
    w.ball->SetLinearDamping(0.06f);  // air drag
    World::circle(w.ball, kBallRadius, kShapeBall, kCatBall, kCatWorld | kCatPickup, false);
    if (setup_.ballMagnet) World::circle(w.ball, kMagnetRadius, kShapeMagnet, kCatMagnet, kCatPickup, true);
    const double a = o.angleDeg * M_PI / 180.0;
    w.ball->SetLinearVelocity(b2Vec2(float(o.speed * std::cos(a)), float(o.speed * std::sin(a))));
    w.landed = false;
    w.accumulator = 0;
    phase_ = Phase::Flight;
    flightTime_ = 0;
    updateVisionMark();
}

void Field::advance(double dt) {
    if (phase_ == Phase::Idle || !(dt > 0)) return;
    dt = std::min(dt, 0.1);
    switch (phase_) {
        case Phase::Windup:
            phaseTime_ += dt;
            simulated_ += dt;
            stepFlight(dt);  // tickets roll while the pitcher winds up
            if (!world_) return;  // a pickup's handler ended play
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
            const double t = phaseTime_ / chance_.arrival;
            placeBall(kPitchDistance * (1 - t), 1.8 - 0.9 * t);
            if (phaseTime_ >= chance_.arrival + kLateWindow) endPitch(0, false);
            updateVisionMark();
            if (phase_ == Phase::Pitch && plannedTap_ && phaseTime_ >= chance_.arrival + *plannedTap_) {
                plannedTap_.reset();
                plannedTapping_ = true;
                if (onTap) onTap();
                plannedTapping_ = false;
            }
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
        case Phase::Tally:
            if (events_) events_->tallying();
            break;
        case Phase::Over:
        case Phase::Idle: break;
    }
}

void Field::endPitch(double feet, bool contact) {
    if (world_ && world_->ball) {
        world_->world.DestroyBody(world_->ball);
        world_->ball = nullptr;
    }
    phase_ = Phase::Tally;
    if (events_) events_->pitchEnded(feet, contact);
}

// ---- The world's step and its contacts ---------------------------------------------------------------

void Field::stepFlight(double dt) {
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
    const float ppm = float(kPixelsPerMeter) * scale();
    for (auto& p : pickups_)
        if (p->body && p->body->GetType() == b2_dynamicBody)
            core_.rt.scene.setPosition(p->object, {p->body->GetPosition().x * ppm, -p->body->GetPosition().y * ppm});
}

void Field::deliverContacts() {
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

void Field::onContact(Pickup& p, ObjectId other, const char* shape) {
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

void Field::collectStandIn(Pickup& p) {
    p.claimed = true;
    const ObjectId object = p.object;
    const char* kind = kindText(p.kind);
    removeBody(object);
    core_.log(std::string("MsgPickupCollected ") + kind);
    core_.rt.sched.send(kGameReceiver, MsgPickupCollected{kind, object});
    core_.rt.scene.destroy(object);
}

std::optional<Field::Collected> Field::collect(ObjectId object) {
    Pickup* p = pickupOf(object);
    if (!p || p->counted) return std::nullopt;  // not a pickup of this field, or reported already
    p->counted = true;
    return Collected{p->kind, p->detail};
}

// ---- Pickups -----------------------------------------------------------------------------------------

ObjectId Field::addPickup(PickupKind kind, double x, double y, const std::string& detail) {
    if (!world_) return {};
    auto& scene = core_.rt.scene;
    const float s = scale();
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
        case PickupKind::Coin: scene.addFrame(p->object, art::kp_icons::basic_currency_gold_coin_b.sheet, art::kp_icons::basic_currency_gold_coin_b.name, st); break;
        case PickupKind::Letter: {
            std::string frame = "letter_";
            for (char c : detail) frame += char(std::tolower(static_cast<unsigned char>(c)));
            scene.addFrame(p->object, art::kp_icons::sheet, frame, st);
            break;
        }
        case PickupKind::PowerUp: scene.addFrame(p->object, art::kp_icons::sheet, "powerup_" + detail, st); break;
        case PickupKind::Trophy: scene.addFrame(p->object, art::sprite_play::trophy.sheet, art::sprite_play::trophy.name, st); break;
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
    if (ticket && p->standIn) scene.addFrame(p->object, art::kp_icons::ticket_0.sheet, art::kp_icons::ticket_0.name, st);
    ObjectId object = p->object;
    w.byObject[packObject(object)] = p.get();
    pickups_.push_back(std::move(p));
    if (!laterScreen && !pickups_.back()->standIn) core_.rt.modules.start(screenOf(kind), Args{object});
    return object;
}

void Field::clearPickups() {
    for (auto& p : pickups_) core_.rt.scene.destroy(p->object);
    dropDeadBodies();
}

size_t Field::pickupCount() const { return world_ ? world_->byObject.size() : 0; }

Field::Pickup* Field::pickupOf(ObjectId object) {
    if (!world_) return nullptr;
    auto it = world_->byObject.find(packObject(object));
    return it == world_->byObject.end() ? nullptr : it->second;
}

void Field::removeBody(ObjectId object) {
    Pickup* p = pickupOf(object);
    if (!p || !p->body) return;
    // Called from contact handlers after the step, never during it: the world is not locked here.
    world_->world.DestroyBody(p->body);
    p->body = nullptr;
}

bool Field::hasBody(ObjectId object) const {
    if (!world_) return false;
    auto it = world_->byObject.find(packObject(object));
    return it != world_->byObject.end() && it->second->body;
}

void Field::dropDeadBodies() {
    if (!world_) return;
    auto& scene = core_.rt.scene;
    std::erase_if(pickups_, [&](const std::unique_ptr<Pickup>& p) {
        if (scene.alive(p->object)) return false;
        if (p->body) world_->world.DestroyBody(p->body);
        world_->byObject.erase(packObject(p->object));
        return true;
    });
}

}  // namespace kap
