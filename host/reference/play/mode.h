#pragma once
// A mode of play: the rules of one kind of play on the field (the venue round; later each training
// minigame, the challenge), chosen when play starts. It says what a pitch or a tap means, what is counted,
// when play ends and what it earns. The session runs its life (start, holds, the end, banking); the mode
// asks the session for what outlives a frame through ModeHost.
//
// A new mode is one file of rules under modes/ plus its data: it derives from PlayMode, builds the field
// it wants (fieldSetup), throws pitches or not, and answers what the in-play screens read.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/reference/host_core.h"
#include "host/reference/play/field.h"
#include "host/reference/play_events.h"

namespace kap {

/// What a mode may ask of the session that runs it.
class ModeHost {
public:
    virtual ~ModeHost() = default;
    virtual HostCore& core() = 0;
    virtual Field& field() = 0;
    /// Starts `module` (given `object`, when there is one) and holds play until the screen says play may
    /// go on (MsgContinueGame). Without such a screen the object goes, play goes straight on: false.
    virtual bool hold(const std::string& module, ObjectId object = {}) = 0;
    /// True the first time the tip `page` is due for this player (it is marked seen then).
    virtual bool tipDue(const std::string& page) = 0;
    /// Tells whoever counts play (the objectives) what happened.
    virtual void report(const PlayEvent& event) = 0;
    /// Play is over: the session ends it (its results, its banking).
    virtual void finished() = 0;
    /// Ends one hold as its screen's MsgContinueGame would (a screen cut off before it could say so).
    virtual void release() = 0;
};

/// What a play has earned that the session banks at its end, once.
struct PlayEarnings {
    int64_t gold = 0;                  // coins collected in play
    std::vector<std::string> powerUps;  // power-ups picked up, by kind
};

class PlayMode : public FieldEvents {
public:
    /// The kind of play, as its banking is keyed ("round").
    virtual const char* kind() const = 0;
    /// The venue whose objectives this play counts, if any.
    virtual std::optional<int> objectivesVenue() const { return std::nullopt; }
    /// The field this play is built on.
    virtual Field::Setup fieldSetup() const = 0;
    /// Play begins on the open field (the session's countdown then holds its first moment).
    virtual void begin(ModeHost& host) = 0;
    /// A tap on the field while play runs and nothing holds it: true when it did something.
    virtual bool tap() = 0;
    /// A pickup reported collected, once each.
    virtual void collected(const Field::Collected& pickup) = 0;
    /// Takes down what the mode showed over the field (the field's own view goes with the field).
    virtual void takeDown(HostCore& /*core*/) {}
    /// What play adds to each of the player's stats (the stat info in play shows it).
    virtual SwingStats boosts() const { return {0, 0, 0}; }
    /// What play has earned so far.
    virtual PlayEarnings earnings() const = 0;
    /// A frame in which a screen holds play (a mode may see that a screen it waits for was cut off).
    virtual void heldFrame() {}
    /// The menu name of play's pause menu.
    virtual std::string pauseMenu() const { return "pause_menu"; }
    /// The screen that shows play's results and its arguments, asked once when play is over; `key` is the
    /// session's, which whatever play's end credits is keyed by.
    virtual std::pair<std::string, Args> results(const std::string& /*key*/) { return {"ResultsMenu", {}}; }

    // ---- What the in-play screens read (the tally, the results); a mode that counts none keeps these.
    virtual double score() const { return 0; }
    /// The other side's score, where play has one (the challenger's).
    virtual double opponentScore() const { return 0; }
    /// Whose turn it is, where play takes turns.
    virtual bool playersTurn() const { return true; }
    virtual double swingScore() const { return 0; }
    virtual double finalDistance() const { return 0; }
    virtual double distanceFromTarget() const { return 0; }
    virtual int consecutiveHomeRuns() const { return 0; }
    virtual std::vector<std::string> bonuses() const { return {}; }
    virtual void applyBonus(int /*index*/) {}
    virtual void addDistanceToScore() {}
    virtual std::vector<std::string> lettersCollected() const { return {}; }
};

}  // namespace kap
