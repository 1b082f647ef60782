// What the configuration tests share: a fresh platform and library per test, a real
// Windows directory in a temporary folder, and input that mixes script lines with checks
// made while a dialog is open (ScriptedInput).
#pragma once

#include "config/config_dialog.h"
#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "platform/user/display.h"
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

class ConfigTest : public ::testing::Test, public ScriptedInput {
  public:
    void SetUp() override;
    void TearDown() override;

    std::string WinPath(const std::string& name) const; // a file in the Windows directory
    // Puts the settings on disk and forgets the cache, so the next read parses the file.
    static void FlushAndForgetProfiles();

    // Replaces the settings file as an editor would, under a new inode.
    void EditByHand(const std::string& text) const;

    // BUTIN, a settings file, a fitting table file and the table loaded from it.
    void StartLibrary(const std::string& settings, uint16_t count);
    int RunConfigDialog(); // DialogBox with CUSTOMDLG, as the bar runs it

    std::string windir_;
    HINSTANCE instance_ = 0;

  private:
    std::unique_ptr<TemporaryWindowsDirectory> directory_;
};
