// Hotkeys through the desktop portal under a real headless KWin 5.27 with
// xdg-desktop-portal and xdg-desktop-portal-kde: KWin takes the keys, typed through its
// fake input protocol, and the portal's Activated signal starts the program, once a press.
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/kwin_session.h"
#include "tests/support/own_process.h"
#include "tests/support/sanitizer_report.h"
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

const std::vector<std::string> kCtrlAltQ = {"down", "ctrl", "down", "alt", "press",
                                            "q",    "up",   "alt",  "up",  "ctrl"};

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class PortalKWin : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing = KWinSession::MissingPrograms();
        if (!missing.empty())
            GTEST_SKIP() << "not found: " << missing << " (tools/setup-packages.sh installs them)";
        work_ = MakeTemporaryDirectory("tolvex-portal");
        windir_ = work_ + "/windows";
        fs::create_directories(windir_);
    }

    void TearDown() override {
        ExpectNoSanitizerReport(HostLog());
        if (HasFailure())
            std::printf("host said:\n%s\nthe session said:\n%s\n", HostLog().c_str(),
                        kwin_.Log().c_str());
        host_.reset();
        kwin_.Stop();
        if (!HasFailure() && !work_.empty())
            RemoveDirectoryTree(work_);
    }

    void StartKWin(bool xwayland = false) {
        std::string why;
        ASSERT_TRUE(kwin_.Start(xwayland, &why)) << why;
    }

    void WriteSettings(const std::vector<HotkeyButton>& buttons) {
        WriteHotkeySettings(windir_, bin_, buttons);
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
    }

    // The host of the session, on the headless display unless told, reached through its
    // own socket; ready once the portal bound its hotkeys.
    void StartHost(const std::vector<std::string>& options = {"--display", "headless", "--script",
                                                              "-"},
                   const Environment& extra = {{"TOLVEX_COMPOSITOR", "on"}}) {
        std::vector<std::string> argv = {bin_ + "/tolvex-host", "--windir", windir_, "--socket",
                                         Socket()};
        argv.insert(argv.end(), options.begin(), options.end());
        Environment environment = kwin_.Clients();
        environment["TOLVEX_COMPOSITOR_TRACE"] = "1";
        for (const auto& [name, value] : extra)
            environment[name] = value;
        fs::create_directories(work_ + "/host");
        host_ = std::make_unique<HostProcess>(argv, environment, work_ + "/host");
    }

    void WaitForBound(int count, int times = 1) {
        ASSERT_TRUE(WaitUntilTrue(
            [&] {
                return Occurrences(HostLog(), "portal: bound " + std::to_string(count)) == times;
            },
            20))
            << "the portal did not bind " << count << " hotkeys";
    }

    std::string Socket() const { return work_ + "/control"; }
    ProgramRun Ctl(const std::vector<std::string>& words) const {
        std::vector<std::string> all = {"--socket", Socket()};
        all.insert(all.end(), words.begin(), words.end());
        return RunTolvexCtl(all);
    }
    std::string HostLog() const { return host_ ? host_->Errors() : ""; }
    std::string Output(const std::string& name) const { return work_ + "/" + name; }
    bool Launched(const std::string& name, int times) const {
        return WaitUntilTrue([&] { return CountLines(Output(name)) == times; });
    }

    KWinSession kwin_;
    std::string bin_ = TOLVEX_BIN_DIR;
    std::string work_;
    std::string windir_;
    std::unique_ptr<HostProcess> host_;
};

// F10's entry is switched off: it is no shortcut of the session, and its key starts
// nothing. A held F9 repeats Activated until it is let go, and launches once.
TEST_F(PortalKWin, EachHotkeyLaunchesOncePerPressAndAKeyNotBoundReachesNothing) {
    StartKWin();
    WriteHotkeySettings(windir_, bin_,
                        {{120, 0, Output("f9.txt")},
                         {'Q', 5, Output("ctrl-alt-q.txt")},
                         {121, 0, Output("f10.txt")}});
    std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
    WriteFileBytes(windir_ + "/Tolvex.ini", ReplacedOnce(settings, "bhotkey3=1", "bhotkey3=0"));
    ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
    StartHost();
    WaitForBound(2);
    std::vector<std::string> active = kwin_.ActiveShortcuts("tolvex");
    EXPECT_TRUE(Has(active, "f9") && Has(active, "ctrl+alt+q") && !Has(active, "f10"))
        << testing::PrintToString(active);

    ASSERT_TRUE(kwin_.Keys({"press", "f9"}));
    EXPECT_TRUE(Launched("f9.txt", 1)) << "F9 started nothing";
    ASSERT_TRUE(kwin_.Keys(kCtrlAltQ));
    EXPECT_TRUE(Launched("ctrl-alt-q.txt", 1)) << "Ctrl+Alt+Q started nothing";
    ASSERT_TRUE(kwin_.Keys({"press", "f10", "hold", "f9", "1500"}));
    EXPECT_TRUE(Launched("f9.txt", 2)) << "the held F9 started nothing";
    // A later launch shows that everything before it was handled.
    ASSERT_TRUE(kwin_.Keys(kCtrlAltQ));
    EXPECT_TRUE(Launched("ctrl-alt-q.txt", 2));
    EXPECT_EQ(CountLines(Output("f9.txt")), 2) << "the held F9 launched more than once";
    EXPECT_EQ(CountLines(Output("f10.txt")), 0);
    EXPECT_EQ(Occurrences(HostLog(), "portal: event"), 4) << HostLog();

    ProgramRun bindings = Ctl({"bindings", "portal"});
    EXPECT_EQ(bindings.status, 0) << bindings.err;
    EXPECT_NE(bindings.out.find("f9: F9 (Panel 1, button 1: Key1)"), std::string::npos)
        << bindings.out;
    EXPECT_NE(bindings.out.find("ctrl+alt+q: Ctrl+Alt+Q (Panel 1, button 2: Key2)"),
              std::string::npos)
        << bindings.out;
    EXPECT_NE(Ctl({"status"}).out.find("hotkeys portal, 2 bound"), std::string::npos);
    host_->CloseInput();
    EXPECT_EQ(host_->Wait(10), 0);
    // KWin gave each its own keys: nothing was named.
    EXPECT_EQ(Occurrences(HostLog(), "the desktop gave"), 0) << HostLog();
}

// The host runs inside the same KWin with the portal up in every case: an X11 session
// takes the X11 route alone, as does a Wayland one with TOLVEX_COMPOSITOR=off; else the
// portal.
TEST_F(PortalKWin, AnX11SessionOrTheSwitchOffBindsNothingInThePortal) {
    StartKWin();
    WriteSettings({{120, 0, Output("f9.txt")}});
    struct Case {
        const char* session;
        const char* wayland;    // WAYLAND_DISPLAY; "" unsets it
        const char* compositor; // TOLVEX_COMPOSITOR
        const char* route;
    };
    const Case cases[] = {{"x11", "", "on", "x11"},
                          {"wayland", "wayland-tolvex", "off", "x11"},
                          {"wayland", "wayland-tolvex", "on", "portal"}};
    for (const Case& test : cases) {
        std::string name = std::string(test.session) + " " + test.compositor;
        bool portal = test.route == std::string("portal");
        StartHost({"--display", "headless", "--script", "-"},
                  {{"TOLVEX_COMPOSITOR", test.compositor},
                   {"XDG_SESSION_TYPE", test.session},
                   {"WAYLAND_DISPLAY", test.wayland}});
        ASSERT_TRUE(WaitUntilTrue([&] { return Ctl({"status"}).status == 0; }));
        EXPECT_EQ(Occurrences(HostLog(), std::string("compositor: route ") + test.route), 1)
            << name << ":\n"
            << HostLog();
        if (portal)
            WaitForBound(1);
        host_->CloseInput();
        EXPECT_EQ(host_->Wait(10), 0);
        EXPECT_EQ(Has(kwin_.ShortcutComponents(), "tolvex"), portal) << name;
        EXPECT_EQ(Occurrences(HostLog(), "portal:") > 0, portal) << name << ":\n" << HostLog();
    }
}

TEST_F(PortalKWin, AReloadAfterTolvexIniSetBindsTheNewHotkey) {
    StartKWin();
    WriteSettings({{120, 0, Output("button1.txt")}});
    StartHost();
    WaitForBound(1);
    Environment windir = {{"TOLVEX_WINDIR", windir_}, {"TOLVEX_SOCKET", Socket()}};
    ProgramRun set =
        RunProgram({bin_ + "/tolvex-ini", "set", "user1", "hotkey1", "119"}, windir); // F8
    ASSERT_EQ(set.status, 0) << set.err;
    WaitForBound(1, 2);
    ASSERT_TRUE(kwin_.Keys({"press", "f9", "press", "f8"}));
    EXPECT_TRUE(Launched("button1.txt", 1)) << "the new hotkey F8 started nothing";
    ASSERT_TRUE(kwin_.Keys({"press", "f8"}));
    EXPECT_TRUE(Launched("button1.txt", 2));
    EXPECT_EQ(Occurrences(HostLog(), "portal: event f9"), 0) << "the old hotkey still fired";
    EXPECT_EQ(Ctl({"quit"}).status, 0);
    EXPECT_EQ(host_->Wait(10), 0);
}

// While the configuration dialog is open the session is closed, and the keys go where
// they go without the bar; the host's end closes the session for good.
TEST_F(PortalKWin, TheDialogAndTheHostsEndCloseTheSession) {
    StartKWin();
    WriteSettings({{120, 0, Output("f9.txt")}});
    StartHost();
    WaitForBound(1);
    host_->Send("click PANBAR 1537\nexpect-open CUSTOMDLG\n");
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "portal: closed") == 1; }));
    EXPECT_TRUE(WaitUntilTrue([&] { return kwin_.ActiveShortcuts("tolvex").empty(); }))
        << "the session stayed open under the dialog";
    ASSERT_TRUE(kwin_.Keys({"press", "f9"}));
    host_->Send("click CUSTOMDLG 2\nexpect-closed CUSTOMDLG\n");
    WaitForBound(1, 2);
    ASSERT_TRUE(kwin_.Keys({"press", "f9"}));
    EXPECT_TRUE(Launched("f9.txt", 1));
    EXPECT_EQ(Occurrences(HostLog(), "portal: event f9"), 1) << HostLog();

    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGTERM));
    EXPECT_EQ(host_->Wait(10), 0);
    EXPECT_EQ(Occurrences(HostLog(), "portal: closed"), 2) << HostLog();
    EXPECT_TRUE(WaitUntilTrue([&] { return kwin_.ActiveShortcuts("tolvex").empty(); }));
}

TEST_F(PortalKWin, AKilledPortalIsNamedOnceAndTheHostServesOn) {
    StartKWin();
    WriteSettings({{120, 0, Output("f9.txt")}});
    StartHost();
    WaitForBound(1);
    kwin_.KillPortal();
    EXPECT_TRUE(WaitUntilTrue([&] {
        return Occurrences(HostLog(), "the desktop portal went away") == 1;
    })) << HostLog();
    EXPECT_EQ(Ctl({"key", "f9"}).status, 0);
    EXPECT_TRUE(Launched("f9.txt", 1));
    EXPECT_NE(Ctl({"status"}).out.find("hotkeys headless, 1 watched"), std::string::npos);
    EXPECT_EQ(Ctl({"quit"}).status, 0);
    EXPECT_EQ(host_->Wait(10), 0);
    EXPECT_EQ(Occurrences(HostLog(), "went away"), 1) << HostLog();
}

// An X client on KWin's XWayland has the focus, the host's X11 route watches every key
// XWayland gets: KWin takes the shortcut's keys before XWayland sees them, so the
// hotkey launches once, and the X client gets every other key.
TEST_F(PortalKWin, WithAnXClientFocusedTheHotkeyStillLaunchesOnce) {
    StartKWin(true);
    WriteSettings({{120, 0, Output("f9.txt")}, {'Q', 5, Output("ctrl-alt-q.txt")}});
    StartHost({});
    WaitForBound(2);
    std::string keylog = work_ + "/keylog.txt";
    fs::create_directories(work_ + "/keylog");
    HostProcess client({bin_ + "/tolvex-x11-keylog", keylog}, kwin_.Clients(), work_ + "/keylog");
    ASSERT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(keylog).find("ready") != std::string::npos; }));
    ASSERT_TRUE(kwin_.Keys({"press", "f7"}));
    ASSERT_TRUE(WaitUntilTrue([&] {
        return ReadFileBytes(keylog).find("release F7") != std::string::npos;
    })) << "the X client did not get the focus: "
        << ReadFileBytes(keylog);

    // Every press launches, however the desktop treats the bar's windows meanwhile (KWin
    // hides the utility windows of an application without the focus).
    std::vector<std::string> presses;
    for (int press = 0; press < 5; ++press)
        presses.insert(presses.end(), {"press", "f9", "sleep", "60"});
    ASSERT_TRUE(kwin_.Keys(presses));
    ASSERT_TRUE(kwin_.Keys(kCtrlAltQ));
    EXPECT_TRUE(Launched("ctrl-alt-q.txt", 1));
    EXPECT_TRUE(Launched("f9.txt", 5));
    ASSERT_TRUE(kwin_.Keys({"press", "f7"}));
    ASSERT_TRUE(
        WaitUntilTrue([&] { return Occurrences(ReadFileBytes(keylog), "release F7") == 2; }));
    EXPECT_EQ(CountLines(Output("f9.txt")), 5);
    EXPECT_EQ(CountLines(Output("ctrl-alt-q.txt")), 1);
    EXPECT_EQ(ReadFileBytes(keylog).find("press F9"), std::string::npos) << ReadFileBytes(keylog);
    EXPECT_EQ(Ctl({"quit"}).status, 0);
    EXPECT_EQ(host_->Wait(10), 0);
}

} // namespace
