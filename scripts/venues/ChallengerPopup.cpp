// Challenger popup: a venue's challenger (picture, title, description) with Accept and Decline. Accept asks
// the host to start the challenge and leaves the popup for the host to take down; Decline closes it and,
// when it was opened during play, resumes play.
#include <array>

#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

struct ChallengerTexts {
    const char* title;
    const char* description;
};
constexpr std::array<ChallengerTexts, 5> kTexts{{{"CHALLENGER_TITLE_SF", "CHALLENGER_DESC_SF"},
                                                 {"CHALLENGER_TITLE_CH", "CHALLENGER_DESC_CH"},
                                                 {"CHALLENGER_TITLE_AT", "CHALLENGER_DESC_AT"},
                                                 {"CHALLENGER_TITLE_LA", "CHALLENGER_DESC_LA"},
                                                 {"CHALLENGER_TITLE_NY", "CHALLENGER_DESC_NY"}}};

class ChallengerPopup final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "ChallengerPopup", .openedBy = {"showChallengerPopup"},
                .args = {{"venueId", ArgKind::Number, 0.0}, {"inPlay", ArgKind::Number, 0.0}}, .sample = {3.0, 0.0}, .popup = true,
                .closedBy = CloseControl::tag("buttonDecline")};
    }
    explicit ChallengerPopup(const Args& args)
        : PopupFrame(look()), venue_(int(args.number(0))), inPlay_(args.number(1) == 1) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("ChallengerPopup", 40, Layer::HUD);
        l.box.frame = art::sprite_menu::challenge_popup;
        l.box.priority = 40;
        l.swallow = {PopupSwallow::When::AfterOpening, 40};
        l.closing = closings::fadeThenShrink;
        return l;
    }

    void content() override {
        // Play stops under the popup at once; Decline lets it go on.
        if (inPlay_) host.pauseGame();
        // Another venue has no challenger: it is shown with the first one's texts and its own picture path.
        const ChallengerTexts& keys = venue_ >= 0 && size_t(venue_) < kTexts.size() ? kTexts[size_t(venue_)] : kTexts[0];
        const Vec2 box = frameSize(art::sprite_menu::challenge_popup);
        runtime.scene.addImage(root(), "gfx/menu/character/challenger_0" + std::to_string(venue_),
                               {.layer = Layer::POPUP, .priority = 39, .scale = u.scale(), .offset = {-box.x * s / 2 + u(15), 0}});

        auto accept = addButton(art::sprite_menu::btn_green, u(-30, 95), "buttonAccept", "ACCEPT");
        accept->onTap([self = self<ChallengerPopup>()] { self->host.startChallenge(); });
        auto decline = addButton(art::sprite_menu::btn_red, u(100, 95), "buttonDecline", "DECLINE");
        decline->onTouchUp = wayOut([this] {
            if (inPlay_) host.resumeGame();
        });

        addText(text(keys.title), u(0, -110), descriptionStyle(0.6f * s, u(355)));
        TextStyle description = descriptionStyle(0.5f * s, u(270));
        description.align = TextAlign::Left;
        addText(text(keys.description), u(40, -70), description);
    }

    int venue_;
    bool inPlay_;
};

}  // namespace

KAP_SCREEN(ChallengerPopup);

}  // namespace kap
