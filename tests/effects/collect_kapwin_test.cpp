// Letter banner: the collected letters fully drawn in the name's order, the others at half, and play
// let go on once the banner has gone.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

class LettersHost : public ReferenceHost {
public:
    using ReferenceHost::ReferenceHost;
    std::vector<std::string> letters;
    std::vector<std::string> getLettersCollected() override { return letters; }
};

TEST(CollectKapwin, CollectedLettersAreDrawnFullyInTheNamesOrderThenPlayGoesOn) {
    struct Case {
        std::vector<std::string> collected;
        std::vector<float> alphas;  // K A P W I N
    } cases[] = {
        {{}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {{"N", "K", "K", "x"}, {1, 0.5f, 0.5f, 0.5f, 0.5f, 1}},  // any order, twice, or no letter at all
        {{"K", "A", "P", "W", "I", "N"}, {1, 1, 1, 1, 1, 1}},
    };
    for (int scale : {1, 2})
        for (auto& c : cases) {
            Harness h(480 * scale, 320 * scale);
            LettersHost host(h.runtime, testHostConfig());
            host.letters = c.collected;
            setGame(&host);
            ASSERT_TRUE(h.start("CollectKapwin", {h.runtime.scene.create("Given")}));
            ObjectId banner = h.find("NotificationMessage");
            ASSERT_TRUE(banner);
            std::vector<float> alphas;
            std::vector<float> xs;
            for (ObjectId letter : h.runtime.scene.children(banner)) {
                alphas.push_back(h.runtime.scene.alpha(letter));
                xs.push_back(h.runtime.scene.position(letter).x);
            }
            EXPECT_EQ(alphas, c.alphas);
            for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 35.0f * scale, 1e-3);
            h.runSeconds(0.6);
            EXPECT_NEAR(h.screenPos(banner).y, (-64 + 90) * scale, 1e-3);
            h.runSeconds(1.8);
            EXPECT_FALSE(h.host.called("MsgContinueGame"));
            EXPECT_FALSE(host.called("MsgContinueGame"));
            h.runSeconds(0.2);
            EXPECT_FALSE(h.find("NotificationMessage"));
            EXPECT_EQ(std::count(host.calls().begin(), host.calls().end(), "MsgContinueGame"), 1);
            setGame(&h.host);
        }
}

}  // namespace
}  // namespace kap::test
