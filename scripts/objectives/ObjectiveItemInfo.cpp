// Objective item info: one objective's name, progress, description and reward in a modal popup; a tap
// anywhere closes it. It neither resumes play nor sends a message.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class ObjectiveItemInfo final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "ObjectiveItemInfo",
                .openedBy = {"showObjectiveInfo"},
                .args = {{"nameText", ArgKind::Text, std::string()},
                         {"descText", ArgKind::Text, std::string()},
                         {"rewardType", ArgKind::Number, 0.0},
                         {"rewardValue", ArgKind::Number, 0.0},
                         {"progressText", ArgKind::Text, std::string()}},
                .sample = {std::string("Hit 3 balls farther than 250 feet"), std::string("Hit 3 balls farther than 250 feet"), 0.0, 250.0,
                           std::string("1 / 3")},
                .popup = true, .closedBy = CloseControl::besideTheBox()};
    }
    explicit ObjectiveItemInfo(const Args& a)
        : PopupFrame(&look), name_(a.text(0)), description_(a.text(1)), platinum_(a.number(2) != 0), reward_(a.number(3)),
          progress_(a.text(4)) {}

private:
    static PopupLook look(const ScreenContext& ctx) {
        PopupLook l = looks::panel("ObjectiveItemInfo", 40);
        l.faded = "FadedBG_p";
        l.box.frame = art::sprite_menu::box_large;
        l.close = PopupClose::at(ctx.u(-175, -frameSize(art::sprite_menu::box_large).y / 2 + 10));
        l.swallow.when = PopupSwallow::When::ReEnabledAfterOpening;
        l.tapOutside = PopupTapOutside{};  // priority 39: a tap anywhere closes
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        auto style = [&](float scale, TextAlign align, float wrap) {
            return TextStyle{.font = "vorlan_font_description", .scale = scale * s, .align = align, .wrapWidth = u(wrap)};
        };
        addText(text(name_), u(0, -55), style(0.7f, TextAlign::Centre, 350));
        addText(progress_, u(0, 0), style(0.5f, TextAlign::Centre, 335));
        // Left-aligned in a box 260 wide centred at −30: its left edge at −160.
        runtime.scene.addText(textObject(), text(description_), style(0.5f, TextAlign::Left, 260),
                           {.layer = Layer::POPUP, .priority = 38, .offset = u(-30 - 130, 48), .anchor = {0, 0.5f}});
        // Right-aligned in a box 335 wide centred at −30: it ends just left of the coin.
        runtime.scene.addText(textObject(), formatNumber(reward_), style(0.5f, TextAlign::Right, 335),
                           {.layer = Layer::POPUP, .priority = 38, .offset = u(-30 + 167.5f, 49), .anchor = {1, 0.5f}});
        addPicture(platinum_ ? art::sprite_menu::coin_platinum : art::sprite_menu::coin_gold, u(153, 48), 0.7f * s, 38);
    }

    std::string name_, description_;
    bool platinum_;
    double reward_;
    std::string progress_;
};

}  // namespace

KAP_SCREEN(ObjectiveItemInfo);

}  // namespace kap
