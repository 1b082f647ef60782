/*
 * Prepares the files and the library state that the configuration dialog reads, and runs the
 * dialog on queued input. StartLibrary keeps the settings, the table file and the count in memory
 * in step. Queue the steps before RunConfigDialog, because it starts the input and returns only
 * when the dialog has closed.
 */
#include "tests/config/config_fixture.h"

#include "platform/headless/headless.h"
#include "platform/kernel/profile.h"
#include "platform/user/reset.h"

#include <filesystem>

void ConfigTest::SetUp() {
    directory_ = std::make_unique<TemporaryWindowsDirectory>("tolvex-config");
    windir_ = directory_->Windows();
    instance_ = StartFreshLibrary();
    // By Windows convention, instance values below 32 are error codes.
    ASSERT_GE(instance_, 32);
}

void ConfigTest::TearDown() {
    // The library goes first, while its directory still exists.
    ForgetLibrary();
    directory_.reset();
}

std::string ConfigTest::WinPath(const std::string& name) const {
    return windir_ + "/" + name;
}

void ConfigTest::FlushAndForgetProfiles() {
    // Flushing has to come first, or settings still waiting in the cache would be lost with it.
    EXPECT_TRUE(tolvex::ProfileFlush());
    tolvex::ResetProfilesForTests();
}

void ConfigTest::EditByHand(const std::string& text) const {
    WriteFileBytes(WinPath("Tolvex.ini.edit"), text);
    std::filesystem::rename(WinPath("Tolvex.ini.edit"), WinPath("Tolvex.ini"));
}

void ConfigTest::StartLibrary(const std::string& settings, uint16_t count) {
    WriteFileBytes(WinPath("Tolvex.ini"), settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(count));
    BUTIN(0, 0);
    g_state.panelCount = count;
    LoadHotkeyTable();
}

int ConfigTest::RunConfigDialog() {
    StartInput();
    DLGPROC proc = (DLGPROC)GetProcAddress(instance_, "SetCustomProc");
    return DialogBox(instance_, "CUSTOMDLG", 0, proc);
}
