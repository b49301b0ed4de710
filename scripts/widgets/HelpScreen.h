#pragma once
// One full-screen help page: a picture chosen by a help id over a darkened background, with a Continue
// button near the bottom-right corner. Callers that start something after the page put it in `onClose`.
#include <functional>
#include <memory>
#include <string>

#include "scripts/widgets/PopupFrame.h"

namespace kap {

class HelpScreen final : public PopupFrame {
public:
    /// The record of one loading screen. Each loader gets its own, and `show` clears the handler, so a
    /// screen that sets no handler never runs one that another screen set.
    static std::shared_ptr<HelpScreen> load() { return std::make_shared<HelpScreen>(); }
    HelpScreen();

    /// Builds the page for `tutorialId` ("gfx/help/" + id) and starts its unfold; returns at once.
    void show(const std::string& tutorialId, bool animateClosing = false);
    /// Removes the page (folding it when `doAnimate`), then calls `onClose` when it is set.
    Task hide() override { return close(doAnimate); }

    /// Whether hide plays the closing animation; set by every show.
    bool doAnimate = false;
    /// Filled by the caller after show; called once the page is gone. It runs in the Continue
    /// button's task, so it may wait.
    std::function<Task()> onClose;

private:
    Task show() override;  // started by name: the page of the module's help id
    void content() override;
    Task closed() override;

    std::string tutorialId_;
};

}  // namespace kap
