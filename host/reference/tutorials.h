#pragma once
// The tutorials: the option that shows every help page again, the pages seen, and the one-time tips.
#include <string>
#include <vector>

#include "host/records.h"

#include "host/reference/profile_store.h"

namespace kap {


class Console;

/// The tutorial list's data file: a bad row is reported and left out.
std::vector<TutorialInfo> loadTutorialTable(const std::string& file, Console& console);

class TutorialService {
public:
    explicit TutorialService(ProfileStore& profile) : profile_(profile) {}

    /// The tutorial option; on for a new player.
    bool isOn();
    /// Writes the option through the profile.
    ProfileStore::Write setOn(bool on);
    bool pageSeen(const std::string& pageId);
    void setPageSeen(const std::string& pageId);
    /// The help pages the tutorial list offers, in order.
    const std::vector<TutorialInfo>& list() const { return list_; }
    void setList(std::vector<TutorialInfo> list) { list_ = std::move(list); }
    /// The power-up tip is due until it has been shown once.
    bool powerupTipDue();
    void disablePowerupTip();

private:
    ProfileStore& profile_;
    std::vector<TutorialInfo> list_;
};

}  // namespace kap
