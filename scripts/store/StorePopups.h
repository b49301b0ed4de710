#pragma once
// The popups the item card and the premium store open directly (not through the host): the purchase
// confirmation and the platinum-to-gold conversion. Each builds its popup, plays the opening and
// returns when the opening has ended, in the task of the button that opened it.
#include <memory>
#include <string>

#include "host/records.h"
#include "runtime/task.h"

namespace kap {

class StoreItemCard;

/// The purchase popup's arguments: the price (coins, or cents when `isIAP`), the card or, from the
/// premium store, none with the record's category and id, the limit, the real-money flag, the name
/// to show, the premium flag and the record.
struct PurchaseRequest {
    double price = 0;
    std::weak_ptr<StoreItemCard> card;
    int category = 0, id = 0;
    int limit = 0;
    bool isIAP = false;
    std::string name;
    bool premium = false;
    StoreItem data;
};
Task openStorePurchasePopup(PurchaseRequest request);

/// The conversion popup for a conversion offer of the card.
Task openConvertPlatinumPopup(std::weak_ptr<StoreItemCard> card, StoreItem offer);

}  // namespace kap

namespace kap {
/// The currency tutorial: returns when its opening has ended.
Task showPopupCurrencyInfo();
}  // namespace kap
