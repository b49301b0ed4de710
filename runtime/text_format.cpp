#include "runtime/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace kap {

std::string formatNumber(double value) {
    if (!std::isfinite(value) || value == 0) return "0";
    // Whole numbers of up to 14 digits (prices, counts, totals) need no rounding: written directly.
    if (std::fabs(value) < 1e14 && value == std::floor(value)) return std::to_string(static_cast<long long>(value));
    // Round to 14 significant digits first, then write those digits out in plain decimal: printing the
    // double itself in full would show digits beyond the 14th (…345680).
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.13e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exponent = std::atoi(p + 1);
    std::string out;
    if (exponent >= int(digits.size()) - 1) {
        out = digits + std::string(size_t(exponent - int(digits.size()) + 1), '0');
    } else if (exponent >= 0) {
        out = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    } else {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return value < 0 ? "-" + out : out;
}

std::string fillPlaceholders(std::string_view text, std::string_view xxx, std::string_view yyy) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "XXX") == 0) {
            out += xxx, i += 3;
        } else if (text.compare(i, 3, "YYY") == 0) {
            out += yyy, i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

ClockParts clockParts(double seconds) {
    // Far beyond any rest or wait time; keeps the integer conversion defined.
    if (!std::isfinite(seconds) || seconds <= 0) return {};
    const long t = long(std::floor(std::min(seconds, 1e12)));
    return {t / 3600, (t % 3600) / 60, t % 60};
}

std::string fillClock(std::string_view text, double seconds) {
    const ClockParts c = clockParts(seconds);
    std::string out = fillPlaceholders(text, std::to_string(c.hours), std::to_string(c.minutes));
    for (size_t at = out.find("ZZZ"); at != std::string::npos; at = out.find("ZZZ", at + 1))
        out.replace(at, 3, std::to_string(c.seconds));
    return out;
}

std::string formatTimer(double seconds) {
    const ClockParts c = clockParts(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", c.hours * 60 + c.minutes, c.seconds);
    return buf;
}

std::string formatDollars(double cents) { return "$" + formatNumber(std::round(cents) / 100); }

}  // namespace kap
