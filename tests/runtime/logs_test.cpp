// The console, the sounds played and the host's call log keep their newest entries and stay bounded
// however long a run goes.
#include <gtest/gtest.h>

#include "tests/fixture.h"

namespace kap::test {
namespace {

TEST_F(ScreenTest, LogsKeepTheirNewestEntriesWithinABound) {
    const size_t many = 5 * kLogKeep + 17;
    for (size_t i = 0; i < many; ++i) {
        h.runtime.console.print("line " + std::to_string(i));
        h.runtime.sound().play("audio/sfx/" + std::to_string(i) + ".wav");
        h.host.pauseGame();
    }
    for (size_t size : {h.runtime.console.lines().size(), h.runtime.sound().played().size(), h.host.calls().size()}) {
        EXPECT_GE(size, kLogKeep);
        EXPECT_LE(size, 2 * kLogKeep);
    }
    EXPECT_EQ(h.runtime.console.lines().back(), "line " + std::to_string(many - 1));
    EXPECT_TRUE(h.runtime.console.contains("line " + std::to_string(many - kLogKeep)));
    EXPECT_EQ(h.runtime.sound().played().back(), "audio/sfx/" + std::to_string(many - 1) + ".wav");
    EXPECT_EQ(h.host.calls().back(), "pauseGame");
}

}  // namespace
}  // namespace kap::test
