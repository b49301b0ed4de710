#pragma once
// Horizontal bar whose fill image grows from the left, one image pixel per step.
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "scripts/ui/Context.h"

namespace kap {

class ProgressBar {
public:
    /// `new` of the bar: the base and fill images at the offset (xPos, yPos) inside an object that
    /// itself stands at (xPos, yPos) on `parent`, so the bar's centre lies at twice that offset.
    static std::shared_ptr<ProgressBar> create(const ScreenContext& ctx, const std::string& baseTexture, const std::string& fillTexture,
                                               Layer layer = Layer::HUD, int priority = 50,
                                               ObjectId parent = {}, float xPos = 0, float yPos = 0);

    static constexpr double kDefaultStepSeconds = 0.01;

    /// Refills from 0 up to `pct` of the base width (more than 1 runs past its end), one pixel per
    /// step, waiting `stepSeconds` between steps in the caller's task; 0 fills at once.
    Task setPercent(double pct, double stepSeconds = kDefaultStepSeconds);
    /// Adds a label over the bar; each call adds one more.
    void setText(const std::string& text);

    Layer layer = Layer::HUD;
    int priority = 50;
    ObjectId gameobject;
    GraphicId base, fill;
    float barWidth = 0;  // the base image's own width, unscaled

    explicit ProgressBar(const ScreenContext& ctx) : ctx_(ctx) {}

private:
    ScreenContext ctx_;
    Vec2 offset_;
};

using ProgressBarPtr = std::shared_ptr<ProgressBar>;

}  // namespace kap
