// What the source files tests share: a fresh platform and library per test, a sandbox
// of real directories behind the drives c: and a:, a Windows directory and an exec log
// in a temporary folder, and input that mixes script lines with checks made while the
// dialog is open (ScriptedInput).
#pragma once

#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "launch/source_dialog.h"
#include "platform/user/display.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_library.h"
#include "tests/support/step_source.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SourceTest : public ::testing::Test, public ScriptedInput {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The sandbox: c/ and a/ are the drives, win/ the Windows directory.
    std::string HostPath(const std::string& relative) const;
    void MakeDirectory(const std::string& relative) const;
    void MakeFile(const std::string& relative, const std::string& text = "") const;
    std::string DriveSpec() const; // the TOLVEX_DRIVES value of the sandbox

    int RunSourceDialog(); // DialogBox with DIRUN, as the launcher runs it

    // What the open source files dialog shows (call inside Check).
    static std::string Text(int id);
    static std::vector<std::string> Items(int id);
    static std::vector<std::string> Marked(int id);

    // The result blocks after OK, read and freed as the launcher frees them.
    static std::string TakeBlockText(HGLOBAL& block);

    // A program in c:\bin that records its directory and arguments in ran.txt.
    void MakeReportProgram() const;
    // Waits for the report program to have run; its lines: directory, then arguments.
    std::vector<std::string> WaitForReport() const;
    std::vector<std::string> ExecLog() const;

    std::string root_;
    HINSTANCE instance_ = 0;

  private:
    std::unique_ptr<TemporaryWindowsDirectory> directory_;
    std::string startDirectory_;
};
