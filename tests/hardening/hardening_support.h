// What the fault and load tests share: a real Windows directory in a temporary folder,
// child processes (the host, or this test program in a child role) with their output,
// and a fresh platform and library for tests that run the library in this process.
#pragma once

#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_library.h"
#include "tests/support/interactive_host.h"
#include "tests/support/settings_text.h"
#include "tests/support/table_file_bytes.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Starts this test program in the role named (see ChildRoles in main.cpp) and returns its
// process id without waiting.
pid_t StartChildRole(const std::string& role, const std::map<std::string, std::string>& env);

// Whether the process has path open for writing. A writer waiting for the settings lock keeps
// the lock file open so; a reader of the settings opens it for reading only, for a moment.
bool HasOpenForWriting(pid_t pid, const std::string& path);

class HardeningTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Win(const std::string& name) const { return windir_ + "/" + name; }
    // Tolvex.ini and tl.tl of the Windows directory.
    void WriteSettingsAndTable(const std::string& settings, const std::string& table) const {
        WriteFileBytes(Win("Tolvex.ini"), settings);
        WriteFileBytes(Win("tl.tl"), table);
    }
    // Runs tolvex-host on the Windows directory with the script, headless.
    ChildResult RunHost(const std::string& script, ChildOptions options = {},
                        const std::vector<std::string>& extra = {});
    std::string ExecLog() const { return ReadFileBytes(execLog_); }
    std::string HostFor(ChildOptions& options);

    // The library in this process: fresh platform and state, the module loaded, BUTIN.
    void StartLibraryHere();

    std::string root_;
    std::string windir_;
    std::string execLog_;

  private:
    std::unique_ptr<TemporaryWindowsDirectory> directory_;
};
