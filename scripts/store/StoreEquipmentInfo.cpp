// Equipment info popup: an item's name and description on the store's info image; only its close
// button closes it.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class StoreEquipmentInfo final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "StoreEquipmentInfo", .openedBy = {"showEquipmentInfo"},
                .args = {{"nameKey", ArgKind::Text, std::string()}, {"descriptionKey", ArgKind::Text, std::string()}},
                .sample = {std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")},
                .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    explicit StoreEquipmentInfo(const Args& args) : PopupFrame(look()), name_(args.text(0)), description_(args.text(1)) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("StoreEquipmentInfo", 20);
        l.faded = "FadedBG_p";
        l.box.image = art::image::menu_store_info_popup;
        l.close = PopupClose::fromTop(10);
        l.close.priority = 15;
        // Touches reach the screen beneath while it opens.
        l.swallow = {PopupSwallow::When::AfterOpening, 16};
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        addText(text(name_), u(10, -30), descriptionStyle(0.7f * s, u(355)));
        TextStyle description = descriptionStyle(0.5f * s, u(335));
        description.align = TextAlign::Left;
        addText(text(description_), u(10, 10), description);
    }

    std::string name_, description_;
};

}  // namespace

KAP_SCREEN(StoreEquipmentInfo);

}  // namespace kap
