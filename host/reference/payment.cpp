/*
 * Simulates a platform's payment store. buy() checks a request and spawns the sheet; a confirmed
 * payment then passes through complete(), receive(), deliver() and credit(). It stays in a list of
 * unfinished payments, also written to a file when a path is set, until the profile holds it, so
 * redeliver() can hand it over again after an interruption. The transaction id ties both sides
 * together, and the profile's answer for it decides whether platinum is added. The offer wall is a
 * separate page with a Back button.
 */
#include "host/reference/payment.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "host/reference/data_table.h"
#include "host/reference/host_page.h"

#include "host/reference/reference_host.h"

namespace kap {

namespace {
/// Waits for a release on one of two objects; 0 for the first, 1 for the second, -1 when both went.
Scheduler::WaitAwaiter waitForRelease(ObjectId a, ObjectId b, int* which) {
    // The target of which must outlive the wait; the callers use a local of their coroutine, which
    // stays in its frame while suspended. It is written only on a release.
    return wait(on<MsgTouch>(a,
                             [which](const MsgTouch& m) {
                                 if (m.event != TouchEvent::Up) return false;
                                 *which = 0;
                                 return true;
                             }),
                on<MsgTouch>(b, [which](const MsgTouch& m) {
                    if (m.event != TouchEvent::Up) return false;
                    *which = 1;
                    return true;
                }));
}
}  // namespace

// ---- The payment sheet ---------------------------------------------------------------------------

bool PaymentBridge::buy(const StoreItem* pack, const std::string& group, int id) {
    core_.log(fmt::format("buyRealItem {} {}", group, id));
    if (!pack || !isRealMoneyEntry(*pack) || pack->itemGroupName_ != group || pack->stack_ <= 0 || pack->platinumValue_ <= 0) {
        core_.rt.console.print(fmt::format("buyRealItem: there is no platinum pack {} in group '{}'", id, group));
        return false;
    }
    if (sheetOpen()) {
        core_.rt.console.print("buyRealItem: a payment is already under way");
        return false;
    }
    if (next_ == Outcome::Refuse) {
        next_ = Outcome::Ask;
        core_.rt.console.print("buyRealItem: the payment store refused the purchase");
        return false;
    }
    // The payment copies what it needs from the record, because pack may point into a list that is
    // gone once the caller returns. The true below means the sheet was started, not that anything
    // was paid.
    ProfileStore::Payment payment{newTransactionId(), pack->name_, pack->stack_};
    openSheet(payment, formatDollars(itemPrice(*pack)));
    return true;
}

std::string PaymentBridge::newTransactionId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The counter keeps ids apart when two are made in the same microsecond: they end in -1 and
    // -2, for instance.
    return fmt::format("sim-{}-{}", std::chrono::duration_cast<std::chrono::microseconds>(now).count(), ++serial_);
}

void PaymentBridge::openSheet(const ProfileStore::Payment& payment, const std::string& price) {
    core_.rt.sched.spawn(sheetTask(this, payment, price));
}

// Payment and price are taken by value so that they live in the coroutine's frame; references to
// openSheet's arguments could dangle once it returns.
Task PaymentBridge::sheetTask(PaymentBridge* self, ProfileStore::Payment payment, std::string price) {
    const float s = float(self->env_.scale());
    const std::string question = fillPlaceholders(self->env_.text("PAYMENT_SHEET"), formatNumber(double(payment.platinum)), price);
    HostPage page(self->core_.rt, s);
    self->sheet_ = page.open("PaymentSheet", art::sprite_menu::box_medium, question);
    const ObjectId pay = page.addButton(art::sprite_menu::btn_green, self->env_.text("PAYMENT_CONFIRM"), {-60 * s, 40 * s}, "paymentConfirm");
    const ObjectId cancel = page.addButton(art::sprite_menu::btn_red, self->env_.text("PAYMENT_CANCEL"), {60 * s, 40 * s}, "paymentCancel");
    // Takes the preset outcome and puts Ask back, so a preset applies to one sheet. Anything but
    // Ask skips the wait for a button.
    Outcome outcome = std::exchange(self->next_, Outcome::Ask);
    if (outcome == Outcome::Ask) {
        int which = -1;
        co_await waitForRelease(pay, cancel, &which);
        // which is still -1 if both buttons went without a release; that counts as a cancel, so no
        // charge follows.
        outcome = which == 0 ? Outcome::Confirm : Outcome::Cancel;
    }
    co_await settle(self, std::move(payment), outcome, page, {pay, cancel});
}

Task PaymentBridge::settle(PaymentBridge* self, ProfileStore::Payment payment, Outcome outcome, HostPage page, std::array<ObjectId, 2> buttons) {
    auto& scene = self->core_.rt.scene;
    const ObjectId sheet = self->sheet_;
    if (outcome == Outcome::Cancel) {
        self->core_.rt.console.print("Payment cancelled: nothing was charged");
        scene.destroy(sheet);
        co_return;
    }
    // The payment takes a short while, as a real one does; the sheet says so meanwhile.
    for (ObjectId b : buttons) scene.destroy(b);
    page.setText(self->env_.text("PAYMENT_PROCESSING"));
    co_await sleepFor(self->delay_, sheet);
    scene.destroy(sheet);
    if (outcome == Outcome::Fail) {
        self->core_.rt.console.print("Payment failed: nothing was charged");
        co_return;
    }
    self->complete(payment);
}

// ---- Crediting, exactly once ---------------------------------------------------------------------

// ---- The platform side's unfinished payments --------------------------------------------------------

namespace {
bool plainField(const std::string& s) {
    // Tab and newline are among the refused characters, since they separate fields and lines in
    // the list. With a signed char, bytes from 0x80 up, as in UTF-8 names, would be negative and
    // fall below 0x20.
    return !s.empty() && s.size() <= 200 && std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20; });
}
}  // namespace

std::vector<ProfileStore::Payment> PaymentBridge::readPlatformFile(bool report) {
    std::vector<ProfileStore::Payment> out;
    std::ifstream in(platformFile_);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        auto fields = data::splitTabs(line);
        // The field count is tested first, so the fields read here and below exist; a line with
        // another count gets no platinum value and is left out.
        auto platinum = fields.size() == 3 ? data::wholeNumber(fields[2], 0, 1000000000) : std::nullopt;
        if (!platinum || !plainField(fields[0]) || !plainField(fields[1])) {
            if (report) core_.rt.console.print(fmt::format("Payments {}:{}: not a payment; line left out", platformFile_, lineNo));
            continue;
        }
        out.push_back({fields[0], fields[1], *platinum});
    }
    return out;
}

void PaymentBridge::setPlatformFile(const std::string& path) {
    platformFile_ = path;
    unfinished_ = path.empty() ? std::vector<ProfileStore::Payment>{} : readPlatformFile(true);
}

// Written whole to a new file, flushed, then renamed over the old: a kill leaves the old list or the new.
// A second instance on the profile shares the list: under a lock, what it wrote is merged in, and only what
// the profile on disk holds is taken out.
bool PaymentBridge::savePlatformFile() {
    if (platformFile_.empty()) return true;
    // The lock is on a file of its own because the rename below puts a new file in place of the
    // list; a lock on the old one would not hold off an instance that opens the new.
    struct Lock {
        int fd;
        ~Lock() {
            if (fd >= 0) ::close(fd);  // closing lets go of the lock
        }
    } lock{::open((platformFile_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
    if (lock.fd >= 0) ::flock(lock.fd, LOCK_EX);
    for (ProfileStore::Payment& p : readPlatformFile(false))
        if (std::none_of(unfinished_.begin(), unfinished_.end(), [&](const ProfileStore::Payment& u) { return u.txnId == p.txnId; }))
            unfinished_.push_back(std::move(p));
    // This must follow the merge: the profile may already hold a payment another instance listed,
    // and an entry removed before the merge would come back from the file.
    std::erase_if(unfinished_, [&](const ProfileStore::Payment& p) { return core_.profile.paymentKept(p.txnId); });
    if (unfinished_.empty()) return ::unlink(platformFile_.c_str()) == 0 || errno == ENOENT;
    const std::string temporary = platformFile_ + ".new";
    std::string text;
    for (const ProfileStore::Payment& p : unfinished_) text += fmt::format("{}\t{}\t{}\n", p.txnId, p.product, p.platinum);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    // A failed step skips the ones after it through ok, so the old list stays in place unless the
    // new file was written and flushed in full.
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temporary.c_str(), platformFile_.c_str()) == 0;
    if (!ok) {
        core_.rt.console.print("Payments: the platform's list of unfinished payments could not be written (" +
                               std::string(std::strerror(errno)) + ")");
        ::unlink(temporary.c_str());
    }
    return ok;
}

std::vector<std::string> PaymentBridge::unfinished() const {
    std::vector<std::string> ids;
    for (const ProfileStore::Payment& p : unfinished_) ids.push_back(p.txnId);
    return ids;
}

void PaymentBridge::finishKept() {
    if (std::any_of(unfinished_.begin(), unfinished_.end(), [&](const ProfileStore::Payment& p) { return core_.profile.paymentKept(p.txnId); }))
        savePlatformFile();
}

void PaymentBridge::complete(const ProfileStore::Payment& payment) {
    // The platform charged it: it stays unfinished there until the app says it is kept.
    const bool known = std::any_of(unfinished_.begin(), unfinished_.end(),
                                   [&](const ProfileStore::Payment& p) { return p.txnId == payment.txnId; });
    // Listed and saved before receive(), so a stop in between leaves the payment in the file for a
    // later redeliver(). A payment already listed is not added twice.
    if (!known) {
        unfinished_.push_back(payment);
        savePlatformFile();
    }
    receive(payment);
}

void PaymentBridge::receive(const ProfileStore::Payment& payment) {
    core_.log(fmt::format("payment {} {} {}", payment.txnId, payment.product, payment.platinum));
    const ProfileStore::Write kept = core_.profile.recordPayment(payment);
    // A duplicate alone does not end the matter: the payment may have been recorded and then
    // interrupted before its credit. Delivery is skipped only when the profile also shows it
    // credited.
    if (kept == ProfileStore::Write::Duplicate && core_.profile.paymentCredited(payment.txnId)) {
        core_.rt.console.print("Payment " + payment.txnId + " was reported again; it was credited before, nothing added");
    } else {
        // A record kept pending is reported once, by the credit that follows it.
        if (kept != ProfileStore::Write::Pending) core_.write("payment " + payment.txnId, kept);
        deliver(payment);
    }
    finishKept();
}

void PaymentBridge::redeliver() {
    // Loops over a copy because receive() ends in finishKept(), which can erase from unfinished_
    // and would invalidate the iteration.
    for (const ProfileStore::Payment& p : std::vector(unfinished_)) {
        core_.rt.console.print(fmt::format("Payment {} of {} platinum is unfinished on the platform; delivering it again", p.txnId,
                                           p.platinum));
        receive(p);
    }
    // Picks up payments the profile holds without a credit, whether or not the platform still
    // lists them. They are recorded already, so they go straight to deliver().
    for (const ProfileStore::Payment& p : core_.profile.uncreditedPayments()) {
        core_.rt.console.print(fmt::format("Payment {} of {} platinum was not credited yet; crediting it now", p.txnId, p.platinum));
        deliver(p);
    }
}

void PaymentBridge::deliver(const ProfileStore::Payment& payment) {
    // While delivering_ is set, creditDelivered() assigns a screen's credit to this payment. The
    // send must have run the screens' handlers by the time it returns, since the flag is read
    // right after it and delivering_ is then reset.
    delivering_ = payment;
    deliveringCredited_ = false;
    core_.rt.sched.send(kFrameReceiver, MsgBoughtCurrency{payment.product, double(payment.platinum)});
    // No screen credited it (none was open, or only one that leaves it to another): the host does.
    if (!deliveringCredited_) credit(payment);
    delivering_.reset();
}

bool PaymentBridge::creditDelivered(double amount) {
    if (!delivering_) return false;
    // Any credit a screen makes while a payment is delivered is that payment's: another amount would be
    // credited on top of the payment, which the bridge then credits as well.
    if (amount != double(delivering_->platinum))
        core_.rt.console.print(fmt::format("addPlatinumCoins: {} is not the {} platinum of payment {}; the payment's are credited",
                                           formatNumber(amount), delivering_->platinum, delivering_->txnId));
    if (deliveringCredited_) {
        core_.rt.console.print("addPlatinumCoins: payment " + delivering_->txnId + " is credited already; nothing added");
        return true;
    }
    // Set before credit(), so a further call made from within it adds nothing, and deliver() sees
    // that the host need not credit as well.
    deliveringCredited_ = true;
    credit(*delivering_);
    return true;
}

bool PaymentBridge::credit(const ProfileStore::Payment& payment) {
    const ProfileStore::Write w = core_.profile.creditPayment(payment);
    // A duplicate ends here with its own message and never reaches core_.write. The sum in
    // credited_ and currencyChanged() follow only a credit that core_.write accepts.
    if (w == ProfileStore::Write::Duplicate) {
        core_.rt.console.print("Payment " + payment.txnId + " was credited before; nothing added");
        return false;
    }
    if (!core_.write("payment " + payment.txnId, w)) return false;
    credited_ += payment.platinum;
    core_.currencyChanged();
    return true;
}

// ---- The offer wall --------------------------------------------------------------------------------

void PaymentBridge::showOfferWall() {
    auto& scene = core_.rt.scene;
    if (scene.alive(offerWall_)) return;
    const float s = float(env_.scale());
    HostPage page(core_.rt, s);
    offerWall_ = page.open("OfferWall", art::sprite_menu::box_large, env_.text("OFFER_WALL"));
    const ObjectId back = page.addButton(art::sprite_menu::btn_red, env_.text("OFFER_WALL_BACK"), {0, 80 * s}, "offerWallBack");
    core_.rt.sched.spawn(offerWallTask(this, back));
}

Task PaymentBridge::offerWallTask(PaymentBridge* self, ObjectId back) {
    int which = -1;
    // The same button goes in twice because the helper takes two objects. which is not read
    // afterwards: the page closes however the wait ends.
    co_await waitForRelease(back, back, &which);
    self->core_.rt.scene.destroy(self->offerWall_);
}

// ---- The facade ------------------------------------------------------------------------------------

bool ReferenceHost::buyRealItem(const std::string& group, int id) {
    // pack points into coins, a local list, so it is valid only during this call. It stays null
    // when no id matches, and buy() then reports the missing pack; the group is checked there too.
    const StoreItem* pack = nullptr;
    std::vector<StoreItem> coins = store_.items(int(ItemCategory::CURRENCY));
    for (const StoreItem& r : coins)
        if (r.id_ == id) pack = &r;
    return payments_.buy(pack, group, id);
}
void ReferenceHost::purchasedCoins() { log("purchasedCoins"); }
int ReferenceHost::hasAmazonStore() { return payments_.amazonStore() ? 1 : 0; }
void ReferenceHost::showOfferWall() {
    log("showOfferWall");
    payments_.showOfferWall();
}

}  // namespace kap
