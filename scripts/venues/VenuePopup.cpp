// Venue popup: a venue's name, picture and description over the map, with what the venue allows:
// buying it (gold or platinum, with the currency row) while it still has to be bought, else playing
// it and, when its challenge is open, taking the challenge. Every button closes the popup first.
#include "scripts/module.h"
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

constexpr const char* kMapSheet = "xml_resources/sprite_map.xml";
constexpr const char* kCashSound = "audio/sfx/cash_register.wav";

bool isPlatinumVenue(const VenueInfo& v) { return v.platinumValue_ > 0; }

class VenuePopup final : public PopupFrame {
public:
    explicit VenuePopup(int venueId) : VenuePopup(game().getVenueInfo(venueId)) {}

private:
    explicit VenuePopup(VenueInfo venue) : PopupFrame(frameParams(venue)), venue_(std::move(venue)) {}

    static PopupParams frameParams(const VenueInfo& venue) {
        PopupParams p;
        p.rootTag = "VenuePopup";
        p.textTag = "VenuePopupText";
        p.fadedTag = "FadedBG";
        p.fadedLayer = Layer::HUD;
        p.base = 40;
        p.box.frame = "box_large";
        p.closeButton = PopupCloseButton::fromTop(3, float(game().menuScale()));
        p.tapOutside.present = true;  // priority 39: a tap on the box itself closes too
        p.closing = Closing::None;
        p.routineName = "VenuePopup";
        p.currencyRow = needsBuying(venue);
        p.currencyPriority = 38;
        return p;
    }

    void content() override {
        const AtlasFrame* box = rt().assets.frame(kMenuSheet, "box_large");
        const float boxW = box ? float(box->frameW) : 0, boxH = box ? float(box->frameH) : 0;

        if (needsBuying(venue_)) {
            addPicture(kMenuSheet, isPlatinumVenue(venue_) ? "coin_platinum" : "coin_gold", {45 * s, 55 * s}, s, 36);
            // The price digits are no key, so they come back from the lookup as they are.
            auto buy = addButton("btn_green", {90 * s, 55 * s}, 38, "buttonPurchase", formatNumber(effectivePrice(venue_)), s);
            buy->onTouchUp = [self = self<VenuePopup>()]() -> Task {
                const int id = self->venue_.id_;
                if (game().purchaseVenue(id)) {
                    rt().sound().play(kCashSound);
                    co_await self->hide();
                    game().setCurrentVenue(id);
                    game().showObjectiveSummary({});
                } else {
                    // Over this popup, which stays open beneath it, whatever the venue's currency.
                    game().showNoMoneyPrompt({});
                }
            };
        } else {
            if (venue_.challengeUnlocked_) {
                auto challenge = addButton("btn_yellow", {95 * s, 20 * s}, 38, "buttonPlay", "CHALLENGE", s);
                challenge->onTouchUp = [self = self<VenuePopup>()]() -> Task {
                    co_await self->hide();
                    game().setCurrentVenue(self->venue_.id_);
                    game().showChallengerPopup({});
                };
            }
            auto play = addButton("btn_green", {95 * s, 55 * s}, 37, "buttonPlay", "PLAY", s);
            play->onTouchUp = [self = self<VenuePopup>()]() -> Task {
                co_await self->hide();
                game().setCurrentVenue(self->venue_.id_);
                game().showObjectiveSummary({});
            };
        }

        // Title on the box's top edge; the description in the right half, the picture in the left.
        addText(text(venue_.name_), {0, -0.53f * boxH * s}, descriptionStyle(0.8f * s, 355 * s), 38);
        TextStyle description = descriptionStyle(0.45f * s, 150 * s);
        description.align = TextAlign::Left;
        addText(text(venue_.description_), {100 * s, -55 * s}, description, 38);
        addPicture(kMapSheet, venue_.pictureSprite_, {-boxW * s / 2 + 100 * s, 5 * s}, s, 38);
    }

    VenueInfo venue_;
};

Task venuePopupModule(Args args) {
    auto popup = std::make_shared<VenuePopup>(int(args.number(0, -1)));
    co_await popup->show();
}

}  // namespace

KAP_SCREEN_MODULE(VenuePopup, venuePopupModule);

}  // namespace kap
