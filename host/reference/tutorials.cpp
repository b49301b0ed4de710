#include "host/reference/tutorials.h"

#include "host/reference/profile_store.h"

namespace kap {

bool TutorialService::isOn() { return profile_.setting("tutorials", "1") == "1"; }
ProfileStore::Write TutorialService::setOn(bool on) { return profile_.setSetting("tutorials", on ? "1" : "0"); }
bool TutorialService::pageSeen(const std::string& pageId) { return profile_.tutorialSeen(pageId); }
void TutorialService::setPageSeen(const std::string& pageId) { profile_.setTutorialSeen(pageId); }
bool TutorialService::powerupTipDue() { return profile_.setting("tip_powerups", "1") == "1"; }
void TutorialService::disablePowerupTip() { profile_.setSetting("tip_powerups", "0"); }

}  // namespace kap
