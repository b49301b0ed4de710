#pragma once
// The tutorials: the option that shows every help page again, the pages seen, and the one-time tips.
#include <string>

#include "host/reference/profile_store.h"

namespace kap {


class TutorialService {
public:
    explicit TutorialService(ProfileStore& profile) : profile_(profile) {}

    /// The tutorial option; on for a new player.
    bool isOn();
    /// Writes the option through the profile.
    ProfileStore::Write setOn(bool on);
    bool pageSeen(const std::string& pageId);
    void setPageSeen(const std::string& pageId);
    /// The power-up tip is due until it has been shown once.
    bool powerupTipDue();
    void disablePowerupTip();

private:
    ProfileStore& profile_;
};

}  // namespace kap
