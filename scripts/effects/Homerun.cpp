// Home-run tally: after each swing, the verdict drops in from above, the distance slides in, the bonuses
// of the swing drop into a row; then the distance and each bonus fly up to the score as the host adds
// them, and MsgContinueGame lets play go on.
#include <cmath>

#include "scripts/ui/Screen.h"

namespace kap {
namespace {

constexpr int kPriority = 148;

/// The verdict of a swing from how far beyond (negative) or short of the target the ball landed.
const char* resultKey(double fromTarget, int consecutiveHomeRuns) {
    if (fromTarget < 0 && consecutiveHomeRuns == 2) return "RESULT_SCREEN_YOURE_ON_FIRE";
    if (fromTarget < -100) return "RESULT_SCREEN_AMAZING_HOME_RUN";
    if (fromTarget < -50) return "RESULT_SCREEN_GREAT_HOME_RUN";
    if (fromTarget < 0) return "RESULT_SCREEN_HOME_RUN";
    if (fromTarget < 10) return "RESULT_SCREEN_SO_CLOSE";
    return "RESULT_SCREEN_NICE_TRY";
}

Task homerun(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    auto& sound = runtime.sound();
    const ObjectId root = args.object(0);

    const double fromTarget = host.getDistanceFromTarget();
    const int streak = host.numConsecutiveHomeRuns();
    const double distance = host.getFinalDistance();
    const std::vector<std::string> bonuses = host.getBonuses();
    const char* key = resultKey(fromTarget, streak);
    const bool amazing = std::string(key) == "RESULT_SCREEN_AMAZING_HOME_RUN";

    co_await waitForAction(actions.alphaBy(root, 1, 0.15, Ease::QuadOut));
    const ObjectId message = scene.create({}, root), distanceObj = scene.create({}, root), title = scene.create({}, root),
                   icons = scene.create({}, root);
    // Above the top edge by the same scaled length that its move adds back, so that it rests where the
    // distance line leaves it room at any scale.
    scene.setPosition(message, {W / 2, u(-64)});
    std::vector<ObjectId> bonusObjects;
    const float n = float(bonuses.size());
    for (size_t i = 0; i < bonuses.size(); ++i) {
        ObjectId b = scene.create({}, icons);
        scene.setPosition(b, {W / 2 - (n - 1) * u(32) + float(i) * u(64), u(-64)});
        bonusObjects.push_back(b);
    }

    const GraphicStyle style{.layer = Layer::HUD, .priority = kPriority};
    const GraphicId text = scene.addText(message, host.getLocalizedText(key), {.font = host.getMidSizeFont(), .scale = 0.85f * s}, style);
    const float h = scene.naturalSize(text).y;
    float ty = H / 2 + u(64) - h / 2 * s;
    if (amazing) ty -= h / 2 * s;  // the longest message rests higher
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(message, 0, ty, 0.5, Ease::BackOut));
    co_await sleepFor(0.3, root);

    const TextStyle description{.font = host.getDescriptionFont(), .scale = 0.7f * s};
    scene.addText(distanceObj, fillPlaceholders(host.getLocalizedText("RESULT_SCREEN_DISTANCE"), formatNumber(std::floor(distance))),
                  description, style);
    scene.setPosition(distanceObj, {u(-64), H / 2 + u(20)});
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(distanceObj, W / 2 + u(64), 0, 0.5, Ease::BackOut));
    co_await sleepFor(1.0, root);

    if (!bonuses.empty()) {
        const GraphicId titleText = scene.addText(title, host.getLocalizedText("BONUSES"), description, style);
        const float tw = scene.naturalSize(titleText).x;
        scene.setPosition(title, {W + tw * s, scene.position(distanceObj).y + u(40)});
        sound.play(art::sound::woosh2);
        // Longer on a bigger screen: the title crosses it at one speed in design units.
        const double titleSlideSeconds = 0.7 * s;
        co_await waitForAction(actions.moveBy(title, -W / 2 - tw * s, 0, titleSlideSeconds, Ease::BackOut));
        for (size_t i = 0; i < bonuses.size(); ++i) {
            // The frame is named by the host's data, so it is looked up by name.
            const GraphicId icon = scene.addFrame(bonusObjects[i], art::kp_icons::sheet, bonuses[i],
                                                  {.layer = Layer::HUD, .priority = kPriority, .scale = u.scale()});
            const float ih = scene.naturalSize(icon).y;
            sound.play(art::sound::woosh2);
            co_await waitForAction(actions.moveBy(bonusObjects[i], 0, scene.position(title).y + u(50) + ih * s, 0.5, Ease::BackOut));
        }
    }

    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(distanceObj, -W, -H, 0.6, Ease::BackIn));
    host.addDistanceToScore();
    sound.play(art::sound::collect_powerup);
    for (size_t i = 0; i < bonusObjects.size(); ++i) {
        sound.play(art::sound::woosh2);
        co_await waitForAction(actions.moveBy(bonusObjects[i], -W, -H, 0.6, Ease::BackIn));
        sound.play(art::sound::collect_powerup);
        host.applyBonus(int(i));
    }
    co_await sleepFor(1.0, root);
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(root, -W / 2, 0, 0.25, Ease::QuadIn));
    host.sendContinueGame();
}

}  // namespace

// The host's root for the tally sits at (0, 0), transparent; the tour gives one the same.
KAP_MODULE(Homerun,
           (ModuleSpec{.name = "Homerun", .args = {{"root", ArgKind::Object}}, .sampleObject = true, .sampleObjectHidden = true, .openingPictureFrame = 45}),
           homerun);

}  // namespace kap
