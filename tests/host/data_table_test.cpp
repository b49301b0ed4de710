// The one reader of the data files: comments, line ends, field counts and the table's own verdicts,
// each message naming the file and the line; the shipped files, each with its declared table, read clean.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "host/reference/data_table.h"
#include "host/reference/reference_host.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

namespace kap::test {
namespace {

namespace fs = std::filesystem;

// Feeds small files, then the shipped ones, through data::read and ReferenceHost, and compares the
// rows that arrive and the lines left on the console. Each fixture test gets its own directory,
// made before its body and removed with its contents afterwards. write() puts a file there and
// returns its path, from which expected messages are built. Files must be in place before a host
// is constructed, since the shipped-file check looks at the console straight after construction.
struct DataTableTest : ::testing::Test {
    // The process id keeps parallel runs apart and the test's name keeps tests of one run apart,
    // so TearDown deletes just this test's files.
    fs::path dir = fs::temp_directory_path() /
                   ("kap_data_table_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode keeps line ends as written; text mode on Windows would add carriage returns
        // and spoil the line-end cases. The temporary closes the file before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

TEST_F(DataTableTest, RowsReachTheReaderAndEveryBadLineIsReportedWithItsFileAndLine) {
    // Three columns, one of them optional: two or three fields pass, while one or four are refused
    // without reaching the callback.
    constexpr data::Table kPairs{.what = "Pairs", .file = "pairs.tsv", .columns = 3, .optional = 1};
    const std::string file = write("pairs.tsv",
                                   "# a comment\n"
                                   "\n"
                                   "a\t1\r\n"          // 3: a Windows line end, the optional column left out
                                   "b\t2\tthird\n"     // 4
                                   "c\n"               // 5: too few
                                   "d\t1\t2\t3\n"      // 6: too many
                                   "e\tx\n"            // 7: the reader's own verdict
                                   "f\t\t\n");         // 8: empty fields are fields
    Console console;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    ASSERT_TRUE(data::read(kPairs, file, console, [&](const data::Row& r) -> data::Verdict {
        // A verdict with text refuses the row, and the reader adds the file, the line and the
        // ending to it. Returning before the pushes keeps the row out of both lists.
        if (r[0] == "e") return "the number '" + r[1] + "' is not one";
        rows.push_back(r.fields);
        lines.push_back(r.line);
        return {};
    }));
    // The short row arrives with two fields, not padded to three, and its last one has lost the
    // carriage return.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "2", "third"}, {"f", "", ""}}));
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 8}));
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "Pairs " + file + ":5: expected 2 or 3 tab-separated fields, found 1; line left out",
                                   "Pairs " + file + ":6: expected 2 or 3 tab-separated fields, found 4; line left out",
                                   "Pairs " + file + ":7: the number 'x' is not one; line left out",
                               }));
}

TEST_F(DataTableTest, AMissingFileIsOneLineSayingWhatTheHostDoesWithoutIt) {
    Console console;
    int rows = 0;
    EXPECT_FALSE(data::read(data::kVenues, (dir / "none.tsv").string(), console, [&](const data::Row&) {
        ++rows;
        return data::Verdict();
    }));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"Venues " + (dir / "none.tsv").string() + ": cannot open; the map will show no venues"}));
}

// Texts: the text runs to the line's end, tabs included; a key is never empty; "\n" is a line break.
TEST_F(DataTableTest, TextsKeepTheirTabsLoseTheirLineEndsAndNameTheLineOfABadOne) {
    // The doubled backslash writes two characters, a backslash and an n, which the host must turn
    // into a line break.
    write("texts.tsv",
          "# KEY<tab>text\n"
          "HELLO\tHello\tthere\r\n"
          "TWO_LINES\tOne\\nTwo\r\n"
          "NO_TEXT\n"
          "\torphan text\n");
    Runtime runtime(RuntimeConfig{});
    HostConfig config;
    config.dataDir = dir.string();
    ReferenceHost host(runtime, config);
    EXPECT_EQ(host.getLocalizedText("HELLO"), "Hello\tthere");
    EXPECT_EQ(host.getLocalizedText("TWO_LINES"), "One\nTwo");
    const std::string file = (dir / "texts.tsv").string();
    // This directory has no other data file, so the console is searched for the messages instead
    // of being compared whole.
    EXPECT_TRUE(runtime.console.contains("Texts " + file + ":4: expected 2 tab-separated fields, found 1; line left out"));
    EXPECT_TRUE(runtime.console.contains("Texts " + file + ":5: the key must not be empty; line left out"));
}

TEST(DataTables, EveryShippedDataFileHasItsTableAndReadsWithoutAComplaint) {
    const fs::path dataDir = fs::path(KAP_SOURCE_ASSETS) / "data";
    std::set<std::string> declared, shipped;
    for (const data::Table* t : data::kAllTables) declared.insert(t->file);
    for (const auto& entry : fs::directory_iterator(dataDir)) shipped.insert(entry.path().filename().string());
    // Equal sets catch both a shipped file without a table and a table whose file is not shipped.
    EXPECT_EQ(declared, shipped);
    Runtime runtime(RuntimeConfig{});
    HostConfig config;
    config.dataDir = dataDir.string();
    ReferenceHost host(runtime, config);
    // A complaint names its file, so a line containing .tsv is taken as one; other console output
    // is let through.
    for (const std::string& line : runtime.console.lines())
        EXPECT_EQ(line.find(".tsv"), std::string::npos) << line;
}

}  // namespace
}  // namespace kap::test
