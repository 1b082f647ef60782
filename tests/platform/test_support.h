// A fresh Windows directory in a temporary folder for each test, with the profile cache
// forgotten before and after.
#pragma once

#include "platform/kernel/lifecycle.h"
#include "platform/kernel/profile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

class TempWindowsDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = std::make_unique<TemporaryWindowsDirectory>("tolvex-platform");
        root = directory_->Root();
        windir = directory_->Windows();
        tolvex::ResetProfilesForTests();
    }
    void TearDown() override {
        tolvex::ResetProfilesForTests();
        directory_.reset();
    }
    fs::path root;
    fs::path windir;

  private:
    std::unique_ptr<TemporaryWindowsDirectory> directory_;
};
