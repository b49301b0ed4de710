// Stats tutorial: explains the player's stats once, after the first purchase of an item with a stat
// boost (the host opens it); its OK closes it.
#include "scripts/store/TipPopup.h"

namespace kap {
namespace {

class PopupStatInfo final : public TipPopup {
public:
    static ModuleSpec spec() { return {.name = "PopupStatInfo", .openedBy = {"showPopupStatInfo"}, .popup = true, .closedBy = CloseControl::tag("buttonOK")}; }
    explicit PopupStatInfo(const Args&) : TipPopup("PopupStatInfo", "TUTORIAL_STATS") {}
};

}  // namespace

KAP_SCREEN(PopupStatInfo);

}  // namespace kap
