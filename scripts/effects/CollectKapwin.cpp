// Letter banner: a thin banner drops from the top with the six letters of the hero's name, the collected
// ones fully drawn and the others faded to half, stays a moment and goes up again; then MsgContinueGame
// lets play go on.
#include <algorithm>

#include "scripts/ui/Screen.h"

namespace kap {
namespace {

namespace icons = art::kp_icons;

struct Letter {
    const char* text;
    art::Frame frame;
};
constexpr Letter kLetters[] = {{"K", icons::letter_k}, {"A", icons::letter_a}, {"P", icons::letter_p},
                               {"W", icons::letter_w}, {"I", icons::letter_i}, {"N", icons::letter_n}};

Task collectKapwin(ScreenContext ctx, Args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    const ObjectId banner = scene.create("NotificationMessage");
    scene.setPosition(banner, {W / 2, u(-64)});
    const GraphicId box = addFrame(banner, art::sprite_menu::box_thin, {.layer = Layer::HUD, .priority = 50, .scale = {s, 1.5f * s}});
    const float boxW = scene.naturalSize(box).x * s;
    const std::vector<std::string> collected = host.getLettersCollected();
    for (int i = 0; i < 6; ++i) {
        const ObjectId letter = scene.create({}, banner);
        scene.setPosition(letter, {-boxW / 2 + u(90) + float(i) * u(35), 0});
        addFrame(letter, kLetters[i].frame, {.layer = Layer::HUD, .priority = 49, .scale = u.scale(0.5f)});
        const bool have = std::find(collected.begin(), collected.end(), kLetters[i].text) != collected.end();
        scene.setAlpha(letter, have ? 1.0f : 0.5f);
    }
    co_await waitForAction(actions.moveBy(banner, 0, u(90), 0.5, Ease::BackOut));
    co_await sleepFor(1.5, banner);
    co_await waitForAction(actions.moveBy(banner, 0, u(-100), 0.5, Ease::BackIn));
    scene.destroy(banner);
    host.sendContinueGame();
}

}  // namespace

// The host gives an object it does not expect back; the banner is the screen's own.
KAP_MODULE(CollectKapwin, (ModuleSpec{.name = "CollectKapwin", .args = {{"object", ArgKind::Object}}, .sampleObject = true}),
           collectKapwin);

}  // namespace kap
