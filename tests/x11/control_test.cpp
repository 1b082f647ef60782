// The desktop bar driven from outside on a real X server: one bar per display, tolvex-ctl
// acting on it, and quit and SIGTERM ending it cleanly.
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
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
        // The usual place of the socket, in a runtime folder of this test's own.
        std::filesystem::create_directories(TempPath("run"));
        setenv("XDG_RUNTIME_DIR", TempPath("run").c_str(), 1);
        unsetenv("TOLVEX_SOCKET");
        stamps_ = TempPath("stamps.txt");
        // Button 1 of panel 1 stamps on F9; panel 2 has only a name.
        std::string text = "[butsys]\nusenum=2\n[user1]\npanel=First\nbutton1=Stamp\ncmd1=" + bin_ +
                           "/tolvex-stamp\narg1=" + stamps_ +
                           "\nsarg1=3\nbhotkey1=1\nhotkey1=120\nmodkey1=0\n[user2]\npanel=Second\n";
        WriteSettings(text);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        XSession::TearDown();
    }

    ProgramRun Ctl(const std::vector<std::string>& words) const { return RunTolvexCtl(words); }
    int Stamps() const { return CountLines(stamps_); }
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
};

TEST_F(X11ControlTest, OneBarPerDisplayDrivenFromOutsideAndEndedByQuit) {
    StartHost();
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
    Run("xdotool key F9 key F10");
    ASSERT_TRUE(WaitUntilTrue([&] { return Stamps() == 3; }, 10)) << "F10 started nothing";
    Run("xdotool key F9");
    ASSERT_EQ(Ctl({"press", "1", "1"}).status, 0);
    ASSERT_TRUE(WaitUntilTrue([&] { return Stamps() == 4; }, 10));
    EXPECT_EQ(Stamps(), 4) << "the old hotkey F9 still fired";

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
    ASSERT_EQ(kill(HostPid(), SIGTERM), 0);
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
    EXPECT_TRUE(WaitUntilTrue(above, 5));
    ASSERT_EQ(Ctl({"status"}).status, 0); // served after the write: the flush has happened
    EXPECT_NE(ReadSettings().find("[Tolvex Desktop]\nalwaysontop=1\n"), std::string::npos)
        << ReadSettings();

    ASSERT_EQ(Ctl({"top", "off"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return !above(); }, 5));

    // tolvex-ini asks the running bar to reload, so no input of the bar's is needed.
    Run("TOLVEX_WINDIR='" + WindowsDirectory() + "' " + bin_ +
        "/tolvex-ini set 'Tolvex Desktop' alwaysontop 1");
    EXPECT_TRUE(WaitUntilTrue(above, 5));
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
    EXPECT_TRUE(WaitUntilTrue(
        [&] {
            return Run("xprop -id " + bar + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
                   std::string::npos;
        },
        5));
}

} // namespace
} // namespace x11test
