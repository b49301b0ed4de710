// Venue popup: a venue's name, picture and description over the map, with what the venue allows:
// buying it (gold or platinum, with the currency row) while it still has to be bought, else playing
// it and, when its challenge is open, taking the challenge. Every button closes the popup first.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

bool isPlatinumVenue(const VenueInfo& v) { return v.platinumValue_ > 0; }

class VenuePopup final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "VenuePopup", .openedBy = {"showVenuePopup"}, .args = {{"venueId", ArgKind::Number, -1.0}},
                .sample = {0.0}, .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    // The look depends on the venue, read before the base (and so the screen's host) exists: game() here.
    explicit VenuePopup(const Args& args) : VenuePopup(game().getVenueInfo(int(args.number(0)))) {}

private:
    explicit VenuePopup(VenueInfo venue) : PopupFrame(look(venue)), venue_(std::move(venue)) {}

    static PopupLook look(const VenueInfo& venue) {
        PopupLook l = looks::panel("VenuePopup", 40, Layer::HUD);
        l.box.frame = art::sprite_menu::box_large;
        l.close = PopupClose::fromTop(3);
        l.tapOutside = PopupTapOutside{};  // priority 39: a tap on the box itself closes too
        l.routine = "VenuePopup";
        l.currencyRow = needsBuying(venue);
        l.currencyPriority = 38;
        return l;
    }

    void content() override {
        const Vec2 box = frameSize(art::sprite_menu::box_large);

        if (needsBuying(venue_)) {
            auto buy = priceButton(isPlatinumVenue(venue_), effectivePrice(venue_), u(90, 55), "buttonPurchase");
            buy->onTouchUp = [self = self<VenuePopup>()]() -> Task { co_await self->buy(); };
        } else {
            if (venue_.challengeUnlocked_) {
                auto challenge = addButton(art::sprite_menu::btn_yellow, u(95, 20), "buttonPlay", "CHALLENGE");
                challenge->onTouchUp = [self = self<VenuePopup>()]() -> Task {
                    co_await self->hide();
                    self->host.setCurrentVenue(self->venue_.id_);
                    self->host.showChallengerPopup({});
                };
            }
            auto play = addButton(art::sprite_menu::btn_green, u(95, 55), "buttonPlay", "PLAY", 37);
            play->onTouchUp = [self = self<VenuePopup>()]() -> Task {
                co_await self->hide();
                self->host.setCurrentVenue(self->venue_.id_);
                self->host.showObjectiveSummary({});
            };
        }

        // Title on the box's top edge; the description in the right half, the picture in the left.
        addText(text(venue_.name_), {0, -0.53f * box.y * s}, descriptionStyle(0.8f * s, u(355)));
        TextStyle description = descriptionStyle(0.45f * s, u(150));
        description.align = TextAlign::Left;
        addText(text(venue_.description_), u(100, -55), description);
        // The picture is named by the venue's data, so it is looked up by name.
        addPicture({art::sprite_map::sheet, venue_.pictureSprite_.c_str()}, {-box.x * s / 2 + u(100), u(5)}, s, 38);
    }

    Task buy() {
        const int id = venue_.id_;
        if (host.purchaseVenue(id)) {
            runtime.sound().play(art::sound::cash_register);
            co_await hide();
            host.setCurrentVenue(id);
            host.showObjectiveSummary({});
        } else {
            // Over this popup, which stays open beneath it, whatever the venue's currency.
            host.showNoMoneyPrompt({});
        }
    }

    VenueInfo venue_;
};

}  // namespace

KAP_SCREEN(VenuePopup);

}  // namespace kap
