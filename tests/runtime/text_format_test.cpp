// Shown numbers, placeholders, clocks and prices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/text_format.h"

namespace kap::test {
namespace {

// Pins the text shown for numbers, prices, filled-in placeholders and clocks. Numbers keep
// fourteen significant digits and no exponent, so 123456789012345678 is shown as
// 123456789012350000. Infinity, NaN and negative times come out as zero rather than as odd text.
TEST(TextFormat, NumbersArePlainWithAtMostFourteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, "0"}, {5, "5"}, {2.5, "2.5"}, {0.99, "0.99"}, {-3, "-3"}, {1234567, "1234567"},
                 {1.0 / 3, "0.33333333333333"}, {1e15, "1000000000000000"}, {-0.0, "0"},
                 {123456789012345678.0, "123456789012350000"}, {-123456789012345678.0, "-123456789012350000"},
                 {99999999999999.5, "100000000000000"}, {0.000012345, "0.000012345"}, {1e-20, "0.00000000000000000001"},
                 {std::numeric_limits<double>::infinity(), "0"}, {std::nan(""), "0"}};
    for (auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

// Matching goes from left to right: the first three of four X are taken and the last stays, which
// gives YX.
TEST(TextFormat, PlaceholdersAreReplacedEverywhereAndOnlyOnce) {
    EXPECT_EQ(fillPlaceholders("Buy XXX for YYY, XXX!", "5", "500"), "Buy 5 for 500, 5!");
    EXPECT_EQ(fillPlaceholders("XXXX", "Y"), "YX");
    EXPECT_EQ(fillPlaceholders("XXX", "YYY", "no"), "YYY") << "a replacement is not searched again";
    EXPECT_EQ(fillPlaceholders("none", "1", "2"), "none");
}

// 3725 s is 1 h, 2 min and 5 s, while the timer has no hours and lets its minutes run on: 62:05.
TEST(TextFormat, ClocksFloorToWholeSeconds) {
    struct Case {
        double t;
        const char* clock;
        const char* timer;
    } cases[] = {{3725, "1 h 2 m 5 s", "62:05"}, {3599.5, "0 h 59 m 59 s", "59:59"}, {0, "0 h 0 m 0 s", "00:00"},
                 {-4, "0 h 0 m 0 s", "00:00"}, {59.99, "0 h 0 m 59 s", "00:59"}, {7500, "2 h 5 m 0 s", "125:00"},
                 {std::nan(""), "0 h 0 m 0 s", "00:00"}};
    for (auto& c : cases) {
        EXPECT_EQ(fillClock("XXX h YYY m ZZZ s", c.t), c.clock) << c.t;
        EXPECT_EQ(formatTimer(c.t), c.timer) << c.t;
    }
}

// Cents are divided by 100 and trailing zeros dropped, so 250 gives $2.5.
TEST(TextFormat, DollarsFromCents) {
    EXPECT_EQ(formatDollars(99), "$0.99");
    EXPECT_EQ(formatDollars(500), "$5");
    EXPECT_EQ(formatDollars(250), "$2.5");
    EXPECT_EQ(formatDollars(1999), "$19.99");
}

}  // namespace
}  // namespace kap::test
