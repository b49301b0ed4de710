#pragma once
// Reading the host's tab-separated data files: one record a line, "#" lines are comments, and every bad
// line is reported on the console by file and line number and left out.
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "runtime/console.h"

namespace kap::data {

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

/// A whole number from `min` to `max`, written with nothing around it.
inline std::optional<int> wholeNumber(const std::string& text, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

/// A finite number from `min` to `max`.
inline std::optional<double> number(const std::string& text, double min, double max) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(v) || v < min || v > max) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

/// Calls `line(fields, bad)` for every record of the file with exactly `columns` fields; `bad(why)`
/// reports the line as left out. Returns false (with one console line) when the file cannot be read.
inline bool readTable(const std::string& file, const std::string& what, size_t columns, Console& console,
                      const std::function<void(const std::vector<std::string>&, const std::function<void(const std::string&)>&)>& line) {
    std::ifstream in(file);
    if (!in) {
        console.print(what + " " + file + ": cannot open");
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        auto bad = [&](const std::string& why) { console.print(fmt::format("{} {}:{}: {}; line left out", what, file, lineNo, why)); };
        auto fields = splitTabs(text);
        if (fields.size() != columns) {
            bad(fmt::format("expected {} tab-separated fields, found {}", columns, fields.size()));
            continue;
        }
        line(fields, bad);
    }
    return true;
}

}  // namespace kap::data
