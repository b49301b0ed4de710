#include "host/reference/payment.h"

#include <fmt/format.h>

#include <chrono>

#include "host/reference/reference_host.h"

namespace kap {

namespace {
constexpr const char* kMenuSheet = "xml_resources/sprite_menu.xml";
constexpr const char* kFont = "vorlan_font_description";
// In front of every screen's popup (the frontmost popups start at priority 10).
constexpr int kPagePriority = 3;
}  // namespace

// ---- Pages of the host's own ---------------------------------------------------------------------

ObjectId PaymentBridge::openPage(const char* tag, const char* box, const std::string& text) {
    auto& scene = core_.rt.scene;
    const float s = float(env_.scale()), W = float(core_.rt.width()), H = float(core_.rt.height());
    ObjectId page = scene.create(tag);
    scene.setPosition(page, {W / 2, H / 2});
    GraphicStyle cover;
    cover.layer = Layer::POPUP;
    cover.priority = kPagePriority;
    cover.alpha = 200;
    GraphicId fade = scene.addImage(page, "gfx/menu/bg/background", cover);
    const Vec2 size = scene.naturalSize(fade);
    if (size.x > 0 && size.y > 0) scene.setGraphicScale(fade, {W / size.x, H / size.y});
    scene.addZone(page, W, H, kPagePriority);  // nothing beneath is touched while the page is up
    GraphicStyle boxStyle;
    boxStyle.layer = Layer::POPUP;
    boxStyle.priority = kPagePriority - 1;
    boxStyle.scale = {s, s};
    scene.addFrame(page, kMenuSheet, box, boxStyle);
    TextStyle ts;
    ts.font = kFont;
    ts.scale = 0.5f * s;
    ts.wrapWidth = 320 * s;
    GraphicStyle textStyle;
    textStyle.layer = Layer::POPUP;
    textStyle.priority = kPagePriority - 2;
    textStyle.offset = {0, -30 * s};
    scene.addText(page, text, ts, textStyle);
    return page;
}

ObjectId PaymentBridge::addPageButton(ObjectId page, const char* frame, const std::string& label, Vec2 at, const char* tag) {
    auto& scene = core_.rt.scene;
    const float s = float(env_.scale());
    ObjectId b = scene.create(tag, page);
    scene.setPosition(b, at);
    GraphicStyle st;
    st.layer = Layer::POPUP;
    st.priority = kPagePriority - 2;
    st.scale = {s, s};
    GraphicId g = scene.addFrame(b, kMenuSheet, frame, st);
    TextStyle ts;
    ts.font = kFont;
    ts.scale = 0.5f * s;
    st.priority -= 1;
    st.scale = {1, 1};
    scene.addText(b, label, ts, st);
    const Vec2 size = scene.naturalSize(g);
    scene.addZone(b, size.x * s, size.y * s, kPagePriority - 2);
    return b;
}

namespace {
/// Waits for a release on one of two objects; 0 for the first, 1 for the second, -1 when both went.
Scheduler::WaitAwaiter waitForRelease(ObjectId a, ObjectId b, int* which) {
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
    ProfileStore::Payment payment{newTransactionId(), pack->name_, pack->stack_};
    openSheet(payment, formatDollars(itemPrice(*pack)));
    return true;
}

std::string PaymentBridge::newTransactionId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return fmt::format("sim-{}-{}", std::chrono::duration_cast<std::chrono::microseconds>(now).count(), ++serial_);
}

void PaymentBridge::openSheet(const ProfileStore::Payment& payment, const std::string& price) {
    core_.rt.sched.spawn(sheetTask(this, payment, price));
}

Task PaymentBridge::sheetTask(PaymentBridge* self, ProfileStore::Payment payment, std::string price) {
    const float s = float(self->env_.scale());
    const std::string question = fillPlaceholders(self->env_.text("PAYMENT_SHEET"), formatNumber(double(payment.platinum)), price);
    self->sheet_ = self->openPage("PaymentSheet", "box_medium", question);
    const ObjectId sheet = self->sheet_;
    ObjectId pay = self->addPageButton(sheet, "btn_green", self->env_.text("PAYMENT_CONFIRM"), {-60 * s, 40 * s}, "paymentConfirm");
    ObjectId cancel = self->addPageButton(sheet, "btn_red", self->env_.text("PAYMENT_CANCEL"), {60 * s, 40 * s}, "paymentCancel");
    Outcome outcome = std::exchange(self->next_, Outcome::Ask);
    if (outcome == Outcome::Ask) {
        int which = -1;
        co_await waitForRelease(pay, cancel, &which);
        outcome = which == 0 ? Outcome::Confirm : Outcome::Cancel;
    }
    co_await settle(self, std::move(payment), outcome);
}

Task PaymentBridge::settle(PaymentBridge* self, ProfileStore::Payment payment, Outcome outcome) {
    auto& scene = self->core_.rt.scene;
    const ObjectId sheet = self->sheet_;
    if (outcome == Outcome::Cancel) {
        self->core_.rt.console.print("Payment cancelled: nothing was charged");
        scene.destroy(sheet);
        co_return;
    }
    // The payment takes a short while, as a real one does; the sheet says so meanwhile.
    scene.destroy(scene.find("paymentConfirm"));
    scene.destroy(scene.find("paymentCancel"));
    for (GraphicId g : scene.graphics(sheet))
        if (const Graphic* gr = scene.graphic(g); gr && gr->text) scene.setText(g, self->env_.text("PAYMENT_PROCESSING"));
    co_await sleepFor(self->delay_, sheet);
    scene.destroy(sheet);
    if (outcome == Outcome::Fail) {
        self->core_.rt.console.print("Payment failed: nothing was charged");
        co_return;
    }
    self->complete(payment);
}

// ---- Crediting, exactly once ---------------------------------------------------------------------

void PaymentBridge::complete(const ProfileStore::Payment& payment) {
    core_.log(fmt::format("payment {} {} {}", payment.txnId, payment.product, payment.platinum));
    const ProfileStore::Write kept = core_.profile.recordPayment(payment);
    if (kept == ProfileStore::Write::Duplicate && core_.profile.paymentCredited(payment.txnId)) {
        core_.rt.console.print("Payment " + payment.txnId + " was reported again; it was credited before, nothing added");
        return;
    }
    core_.write("payment " + payment.txnId, kept);
    deliver(payment);
}

void PaymentBridge::redeliver() {
    for (const ProfileStore::Payment& p : core_.profile.uncreditedPayments()) {
        core_.rt.console.print(fmt::format("Payment {} of {} platinum was not credited yet; crediting it now", p.txnId, p.platinum));
        deliver(p);
    }
}

void PaymentBridge::deliver(const ProfileStore::Payment& payment) {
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
    deliveringCredited_ = true;
    credit(*delivering_);
    return true;
}

bool PaymentBridge::credit(const ProfileStore::Payment& payment) {
    const ProfileStore::Write w = core_.profile.creditPayment(payment);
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
    offerWall_ = openPage("OfferWall", "box_large", env_.text("OFFER_WALL"));
    ObjectId back = addPageButton(offerWall_, "btn_red", env_.text("OFFER_WALL_BACK"), {0, 80 * s}, "offerWallBack");
    core_.rt.sched.spawn(offerWallTask(this, back));
}

Task PaymentBridge::offerWallTask(PaymentBridge* self, ObjectId back) {
    int which = -1;
    co_await waitForRelease(back, back, &which);
    self->core_.rt.scene.destroy(self->offerWall_);
}

// ---- The facade ------------------------------------------------------------------------------------

bool ReferenceHost::buyRealItem(const std::string& group, int id) {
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
