#include "host/reference/session.h"

#include <algorithm>

#include "runtime/runtime.h"

namespace kap {

PlaySession::PlaySession(HostCore& core, std::function<void(ObjectId, int)> figure, std::unique_ptr<PlayMode> idle)
    : core_(core), field_(core, std::move(figure)), mode_(std::move(idle)) {
    field_.onTap = [this] { tap(); };
}

PlaySession::~PlaySession() { stop(); }

Task PlaySession::listen() {
    PlaySession* self = this;
    // Handlers that return nothing never end the wait: one wait for the whole play (stop ends it).
    co_await wait(on<MsgFrameUpdate>(kFrameReceiver, [self](const MsgFrameUpdate& m) { self->advance(m.time); }),
                  on<MsgPickupCollected>(kGameReceiver, [self](const MsgPickupCollected& m) { self->pickupCollected(m.kind, m.object); }),
                  on<MsgContinueGame>(kGameReceiver, [self](const MsgContinueGame&) { self->continueGame(); }));
}

void PlaySession::play(std::unique_ptr<PlayMode> mode) {
    stop();
    mode_ = std::move(mode);
    paused_ = false;
    holds_ = 0;
    listener_ = core_.rt.sched.spawn(listen());
    field_.open(mode_->fieldSetup(), *mode_);
    mode_->begin(*this);
    startCountdown();
}

void PlaySession::stop() {
    if (listener_) core_.rt.sched.cancel(listener_);
    listener_ = 0;
    field_.close();
    core_.rt.scene.destroy(countdown_);
    countdown_ = {};
    mode_->takeDown(core_);
    holds_ = 0;
    paused_ = false;
}

// The countdown holds play until it is done.
void PlaySession::startCountdown() {
    core_.rt.scene.destroy(countdown_);
    countdown_ = core_.rt.scene.create("PlayCountdown");
    hold("timer", countdown_);
}

void PlaySession::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!running() || over()) return;
    startCountdown();
}

bool PlaySession::tap() {
    if (!running() || paused_ || holds_ > 0) return false;
    return mode_->tap();
}

bool PlaySession::hold(const std::string& module, ObjectId object) {
    // Without its screen (not built into this program) play goes straight on.
    if (!core_.rt.modules.has(module)) {
        core_.rt.scene.destroy(object);
        return false;
    }
    ++holds_;
    core_.rt.modules.start(module, object ? Args{object} : Args{});
    return true;
}

void PlaySession::continueGame() {
    if (holds_ > 0) --holds_;
}

void PlaySession::pickupCollected(const std::string& /*kind*/, ObjectId object) {
    if (std::optional<Field::Collected> pickup = field_.collect(object)) mode_->collected(*pickup);
}

void PlaySession::finished() {
    if (onOver) onOver();
    else if (core_.rt.modules.has("ResultsMenu")) core_.rt.modules.start("ResultsMenu");
}

void PlaySession::advance(double dt) {
    if (!running() || paused_ || !(dt > 0)) return;
    dt = std::min(dt, 0.1);  // a stalled frame must not throw the ball through the world
    field_.dropDeadBodies();
    if (holds_ > 0) return;
    // The countdown's object is the session's to remove once it has said play may go on.
    if (countdown_) {
        core_.rt.scene.destroy(countdown_);
        countdown_ = {};
    }
    field_.advance(dt);
}

}  // namespace kap
