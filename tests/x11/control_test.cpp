// The desktop bar driven from outside on a real X server: one bar per display, tolvex-ctl
// acting on it, and quit and SIGTERM ending it cleanly.
#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/own_process.h"
#include "tests/support/text_parts.h"
#include "x_session.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace x11test {
namespace {

class X11ControlTest : public XSession {
  protected:
    void SetUp() override {
        XSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        stamps_ = TempPath("stamps.txt");
        markers_ = TempPath("markers.txt");
        execLog_ = TempPath("exec.log");
        // Button 1 of panel 1 stamps on F9; button 2 on F8 stamps a marker, whose launch
        // shows that the keys before it have been handled. Panel 2 has only a name.
        std::string text =
            "[butsys]\nusenum=2\n[user1]\npanel=First\n" +
            ButtonKeysText(1, {"Stamp", bin_ + "/tolvex-stamp", stamps_, 3, true, 120}) +
            ButtonKeysText(2, {"Marker", bin_ + "/tolvex-stamp", markers_, 3, true, 119}) +
            "[user2]\npanel=Second\n";
        WriteSettings(text);
    }
    ProgramRun Ctl(const std::vector<std::string>& words) const { return RunTolvexCtl(words); }
    int Stamps() const { return CountLines(stamps_); }
    // Presses F8 and waits until its program is the markers-th in the exec log: every key
    // pressed before it has been through the hook by then, and what it started is logged.
    bool MarkerHandled(int markers) {
        Run("xdotool key F8");
        return WaitUntilTrue([&] { return Started(markers_) == markers; }, 10);
    }
    // How often the exec log holds a launch that writes to the file.
    int Started(const std::string& file) const {
        return Occurrences(ReadFileBytes(execLog_), " " + file + "\n");
    }
    int VisibleBars() const {
        return int(SplitLines(Run("xdotool search --onlyvisible --name '^Tolvex$'")).size());
    }
    // The host's exit status once it has ended.
    std::optional<int> HostStatus() {
        int status = 0;
        bool ended =
            WaitUntilTrue([&] { return waitpid(HostPid(), &status, WNOHANG) == HostPid(); }, 20);
        if (!ended || !WIFEXITED(status))
            return std::nullopt;
        return WEXITSTATUS(status);
    }
    std::string SocketPath() const {
        std::string display = std::getenv("DISPLAY");
        return TempPath("run") + "/tolvex/x11" + display;
    }

    std::string stamps_;
    std::string markers_;
    std::string execLog_;
};

TEST_F(X11ControlTest, OneBarPerDisplayDrivenFromOutsideAndEndedByQuit) {
    StartHost({"--exec-log", execLog_});
    ASSERT_TRUE(std::filesystem::exists(SocketPath())) << HostErrors();
    ASSERT_EQ(Ctl({"hide"}).status, 0);
    ASSERT_TRUE(WaitForNoWindow("^Tolvex$"));

    ProgramRun second =
        RunProgram({bin_ + "/tolvex-host", "--windir", WindowsDirectory(), "--display", "x11"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("already runs"), std::string::npos) << second.out;
    std::string bar = WaitForWindow("^Tolvex$");
    ASSERT_FALSE(bar.empty()) << "the first host did not show its bar again";
    EXPECT_EQ(VisibleBars(), 1);

    // One hotkey press starts its program once; a press from outside once more.
    Run("xdotool key F9");
    ASSERT_TRUE(WaitUntilTrue([&] { return Stamps() == 1; }, 10)) << "the hotkey started nothing";
    ASSERT_EQ(Ctl({"press", "1", "1"}).status, 0);
    ASSERT_TRUE(WaitUntilTrue([&] { return Stamps() == 2; }, 10)) << "the press started nothing";
    EXPECT_EQ(Stamps(), 2);

    // tolvex-ini moves the hotkey to F10; the bar reloads at once.
    ProgramRun set = RunProgram({bin_ + "/tolvex-ini", "set", "user1", "hotkey1", "121"},
                                {{"TOLVEX_WINDIR", WindowsDirectory()}});
    ASSERT_EQ(set.status, 0) << set.err;
    Run("xdotool key F9");
    ASSERT_TRUE(MarkerHandled(1)) << "the marker key started nothing";
    EXPECT_EQ(Started(stamps_), 2) << "the old hotkey F9 still fired";
    Run("xdotool key F10");
    ASSERT_TRUE(WaitUntilTrue([&] { return Stamps() == 3; }, 10)) << "F10 started nothing";

    ASSERT_EQ(Ctl({"panel", "2"}).status, 0);
    EXPECT_TRUE(WaitForText(bar, 116, "Second"));
    ProgramRun status = Ctl({"status"});
    EXPECT_NE(status.out.find("display " + std::string(std::getenv("DISPLAY"))), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("panel 2 of 2\nbar shown\n"), std::string::npos) << status.out;

    std::string settings = ReadSettings();
    ASSERT_EQ(Ctl({"quit"}).status, 0);
    EXPECT_EQ(HostStatus(), 0) << HostErrors();
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
    EXPECT_EQ(ReadSettings(), settings);
}

TEST_F(X11ControlTest, SigtermEndsTheHostAsExitDoes) {
    StartHost();
    ASSERT_TRUE(SignalOwnChild(HostPid(), SIGTERM));
    EXPECT_EQ(HostStatus(), 0) << HostErrors();
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
    EXPECT_EQ(Ctl({"status"}).status, 1);
}

// "always on top" from outside: the window manager is asked at once, and the setting is
// kept for the next start; a word other than on or off changes nothing.
TEST_F(X11ControlTest, TopKeepsTheBarAboveAndIsSaved) {
    StartHost();
    std::string bar = WaitForWindow("^Tolvex$");
    ASSERT_FALSE(bar.empty());
    auto above = [&] {
        return Run("xprop -id " + bar + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
               std::string::npos;
    };
    ProgramRun bad = Ctl({"top", "maybe"});
    EXPECT_EQ(bad.status, 2) << "bad usage";
    EXPECT_NE(bad.err.find("on or off"), std::string::npos) << bad.err;
    EXPECT_FALSE(above());

    ASSERT_EQ(Ctl({"top", "on"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue(above));
    ASSERT_EQ(Ctl({"status"}).status, 0); // served after the write: the flush has happened
    EXPECT_NE(ReadSettings().find("[Tolvex Desktop]\nalwaysontop=1\n"), std::string::npos)
        << ReadSettings();

    ASSERT_EQ(Ctl({"top", "off"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return !above(); }));

    // tolvex-ini asks the running bar to reload, so no input of the bar's is needed.
    Run("TOLVEX_WINDIR='" + WindowsDirectory() + "' " + bin_ +
        "/tolvex-ini set 'Tolvex Desktop' alwaysontop 1");
    EXPECT_TRUE(WaitUntilTrue(above));
}

// Without a notification server on a session bus, a save that fails is told in a message
// box on the X11 display; the change holds all the same.
TEST_F(X11ControlTest, AFailedSaveWithoutANotificationServerIsToldInAMessageBox) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // and the runtime folder is the test's own: no bus
    StartHost({}, {FindOnPath("env"), "LD_PRELOAD=" + bin_ + "/tolvex-enospc.so",
                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});

    ProgramRun top = Ctl({"top", "on"});
    EXPECT_EQ(top.status, 1) << top.err;
    std::string box = WaitForWindow("^Tolvex cannot save its settings$");
    ASSERT_FALSE(box.empty()) << HostErrors();
    EXPECT_EQ(ControlText(box, 65535), WindowsDirectory() +
                                           "/Tolvex.ini: cannot save: No space left on device; "
                                           "the change is kept and saved when possible");
    ClickControl(box, 1);
    EXPECT_TRUE(WaitForNoWindow("^Tolvex cannot save its settings$"));
    std::string bar = WaitForWindow("^Tolvex$");
    EXPECT_TRUE(WaitUntilTrue([&] {
        return Run("xprop -id " + bar + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
               std::string::npos;
    }));
}

} // namespace
} // namespace x11test
