#pragma once
// The one reader of the host's data files (assets/data): tab-separated, one row a line, lines that are
// empty or start with "#" are comments. Every message names the file and the line; a bad row is left
// out and the rest of the file is read. A table is declared once below, and read with a function that
// turns a row into a record.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kap {
class Console;
}

namespace kap::data {

/// A data file's shape, and what the host does without it.
struct Table {
    const char* what;            // starts every console line about the file: "Venues"
    const char* file;            // its name in the data folder
    size_t columns;              // fields in a full row
    size_t optional = 0;         // how many of the last columns a row may leave out
    bool restIsLast = false;     // the last field runs to the line's end, tabs included
    const char* ifMissing = "";  // said after "cannot open": what the host does without the file
};

// Every data file of the reference host.
inline constexpr Table kTexts{.what = "Texts", .file = "texts.tsv", .columns = 2, .restIsLast = true,
                              .ifMissing = "keys will show as they are"};
inline constexpr Table kVenues{.what = "Venues", .file = "venues.tsv", .columns = 10, .optional = 1,
                               .ifMissing = "the map will show no venues"};
inline constexpr Table kMissions{.what = "Missions", .file = "missions.tsv", .columns = 8};
inline constexpr Table kPowerups{.what = "Power-ups", .file = "powerups.tsv", .columns = 10};
inline constexpr Table kStoreItems{.what = "Store", .file = "store.tsv", .columns = 16,
                                   .ifMissing = "the store will show no items"};
inline constexpr Table kStoreTabs{.what = "Store tabs", .file = "store_tabs.tsv", .columns = 2,
                                  .ifMissing = "the store will show no tabs"};
inline constexpr Table kChallengers{.what = "Challengers", .file = "challengers.tsv", .columns = 10,
                                    .ifMissing = "no venue will offer a challenge"};
inline constexpr Table kTutorials{.what = "Tutorials", .file = "tutorials.tsv", .columns = 2,
                                  .ifMissing = "the tutorial list will be empty"};
inline constexpr Table kAchievements{.what = "Achievements", .file = "achievements.tsv", .columns = 5,
                                     .ifMissing = "no achievement can be earned"};
inline constexpr Table kFriends{.what = "Friends", .file = "friends.tsv", .columns = 3,
                                .ifMissing = "the friends leaderboard will be empty"};
inline constexpr const Table* kAllTables[] = {&kTexts, &kVenues, &kMissions, &kPowerups, &kStoreItems, &kStoreTabs,
                                              &kChallengers, &kTutorials, &kAchievements, &kFriends};

/// One row of a table, with its line number in the file.
struct Row {
    const std::vector<std::string>& fields;
    int line;
    const std::string& operator[](size_t i) const { return fields[i]; }
    size_t size() const { return fields.size(); }
};

/// Why a row is left out; empty keeps it.
using Verdict = std::string;

/// Reads `path` as `table`, calling `row` with every row that has the table's count of fields. A row
/// with another count, or whose verdict is not empty, is reported as "<what> <path>:<line>: <why>;
/// line left out". Returns false, with one console line, when the file cannot be opened.
bool read(const Table& table, const std::string& path, Console& console, const std::function<Verdict(const Row&)>& row);

/// A finding about the whole file once it is read: "<what> <path>: <message>".
void report(const Table& table, const std::string& path, Console& console, const std::string& message);

/// A line's tab-separated fields; with `restIsLast`, the `columns`-th field keeps the tabs that follow it.
std::vector<std::string> splitTabs(const std::string& line, size_t columns = 0, bool restIsLast = false);

/// A whole number from `min` to `max`, written with nothing around it.
std::optional<int> wholeNumber(const std::string& text, int min, int max);
/// A finite number from `min` to `max`, written with nothing around it.
std::optional<double> number(const std::string& text, double min, double max);

}  // namespace kap::data
