// Item info popup: an information text and an upgrade text on a large box, with no darkening; its zone
// lies behind every other, so the screen beneath stays usable. Only its close button closes it.
#include "scripts/widgets/PopupFrame.h"

namespace kap {
namespace {

class StoreItemInfo final : public PopupFrame {
public:
    static ModuleSpec spec() {
        return {.name = "StoreItemInfo", .openedBy = {"showStoreItemInfo"},
                .args = {{"infoKey", ArgKind::Text, std::string()}, {"upgradeKey", ArgKind::Text, std::string()}},
                .sample = {std::string("ITEM_BAT_2"), std::string("ITEM_BAT_2_DESC")},
                .popup = true, .closedBy = CloseControl::frame(art::sprite_menu::btn_close.name)};
    }
    explicit StoreItemInfo(const Args& args) : PopupFrame(look()), info_(args.text(0)), upgrade_(args.text(1)) {}

private:
    static PopupLook look() {
        PopupLook l = looks::panel("StoreItemInfo", 50);
        l.faded.clear();  // the screen beneath stays fully visible
        l.box.frame = art::sprite_menu::box_large;
        l.box.priority = 50;
        l.close = PopupClose::fromTop(10);
        l.close.priority = 48;
        // Behind every other zone: it takes only touches no other zone takes.
        l.swallow = {PopupSwallow::When::AfterOpening, 400};
        l.closing = closings::fadeAndShrink;
        return l;
    }

    void content() override {
        addText(text(info_), u(0, -55), descriptionStyle(0.4f * s, u(355)));
        TextStyle upgrade = descriptionStyle(0.4f * s, u(335));
        upgrade.align = TextAlign::Left;
        addText(text(upgrade_), u(10, -18), upgrade);
    }

    std::string info_, upgrade_;
};

}  // namespace

KAP_SCREEN(StoreItemInfo);

}  // namespace kap
