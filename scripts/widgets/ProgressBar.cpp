/*
 * Builds a two-image bar and shows progress by changing only the clip of the fill image, never its
 * scale. `create` leaves the fill clipped to nothing, `setPercent` widens that clip step by step,
 * and `setText` lays a label at the same offset as the images.
 */
#include "scripts/widgets/ProgressBar.h"


namespace kap {

std::shared_ptr<ProgressBar> ProgressBar::create(const ScreenContext& ctx, const std::string& baseTexture, const std::string& fillTexture,
                                                 Layer layer, int priority, ObjectId parent,
                                                 float xPos, float yPos) {
    auto bar = std::make_shared<ProgressBar>(ctx);
    auto& scene = ctx.runtime.scene;
    bar->layer = layer;
    bar->priority = priority;
    bar->offset_ = {xPos, yPos};
    bar->gameobject = scene.create({}, parent);
    scene.setPosition(bar->gameobject, {xPos, yPos});

    GraphicStyle st;
    st.layer = bar->layer;
    st.scale = ctx.u.scale();
    st.offset = bar->offset_;
    st.priority = priority - 1;
    bar->base = scene.addImage(bar->gameobject, baseTexture, st);
    bar->barWidth = scene.naturalSize(bar->base).x;

    st.priority = priority - 2;
    bar->fill = scene.addImage(bar->gameobject, fillTexture, st);
    // Clip sizes are in unscaled image pixels, so a zero width at full height starts the bar
    // empty.
    scene.setClip(bar->fill, Rect{0, 0, 0, scene.naturalSize(bar->fill).y});
    return bar;
}

// Let one call finish before starting the next on the same bar, since both would write the same
// clip.
Task ProgressBar::setPercent(double pct, double stepSeconds) {
    auto& scene = ctx_.runtime.scene;
    // A negative or NaN share empties the bar rather than leaving the old fill showing.
    const double fillWidth = pct > 0 ? barWidth * pct : 0;
    const float fillHeight = scene.naturalSize(fill).y;
    // Always from 0: a call with 0 empties the bar after one step.
    for (int n = 0; n <= fillWidth; ++n) {
        // Only whole pixels are shown: a 200-pixel base at 0.333 gives 66.6, so the fill stops at
        // 66 after 67 steps.
        scene.setClip(fill, Rect{0, 0, float(n), fillHeight});
        if (stepSeconds != 0) co_await sleepFor(stepSeconds, gameobject);
    }
}

void ProgressBar::setText(const std::string& text) {
    TextStyle ts;
    ts.font = "vorlan_font_description";
    ts.scale = 0.4f * ctx_.s;
    ts.align = TextAlign::Centre;
    GraphicStyle st;
    st.layer = layer;
    // Keeps the label clear of the base at `priority - 1` and the fill at `priority - 2`.
    st.priority = priority - 4;
    st.offset = offset_;
    ctx_.runtime.scene.addText(gameobject, text, ts, st);
}

}  // namespace kap
