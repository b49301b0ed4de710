/*
 * Reads a tab-separated data file and passes its rows to a caller's function. For each line that
 * is not blank or a comment, read splits the fields, checks their count and calls the function,
 * then prints any reason it gives for refusing the row. The number parsers return nothing on bad
 * text, so row functions can turn that into such a reason.
 */
#include "host/reference/data_table.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>

#include "runtime/console.h"

namespace kap::data {

// Returns at least one field, and a trailing tab adds an empty one. With 2 columns and restIsLast,
// a line of three tabbed parts gives the first part and then the other two with their tab.
std::vector<std::string> splitTabs(const std::string& line, size_t columns, bool restIsLast) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = restIsLast && out.size() + 1 == columns ? std::string::npos : line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

namespace {

// For 10 columns with 1 optional this gives "9 or 10".
std::string countExpected(const Table& table) {
    const size_t least = table.columns - table.optional;
    if (table.optional == 0) return std::to_string(table.columns);
    if (table.optional == 1) return fmt::format("{} or {}", least, table.columns);
    return fmt::format("{} to {}", least, table.columns);
}

}  // namespace

bool read(const Table& table, const std::string& path, Console& console, const std::function<Verdict(const Row&)>& row) {
    std::ifstream in(path);
    if (!in) {
        console.print(fmt::format("{} {}: cannot open{}{}", table.what, path, *table.ifMissing ? "; " : "", table.ifMissing));
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines count too, so reported numbers match the file.
        ++lineNo;
        // Files with Windows line endings would otherwise keep a carriage return in the last
        // field, and a number there would not parse.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        // Row only refers to these fields, which end with this pass of the loop, so a row function
        // must copy what it keeps.
        const auto fields = splitTabs(text, table.columns, table.restIsLast);
        Verdict why;
        if (fields.size() > table.columns || fields.size() < table.columns - table.optional)
            why = fmt::format("expected {} tab-separated fields, found {}", countExpected(table), fields.size());
        else
            why = row(Row{fields, lineNo});
        if (!why.empty()) console.print(fmt::format("{} {}:{}: {}; line left out", table.what, path, lineNo, why));
    }
    return true;
}

void report(const Table& table, const std::string& path, Console& console, const std::string& message) {
    console.print(fmt::format("{} {}: {}", table.what, path, message));
}

std::optional<int> wholeNumber(const std::string& text, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses "12x", and a value too large for int comes back as an error.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

std::optional<double> number(const std::string& text, double min, double max) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        // NaN would pass both range comparisons, so it needs the finite check.
        if (used != text.size() || !std::isfinite(v) || v < min || v > max) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace kap::data
