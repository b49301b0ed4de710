#pragma once
// The payment bridge: stands in for the platform's payment store. `buy` opens a payment sheet the host
// draws (confirm / cancel; a confirmed payment takes a short while); a finished payment is kept in the
// profile under its transaction id until it is credited, and reported with MsgBoughtCurrency on the
// frame receiver.
//
// Exactly once, whatever is open: while the bridge delivers a payment's MsgBoughtCurrency, a screen's
// addPlatinumCoins is taken as the credit of that transaction (keyed by its id
// in the ledger, so a second screen that credits it too adds nothing); when no screen credited it by
// the end of the delivery, the bridge credits it itself. Payments left uncredited (the app was killed
// in between) are delivered again at the next start.
//
// As a store SDK does, the platform side keeps every payment it charged as unfinished until the app
// finishes it, and delivers the unfinished ones again at the next start. The app finishes a payment only
// once the profile on disk holds it: a payment kept only in memory (the profile was busy) survives a kill
// on the platform side. The simulated platform keeps its list in a file of its own beside the profile.
#include <functional>
#include <optional>
#include <array>
#include <string>
#include <vector>

#include "host/records.h"
#include "host/reference/host_core.h"

namespace kap {

class HostPage;


class PaymentBridge {
public:
    /// What the next payment does, for tests: the sheet's own buttons, or an injected answer.
    enum class Outcome { Ask, Refuse, Fail, Cancel, Confirm };

    /// The host's text lookup and menu scale, for the pages it draws.
    struct Env {
        std::function<std::string(const std::string&)> text;
        std::function<double()> scale;
    };
    PaymentBridge(HostCore& core, Env env) : core_(core), env_(std::move(env)) {}

    /// buyRealItem: the pack of that group and id. True when the sheet opened (the payment is in hand);
    /// false, with a console line, for no such pack, a sheet already open or a refusal.
    bool buy(const StoreItem* pack, const std::string& group, int id);
    /// Where the platform side keeps the payments it charged and the app has not finished ("": in memory).
    /// Read at once; call before `redeliver`.
    void setPlatformFile(const std::string& path);
    /// A finished payment as the platform reports it: unfinished on the platform side until the profile
    /// holds it; kept in the profile, then delivered.
    void complete(const ProfileStore::Payment& payment);
    /// Delivers every payment the platform side holds unfinished and every one the profile still holds
    /// uncredited (at start).
    void redeliver();
    /// Tells the platform side that every unfinished payment the profile now holds on disk is finished
    /// (after writes kept in memory were saved).
    void finishKept();
    /// Transaction ids charged and not finished yet, oldest first.
    std::vector<std::string> unfinished() const;
    /// The host's addPlatinumCoins: true while a payment is delivered, whose credit it then is (credited
    /// now, or already credited: nothing added twice).
    bool creditDelivered(double amount);
    /// The advertising offer wall: a host page with Back.
    void showOfferWall();

    bool sheetOpen() const { return core_.rt.scene.alive(sheet_); }
    void setAmazonStore(bool on) { amazon_ = on; }
    bool amazonStore() const { return amazon_; }
    void setNextOutcome(Outcome o) { next_ = o; }
    void setDelay(double seconds) { delay_ = seconds; }
    /// The platinum credited to the player by payments since the host started.
    int64_t credited() const { return credited_; }

private:
    static Task sheetTask(PaymentBridge* self, ProfileStore::Payment payment, std::string price);
    /// After the sheet's answer: `buttons` are its confirm and cancel, taken away while the payment runs.
    static Task settle(PaymentBridge* self, ProfileStore::Payment payment, Outcome outcome, HostPage page, std::array<ObjectId, 2> buttons);
    void openSheet(const ProfileStore::Payment& payment, const std::string& price);
    void deliver(const ProfileStore::Payment& payment);
    /// The app's side of a reported payment: kept in the profile, delivered, finished when it is on disk.
    void receive(const ProfileStore::Payment& payment);
    bool savePlatformFile();
    std::vector<ProfileStore::Payment> readPlatformFile(bool report);
    bool credit(const ProfileStore::Payment& payment);
    std::string newTransactionId();

    static Task offerWallTask(PaymentBridge* self, ObjectId back);

    HostCore& core_;
    Env env_;
    ObjectId sheet_, offerWall_;
    std::optional<ProfileStore::Payment> delivering_;
    bool deliveringCredited_ = false;
    bool amazon_ = false;
    Outcome next_ = Outcome::Ask;
    double delay_ = 0.8;
    int64_t credited_ = 0;
    uint64_t serial_ = 0;
    std::string platformFile_;
    std::vector<ProfileStore::Payment> unfinished_;  // the platform side's, in the order charged
};

}  // namespace kap
