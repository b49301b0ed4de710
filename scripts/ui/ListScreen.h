#pragma once
// The shape the two before-play summaries share: a full-screen list that scrolls under the finger over a
// darkened, touch-swallowing background, with its buttons on a static layer that does not scroll, a fade
// over the bottom of the list, a slide in from the left and out to the left.
//
//   45   faded background "FadedBG" (HUD, alpha 200) with its full-screen zone
//   44   the swipe list's zone (W − 70 units wide) and a title; the root, tagged by the screen, carries
//        the title and the rows and is moved by the swipe list
//   43   the rows (their checkboxes and buttons at 41, in front of the swipe zone)
//   36   gradient "gradientObj" over the bottom 75 units, in front of the rows
//   35   static layer "StaticObjLayer": close button top-left, continue button bottom-right
#include <functional>
#include <memory>
#include <string>

#include "scripts/ui/Screen.h"
#include "scripts/widgets/Button.h"
#include "scripts/widgets/SwipeComponent.h"

namespace kap {

class ListScreen : public Screen {
protected:
    ListScreen(std::string rootTag, std::string routineName = {}) : Screen(std::move(routineName)), rootTag_(std::move(rootTag)) {}

    static constexpr int kBase = 45;
    static constexpr int kButtons = 35;

    /// Faded background, then the root at the screen centre.
    void createBackgroundAndRoot();
    /// The swipe list over the rows of `listHeight` (pixels), scrolling the root; a list shorter than
    /// the visible allowance does not scroll.
    void addSwipeList(float listHeight);
    /// The static layer, made on first use.
    ObjectId staticLayer();
    /// "btn_close" in the top-left corner.
    ButtonPtr addCloseButton();
    /// "btn_green" in the bottom-right corner, tagged "ContinueButton", with a fixed label.
    ButtonPtr addContinueButton(const std::string& label);
    void addGradient();
    /// Root and static layer from off the left edge to their places, 1 s, back ease-out.
    Task slideIn();
    /// Root and static layer off the left edge, 0.5 s, quadratic ease-in.
    Task slideOut();
    /// Destroys the swipe list, the faded background, the static layer, the gradient, then the root.
    void destroyAll();
    void destroySwipeList();

    enum class PlayStart : uint8_t { NewRound, Restart };
    /// Starts play; the first-play help comes first while the tutorial option is on or until it has
    /// been seen, and play starts when it is closed.
    void startPlay(PlayStart how);

    bool rootAlive() const { return runtime.scene.alive(root_); }

    ObjectId root_, faded_, static_, gradient_;
    SwipePtr swipe_;

private:
    std::string rootTag_;
};

}  // namespace kap
