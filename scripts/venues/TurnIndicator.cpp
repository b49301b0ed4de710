// Turn indicator: in a challenge, a banner drops in saying whose turn begins; on the player's turn it
// goes back up, on the challenger's it stays (the host takes it down). Play waits for MsgContinueGame.
#include "scripts/ui/Screen.h"

namespace kap {
namespace {

Task turnIndicator(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    auto& sound = runtime.sound();
    const ObjectId banner = args.object(0);
    const bool players = host.playersTurn();

    scene.setPosition(banner, {W / 2, -64});  // pixels: just above the top edge at any scale
    const GraphicId text = scene.addText(banner, host.getLocalizedText(players ? "PLAYERS_TURN" : "CHALLENGERS_TURN"),
                                         {.font = host.getMidSizeFont(), .scale = 0.75f * s}, {.layer = Layer::HUD, .priority = 150});
    const float h = scene.naturalSize(text).y;
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(banner, 0, (H + h) / 2, 0.5, Ease::BackOut));
    co_await sleepFor(0.5, banner);
    if (players) {
        co_await waitForAction(actions.moveBy(banner, 0, -H / 2, 0.5, Ease::BackIn));
        sound.play(art::sound::woosh2);
    }
    host.sendContinueGame();
}

}  // namespace

KAP_MODULE(TurnIndicator,
           (ModuleSpec{.name = "TurnIndicator", .args = {{"banner", ArgKind::Object}}, .sampleObject = true, .openingPictureFrame = 20}),
           turnIndicator);

}  // namespace kap
