// What the library tests share: a fresh platform and library per test, a Windows
// directory and a drive c: in a temporary folder, an exec log, a host window with the
// directory edit 101 and the file list 102, and input that mixes script lines with
// checks made while windows are open (ScriptedInput).
#pragma once

#include "bar/bar.h"
#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "platform/user/display.h"
#include "settings/settings_schema.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_library.h"
#include "tests/support/open_window.h"
#include "tests/support/settings_file.h"
#include "tests/support/settings_text.h"
#include "tests/support/step_source.h"
#include "tests/support/table_file_bytes.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LibraryTest : public ::testing::Test, public ScriptedInput {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A new platform and library as a new process has them; the files stay.
    void Restart();

    // StartInput, then the host's message loop until the input has ended.
    void RunInput();

    // The host window: edit 101, multiple-selection list 102; it counts command 200.
    HWND MakeHost();
    void SetHostFiles(const std::string& directory, const std::vector<std::string>& items,
                      const std::vector<int>& selected);
    static int BarClosedCount();

    // BUTIN and DOBUT as the host calls them.
    HWND StartBar(bool withFileList = true);

    // Files. Win* names live in the Windows directory, Disk* ones under drive c:.
    std::string WinPath(const std::string& name) const;
    std::string DiskPath(const std::string& name) const;
    std::string ExecLog() const;
    void WriteSettings(const std::string& text) const;

    std::string root_;
    std::string windir_;
    std::string disk_;
    HINSTANCE instance_ = 0;
    HWND host_ = 0;

  private:
    std::unique_ptr<TemporaryWindowsDirectory> directory_;
};
