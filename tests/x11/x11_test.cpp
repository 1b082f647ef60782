// The product on a real X server: bar buttons, system-wide hotkeys, the keyboard grab of
// the capture dialog, the configuration dialog through real clicks and typing, and a
// screenshot of every window.
#include "tests/support/button_keys.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text_parts.h"
#include "x_session.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace x11test {
namespace {

// Panel 1: button 1 starts the stamp program with a fixed argument and carries Ctrl+F9;
// button 2 asks for its arguments, button 3 takes source files; button 12 starts the stamp
// program with the marker file on F8, a keystroke whose launch proves that the host has
// handled the keys before it. Panel 2 is fresh.
std::string Settings(const std::string& stamp, const std::string& output,
                     const std::string& marker) {
    const ButtonKeys stampButton{"Stamp", stamp, output, 3, true, 120, 4},
        ask{"Ask", stamp, "none", 2}, files{"Files", stamp, "none", 1},
        markerButton{"Marker", stamp, marker, 3, true, 119};
    std::string text = "[butsys]\nusenum=2\n[user1]\npanel=Test panel\n";
    for (int n = 1; n <= 12; ++n)
        text += ButtonKeysText(n, n == 1    ? stampButton
                                  : n == 2  ? ask
                                  : n == 3  ? files
                                  : n == 12 ? markerButton
                                            : ButtonKeys{});
    text += "[user2]\npanel=Second panel\n";
    for (int n = 1; n <= 12; ++n)
        text += "button" + std::to_string(n) + "=Two" + std::to_string(n) + "\n";
    return text;
}

class X11Test : public XSession {
  protected:
    void StartWithTestPanel(const std::vector<std::string>& arguments = {}) {
        WriteTestPanel();
        StartHost(arguments);
    }
    void WriteTestPanel() {
        output_ = TempPath("started.txt");
        marker_ = TempPath("marker.txt");
        WriteSettings(Settings(bin_ + "/tolvex-stamp", output_, marker_));
    }
    // Presses and releases F8, and waits until its program is the markers-th in the exec
    // log: every keystroke sent before it has been through the hook by then.
    bool MarkerHandled(const std::string& execLog, int markers) {
        Run("xdotool key F8");
        return WaitUntilTrue([&] { return LinesWith(ReadFileBytes(execLog), marker_) == markers; },
                             10);
    }
    // Another X client of our own that holds the keyboard focus and logs its keys.
    void StartKeyLogger() {
        keylog_ = TempPath("keys.txt");
        Spawn({bin_ + "/tolvex-x11-keylog", keylog_});
        ASSERT_TRUE(WaitUntilTrue(
            [&] { return ReadFileBytes(keylog_).find("ready") != std::string::npos; }, 10));
    }
    void ScreenshotEveryWindow(const std::string& suffix);
    std::string output_;
    std::string marker_;
    std::string keylog_;
};

TEST_F(X11Test, ClickOnBarButtonStartsItsProgramAndArrowsStepPanels) {
    StartWithTestPanel();
    std::string bar = FindWindow("^Tolvex$");
    EXPECT_EQ(ControlText(bar, 116), "Test panel");
    EXPECT_EQ(ControlText(bar, 1540), "Stamp");
    ClickControl(bar, 1540);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(output_) == 1; }, 10))
        << "the button's program did not write " << output_;

    // The upper arrow steps to the next panel, the lower one back, with wrap-around.
    ClickControl(bar, 176, -1, 2);
    EXPECT_TRUE(WaitForText(bar, 178, "2"));
    EXPECT_EQ(ControlText(bar, 116), "Second panel");
    EXPECT_EQ(ControlText(bar, 1545), "Two6");
    std::optional<ShownWindow> shown = Shown(bar);
    ASSERT_TRUE(shown);
    ClickControl(bar, 176, -1, shown->controls[176].h - 3);
    EXPECT_TRUE(WaitForText(bar, 178, "1"));
    EXPECT_TRUE(HostErrors().find("clipped") == std::string::npos) << HostErrors();
}

TEST_F(X11Test, HotkeyInAnotherClientStartsProgramOnReleaseAndClientKeepsThePress) {
    std::string log = TempPath("exec.log");
    StartWithTestPanel({"--exec-log", log});
    StartKeyLogger();
    Run("xdotool keydown ctrl keydown F9");
    ASSERT_TRUE(MarkerHandled(log, 1)) << "the marker key started nothing";
    EXPECT_EQ(LinesWith(ReadFileBytes(log), output_), 0) << "the hotkey acted on the press";
    Run("xdotool keyup F9 keyup ctrl");
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(output_) == 1; }, 10))
        << "the hotkey started nothing";
    std::string keys;
    EXPECT_TRUE(WaitUntilTrue([&] {
        return (keys = ReadFileBytes(keylog_)).find("press F9") != std::string::npos;
    })) << "the focused client did not receive the key press:\n"
        << keys;
    EXPECT_NE(keys.find("press Control_L"), std::string::npos) << keys;

    // Each keystroke reaches the hook once; a repeated release of Ctrl changes nothing.
    Run("xdotool keydown ctrl key F9 keyup ctrl"); // "key ctrl+F9" lets go of Ctrl first
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(output_) == 2; }, 10));
    Run("xdotool keyup ctrl");
    Run("xdotool key F9");
    ASSERT_TRUE(MarkerHandled(log, 2)) << "the marker key started nothing";
    EXPECT_EQ(LinesWith(ReadFileBytes(log), output_), 2) << "F9 without Ctrl started the program";
    EXPECT_EQ(CountLines(output_), 2);
}

TEST_F(X11Test, CaptureDialogGrabsTheKeyboardAndShowsTheHotkey) {
    StartWithTestPanel();
    StartKeyLogger();
    ClickControl(FindWindow("^Tolvex$"), 1537);
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    EXPECT_TRUE(WaitForText(config, 142, "Ctl F9"));
    ClickControl(config, 143);
    std::string capture = WaitForWindow("Program Hot Keys");
    ASSERT_FALSE(capture.empty());
    EXPECT_TRUE(WaitForText(capture, 205, "Ctl F9"));
    ASSERT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); }));
    std::string before = ReadFileBytes(keylog_);

    Run("xdotool keydown alt keydown shift key b keyup shift keyup alt");
    EXPECT_TRUE(WaitForText(capture, 205, "Alt Shift B"));
    Run("xdotool key Return");
    EXPECT_TRUE(WaitForText(capture, 205, "Return")) << "Enter must be captured, not close";
    EXPECT_EQ(ReadFileBytes(keylog_), before) << "another client received keys during the capture";

    Run("xdotool key F7");
    EXPECT_TRUE(WaitForText(capture, 205, "F7"));
    ClickControl(capture, 1);
    EXPECT_TRUE(WaitForNoWindow("Program Hot Keys"));
    EXPECT_TRUE(WaitForText(config, 142, "F7"));
    // The grab ends with the dialog: the other client gets its keys again.
    Run("xdotool key x");
    EXPECT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(keylog_).find("press x") != std::string::npos; }));
}

// X keys as the capture dialog names them: the virtual-key code each one becomes.
TEST_F(X11Test, KeysOfTheDisplayBecomeTheirVirtualKeys) {
    // F16 has no key on the server: xdotool would lend it a spare key for a moment, and a
    // slow host may read that key after it is given back. It gets a key of its own first.
    Run("xmodmap -e 'keycode 93 = F16'");
    ASSERT_NE(Run("xmodmap -pke").find("keycode  93 = F16"), std::string::npos);
    StartWithTestPanel();
    std::string capture = OpenCaptureDialog().second;
    ASSERT_FALSE(capture.empty());
    const std::pair<const char*, const char*> cases[] = {
        {"key q", "Q"},
        {"key 7", "7"},
        {"key F1", "F1"},
        {"key F12", "F12"},
        {"key F16", "F16"},
        {"key BackSpace", "BackSpace"},
        {"key Tab", "Tab"},
        {"key Escape", "ESC"},
        {"key space", "Space Bar"},
        {"key Prior", "Page Up"},
        {"key Next", "Page Down"},
        {"key Home", "Home"},
        {"key End", "End"},
        {"key Insert", "Insert"},
        {"key Delete", "Delete"},
        {"key Up", "Up Arrow"},
        {"key KP_Multiply", "Num *"},
        {"key KP_Add", "Num +"},
        {"key KP_Subtract", "Num -"},
        {"key KP_Divide", "Num /"},
        {"key KP_Enter", "Return"},
        {"keydown ctrl keydown alt keydown shift key Right keyup shift keyup alt keyup ctrl",
         "Alt Ctl Shift Right Arrow"},
        {"keydown Control_R key Left keyup Control_R", "Ctl Left Arrow"},
        {"keydown Shift_R key 0 keyup Shift_R", "Shift 0"},
        {"keydown Alt_R key z keyup Alt_R", "Alt Z"},
    };
    for (const auto& [keys, name] : cases) {
        Run(std::string("xdotool ") + keys);
        EXPECT_TRUE(WaitForText(capture, 205, name))
            << keys << " shows " << ControlText(capture, 205);
    }
    // Num Lock, off when the server starts, decides what the keypad digits are.
    Run("xdotool key KP_Home");
    EXPECT_TRUE(WaitForText(capture, 205, "Home")) << ControlText(capture, 205);
    Run("xdotool key Num_Lock key KP_Home");
    EXPECT_TRUE(WaitForText(capture, 205, "Num 7")) << ControlText(capture, 205);
    Run("xdotool key Num_Lock");
    ClickControl(capture, 2);
}

TEST_F(X11Test, ScriptDrivesTheX11Display) {
    WriteTestPanel();
    WriteFileBytes(TempPath("good.tsc"), "expect MSGBOX 65535 \"TL.TL File Doesn't Exist, Ready "
                                         "To Create\"\nclick MSGBOX 1\n"
                                         "expect PANBAR 1540 \"Stamp\"\nclick PANBAR 1540\n"
                                         "scroll PANBAR 176 up\nexpect PANBAR 178 \"2\"\n");
    WriteFileBytes(TempPath("bad.tsc"), "expect PANBAR 178 \"7\"\n");
    std::string host = bin_ + "/tolvex-host --display x11 --windir " + WindowsDirectory();
    EXPECT_EQ(std::system((host + " --script " + TempPath("good.tsc")).c_str()), 0);
    // The started program may still be on its way when the host has ended.
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(output_) == 1; }, 10)) << CountLines(output_);
    int failed = std::system((host + " --script " + TempPath("bad.tsc") + " 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(failed) && WEXITSTATUS(failed) == 1) << failed;
}

TEST_F(X11Test, ConfigurationDialogEditsAndSavesAButtonThroughClicksAndTyping) {
    StartWithTestPanel();
    std::string bar = FindWindow("^Tolvex$");
    ClickControl(bar, 1537);
    std::string config = WaitForWindow("^Config panel: Test panel$");
    ASSERT_FALSE(config.empty());
    // The modal dialog stays above the bar it was opened from; its owner, the host window,
    // takes no input now.
    char hexBar[32];
    std::snprintf(hexBar, sizeof hexBar, "0x%lx", std::stoul(bar));
    EXPECT_NE(Run("xprop -id " + config + " WM_TRANSIENT_FOR").find(hexBar), std::string::npos);
    std::string host = FindWindow("^Tolvex Host$");
    ClickControl(host, 2); // Exit
    // The click on button 2 comes after the one on Exit: once it shows, both were handled.
    ClickControl(config, 401);
    EXPECT_TRUE(WaitForText(config, 434, "Ask"));
    EXPECT_FALSE(FindWindow("^Config panel").empty()) << "the disabled host took a click";
    EXPECT_NE(waitpid(HostPid(), nullptr, WNOHANG), HostPid()) << "the host ended on the click";
    ClickControl(config, 434);
    Run("xdotool key ctrl+a");
    Run("xdotool type --delay 15 'Mail'");
    EXPECT_TRUE(WaitForText(config, 434, "Mail"));
    ClickControl(config, 433); // Fixed Args
    ClickControl(config, 437); // Set INI
    EXPECT_TRUE(
        WaitUntilTrue([&] { return ReadSettings().find("button2=Mail") != std::string::npos; }));
    EXPECT_NE(ReadSettings().find("sarg2=3"), std::string::npos);

    // The panel name is taken when its edit loses the focus.
    ClickControl(config, 140);
    Run("xdotool key ctrl+a");
    Run("xdotool type --delay 15 'Renamed'");
    ClickControl(config, 435);
    EXPECT_TRUE(WaitUntilTrue([&] { return !FindWindow("^Config panel: Renamed$").empty(); }))
        << "the panel name edit reported no loss of focus";

    ClickControl(config, 1); // Ok
    EXPECT_TRUE(WaitForNoWindow("^Config panel"));
    EXPECT_TRUE(WaitForText(bar, 1541, "Mail"));
    EXPECT_TRUE(WaitForText(bar, 116, "Renamed"));
}

// Tab moves the focus on (the dialog takes the line when its edit loses the focus) and
// Enter chooses the focused button; Escape chooses Cancel.
TEST_F(X11Test, TabAndEnterInTheCommandLineDialogStartTheProgramWithTheTypedLine) {
    StartWithTestPanel();
    ClickControl(FindWindow("^Tolvex$"), 1541); // Dialog Args
    std::string line = WaitForWindow("^Command Line$");
    ASSERT_FALSE(line.empty());
    ClickControl(line, 303);
    std::string typed = TempPath("typed.txt");
    Run("xdotool type --delay 0 '" + typed + "'");
    Run("xdotool key Tab");
    EXPECT_TRUE(WaitUntilTrue([&] { return Shown(line) && Shown(line)->controls[1].focused; }));
    Run("xdotool key Return");
    EXPECT_TRUE(WaitForNoWindow("^Command Line$"));
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(typed) == 1; }, 10))
        << "the program did not get the typed line";

    ClickControl(FindWindow("^Tolvex$"), 1541);
    line = WaitForWindow("^Command Line$");
    ASSERT_FALSE(line.empty());
    ClickControl(line, 303);
    Run("xdotool key Escape");
    EXPECT_TRUE(WaitForNoWindow("^Command Line$"));
}

// A click turns an item of a multiple-selection list on or off and leaves the others.
TEST_F(X11Test, SourceFilesDialogMarksFilesByClicks) {
    std::string picked = TempPath("pick");
    std::filesystem::create_directories(picked);
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
        WriteFileBytes(picked + "/" + name, name);
    std::string log = TempPath("exec.log");
    StartWithTestPanel({"--no-file-list", "--drives", "c=" + picked, "--exec-log", log});
    ClickControl(FindWindow("^Tolvex$"), 1542); // Source Args
    std::string files = WaitForWindow("^Source Files$");
    ASSERT_FALSE(files.empty());
    ASSERT_TRUE(
        WaitUntilTrue([&] { return Shown(files) && !Shown(files)->controls[101].items.empty(); }));
    ClickListRow(files, 101, 0); // [-c-]: the files of c:\ appear in list 100
    ASSERT_TRUE(WaitUntilTrue([&] { return Shown(files)->controls[100].items.size() == 3; }));
    ClickListRow(files, 100, 0);
    ClickListRow(files, 100, 2);
    ClickListRow(files, 100, 1);
    ClickListRow(files, 100, 1);
    using Items = std::vector<std::pair<std::string, bool>>;
    Items expected = {{"alpha.txt", true}, {"beta.txt", false}, {"gamma.txt", true}};
    EXPECT_TRUE(WaitUntilTrue([&] { return Shown(files)->controls[100].items == expected; }));
    ClickControl(files, 1);
    EXPECT_TRUE(WaitForNoWindow("^Source Files$"));
    EXPECT_TRUE(WaitUntilTrue([&] { return !ReadFileBytes(log).empty(); }));
    std::string line = ReadFileBytes(log);
    EXPECT_NE(line.find("c:\\alpha.txt c:\\gamma.txt"), std::string::npos) << line;
    EXPECT_EQ(line.find("beta"), std::string::npos) << line;
}

TEST_F(X11Test, MessageBeepRingsTheXBell) {
    StartWithTestPanel();
    StartKeyLogger();
    ClickControl(FindWindow("^Tolvex$"), 1537);
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    std::optional<ShownWindow> shown = Shown(config);
    ASSERT_TRUE(shown);
    // The lower arrow of "Max Group" at two panels beeps.
    ClickControl(config, 138, -1, shown->controls[138].h - 3);
    EXPECT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(keylog_).find("bell") != std::string::npos; }));
    EXPECT_EQ(ControlText(config, 139), "2");
}

TEST_F(X11Test, SystemMenuCloseEndsTheBarAndTheHostOpensAnother) {
    StartWithTestPanel();
    std::string bar = FindWindow("^Tolvex$");
    Run(bin_ + "/tolvex-x11-wmclose " + bar);
    EXPECT_TRUE(WaitForNoWindow("^Tolvex$"));
    std::string host = FindWindow("^Tolvex Host$");
    ASSERT_FALSE(host.empty());
    ClickControl(host, 103);
    EXPECT_FALSE(WaitForWindow("^Tolvex$").empty());
}

// Every window of the product, saved under the build folder for a look at its texts, each
// name followed by suffix. Drive c: is a folder of the test's own, so that the directory
// the source files dialog shows is c:\ wherever the test runs.
void X11Test::ScreenshotEveryWindow(const std::string& suffix) {
    std::filesystem::create_directories(TempPath("files/folder"));
    WriteFileBytes(TempPath("files/notes.txt"), "notes");
    // A first run; StartHost answers both notices.
    StartHost({"--no-file-list", "--drives", "c=" + TempPath("files"), "--dir", "c:\\"});
    std::string host = FindWindow("^Tolvex Host$");
    ASSERT_FALSE(host.empty());
    Run(bin_ + "/tolvex-x11-wmclose " + FindWindow("^Tolvex$"));
    ASSERT_TRUE(WaitForNoWindow("^Tolvex$"));
    WriteTestPanel();
    std::filesystem::remove(WindowsDirectory() + "/tl.tl");
    ClickControl(host, 103);
    std::string notice = WaitForWindow("^Alert$");
    ASSERT_FALSE(notice.empty()) << "no notice for the missing table file";
    Screenshot(notice, "MSGBOX" + suffix);
    ClickControl(notice, 1);
    ASSERT_TRUE(WaitForNoWindow("^Alert$"));
    std::string bar = WaitForWindow("^Tolvex$");
    ASSERT_TRUE(WaitForText(bar, 116, "Test panel"));
    Screenshot(bar, "PANBAR" + suffix);

    std::string config;
    ClickControl(bar, 1537);
    config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    ASSERT_TRUE(WaitForText(config, 434, "Stamp"));
    Screenshot(config, "CUSTOMDLG" + suffix);
    ClickControl(config, 143);
    std::string capture = WaitForWindow("Program Hot Keys");
    ASSERT_FALSE(capture.empty());
    ASSERT_TRUE(WaitForText(capture, 205, "Ctl F9"));
    Screenshot(capture, "PROGHOT" + suffix);
    ClickControl(capture, 2);
    ASSERT_TRUE(WaitForNoWindow("Program Hot Keys"));
    ClickControl(config, 2);
    ASSERT_TRUE(WaitForNoWindow("^Config panel"));

    ClickControl(bar, 1541); // Dialog Args
    std::string line = WaitForWindow("^Command Line$");
    ASSERT_FALSE(line.empty());
    ClickControl(line, 303);
    Run("xdotool type --delay 15 'an argument'");
    ASSERT_TRUE(WaitForText(line, 303, "an argument"));
    Screenshot(line, "CMDLINE" + suffix);
    ClickControl(line, 2);
    ASSERT_TRUE(WaitForNoWindow("^Command Line$"));

    ClickControl(bar, 1542); // Source Args without the host's list: the source files dialog
    std::string files = WaitForWindow("^Source Files$");
    ASSERT_FALSE(files.empty());
    Screenshot(files, "DIRUN" + suffix);
    ClickControl(files, 2);
    ASSERT_TRUE(WaitForNoWindow("^Source Files$"));
    Screenshot(host, "HOST" + suffix);

    EXPECT_TRUE(HostErrors().find("clipped") == std::string::npos) << HostErrors();
}

// The check that the tests above rely on: a text longer than its control is reported,
// naming the window, the control and the sizes. The source files dialog shows the
// directory it lists, here one of a long name, entered by a click on it.
TEST_F(X11Test, TheLayoutCheckReportsATextLongerThanItsControl) {
    const std::string name(60, 'W');
    std::filesystem::create_directories(TempPath("files/" + name));
    StartWithTestPanel({"--no-file-list", "--drives", "c=" + TempPath("files")});
    ClickControl(FindWindow("^Tolvex$"), 1542);
    std::string files = WaitForWindow("^Source Files$");
    ASSERT_FALSE(files.empty());
    int row = -1;
    ASSERT_TRUE(WaitUntilTrue([&] {
        std::optional<ShownWindow> shown = Shown(files);
        if (!shown)
            return false;
        const auto& items = shown->controls[101].items;
        for (size_t n = 0; n < items.size(); ++n)
            if (items[n].first == "[" + name + "]")
                row = int(n);
        return row >= 0;
    }));
    EXPECT_EQ(HostErrors().find("clipped"), std::string::npos) << HostErrors();
    ClickListRow(files, 101, row);
    ASSERT_TRUE(WaitForText(files, 104, "c:\\" + name));
    const std::string report = ": clipped text: DIRUN 104 \"c:\\" + name + "\" needs ";
    EXPECT_TRUE(WaitUntilTrue([&] { return HostErrors().find(report) != std::string::npos; }, 10))
        << HostErrors();
    EXPECT_EQ(Occurrences(HostErrors(), "clipped text"), 1) << HostErrors();
}

TEST_F(X11Test, EveryWindowHasAScreenshotWithoutClippedTexts) {
    ScreenshotEveryWindow("");
}

// A 192 dpi desktop has a screen to match.
class X11HighDpiTest : public X11Test {
  protected:
    X11HighDpiTest() { screen_ = "2560x2048x24"; }
};

// Dialog units keep their meaning at any DPI: every template still fits its texts.
TEST_F(X11HighDpiTest, EveryWindowAt192DpiHasAScreenshotWithoutClippedTexts) {
    WriteFileBytes(TempPath("dpi.xrdb"), "Xft.dpi: 192\n");
    Run("xrdb -merge " + TempPath("dpi.xrdb"));
    ScreenshotEveryWindow("-192dpi");
}

} // namespace
} // namespace x11test
