#pragma once
// What every area of the reference host shares: the runtime it starts screens in and sends messages
// on, the profile, and the call log tests read. Each area (venues, player, ...) is a service of its
// own that holds its own state and takes this; ReferenceHost is the one GameHost facade over them.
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

    /// One line of the call log ("purchaseVenue 2").
    void log(const std::string& line) { calls.push_back(line); }
    /// The balance changed: every open currency row refreshes.
    void currencyChanged() { rt.sched.send(kGameReceiver, MsgUpdateStoreCurrency{}); }
};

}  // namespace kap
