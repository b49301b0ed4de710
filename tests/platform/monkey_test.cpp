// The monkey: random taps, drags and cancels over every registered screen, started as the tour starts
// them, pass after pass, with quick second taps on purpose (during openings and closings). After each
// screen it checks that the main menu can still be reached by taps: no touch sequence may leave a
// screen on display whose controls lead nowhere. Run under ASan and UBSan (`./kap.sh asan`, longer with `./kap.sh monkey`), it
// finds memory faults; in every build it checks that memory and logs stay flat from pass to pass.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <random>

#include "app/session.h"
#include "app/shots.h"
#include "tests/reach_main_menu.h"

// Present when the sanitizer runtime is linked in; it counts what the program holds, not what ASan keeps.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace kap::test {
namespace {

using app::Session;

size_t heapInUse() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

class Monkey {
public:
    Monkey(Session& s, uint32_t seed) : s_(s), rng_(seed) {}

    /// One screen: started afresh, then `events` random touches with frames between them.
    void play(const std::string& module, int events) {
        s_.runtime.scene.clear();
        s_.step();
        s_.runtime.modules.start(module, app::tourArguments(module, s_));
        s_.step();
        for (int i = 0; i < events; ++i) {
            Vec2 a = target(), b = target();
            switch (pick(6)) {
                case 0:
                case 1:
                    touch(TouchInput::Kind::Press, a);
                    touch(TouchInput::Kind::Release, a);
                    break;
                case 2: {
                    touch(TouchInput::Kind::Press, a);
                    int steps = 1 + pick(12);
                    for (int k = 1; k <= steps; ++k) {
                        float t = float(k) / float(steps);
                        touch(TouchInput::Kind::Move, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                    }
                    touch(pick(4) == 0 ? TouchInput::Kind::Cancel : TouchInput::Kind::Release, b);
                    break;
                }
                case 3: s_.steps(1 + pick(40)); break;
                case 4:
                    // Touches that arrive together in one frame, and a release nobody pressed for.
                    s_.runtime.pushTouch({TouchInput::Kind::Press, a.x, a.y});
                    s_.runtime.pushTouch({TouchInput::Kind::Release, b.x, b.y});
                    s_.runtime.pushTouch({TouchInput::Kind::Release, a.x, a.y});
                    s_.step();
                    break;
                case 5:
                    // Two controls tapped a frame apart: the second lands in the first one's closing.
                    touchOnce(TouchInput::Kind::Press, a);
                    touchOnce(TouchInput::Kind::Release, a);
                    touchOnce(TouchInput::Kind::Press, b);
                    touchOnce(TouchInput::Kind::Release, b);
                    break;
            }
        }
    }

    /// Whether the main menu can still be reached by taps from where the touches left the screen.
    Reached reach() {
        return reachMainMenu(s_.runtime,
                             [this](Vec2 at) {
                                 touchOnce(TouchInput::Kind::Press, at);
                                 touchOnce(TouchInput::Kind::Release, at);
                                 s_.step();
                             },
                             [this](double seconds) { s_.steps(int(seconds * 60)); });
    }

private:
    void touchOnce(TouchInput::Kind kind, Vec2 p) {
        s_.runtime.pushTouch({kind, p.x, p.y});
        s_.step();
    }
    int pick(int n) { return int(rng_() % uint32_t(n)); }
    /// Half the time what is drawn somewhere on screen (where the buttons are), else anywhere, at times off-screen.
    Vec2 target() {
        if (pick(2) == 0) {
            const auto& items = s_.runtime.scene.drawList();
            if (!items.empty()) return items[size_t(pick(int(items.size())))].position;
        }
        float w = float(s_.runtime.width()), h = float(s_.runtime.height());
        return {float(pick(int(w) + 40)) - 20, float(pick(int(h) + 40)) - 20};
    }
    void touch(TouchInput::Kind kind, Vec2 p) {
        s_.runtime.pushTouch({kind, p.x, p.y});
        s_.steps(1 + pick(3));
    }
    Session& s_;
    std::minstd_rand rng_;
};

TEST(Monkey, RandomTouchesOverEveryScreenLeaveMemoryAndLogsFlat) {
    const int passes = std::getenv("KAP_MONKEY_PASSES") ? std::max(2, std::atoi(std::getenv("KAP_MONKEY_PASSES"))) : 10;
    Session s(app::defaultSessionConfig());
    ASSERT_TRUE(s.host.profile().changeCoins(100000, 1000));  // enough to buy what the monkey taps
    const std::vector<std::string> modules = s.runtime.modules.names();
    ASSERT_FALSE(modules.empty());
    Monkey monkey(s, 12345);
    size_t afterFirst = 0, objectsAfterFirst = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::string& module : modules) {
            monkey.play(module, 30);
            const Reached reached = monkey.reach();
            ASSERT_NE(reached, Reached::Stuck) << "pass " << pass << ", " << module << ": the main menu cannot be reached by taps";
        }
        s.runtime.scene.clear();
        s.steps(2);
        if (pass == 0) {
            afterFirst = heapInUse();
            objectsAfterFirst = s.runtime.scene.objectCount();
        }
    }
    const size_t grown = heapInUse() > afterFirst ? heapInUse() - afterFirst : 0;
    std::printf("monkey: %d passes over %zu screens, %llu frames, %zu host calls kept, heap %zu KiB after the first pass, %+lld KiB since\n",
                passes, modules.size(), static_cast<unsigned long long>(s.runtime.frameNumber()), s.host.calls().size(), afterFirst / 1024,
                static_cast<long long>(grown / 1024));
    // What one pass leaves behind (caches of text and atlases, the bounded logs filling) is there after the
    // first; a leak per screen or per touch would grow with the passes.
    EXPECT_LT(grown, size_t(3) << 20) << "the heap grew by " << grown << " bytes over " << passes - 1 << " passes";
    EXPECT_LE(s.runtime.scene.objectCount(), objectsAfterFirst);
    EXPECT_LE(s.runtime.console.lines().size(), 2 * kLogKeep);
    EXPECT_LE(s.host.calls().size(), 2 * kLogKeep);
    EXPECT_LE(s.runtime.sound().played().size(), 2 * kLogKeep);
    EXPECT_EQ(s.host.profile().auditError(), "");
}

}  // namespace
}  // namespace kap::test
