#pragma once
// What every area of the reference host shares: the runtime it starts screens in and sends messages
// on, the profile, and the call log tests read. Each area (venues, player, ...) is a service of its
// own that holds its own state and takes this; ReferenceHost is the one GameHost facade over them.
#include <algorithm>
#include <string>
#include <vector>

#include "host/messages.h"
#include "host/reference/profile_store.h"
#include "runtime/runtime.h"

namespace kap {

struct HostCore {
    Runtime& rt;
    ProfileStore& profile;
    std::vector<std::string> calls;

    /// One line of the call log ("purchaseVenue 2"), the newest kept within a bound.
    void log(const std::string& line) { appendBounded(calls, line); }
    /// Reports a profile write that did not go through; true when it is done or kept to be saved later.
    bool write(const std::string& op, ProfileStore::Write w) {
        switch (w) {
            case ProfileStore::Write::Done: return true;
            case ProfileStore::Write::Pending:
                rt.console.print(op + ": the profile could not be written (" + profile.writeError() + "); kept to save when it can");
                return true;
            case ProfileStore::Write::Failed:
                rt.console.print(op + ": the profile could not be written (" + profile.writeError() + "); nothing changed");
                return false;
            case ProfileStore::Write::Refused:
            case ProfileStore::Write::Duplicate: break;
        }
        return false;
    }
    /// Design units to pixels for menus and play: the 480x320 design fitted into the screen, unless a
    /// scale was set (a preview of a screen at a scale its size would not give).
    double menuScale() const { return fixedMenuScale > 0 ? fixedMenuScale : std::min(rt.width() / 480.0, rt.height() / 320.0); }
    double fixedMenuScale = 0;
    /// The balance changed: every open currency row refreshes.
    void currencyChanged() { rt.sched.send(kGameReceiver, MsgUpdateStoreCurrency{}); }
};

}  // namespace kap
