// Power-up info popup: one power-up's picture, name, description and how many the player owns (before
// play) or has active (during play). A tap anywhere, or on its close button, closes it.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class PowerUpItemInfo final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "PowerUpItemInfo",
                .openedBy = {"showPowerUpInfo"},
                .args = {{"name", ArgKind::Text, std::string()},
                         {"description", ArgKind::Text, std::string()},
                         {"count", ArgKind::Number, 0.0},
                         {"sheet", ArgKind::Text, std::string()},
                         {"frame", ArgKind::Text, std::string()},
                         {"inGame", ArgKind::Number, 0.0}},
                .sample = {std::string("POWER_UP_MAGNET"), std::string("POWER_UP_MAGNET_DESC"), 2.0,
                           std::string("xml_resources/kp_icons.xml"), std::string("powerup_magnet"), 0.0},
                .popup = true, .closedBy = CloseControl::besideTheBox()};
    }
    explicit PowerUpItemInfo(const Args& a)
        : PopupFrame(look()), name_(a.text(0)), description_(a.text(1)), count_(a.number(2)), sheet_(a.text(3)),
          frame_(a.text(4)), inGame_(a.number(5) == 1) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("PowerUpItemInfo", 40);
        l.faded = "FadedBG_p";
        l.box.frame = art::sprite_menu::box_medium;
        l.close = PopupClose::fromTop(10, 1.0f);
        l.tapOutside = PopupTapOutside{};  // priority 39: a tap anywhere that misses the close button closes
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        auto& scene = runtime.scene;
        const float boxLeft = -frameSize(art::sprite_menu::box_medium).x * s / 2;
        auto style = [&](float scale, TextAlign align, float wrap) {
            return TextStyle{.font = "vorlan_font_description", .scale = scale * s, .align = align, .wrapWidth = u(wrap)};
        };
        // All on the text object, so that they fade with it.
        scene.addFrame(textObject(), sheet_, frame_,
                       {.layer = Layer::POPUP, .priority = 38, .scale = u.scale(0.7f), .offset = {boxLeft + u(20), u(-10)}, .anchor = {0, 0.5f}});
        addText(text(name_), u(25, -37), style(0.7f, TextAlign::Centre, 300));
        addText(text(description_), u(25, -5), style(0.5f, TextAlign::Centre, 250));
        scene.addText(textObject(), text(inGame_ ? "ACTIVE" : "OWNED") + formatNumber(count_), style(0.45f, TextAlign::Left, 100),
                      {.layer = Layer::POPUP, .priority = 38, .offset = {boxLeft + u(20), u(30)}, .anchor = {0, 0.5f}});
    }

    std::string name_, description_;
    double count_;
    std::string sheet_, frame_;
    bool inGame_;
};

}  // namespace

KAP_SCREEN(PowerUpItemInfo);

}  // namespace kap
