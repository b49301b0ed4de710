// Challenge message: after each turn of a challenge, whose result it is, the turn's score line and its
// bonuses; the score and bonuses fly to that side's score as the host adds them (or are added where they
// stand when the turn scored nothing), then a scoreboard with both batters' heads and totals slides
// through. Play waits for MsgContinueGame.
#include <cmath>
#include <string>

#include "scripts/ui/Screen.h"

namespace kap {
namespace {

constexpr int kPriority = 148, kBoardPriority = 149;
constexpr int kTrophyVenue = 2;

struct ScoreLine {
    double r;          // the turn's score
    std::string text;  // the localized line
    bool flies;        // the score and bonuses fly to the scoreboard
};

ScoreLine scoreLine(GameHost& host, int venue) {
    const double distance = std::floor(host.getFinalDistance());
    auto line = [&](const char* key, double n) { return fillPlaceholders(host.getLocalizedText(key), formatNumber(n)); };
    switch (venue) {
        case 1: {
            const double r = host.getRoundScore();
            return {r, line("RESULTS_HOTDOG", std::floor(r)), std::floor(r) != 0};
        }
        case kTrophyVenue: {
            const double r = host.getRoundScore();
            if (r == 1) return {r, line("RESULT_TROPHY", r), true};
            return {r, line("RESULT_SCREEN_DISTANCE", distance), false};
        }
        case 3: {
            const double r = host.getRoundScore();
            return {r, line("RESULT_COINS", std::floor(r)), std::floor(r) != 0};
        }
        default: {
            const double r = host.getFinalDistance();
            return {r, line("RESULT_SCREEN_DISTANCE", distance), std::floor(r) != 0};
        }
    }
}

Task challengeMessage(ScreenContext ctx, Args args) {
    auto& [runtime, host, s, W, H, u] = ctx;
    auto& scene = runtime.scene;
    auto& actions = runtime.actions;
    auto& sound = runtime.sound();
    const ObjectId root = args.object(0);

    co_await sleepFor(1.0, root);
    const int venue = host.getLevelId();
    const ScoreLine score = scoreLine(host, venue);
    const bool players = host.playersTurn();
    const std::vector<std::string> bonuses = host.getBonuses();
    const bool bonusesCount = venue != kTrophyVenue;

    co_await waitForAction(actions.alphaBy(root, 1, 0.15, Ease::QuadOut));
    const ObjectId heading = scene.create({}, root), line = scene.create({}, root), title = scene.create({}, root),
                   icons = scene.create({}, root), board = scene.create({}, root);
    // Above the top edge by the same scaled length that its move adds back, so that it rests above the
    // score line at any scale.
    scene.setPosition(heading, {W / 2, u(-64)});
    std::vector<ObjectId> bonusObjects;
    const float n = float(bonuses.size());
    for (size_t i = 0; i < bonuses.size(); ++i) {
        ObjectId b = scene.create({}, icons);
        scene.setPosition(b, {W / 2 - (n - 1) * u(32) + float(i) * u(64), u(-64)});
        bonusObjects.push_back(b);
    }

    const GraphicStyle style{.layer = Layer::HUD, .priority = kPriority};
    const GraphicId headingText = scene.addText(heading, host.getLocalizedText(players ? "YOUR_RESULTS" : "CHALLENGER_RESULTS"),
                                                {.font = host.getMidSizeFont(), .scale = 0.85f * s}, style);
    const float h = scene.naturalSize(headingText).y;
    co_await waitForAction(actions.moveBy(heading, 0, H / 2 + u(64) - h * s / 2, 0.5, Ease::BackOut));
    co_await sleepFor(0.3, root);

    const TextStyle description{.font = host.getDescriptionFont(), .scale = 0.7f * s};
    scene.addText(line, score.text, description, style);
    scene.setPosition(line, {-W / 2, H / 2 + u(20)});
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(line, W, 0, 0.5, Ease::BackOut));
    if (!score.flies) {
        if (std::floor(score.r) > 0) sound.play(art::sound::collect_powerup);
        host.addDistanceToScore();
    }

    if (!bonuses.empty()) {
        const GraphicId titleText = scene.addText(title, host.getLocalizedText("BONUSES"), description, style);
        const float tw = scene.naturalSize(titleText).x;
        scene.setPosition(title, {W + tw * s, scene.position(line).y + u(40)});
        sound.play(art::sound::woosh2);
        // Longer on a bigger screen: the title crosses it at one speed in design units.
        co_await waitForAction(actions.moveBy(title, -W / 2 - tw * s, 0, 0.7 * s, Ease::BackOut));
        for (size_t i = 0; i < bonuses.size(); ++i) {
            // The frame is named by the host's data, so it is looked up by name.
            const GraphicId icon = scene.addFrame(bonusObjects[i], art::kp_icons::sheet, bonuses[i], {.layer = Layer::HUD, .priority = kPriority, .scale = u.scale()});
            const float bh = scene.naturalSize(icon).y;
            sound.play(art::sound::woosh2);
            co_await waitForAction(actions.moveBy(bonusObjects[i], 0, scene.position(title).y + u(50) + bh * s, 0.5, Ease::BackOut));
            if (bonusesCount && !score.flies) host.applyBonus(int(i));
        }
    }
    co_await sleepFor(0.7, root);

    if (score.flies) {
        // To the player's score at the top left, the challenger's at the bottom left.
        const float dy = players ? -H : H;
        sound.play(art::sound::woosh2);
        co_await waitForAction(actions.moveBy(line, -W, dy, 0.6, Ease::BackIn));
        host.addDistanceToScore();
        sound.play(art::sound::collect_powerup);
        for (size_t i = 0; i < bonusObjects.size(); ++i) {
            sound.play(art::sound::woosh2);
            co_await waitForAction(actions.moveBy(bonusObjects[i], -W, dy, 0.6, Ease::BackIn));
            sound.play(art::sound::collect_powerup);
            if (bonusesCount) host.applyBonus(int(i));
        }
    }
    co_await sleepFor(0.7, root);

    addFrame(board, art::sprite_menu::box_medium, {.layer = Layer::HUD, .priority = kBoardPriority, .scale = {0.8f * s, 1.2f * s}});
    addFrame(board, host.getSelectedCharacter() == 1 ? art::sprite_menu::head_sam : art::sprite_menu::head_kapwin,
                   {.layer = Layer::HUD, .priority = kPriority, .scale = u.scale(0.9f), .offset = u(-80, -30)});
    // The head is named by the venue, so it is looked up by name.
    scene.addFrame(board, art::sprite_menu::sheet, "head_challenger_0" + std::to_string(venue),
                   {.layer = Layer::HUD, .priority = kPriority, .scale = u.scale(0.9f), .offset = u(80, -30)});
    scene.addText(board, host.getLocalizedText("VS"), {.font = host.getDescriptionFont(), .scale = s}, style);
    scene.addText(board, formatNumber(host.getScore()), {.font = host.getMidSizeFont(), .scale = 0.45f * s},
                  {.layer = Layer::HUD, .priority = kPriority, .offset = u(-80, 20)});
    scene.addText(board, formatNumber(host.getScore(false)), {.font = host.getMidSizeFont_red(), .scale = 0.45f * s},
                  {.layer = Layer::HUD, .priority = kPriority, .offset = u(80, 20)});
    scene.setPosition(board, {1.5f * W, H / 2});

    sound.play(art::sound::woosh2);
    const ActionId slide = actions.moveBy(root, -W, 0, 0.5, Ease::BackOut);
    sound.play(art::sound::woosh2);
    co_await waitForAction(slide);
    co_await sleepFor(1.0, root);
    sound.play(art::sound::woosh2);
    co_await waitForAction(actions.moveBy(board, -W, 0, 0.5, Ease::QuadIn));
    scene.destroy(board);
    host.sendContinueGame();
}

}  // namespace

// The host's object for the message sits at (0, 0) at alpha 0; the tour gives one the same.
KAP_MODULE(ChallengeMessage,
           (ModuleSpec{.name = "ChallengeMessage", .args = {{"root", ArgKind::Object}}, .sampleObject = true, .sampleObjectHidden = true, .openingPictureFrame = 90}),
           challengeMessage);

}  // namespace kap
