// The X server goes away under a running host: one line names the display, and the host
// ends with status 2, as when a display cannot be used, its settings kept.
#include "tests/support/control_client.h"
#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/private_xvfb.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace {

TEST(X11DisplayLost, ALostXDisplayIsNamedAndTheHostEndsWithStatus2) {
    if (!PrivateXvfb::Available())
        GTEST_SKIP() << "Xvfb not found (tools/setup-packages.sh installs it)";
    TemporaryWindowsDirectory folder("tolvex-display-lost");
    const std::string bin = TOLVEX_BIN_DIR;
    WriteHotkeySettings(folder.Windows(), bin, {{120, 0, folder.InRoot("f9")}});
    ASSERT_TRUE(MakeHotkeyTableFile(folder.Windows(), bin));
    PrivateXvfb xvfb;
    std::string why;
    ASSERT_TRUE(xvfb.Start(folder.InRoot("xvfb.log"), &why)) << why;
    const std::string socket = folder.InRoot("control");
    HostProcess host({bin + "/tolvex-host", "--display", "x11", "--windir", folder.Windows(),
                      "--socket", socket},
                     {{"DISPLAY", xvfb.Display()}, {"SWAYSOCK", ""}}, folder.Root());
    ASSERT_TRUE(WaitUntilTrue([&] {
        return RunTolvexCtl({"--socket", socket, "status"}).status == 0;
    })) << host.Errors();
    const std::string display = xvfb.Display();
    xvfb.Stop();
    EXPECT_EQ(host.Wait(10), 2) << host.Errors();
    EXPECT_EQ(Occurrences(host.Errors(),
                          "tolvex-host: lost the X display " + display + "; the host ends\n"),
              1)
        << host.Errors();
}

} // namespace
