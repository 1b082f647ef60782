// Hotkeys under a real headless sway with XWayland: while a Wayland client (foot) has the
// focus, the compositor's bindings bring the keys to the bar; when the host ends, they
// go back to foot. Keys are sent with wtype, through the compositor.
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/sway_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const std::string kF9 = "\x1b[20~"; // what foot writes for F9
const std::string kF8 = "\x1b[19~";

class WaylandHotkeys : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing = SwaySession::MissingPrograms();
        if (!missing.empty())
            GTEST_SKIP() << "not found: " << missing << " (tools/setup-packages.sh installs them)";
        work_ = MakeTemporaryDirectory("tolvex-wayland");
        windir_ = work_ + "/windows";
        fs::create_directories(windir_);
    }

    void TearDown() override {
        ExpectNoSanitizerReport(HostLog());
        if (HasFailure())
            std::printf("host said:\n%s\n", HostLog().c_str());
        host_.reset();
        foot_.reset();
        sway_.Stop();
        if (!HasFailure() && !work_.empty())
            RemoveDirectoryTree(work_);
    }

    void StartSway(const std::string& config = "") {
        std::string why;
        ASSERT_TRUE(sway_.Start(config, &why)) << why;
    }

    void WriteSettings(const std::vector<HotkeyButton>& buttons) {
        WriteHotkeySettings(windir_, bin_, buttons);
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
    }

    // A client of the session in a folder of its own, for its output.
    std::unique_ptr<HostProcess> StartClient(const std::string& name,
                                             const std::vector<std::string>& argv,
                                             const Environment& extra = {}) {
        fs::create_directories(work_ + "/" + name);
        Environment environment = sway_.Clients();
        environment.insert(extra.begin(), extra.end());
        return std::make_unique<HostProcess>(argv, environment, work_ + "/" + name);
    }

    // foot with the focus, writing what it receives to a file.
    void StartFoot() {
        footOutput_ = work_ + "/foot.txt";
        foot_ = StartClient("foot", {FindOnPath("foot"), "-e", "sh", "-c",
                                     "stty raw -echo; exec cat > " + footOutput_});
        ASSERT_TRUE(WaitUntilTrue([&] {
            return sway_.HasWindow("foot") && FileExists(footOutput_);
        })) << foot_->Errors();
        FocusFoot();
    }

    void FocusFoot() { ASSERT_TRUE(sway_.Focus("foot")) << sway_.FocusedWindow(); }

    // The host on XWayland, taking its hotkeys from sway; ready once it has bound them.
    void StartHost(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {bin_ + "/tolvex-host", "--windir", windir_};
        argv.insert(argv.end(), extra.begin(), extra.end());
        host_ = StartClient(
            "host", argv,
            {{"TOLVEX_COMPOSITOR_TRACE", "1"}, {"TOLVEX_COMPOSITOR", "on"}}); // scripted runs too
        ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound") == 1; }))
            << "the host bound nothing";
        // Its windows take the focus when they come up; the test gives it away after that.
        bool x11 = std::find(extra.begin(), extra.end(), "headless") == extra.end();
        ASSERT_TRUE(!x11 || WaitUntilTrue([&] {
            return sway_.HasWindow("Tolvex Host") && sway_.HasWindow("Tolvex");
        })) << "the host's windows did not come up";
    }

    // The host ends as Exit does: its window is closed through the compositor.
    // Ends the host as a logout does; closing its window would ask first.
    int EndHost() {
        kill(host_->Pid(), SIGTERM);
        return WaitForHost();
    }

    int WaitForHost() { return host_->Wait(10).value_or(-1); }

    std::string HostLog() const { return host_ ? host_->Errors() : ""; }
    std::string Output(const std::string& name) const { return work_ + "/" + name; }
    bool FootGot(const std::string& keys, int times = 1) const {
        return WaitUntilTrue(
            [&] { return Occurrences(ReadFileBytes(footOutput_), keys) == times; });
    }

    SwaySession sway_;
    std::string bin_ = TOLVEX_BIN_DIR;
    std::string work_;
    std::string windir_;
    std::string footOutput_;
    std::unique_ptr<HostProcess> host_;
    std::unique_ptr<HostProcess> foot_;
};

TEST_F(WaylandHotkeys, WithFootFocusedHotkeysLaunchOnceAndTheKeysReturnWhenTheHostEnds) {
    StartSway();
    WriteSettings({{120, 0, Output("f9.txt")}, {'Q', 5, Output("ctrl-alt-q.txt")}});
    StartFoot();
    StartHost();
    FocusFoot();

    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }))
        << "F9 started nothing";
    ASSERT_TRUE(sway_.Type({"-M", "ctrl", "-M", "alt", "-k", "q", "-m", "alt", "-m", "ctrl"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q.txt")) == 1; }))
        << "Ctrl+Alt+Q started nothing";
    // The second launch came after the first key was done with: F9 started its program once.
    EXPECT_EQ(CountLines(Output("f9.txt")), 1);
    EXPECT_EQ(Occurrences(HostLog(), "compositor: event"), 2) << HostLog();

    EXPECT_EQ(EndHost(), 0);
    EXPECT_NE(HostLog().find("compositor: unbound 2"), std::string::npos) << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9)) << "F9 did not reach foot after the host ended";
    // foot saw nothing of the keys the bar took.
    EXPECT_EQ(ReadFileBytes(footOutput_), kF9);
    EXPECT_EQ(CountLines(Output("f9.txt")), 1);
}

TEST_F(WaylandHotkeys, ACombinationTheUserBoundIsNamedOnceAndLeftToTheUser) {
    StartSway("bindsym F10 exec touch $XDG_RUNTIME_DIR/user-f10");
    WriteSettings({{121, 0, Output("f10.txt")}, {120, 0, Output("f9.txt")}});
    StartFoot();
    StartHost();
    FocusFoot();
    std::string log = HostLog();
    EXPECT_EQ(Occurrences(log, "cannot take the hotkey"), 1) << log;
    EXPECT_NE(log.find("cannot take the hotkey F10 (panel 1, button 1)"), std::string::npos) << log;

    ASSERT_TRUE(sway_.Type({"-k", "F10"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return fs::exists(sway_.RuntimeDirectory() + "/user-f10"); }))
        << "the user's own F10 binding no longer works";
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }))
        << "F9 started nothing";
    EXPECT_EQ(CountLines(Output("f10.txt")), 0);
    EXPECT_EQ(EndHost(), 0);
}

// While the configuration dialog is open the library's hook is off, and the capture
// dialog must be able to take a combination that is a hotkey already: the keys go where
// they go under X11 until the configuration dialog closes, and the table it rebuilds is
// bound then.
TEST_F(WaylandHotkeys, TheDialogsLiftTheBindingsAndTheRebuiltTableIsBoundWhenTheyClose) {
    StartSway();
    WriteSettings({{120, 0, Output("button1.txt")}});
    StartFoot();
    StartHost({"--display", "headless", "--script", "-"});
    FocusFoot();

    host_->Send("click PANBAR 1537\nexpect-open CUSTOMDLG\n");
    ASSERT_TRUE(
        WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: unbound 1") == 1; }));
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9)) << "F9 was still taken while the configuration dialog was open";

    host_->Send("click CUSTOMDLG 143\nexpect-open PROGHOT\nclick PROGHOT 2\n"
                "expect-closed PROGHOT\ndump CUSTOMDLG\n");
    ASSERT_TRUE(host_->WaitForOutput("window CUSTOMDLG"));
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9, 2)) << "F9 was taken again before the configuration dialog closed";

    // The table is rebuilt from the settings when the configuration dialog closes: the
    // hotkey moved to F8 meanwhile.
    std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
    settings = ReplacedOnce(settings, "hotkey1=120", "hotkey1=119");
    WriteFileBytes(windir_ + "/Tolvex.ini", settings);
    host_->Send("click CUSTOMDLG 2\nexpect-closed CUSTOMDLG\n");
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound 1") == 2; }))
        << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("button1.txt")) == 1; }))
        << "the new hotkey F8 started nothing";
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9, 3));
    EXPECT_EQ(Occurrences(ReadFileBytes(footOutput_), kF8), 0) << "F8 reached foot";
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 1"), 1)
        << "the capture dialog bound again";

    host_->CloseInput();
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 1"), 2);
}

TEST_F(WaylandHotkeys, AReloadBindsTheNewTableAndSigtermGivesTheKeysBack) {
    StartSway();
    WriteSettings({{120, 0, Output("button1.txt")}});
    StartFoot();
    std::string socket = work_ + "/control";
    StartHost({"--socket", socket});
    FocusFoot();

    std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
    settings = ReplacedOnce(settings, "hotkey1=120", "hotkey1=119");
    WriteFileBytes(windir_ + "/Tolvex.ini", settings);
    int status = -1;
    status = RunTolvexCtl({"--socket", socket, "reload"}).status;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound 1") == 2; }))
        << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9)) << "the old hotkey still took F9";
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("button1.txt")) == 1; }))
        << "the new hotkey F8 started nothing";

    kill(host_->Pid(), SIGTERM);
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 1"), 2) << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(FootGot(kF8)) << "F8 did not reach foot after SIGTERM";
    EXPECT_EQ(CountLines(Output("button1.txt")), 1);
}

// The compositor goes away under a host that does not need it for its windows (the
// headless display): one line says so, and the host serves on.
TEST_F(WaylandHotkeys, ALostCompositorIsNamedOnceAndTheHostServesOn) {
    StartSway();
    WriteSettings({{120, 0, Output("f9.txt")}});
    std::string socket = work_ + "/control";
    StartHost({"--display", "headless", "--socket", socket, "--script", "-"});
    sway_.Stop();
    EXPECT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "lost the compositor") == 1; }))
        << HostLog();
    int status = -1;
    status = RunTolvexCtl({"--socket", socket, "key", "f9"}).status;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }));
    host_->CloseInput();
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "lost the compositor"), 1) << HostLog();
}

// An X client on the same XWayland has the focus: the compositor's binding takes the key
// before XWayland sees it, so the X11 route does not fire it a second time.
TEST_F(WaylandHotkeys, WithAnXClientFocusedTheHotkeyStillLaunchesOnce) {
    StartSway();
    WriteSettings({{120, 0, Output("f9.txt")}, {'Q', 5, Output("ctrl-alt-q.txt")}});
    StartHost();
    std::string keylog = work_ + "/keylog.txt";
    std::unique_ptr<HostProcess> client =
        StartClient("keylog", {bin_ + "/tolvex-x11-keylog", keylog});
    ASSERT_TRUE(WaitUntilTrue([&] { return sway_.HasWindow("keylog"); }));
    ASSERT_TRUE(sway_.Focus("keylog"));
    ASSERT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(keylog).find("ready") != std::string::npos; }));

    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    ASSERT_TRUE(sway_.Type({"-M", "ctrl", "-M", "alt", "-k", "q", "-m", "alt", "-m", "ctrl"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q.txt")) == 1; }));
    EXPECT_EQ(CountLines(Output("f9.txt")), 1);
    EXPECT_EQ(ReadFileBytes(keylog).find("press F9"), std::string::npos) << ReadFileBytes(keylog);
    EXPECT_EQ(EndHost(), 0);
}

} // namespace
