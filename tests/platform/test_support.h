// A fresh Windows directory in a temporary folder for each test, and small file helpers.
#pragma once

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

inline std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TempWindowsDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvex-platform-XXXXXX";
        root = mkdtemp(pattern);
        windir = root / "windows";
        fs::create_directories(windir);
        setenv("TOLVEX_WINDIR", windir.c_str(), 1);
        unsetenv("TOLVEX_DRIVES");
        unsetenv("TOLVEX_EXEC_LOG");
        tolvex::ResetProfilesForTests();
    }
    void TearDown() override {
        tolvex::ResetProfilesForTests();
        std::error_code ignored;
        fs::permissions(windir, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    fs::path root;
    fs::path windir;
};
