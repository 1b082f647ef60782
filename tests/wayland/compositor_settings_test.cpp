// Whether a host takes its hotkeys from a compositor: SWAYSOCK names one, TOLVEX_COMPOSITOR
// says off, on (scripted runs too) or nothing; a compositor that cannot be reached is named
// in one line and the host runs on.
#include "tests/support/child_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(CompositorSettings, TheSwitchAndAnUnreachableCompositorEachSayOneLineAtMost) {
    TemporaryWindowsDirectory folder("tolvex-compositor-settings");
    std::string bin = TOLVEX_BIN_DIR;
    WriteHotkeySettings(folder.Windows(), bin, {{120, 0, folder.InRoot("f9")}});
    ASSERT_TRUE(MakeHotkeyTableFile(folder.Windows(), bin));
    struct Case {
        const char* setting; // nullptr: unset
        int unreachable;     // lines naming the compositor that cannot be reached
        int refused;         // lines about the setting itself
    };
    const Case cases[] = {
        {nullptr, 0, 0}, // a script run leaves the desktop's keys alone
        {"on", 1, 0},
        {"off", 0, 0},
        {"yes", 0, 1},
    };
    for (const Case& test : cases) {
        ChildOptions options;
        options.env = {{"SWAYSOCK", folder.InRoot("no-compositor.sock")},
                       {"TOLVEX_COMPOSITOR", test.setting ? test.setting : ""}};
        options.input = "expect-open PANBAR\n";
        ChildResult run =
            RunChild({bin + "/tolvex-host", "--display", "headless", "--windir", folder.Windows(),
                      "--socket", folder.InRoot("control"), "--script", "-"},
                     options);
        const char* name = test.setting ? test.setting : "unset";
        EXPECT_TRUE(run.exited && run.status == 0) << name << ":\n" << run.output;
        EXPECT_EQ(Occurrences(run.output, "cannot reach the compositor (SWAYSOCK)"),
                  test.unreachable)
            << name << ":\n"
            << run.output;
        EXPECT_EQ(Occurrences(run.output, "TOLVEX_COMPOSITOR must be on or off"), test.refused)
            << name << ":\n"
            << run.output;
    }
}

} // namespace
