// Currency tutorial: explains gold and platinum coins once, over the store on the player's first visit;
// its OK closes it.
#include "scripts/store/StorePopups.h"
#include "scripts/store/TipPopup.h"

namespace kap {
namespace {

class PopupCurrencyInfo final : public TipPopup {
public:
    // A component of the store menu; by name for the tour.
    static ModuleSpec spec() { return {.name = "PopupCurrencyInfo", .popup = true, .closedBy = CloseControl::tag("buttonOK")}; }
    explicit PopupCurrencyInfo(const Args&) : TipPopup("PopupCurrencyInfo", "TUTORIAL_COINS") {}
};

}  // namespace

Task showPopupCurrencyInfo() {
    auto popup = std::make_shared<PopupCurrencyInfo>(Args{});
    co_await popup->show();
}

KAP_SCREEN(PopupCurrencyInfo);

}  // namespace kap
