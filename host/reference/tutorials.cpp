/*
 * Reads the list of help pages and answers the tutorial questions from the profile. The service
 * caches no flags, so each query and change goes straight to the profile: switches as the texts
 * "1" and "0", pages as seen marks.
 */
#include "host/reference/tutorials.h"

#include <algorithm>
#include <cctype>

#include "host/reference/data_table.h"
#include "host/reference/profile_store.h"

namespace kap {

std::vector<TutorialInfo> loadTutorialTable(const std::string& file, Console& console) {
    std::vector<TutorialInfo> out;
    data::read(data::kTutorials, file, console, [&](const data::Row& f) -> data::Verdict {
        if (f[0].empty()) return "the label key must not be empty";
        // The id names a picture file: nothing that could reach outside the help folder.
        const bool plain = !f[1].empty() && f[1].size() <= 64 && std::all_of(f[1].begin(), f[1].end(), [](unsigned char c) {
            // The unsigned char parameter matters: isalnum is undefined for negative values, which
            // a plain char can hold for non-ASCII bytes.
            return std::isalnum(c) || c == '_';
        });
        if (!plain) return "help id '" + f[1] + "' must be letters, digits and '_'";
        out.push_back({f[0], f[1]});
        return {};
    });
    return out;
}

// A missing setting counts as "1", and any stored text other than "1" reads as off.
bool TutorialService::isOn() { return profile_.setting("tutorials", "1") == "1"; }
ProfileStore::Write TutorialService::setOn(bool on) { return profile_.setSetting("tutorials", on ? "1" : "0"); }
bool TutorialService::pageSeen(const std::string& pageId) { return profile_.tutorialSeen(pageId); }
void TutorialService::setPageSeen(const std::string& pageId) { profile_.setTutorialSeen(pageId); }
// Its own key keeps the tip independent of the tutorial option: switching tutorials on again does
// not bring it back.
bool TutorialService::powerupTipDue() { return profile_.setting("tip_powerups", "1") == "1"; }
void TutorialService::disablePowerupTip() { profile_.setSetting("tip_powerups", "0"); }

}  // namespace kap
