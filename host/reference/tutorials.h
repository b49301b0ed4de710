#pragma once
// The tutorials: the option that shows every help page again, the pages seen, and the one-time tips.
#include <string>

namespace kap {

class ProfileStore;

class TutorialService {
public:
    explicit TutorialService(ProfileStore& profile) : profile_(profile) {}

    /// The tutorial option; on for a new player.
    bool isOn();
    bool pageSeen(const std::string& pageId);
    void setPageSeen(const std::string& pageId);
    /// The power-up tip is due until it has been shown once.
    bool powerupTipDue();
    void disablePowerupTip();

private:
    ProfileStore& profile_;
};

}  // namespace kap
