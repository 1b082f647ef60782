// Settings a program gives the platform win over the environment, which they leave as it
// was; without one the variable counts, as the user set it.
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/platform_settings.h"
#include "platform/kernel/windows_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tolvex::PlatformSetting;

// Both sources of a setting outlast a test, the given values in the platform and the variables in
// the process environment, so both are cleared here.
class PlatformSettings : public ::testing::Test {
  protected:
    void TearDown() override {
        tolvex::ResetPlatformSettingsForTests();
        for (const char* variable : {"TOLVEX_WINDIR", "TOLVEX_DRIVES", "TOLVEX_EXEC_LOG"})
            unsetenv(variable);
    }
};

TEST_F(PlatformSettings, AGivenValueWinsOverItsVariableAndLeavesItAsItWas) {
    struct Case {
        PlatformSetting setting;
        const char* variable;
    } cases[] = {{PlatformSetting::WindowsDirectory, "TOLVEX_WINDIR"},
                 {PlatformSetting::Drives, "TOLVEX_DRIVES"},
                 {PlatformSetting::ExecLog, "TOLVEX_EXEC_LOG"}};
    for (const Case& c : cases) {
        // Each setting goes through four states in order: variable unset, set but empty, set to
        // text, and overridden by a given value. An empty variable yields an empty string, not
        // nullopt, so readers can tell it from an unset one.
        unsetenv(c.variable);
        EXPECT_EQ(tolvex::PlatformSettingValue(c.setting), std::nullopt) << c.variable;
        setenv(c.variable, "", 1);
        EXPECT_EQ(tolvex::PlatformSettingValue(c.setting), "") << c.variable;
        setenv(c.variable, "from the user", 1);
        EXPECT_EQ(tolvex::PlatformSettingValue(c.setting), "from the user") << c.variable;
        tolvex::GivePlatformSetting(c.setting, "given");
        EXPECT_EQ(tolvex::PlatformSettingValue(c.setting), "given") << c.variable;
        // The given value must not be written back to the environment.
        EXPECT_STREQ(std::getenv(c.variable), "from the user");
    }
}

// The readers of the settings: the Windows directory and the drive map.
TEST_F(PlatformSettings, TheWindowsDirectoryAndTheDrivesFollowTheGivenValue) {
    setenv("TOLVEX_WINDIR", "/from/the/variable", 1);
    setenv("TOLVEX_DRIVES", "c=/from/the/variable", 1);
    EXPECT_EQ(tolvex::ConfiguredWindowsDirectory(), "/from/the/variable");
    // The variable maps drive c alone, so a path on d has no host path.
    EXPECT_EQ(tolvex::DosToHostPath("d:\\x"), std::nullopt);
    tolvex::GivePlatformSetting(PlatformSetting::WindowsDirectory, "/given/windows");
    // A given drive map replaces the variable's as a whole instead of adding to it: afterwards
    // d:\x becomes /given/x and c:\x has no host path.
    tolvex::GivePlatformSetting(PlatformSetting::Drives, "d=/given");
    EXPECT_EQ(tolvex::ConfiguredWindowsDirectory(), "/given/windows");
    EXPECT_EQ(tolvex::DosToHostPath("d:\\x"), "/given/x");
    EXPECT_EQ(tolvex::DosToHostPath("c:\\x"), std::nullopt) << "the variable's drive is gone";
}

} // namespace
