#pragma once
// The one place where screens turn values into shown text: plain numbers, "XXX"/"YYY" placeholders,
// mm:ss timers and dollar prices.
#include <string>
#include <string_view>

namespace kap {

/// Plain decimal with at most 14 significant digits and no trailing zeros; whole values have no point,
/// large ones are written out in full (123456789012345678 shows as 123456789012350000). Not finite: "0".
std::string formatNumber(double value);
/// Replaces every "XXX" with `xxx` and every "YYY" with `yyy`; a replacement is never searched again.
std::string fillPlaceholders(std::string_view text, std::string_view xxx, std::string_view yyy = "YYY");
/// A time left in whole hours, minutes and seconds (each floored; all 0 when t <= 0 or not finite).
struct ClockParts {
    long hours = 0, minutes = 0, seconds = 0;
};
ClockParts clockParts(double seconds);
/// A clock text: every "XXX" becomes the hours, "YYY" the minutes, "ZZZ" the seconds, as plain integers.
std::string fillClock(std::string_view text, double seconds);
/// Minutes and seconds, two digits each at least ("05:09", "125:00"), from whole seconds (floored).
std::string formatTimer(double seconds);
/// A price in cents as dollars with no trailing zeros: 99 -> "$0.99", 500 -> "$5", 250 -> "$2.5".
std::string formatDollars(double cents);

}  // namespace kap
