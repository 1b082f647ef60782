// The desktop portal's global shortcuts as this machine's portal (1.16) does not offer
// them: version 2 with the host application registry and BindShortcuts answered after a
// consent dialog, a refusal, keys the desktop gave otherwise. A portal of the tests' own
// (tolvex-portal-peer) speaks the interface as its documentation gives it, on a private
// session bus.
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PortalPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateSessionBus::Available() || access(BinPath("tolvex-portal-peer").c_str(), X_OK))
            GTEST_SKIP() << "dbus-daemon or tolvex-portal-peer is missing";
        work_ = MakeTemporaryDirectory("tolvex-portal-peer");
        windir_ = work_ + "/windows";
        fs::create_directories(windir_);
        fs::create_directories(work_ + "/bus");
        std::string why;
        // Nothing but the test's own peer answers for the portal.
        ASSERT_TRUE(bus_.Start(work_ + "/bus", &why, PrivateSessionBus::Rules::Closed)) << why;
    }

    void TearDown() override {
        ExpectNoSanitizerReport(HostLog());
        if (HasFailure())
            std::printf("host said:\n%s\nthe peer said:\n%s%s\n", HostLog().c_str(),
                        PeerLog().c_str(), peer_ ? peer_->Errors().c_str() : "");
        host_.reset();
        peer_.reset();
        bus_.Stop();
        if (!HasFailure() && !work_.empty())
            RemoveDirectoryTree(work_);
    }

    // F9, Ctrl+Alt+Q with a label in Windows-1252, F9 again (it can never fire) and
    // Shift+Home.
    void WriteSettings() {
        WriteHotkeySettings(windir_, bin_,
                            {{120, 0, Output("f9.txt")},
                             {'Q', 5, Output("ctrl-alt-q.txt")},
                             {120, 0, Output("second-f9.txt")},
                             {0x24, 2, Output("shift-home.txt")}});
        std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
        WriteFileBytes(windir_ + "/Tolvex.ini",
                       ReplacedOnce(settings, "button2=Key2", "button2=Caf\xe9"));
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
    }

    void StartPeer(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {BinPath("tolvex-portal-peer")};
        argv.insert(argv.end(), options.begin(), options.end());
        fs::create_directories(work_ + "/peer");
        peer_ = std::make_unique<HostProcess>(
            argv, Environment{{"DBUS_SESSION_BUS_ADDRESS", bus_.Address()}}, work_ + "/peer");
        ASSERT_TRUE(peer_->WaitForOutput("ready\n")) << peer_->Errors();
    }

    // In a Wayland session without sway; the bar on the headless display, driven through
    // its socket.
    void StartHost() {
        fs::create_directories(work_ + "/host");
        host_ = std::make_unique<HostProcess>(
            std::vector<std::string>{bin_ + "/tolvex-host", "--windir", windir_, "--display",
                                     "headless", "--socket", Socket(), "--script", "-"},
            Environment{{"DBUS_SESSION_BUS_ADDRESS", bus_.Address()},
                        {"XDG_SESSION_TYPE", "wayland"},
                        {"WAYLAND_DISPLAY", ""},
                        {"SWAYSOCK", ""},
                        {"TOLVEX_COMPOSITOR", "on"},
                        {"TOLVEX_COMPOSITOR_TRACE", "1"}},
            work_ + "/host");
    }

    bool HostSaid(const std::string& text, int times = 1) const {
        return WaitUntilTrue([&] { return Occurrences(HostLog(), text) == times; });
    }
    ProgramRun Ctl(const std::vector<std::string>& words) const {
        std::vector<std::string> all = {"--socket", Socket()};
        all.insert(all.end(), words.begin(), words.end());
        return RunTolvexCtl(all);
    }
    void Tell(const std::string& command) { peer_->Send(command + "\n"); }
    void Quit() {
        EXPECT_EQ(Ctl({"quit"}).status, 0);
        EXPECT_EQ(host_->Wait(10), 0);
    }

    std::string Socket() const { return work_ + "/control"; }
    std::string Output(const std::string& name) const { return work_ + "/" + name; }
    std::string HostLog() const { return host_ ? host_->Errors() : ""; }
    std::string PeerLog() const { return peer_ ? peer_->Output() : ""; }
    bool Launched(const std::string& name, int times) const {
        return WaitUntilTrue([&] { return CountLines(Output(name)) == times; });
    }

    PrivateSessionBus bus_;
    std::string bin_ = TOLVEX_BIN_DIR;
    std::string work_, windir_;
    std::unique_ptr<HostProcess> peer_, host_;
};

// With a registry the application id comes first; without one the session is the first
// call and the portal finds the application itself.
TEST_F(PortalPeer, EachCombinationIsAskedForOnceAndEachPressLaunchesOnce) {
    struct Case {
        std::vector<std::string> options;
        std::string firstCalls;
    };
    const Case cases[] = {
        {{"--version", "2", "--registry"},
         "ready\nRegister tolvex\nCreateSession app=tolvex token=tolvex\nBindShortcuts "
         "app=tolvex count=3\n"},
        {{"--version", "1"},
         "ready\nCreateSession app= token=tolvex\nBindShortcuts app= count=3\n"},
    };
    WriteSettings();
    for (const Case& test : cases) {
        std::string name = test.options[1];
        StartPeer(test.options);
        StartHost();
        ASSERT_TRUE(HostSaid("portal: bound 3")) << name;
        EXPECT_EQ(PeerLog().rfind(test.firstCalls, 0), 0u) << name << ":\n" << PeerLog();
        for (const char* shortcut :
             {"shortcut f9 trigger=F9 description=Panel 1, button 1: Key1\n",
              "shortcut ctrl+alt+q trigger=CTRL+ALT+q description=Panel 1, button 2: Caf\xc3\xa9\n",
              "shortcut shift+home trigger=SHIFT+Home description=Panel 1, button 4: Key4\n"})
            EXPECT_EQ(Occurrences(PeerLog(), shortcut), 1) << name << ":\n" << PeerLog();

        // Repeats while the key is held start nothing; the press after the release does.
        Tell("activate f9");
        Tell("activate f9");
        Tell("activate ctrl+alt+q");
        EXPECT_TRUE(Launched("ctrl-alt-q.txt", 1)) << name;
        Tell("activate f9");
        Tell("deactivate f9");
        Tell("activate shift+home");
        EXPECT_TRUE(Launched("shift-home.txt", 1)) << name;
        EXPECT_EQ(CountLines(Output("f9.txt")), 1) << name;
        Tell("activate f9");
        EXPECT_TRUE(Launched("f9.txt", 2)) << name;
        EXPECT_EQ(CountLines(Output("second-f9.txt")), 0) << name;
        EXPECT_NE(Ctl({"status"}).out.find("hotkeys portal, 3 bound"), std::string::npos) << name;
        Quit();
        EXPECT_TRUE(peer_->WaitForOutput("Close /org/freedesktop/portal/desktop/session/"))
            << name << ": the host's end left the session open:\n"
            << PeerLog();
        peer_.reset();
        for (const char* file : {"f9.txt", "ctrl-alt-q.txt", "shift-home.txt"})
            fs::remove(Output(file));
    }
}

// The bar serves on with the X11 route (here the headless display's own keystrokes),
// after one line that says why.
TEST_F(PortalPeer, ARefusalAndAnEndedDialogAreNamedOnceAndTheHostServesOn) {
    struct Case {
        std::string answer;
        std::string line;
    };
    const Case cases[] = {
        {"refuse", "the desktop did not let the bar have its hotkeys (the dialog was cancelled)"},
        {"end", "the desktop's dialog for the hotkeys ended without an answer"},
    };
    WriteSettings();
    for (const Case& test : cases) {
        StartPeer({"--registry", "--answer", test.answer});
        StartHost();
        ASSERT_TRUE(HostSaid(test.line + "; hotkeys now come from X11 only")) << test.answer;
        EXPECT_TRUE(peer_->WaitForOutput("Close /org/freedesktop/portal/desktop/session/"))
            << test.answer << ": the useless session stayed open";
        EXPECT_NE(Ctl({"status"}).out.find("hotkeys headless, 3 watched"), std::string::npos)
            << test.answer;
        EXPECT_EQ(Ctl({"bindings", "portal"}).status, 1) << test.answer;
        EXPECT_EQ(Ctl({"key", "f9"}).status, 0);
        EXPECT_TRUE(Launched("f9.txt", 1)) << test.answer;
        Quit();
        EXPECT_EQ(Occurrences(HostLog(), "hotkeys now come from X11 only"), 1) << test.answer;
        peer_.reset();
        fs::remove(Output("f9.txt"));
    }
}

// The user gave Ctrl+Alt+Q other keys and F9 none: each is named once, and the shortcut
// still fires its own hotkey from whatever keys it has.
TEST_F(PortalPeer, KeysTheDesktopGaveOtherwiseAreNamedAndListed) {
    WriteSettings();
    StartPeer(
        {"--assign", "ctrl+alt+q=Meta+Q", "--drop", "f9", "--assign", "shift+home=Shift+Home"});
    StartHost();
    ASSERT_TRUE(HostSaid("portal: bound 2"));
    EXPECT_EQ(Occurrences(HostLog(), "the desktop gave the hotkey ctrl+alt+q (panel 1, button 2) "
                                     "the keys Meta+Q instead"),
              1)
        << HostLog();
    EXPECT_EQ(Occurrences(HostLog(), "the desktop gave the hotkey f9 (panel 1, button 1) no "
                                     "keys; it fires only while an X window has the focus"),
              1)
        << HostLog();
    EXPECT_EQ(Occurrences(HostLog(), "the desktop gave"), 2) << HostLog();
    ProgramRun bindings = Ctl({"bindings", "portal"});
    EXPECT_EQ(bindings.out, "ctrl+alt+q: Meta+Q (Panel 1, button 2: Caf\xc3\xa9)\n"
                            "f9: not bound (Panel 1, button 1: Key1)\n"
                            "shift+home: Shift+Home (Panel 1, button 4: Key4)\n")
        << bindings.err;
    Tell("activate ctrl+alt+q");
    EXPECT_TRUE(Launched("ctrl-alt-q.txt", 1));
    Quit();
}

TEST_F(PortalPeer, ASessionTheDesktopClosesIsNamedAndTheHostServesOn) {
    WriteSettings();
    StartPeer({"--registry"});
    StartHost();
    ASSERT_TRUE(HostSaid("portal: bound 3"));
    Tell("close-sessions");
    EXPECT_TRUE(
        HostSaid("the desktop closed the hotkeys' session; hotkeys now come from X11 only"));
    Tell("activate f9"); // the peer has no session left to send it to
    EXPECT_EQ(Ctl({"key", "shift+home"}).status, 0);
    EXPECT_TRUE(Launched("shift-home.txt", 1));
    EXPECT_EQ(CountLines(Output("f9.txt")), 0);
    Quit();
}

// A Wayland session whose bus has no portal at all.
TEST_F(PortalPeer, WithoutAPortalOneLineSaysSoAndTheHostServesOn) {
    WriteSettings();
    StartHost();
    EXPECT_TRUE(HostSaid("there is no desktop portal on the session bus; hotkeys now come from "
                         "X11 only"));
    EXPECT_EQ(Ctl({"key", "f9"}).status, 0);
    EXPECT_TRUE(Launched("f9.txt", 1));
    Quit();
    EXPECT_EQ(Occurrences(HostLog(), "hotkeys now come from X11 only"), 1) << HostLog();
}

} // namespace
