// Hotkeys under a real headless sway with XWayland: while a Wayland client (foot) has the
// focus, the compositor's bindings bring the keys to the bar, on their release, while the
// press still reaches foot as under X11. Named keys are sent with wtype, the keys of the
// typing block with the test's own virtual keyboard.
#include "wayland_fixture.h"

#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kF9Key = 120, kF8Key = 119, kQKey = 'Q';

TEST_F(WaylandHotkeys, HotkeysLaunchOnReleaseWithMoreModifiersHeldAndThePressReachesFoot) {
    StartWithKeyboard({{kF9Key, 0, Output("f9.txt")}, {kQKey, 5, Output("ctrl-alt-q.txt")}});
    WatchBindings();

    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }))
        << "F9 started nothing";
    EXPECT_TRUE(FootGot(kF9)) << "the press of F9 did not reach foot";
    // An entry fires with more modifiers held, as under X11.
    ASSERT_TRUE(sway_.Type({"-M", "shift", "-k", "F9", "-m", "shift"}));
    ASSERT_TRUE(sway_.Type({"-M", "ctrl", "-k", "F9", "-m", "ctrl"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 3; }))
        << "Shift+F9 or Ctrl+F9 did not fire F9";
    Keys("press 37 64 50");
    Keys("tap 24");
    Keys("release 50 64 37");
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q.txt")) == 1; }))
        << "Ctrl+Alt+Shift+Q did not fire Ctrl+Alt+Q";
    EXPECT_EQ(CountLines(Output("f9.txt")), 3);

    EXPECT_EQ(EndHost(), 0);
    EXPECT_NE(HostLog().find("compositor: unbound"), std::string::npos) << HostLog();
    const int events = BindingEventsOf(kF9Key);
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9, 2)) << "F9 did not reach foot after the host ended";
    EXPECT_EQ(BindingEventsOf(kF9Key), events) << "a binding of F9 outlived the host";
    EXPECT_EQ(CountLines(Output("f9.txt")), 3);
    EXPECT_FALSE(fs::exists(
        work_ + "/" + fs::path(sway_.Clients().at("SWAYSOCK")).filename().string() + ".bindings"))
        << "the record of the bindings stayed";
}

// sway repeats a binding while its keys are held; a release binding fires once, and foot
// repeats the key itself, as an X client does.
TEST_F(WaylandHotkeys, AHeldKeyLaunchesOnceAndTheSwayLinesFireOnceToo) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}, {kF8Key, 0, Output("f8.txt")}});
    StartFoot();
    StartHost();
    FocusFoot();

    ASSERT_TRUE(sway_.Type({"-P", "F9", "-s", "2000", "-p", "F9"}));
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f8.txt")) == 1; }));
    EXPECT_EQ(CountLines(Output("f9.txt")), 1) << "a held F9 launched more than once";
    EXPECT_TRUE(FootGot(kF9, 2)) << "foot did not repeat the held F9 itself";

    ProgramRun lines = RunTolvexCtl({"--socket", Control(), "bindings", "sway"});
    ASSERT_EQ(lines.status, 0);
    EXPECT_NE(lines.out.find("bindsym --release F9 exec tolvex-ctl key f9"), std::string::npos)
        << lines.out;
    EXPECT_EQ(EndHost(), 0);
}

TEST_F(WaylandHotkeys, AReloadIsNoticedAndEveryBindingIsMadeAgainWithOneLine) {
    StartWithKeyboard({{kF9Key, 0, Output("f9.txt")}, {kQKey, 5, Output("ctrl-alt-q.txt")}});

    sway_.Message({"reload"});
    ASSERT_TRUE(WaitUntilTrue([&] {
        return Occurrences(HostLog(), "compositor read its configuration again") == 1;
    })) << "the reload went unnoticed:\n"
        << HostLog();
    EXPECT_EQ(Occurrences(HostLog(), "compositor: bound"), 2);
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }))
        << "F9 started nothing after the reload";
    Keys("press 37 64");
    Keys("tap 24");
    Keys("release 64 37");
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q.txt")) == 1; }))
        << "Ctrl+Alt+Q started nothing after the reload";
    EXPECT_EQ(EndHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "compositor read its configuration again"), 1);
}

// Debian's configuration includes its config.d: the user's bindings there (here through ~,
// which is the compositor's own home, and a glob) stay the user's while the host runs
// and after it ends.
TEST_F(WaylandHotkeys, AUserBindingInAnIncludedFileIsKeptAndStaysTheUsersAfterTheHostEnds) {
    StartSway("include ~/config.d/*");
    fs::create_directories(sway_.RuntimeDirectory() + "/config.d");
    WriteFileBytes(sway_.RuntimeDirectory() + "/config.d/50-user",
                   "set $log exec sh -c 'echo >> $XDG_RUNTIME_DIR/user-$0'\n"
                   "bindsym F9 $log f9\n"
                   "bindsym Ctrl+Mod1+q $log ctrl-alt-q\n");
    sway_.Message({"reload"}); // the file came after sway started
    WriteSettings({{kF9Key, 0, Output("f9.txt")},
                   {kQKey, 5, Output("ctrl-alt-q.txt")},
                   {kF8Key, 0, Output("f8.txt")}});
    StartFoot();
    StartKeyboard("us", "", 0);
    StartHost();
    FocusFoot();
    std::string log = HostLog();
    EXPECT_EQ(Occurrences(log, "cannot take the hotkey F9 (panel 1, button 1): the "
                               "configuration binds it already"),
              1)
        << log;
    EXPECT_EQ(Occurrences(log, "cannot take the hotkey Ctrl+Mod1+q (panel 1, button 2)"), 1) << log;
    const std::string userLog = sway_.RuntimeDirectory() + "/user-";
    auto pressBoth = [&] {
        ASSERT_TRUE(sway_.Type({"-k", "F9"}));
        Keys("press 37 64");
        Keys("tap 24");
        Keys("release 64 37");
    };
    pressBoth();
    EXPECT_TRUE(WaitUntilTrue([&] {
        return CountLines(userLog + "f9") == 1 && CountLines(userLog + "ctrl-alt-q") == 1;
    })) << "the user's bindings no longer work";
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f8.txt")) == 1; }));
    EXPECT_EQ(CountLines(Output("f9.txt")), 0);
    EXPECT_EQ(CountLines(Output("ctrl-alt-q.txt")), 0);

    EXPECT_EQ(RunTolvexCtl({"--socket", Control(), "quit"}).status, 0);
    EXPECT_EQ(WaitForHost(), 0);
    pressBoth();
    EXPECT_TRUE(WaitUntilTrue([&] {
        return CountLines(userLog + "f9") == 2 && CountLines(userLog + "ctrl-alt-q") == 2;
    })) << "the user's bindings were gone after the host ended";
}

// A killed host cannot remove its bindings; the next one removes what the first recorded,
// though its own table no longer has F9.
TEST_F(WaylandHotkeys, AfterSigkillTheNextHostRemovesTheBindingsItsTableNoLongerHas) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}, {kF8Key, 0, Output("f8.txt")}});
    StartFoot();
    StartHost();
    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGKILL));
    WaitForHost();
    WatchBindings();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    ASSERT_TRUE(WaitUntilTrue([&] { return BindingEventsOf(kF9Key) == 1; }))
        << "the killed host left no binding of F9 behind: the case shows nothing";

    fs::remove(windir_ + "/tl.tl");
    WriteSettings({{kF8Key, 0, Output("f8.txt")}});
    StartHost();
    FocusFoot();
    EXPECT_NE(HostLog().find("left by an earlier host"), std::string::npos) << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f8.txt")) == 1; }));
    EXPECT_EQ(BindingEventsOf(kF9Key), 1) << "F9 was still taken by the killed host's binding";
    EXPECT_TRUE(FootGot(kF9, 2));
    EXPECT_EQ(EndHost(), 0);
}

// One host per compositor: a second one, on another display or a script run, binds and
// unbinds nothing, and the first one's keys work on after it ends.
TEST_F(WaylandHotkeys, ASecondHostLeavesTheFirstHostsBindingsAlone) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}});
    StartFoot();
    StartHost();
    FocusFoot();
    std::unique_ptr<HostProcess> first = std::move(host_);

    struct Second {
        std::vector<std::string> options;
        const char* line;
    };
    const Second seconds[] = {
        {{"--display", "headless", "--socket", work_ + "/headless", "--script", "-"},
         "takes the hotkeys from the compositor"},
        {{"--script", "-"}, "only the host that holds its display's control socket"},
    };
    for (const Second& second : seconds) {
        std::vector<std::string> argv = {bin_ + "/tolvex-host", "--windir", windir_};
        argv.insert(argv.end(), second.options.begin(), second.options.end());
        host_ = StartClient("second", argv,
                            {{"TOLVEX_COMPOSITOR", "on"}, {"TOLVEX_COMPOSITOR_TRACE", "1"}});
        ASSERT_TRUE(WaitUntilTrue([&] { return HostLog().find(second.line) != std::string::npos; }))
            << HostLog();
        host_->CloseInput();
        EXPECT_EQ(WaitForHost(), 0);
        EXPECT_EQ(Occurrences(HostLog(), "compositor: bound"), 0) << HostLog();
        EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound"), 0) << HostLog();
    }
    host_ = std::move(first);
    FocusFoot();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }))
        << "the first host's F9 stopped working";
    EXPECT_EQ(EndHost(), 0);
}

// sway takes its XWayland along: the host says so and ends as with a lost X display.
TEST_F(WaylandHotkeys, AKilledCompositorIsNamedAndTheHostEndsWithTheStatusOfALostDisplay) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}});
    StartHost();
    sway_.Kill(SIGKILL);
    EXPECT_EQ(WaitForHost(), 2);
    EXPECT_EQ(Occurrences(HostLog(),
                          "tolvex-host: lost the compositor (" + sway_.Clients().at("SWAYSOCK") +
                              "), and with it the X display " + sway_.Clients().at("DISPLAY") +
                              " that the bar is on; the host ends\n"),
              1)
        << HostLog();
    EXPECT_EQ(Occurrences(HostLog(), "lost the X display"), 0) << HostLog();
}

// The compositor goes away under a host that does not need it for its windows (the
// headless display): one line says so, and the host serves on.
TEST_F(WaylandHotkeys, ALostCompositorIsNamedOnceAndAHeadlessHostServesOn) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}});
    StartHost({"--display", "headless", "--script", "-"});
    sway_.Stop();
    EXPECT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "lost the compositor") == 1; }))
        << HostLog();
    EXPECT_NE(HostLog().find("the host serves on"), std::string::npos) << HostLog();
    EXPECT_EQ(RunTolvexCtl({"--socket", Control(), "key", "f9"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }));
    host_->CloseInput();
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "lost the compositor"), 1) << HostLog();
}

TEST_F(WaylandHotkeys, ACombinationTheUserBoundIsNamedOnceAndLeftToTheUser) {
    StartSway("bindsym F10 exec touch $XDG_RUNTIME_DIR/user-f10");
    WriteSettings({{121, 0, Output("f10.txt")}, {kF9Key, 0, Output("f9.txt")}});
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
// dialog must be able to take a combination that is a hotkey already: no binding takes
// the keys until the configuration dialog closes, and the table it rebuilds is bound then.
TEST_F(WaylandHotkeys, TheDialogsLiftTheBindingsAndTheRebuiltTableIsBoundWhenTheyClose) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("button1.txt")}});
    StartFoot();
    StartHost({"--display", "headless", "--script", "-"});
    FocusFoot();
    WatchBindings();

    host_->Send("click PANBAR 1537\nexpect-open CUSTOMDLG\n");
    ASSERT_TRUE(
        WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: unbound 8") == 1; }));
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9));

    host_->Send("click CUSTOMDLG 143\nexpect-open PROGHOT\nclick PROGHOT 2\n"
                "expect-closed PROGHOT\ndump CUSTOMDLG\n");
    ASSERT_TRUE(host_->WaitForOutput("window CUSTOMDLG"));
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9, 2));
    EXPECT_EQ(BindingEventsOf(kF9Key), 0) << "F9 was taken while the configuration dialog was open";

    // The table is rebuilt from the settings when the configuration dialog closes: the
    // hotkey moved to F8 meanwhile.
    std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
    settings = ReplacedOnce(settings, "hotkey1=120", "hotkey1=119");
    WriteFileBytes(windir_ + "/Tolvex.ini", settings);
    host_->Send("click CUSTOMDLG 2\nexpect-closed CUSTOMDLG\n");
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound 8") == 2; }))
        << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("button1.txt")) == 1; }))
        << "the new hotkey F8 started nothing";
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    EXPECT_TRUE(FootGot(kF9, 3));
    EXPECT_EQ(BindingEventsOf(kF9Key), 0) << "the old hotkey F9 was bound again";
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 8"), 1)
        << "the capture dialog bound again";

    host_->CloseInput();
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 8"), 2);
}

TEST_F(WaylandHotkeys, ATolvexCtlReloadBindsTheNewTableAndSigtermGivesTheKeysBack) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("button1.txt")}});
    StartFoot();
    StartHost();
    FocusFoot();
    WatchBindings();

    std::string settings = ReadFileBytes(windir_ + "/Tolvex.ini");
    settings = ReplacedOnce(settings, "hotkey1=120", "hotkey1=119");
    WriteFileBytes(windir_ + "/Tolvex.ini", settings);
    ASSERT_EQ(RunTolvexCtl({"--socket", Control(), "reload"}).status, 0);
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound 8") == 2; }))
        << HostLog();
    ASSERT_TRUE(sway_.Type({"-k", "F9"}));
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("button1.txt")) == 1; }))
        << "the new hotkey F8 started nothing";
    EXPECT_EQ(BindingEventsOf(kF9Key), 0) << "the old hotkey still took F9";

    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGTERM));
    EXPECT_EQ(WaitForHost(), 0);
    EXPECT_EQ(Occurrences(HostLog(), "compositor: unbound 8"), 2) << HostLog();
    const int events = BindingEventsOf(kF8Key);
    ASSERT_TRUE(sway_.Type({"-k", "F8"}));
    EXPECT_TRUE(FootGot(kF8, 2));
    EXPECT_EQ(BindingEventsOf(kF8Key), events) << "F8 was still bound after SIGTERM";
    EXPECT_EQ(CountLines(Output("button1.txt")), 1);
}

// An X client on the same XWayland has the focus: it gets the press, as under X11, and the
// hotkey fires once, from the compositor's binding and not again through XWayland.
TEST_F(WaylandHotkeys, WithAnXClientFocusedTheHotkeyStillLaunchesOnce) {
    StartSway();
    WriteSettings({{kF9Key, 0, Output("f9.txt")}, {kQKey, 5, Output("ctrl-alt-q.txt")}});
    StartKeyboard("us", "", 0);
    StartHost();
    std::string keylog = work_ + "/keylog.txt";
    std::unique_ptr<HostProcess> client =
        StartClient("keylog", {bin_ + "/tolvex-x11-keylog", keylog});
    ASSERT_TRUE(WaitUntilTrue([&] { return sway_.HasWindow("keylog"); }));
    ASSERT_TRUE(sway_.Focus("keylog"));
    ASSERT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(keylog).find("ready") != std::string::npos; }));

    // F9 from the keyboard whose keymap XWayland already has: a keymap of wtype's own,
    // sent with the key, may reach the client after the key does and name another key.
    Keys("tap 75");
    Keys("press 37 64");
    Keys("tap 24");
    Keys("release 64 37");
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q.txt")) == 1; }));
    // Each started program and the client's log go at their own pace.
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9.txt")) == 1; }));
    EXPECT_TRUE(WaitUntilTrue([&] {
        return ReadFileBytes(keylog).find("press F9") != std::string::npos;
    })) << ReadFileBytes(keylog);
    EXPECT_EQ(EndHost(), 0);
    EXPECT_EQ(CountLines(Output("ctrl-alt-q.txt")), 1);
    EXPECT_EQ(CountLines(Output("f9.txt")), 1);
}

} // namespace
