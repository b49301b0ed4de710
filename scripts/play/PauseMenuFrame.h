#pragma once
// What the round's and the challenge's pause menus share: over a paused play, a darkened screen, a box
// titled "PAUSE" with the player's three stats dropping in from the top, the coin totals sliding in from
// the left and a column of tabs from the right edge; the closing slides it all out to the right. Each
// menu gives its tabs and its stat bars.
#include "scripts/ui/Screen.h"

namespace kap {

class PauseMenuFrame : public Screen {
protected:
    static constexpr int kBase = 100;

    /// `gold`, `platinum`: the totals the row shows; `tabsIn`: design units the tab column slides in by;
    /// `goneLine`: the console line when a closing finds the menu gone ("": none).
    PauseMenuFrame(double gold, double platinum, float tabsIn, std::string goneLine = {})
        : gold_(gold), platinum_(platinum), tabsIn_(tabsIn), goneLine_(std::move(goneLine)) {}

    Task show() override;
    Task hide() override;

    /// The tabs on the column, which rests at the right edge before it slides in.
    virtual void addTabs(ObjectId column) = 0;
    /// The stat bars on the box, whose centre is the box's.
    virtual void addStats(ObjectId box) = 0;

private:
    double gold_, platinum_;
    float tabsIn_;
    std::string goneLine_;
    ObjectId root_, faded_;
};

}  // namespace kap
