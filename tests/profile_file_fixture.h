#pragma once
// A test with a folder of its own for a profile file, made before the test and removed after it, and the
// ways tests reach the file from outside the host: its bytes, SQL run by another connection (as another
// program would), a host configured on it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixture.h"

namespace kap::test {

class ProfileFileFixture : public ::testing::Test {
protected:
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kap_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path file = dir / "profile.db";

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeBytes(const std::string& b) const { std::ofstream(file, std::ios::binary) << b; }
    void removeProfile() const {
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
    }
    /// Runs SQL on the file with a connection of its own, as another program would.
    void sql(const std::string& statements) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    HostConfig fileConfig() const {
        HostConfig c = testHostConfig();
        c.profilePath = file.string();
        return c;
    }
};

}  // namespace kap::test
