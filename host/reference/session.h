#pragma once
// The play session: runs the life of any mode of play on the field. It owns the field and the mode in
// play, listens to the frames, the taps and the pickups' reports while play runs, and holds play for
// the screens that ask it to wait (the countdown, tips, tallies) and while it is paused.
#include <functional>
#include <memory>
#include <string>

#include "host/reference/host_core.h"
#include "host/reference/play/field.h"
#include "host/reference/play/mode.h"

namespace kap {

class PlaySession final : private ModeHost {
public:
    /// `figure` dresses the batter (the PlayerService's); `idle` answers what the in-play screens read
    /// before any play has begun.
    PlaySession(HostCore& core, std::function<void(ObjectId, int character)> figure, std::unique_ptr<PlayMode> idle);
    ~PlaySession() override;
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    /// Plays `mode` on a fresh field (play in progress ends first); the countdown holds its first moment.
    void play(std::unique_ptr<PlayMode> mode);
    /// Ends play and removes its view; the mode stays to answer what the last play counted.
    void stop();
    /// A tap on the field: the mode's, unless play is paused or held. True when it did something.
    bool tap();
    void pause() { paused_ = true; }
    /// Play goes on after the countdown.
    void resume();
    bool paused() const { return paused_; }
    /// Screens play waits for (tally, countdown, tip); each MsgContinueGame ends one.
    int holds() const { return holds_; }
    void continueGame();
    /// A pickup's screen reports it collected: the mode counts it, once.
    void pickupCollected(const std::string& kind, ObjectId object);

    bool running() const { return field_.running(); }
    /// Play has ended and the field stands still (its results are up).
    bool over() const { return field_.phase() == Field::Phase::Over; }
    Field& field() override { return field_; }
    PlayMode& mode() { return *mode_; }
    /// The mode in play as its own type; null when another mode is.
    template <class Mode>
    Mode* modeAs() { return dynamic_cast<Mode*>(mode_.get()); }

    /// Plays started since the host began: the next one's seed follows from it.
    uint64_t nextSeed() { return ++seeds_; }

    /// Told of each swing, counted pickup and finished tally (the objectives' progress listens here).
    std::function<void(const PlayEvent&)> onEvent;
    /// Play is over; without it the results menu is started directly.
    std::function<void()> onOver;
    /// True the first time the tip `page` is due for this player.
    std::function<bool(const std::string& page)> onTipDue;

private:
    HostCore& core() override { return core_; }
    bool hold(const std::string& module, ObjectId object) override;
    bool tipDue(const std::string& page) override { return onTipDue && onTipDue(page); }
    void report(const PlayEvent& event) override {
        if (onEvent) onEvent(event);
    }
    void finished() override;
    void advance(double dt);
    void startCountdown();
    Task listen();

    HostCore& core_;
    Field field_;
    std::unique_ptr<PlayMode> mode_;
    uint64_t listener_ = 0;
    uint64_t seeds_ = 0;
    bool paused_ = false;
    int holds_ = 0;
    ObjectId countdown_;
};

}  // namespace kap
