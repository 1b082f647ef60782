// Our windows under a real window manager (openbox, started by each test): the dialogs
// above the bar that opened them, the window manager's close in every dialog, the bar
// standing alone, and the capture dialog's grab only while nothing covers it.
#include "tests/support/button_keys.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "x_session.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace x11test {
namespace {

std::string Hex(const std::string& window) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(window));
    return hex;
}

class WindowManagerTest : public XSession {
  protected:
    void SetUp() override {
        XSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartWindowManager();
    }

    // Panel 1: button 1 asks for its arguments, button 2 takes source files, button 3
    // carries Ctrl+F9; all start the stamp program. Two panels.
    void WriteTestPanel(const std::string& extra = "") {
        output_ = TempPath("started.txt");
        const std::string stamp = bin_ + "/tolvex-stamp";
        const ButtonKeys buttons[] = {{"Ask", stamp, "none", 2},
                                      {"Files", stamp, "none", 1},
                                      {"Keyed", stamp, output_, 3, true, 120, 4}};
        std::string text = "[butsys]\nusenum=2\n[user1]\npanel=Test panel\n";
        for (int n = 1; n <= 12; ++n)
            text += ButtonKeysText(n, n <= 3 ? buttons[n - 1] : ButtonKeys{});
        WriteSettings(text + "[user2]\npanel=Second panel\n" + extra);
    }
    std::string Property(const std::string& window, const std::string& name) const {
        return Run("xprop -id " + window + " " + name);
    }
    // The managed windows, bottom first, in decimal as xdotool names them.
    std::vector<std::string> Stacking() const {
        std::string text = Run("xprop -root _NET_CLIENT_LIST_STACKING");
        std::vector<std::string> windows;
        for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
            windows.push_back(std::to_string(std::stoul(text.substr(at), nullptr, 16)));
        return windows;
    }
    // Whether every window stands above the one before it.
    bool StackedInOrder(const std::vector<std::string>& bottomFirst) const {
        std::vector<std::string> stack = Stacking();
        size_t last = 0;
        for (size_t i = 0; i < bottomFirst.size(); ++i) {
            auto at = std::find(stack.begin(), stack.end(), bottomFirst[i]);
            if (at == stack.end() || (i > 0 && size_t(at - stack.begin()) <= last))
                return false;
            last = size_t(at - stack.begin());
        }
        return true;
    }
    // Whether the window's state, as the window manager keeps it, holds the flag ("MODAL").
    bool HasState(const std::string& window, const std::string& flag) const {
        return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_" + flag) != std::string::npos;
    }
    void ExpectModal(const std::string& window, bool modal) const {
        EXPECT_EQ(HasState(window, "MODAL"), modal)
            << (modal ? "not modal: " : "modal: ") << Property(window, "_NET_WM_STATE");
    }
    // A modal dialog that belongs to the owner.
    void ExpectDialogOf(const std::string& dialog, const std::string& owner) const {
        EXPECT_NE(Property(dialog, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
                  std::string::npos)
            << Property(dialog, "_NET_WM_WINDOW_TYPE");
        ExpectModal(dialog, true);
        EXPECT_NE(Property(dialog, "WM_TRANSIENT_FOR").find(Hex(owner)), std::string::npos)
            << Property(dialog, "WM_TRANSIENT_FOR") << " wanted " << Hex(owner);
    }
    // The close of the window manager, as the title bar's X sends it.
    void CloseFromTheWindowManager(const std::string& window) const {
        Run("wmctrl -i -c " + window);
    }
    std::string ExecLog() const { return TempPath("exec.log"); }
    // The bar and, over it, up to two dialogs: its configuration, then the capture; "" for
    // one that did not open.
    std::vector<std::string> OpenBarAndDialogs(size_t dialogs) {
        std::vector<std::string> windows{FindWindow("^Tolvex$")};
        const std::pair<int, const char*> opens[] = {{1537, "^Config panel"},
                                                     {143, "Program Hot Keys"}};
        for (size_t i = 0; i < dialogs && !windows.back().empty(); ++i) {
            ClickControl(windows.back(), opens[i].first);
            windows.push_back(WaitForWindow(opens[i].second));
        }
        return windows;
    }
    // Processor seconds each process uses in the next second; empty for one that is gone.
    static std::vector<std::optional<double>> BusyInASecond(const std::vector<int>& pids) {
        std::vector<std::optional<double>> busy;
        for (int pid : pids)
            busy.push_back(ProcessorSeconds(pid));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (size_t i = 0; i < pids.size(); ++i) {
            std::optional<double> after = ProcessorSeconds(pids[i]);
            busy[i] = busy[i] && after ? std::optional<double>(*after - *busy[i]) : std::nullopt;
        }
        return busy;
    }
    // Neither the host nor the window manager uses 0.15 s of processor time
    // in a second in which nothing happens: more, also in the second after, is a
    // conversation between them that does not end. A redraw still under way takes the
    // first second at most.
    void ExpectIdle(const std::string& when) const {
        const char* names[] = {"the host", "the window manager"};
        std::vector<std::optional<double>> busy = BusyInASecond({HostPid(), WindowManagerPid()});
        auto idle = [&](const std::optional<double>& seconds) {
            return seconds && *seconds < kIdleSeconds;
        };
        if (!std::all_of(busy.begin(), busy.end(), idle))
            busy = BusyInASecond({HostPid(), WindowManagerPid()});
        for (size_t i = 0; i < busy.size(); ++i) {
            ASSERT_TRUE(busy[i]) << names[i] << " ended " << when;
            EXPECT_LT(*busy[i], kIdleSeconds) << names[i] << " kept busy " << when << ": "
                                              << *busy[i] << " s of processor time in one second";
        }
    }
    static constexpr double kIdleSeconds = 0.15;
    std::string output_;
};

enum class KeepOnTop { Off, FromTheStart, TurnedOnWhileOpen };

struct DesktopSwitchCase {
    const char* name;
    size_t dialogs; // open over the bar: 0, the configuration, or it and the capture
    KeepOnTop keepOnTop;
};

TEST_F(WindowManagerTest, WithKeepOnTopTheBarsDialogsStandAboveTheBar) {
    WriteTestPanel("[Tolvex Desktop]\nalwaysontop=1\n");
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    ClickControl(bar, 1537);
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    ExpectDialogOf(config, bar);
    // A click on the bar raises it; its dialog stays above it all the same.
    ClickControl(bar, 116);
    ClickControl(config, 143);
    std::string capture = WaitForWindow("Program Hot Keys");
    ASSERT_FALSE(capture.empty());
    ExpectDialogOf(capture, config);
    // All are kept above; the dialogs are modal, the bar is not.
    const std::pair<std::string, bool> modalities[] = {
        {bar, false}, {config, true}, {capture, true}};
    for (const auto& [window, modal] : modalities) {
        EXPECT_TRUE(HasState(window, "ABOVE")) << Property(window, "_NET_WM_STATE");
        ExpectModal(window, modal);
    }
    EXPECT_TRUE(WaitUntilTrue([&] {
        return StackedInOrder({bar, config, capture});
    })) << Run("xprop -root _NET_CLIENT_LIST_STACKING")
        << "wanted " << Hex(bar) << " < " << Hex(config) << " < " << Hex(capture);
    ClickControl(capture, 2);
    ClickControl(config, 2);
    ASSERT_TRUE(WaitForNoWindow("^Config panel"));

    // The dialog of a button that asks for its line.
    ClickControl(bar, 1540);
    std::string line = WaitForWindow("^Command Line$");
    ASSERT_FALSE(line.empty());
    ExpectDialogOf(line, bar);
    ClickControl(bar, 116);
    EXPECT_TRUE(WaitUntilTrue([&] {
        return StackedInOrder({bar, line});
    })) << Run("xprop -root _NET_CLIENT_LIST_STACKING");
}

// The notices of a first start belong to the application as a whole, and the window
// manager's close on them is their Close, which is OK.
TEST_F(WindowManagerTest, FirstRunNoticesAreDialogsOfTheApplicationClosedAsOk) {
    Spawn({bin_ + "/tolvex-host", "--windir", WindowsDirectory(), "--display", "x11"});
    for (const char* notice : {"Tolvex.ini Doesn't Exist", "TL.TL File Doesn't Exist"}) {
        std::string alert;
        ASSERT_TRUE(WaitUntilTrue(
            [&] {
                alert = FindWindow("^Alert$");
                return !alert.empty() && ControlText(alert, 65535).find(notice) == 0;
            },
            10))
            << notice;
        EXPECT_NE(Property(alert, "_NET_WM_WINDOW_TYPE").find("DIALOG"), std::string::npos);
        ExpectModal(alert, true);
        EXPECT_NE(Property(alert, "WM_TRANSIENT_FOR").find("window id"), std::string::npos)
            << "a notice without an owner gets a task bar entry of its own";
        EXPECT_NE(Property(alert, "WM_HINTS").find("group leader"), std::string::npos);
        CloseFromTheWindowManager(alert);
    }
    std::string bar = WaitForWindow("^Tolvex$");
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(WaitForText(bar, 116, "Unprogrammed panel"));
    EXPECT_NE(ReadSettings().find("usenum=2"), std::string::npos) << ReadSettings();
}

// Each dialog ends as its Cancel: the configuration keeps no new panel count, the capture
// no new hotkey, the command line starts the program without the typed line.
TEST_F(WindowManagerTest, TheWindowManagersCloseEndsEachDialogAsCancel) {
    WriteTestPanel();
    StartHost({"--no-file-list", "--exec-log", ExecLog()});
    std::string bar = FindWindow("^Tolvex$");
    ClickControl(bar, 1537);
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    ClickControl(config, 138, -1, 2); // Max Group's upper arrow
    ASSERT_TRUE(WaitForText(config, 139, "3"));
    CloseFromTheWindowManager(config);
    ASSERT_TRUE(WaitForNoWindow("^Config panel")) << "the close did nothing";
    EXPECT_NE(ReadSettings().find("usenum=2\n"), std::string::npos) << "closed as OK";

    ClickControl(bar, 1537);
    config = WaitForWindow("^Config panel");
    ClickControl(config, 402); // the keyed button
    ASSERT_TRUE(WaitForText(config, 142, "Ctl F9"));
    ClickControl(config, 143);
    std::string capture = WaitForWindow("Program Hot Keys");
    ASSERT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); }));
    Run("xdotool key F7");
    ASSERT_TRUE(WaitForText(capture, 205, "F7"));
    CloseFromTheWindowManager(capture);
    ASSERT_TRUE(WaitForNoWindow("Program Hot Keys")) << "the close did nothing";
    EXPECT_TRUE(WaitForText(config, 142, "Ctl F9")) << "closed as OK";
    CloseFromTheWindowManager(config);
    ASSERT_TRUE(WaitForNoWindow("^Config panel"));

    const std::string started = bin_ + "/tolvex-stamp \n"; // the program, a blank, nothing
    ClickControl(bar, 1540);
    std::string line = WaitForWindow("^Command Line$");
    ASSERT_FALSE(line.empty());
    Run("xdotool type --window " + line + " typed");
    ASSERT_TRUE(WaitForText(line, 303, "typed"));
    CloseFromTheWindowManager(line);
    EXPECT_TRUE(WaitUntilTrue([&] { return ReadFileBytes(ExecLog()) == started; }, 10))
        << ReadFileBytes(ExecLog());

    ClickControl(bar, 1541);
    std::string files = WaitForWindow("^Source Files$");
    ASSERT_FALSE(files.empty());
    CloseFromTheWindowManager(files);
    EXPECT_TRUE(WaitForNoWindow("^Source Files$")) << "the close did nothing";
    EXPECT_TRUE(WaitUntilTrue([&] { return ReadFileBytes(ExecLog()) == started + started; }, 10))
        << ReadFileBytes(ExecLog());
}

// Closing the host's window would end the bar and every hotkey: it asks first.
TEST_F(WindowManagerTest, ClosingTheHostWindowAsksBeforeEndingTheBar) {
    StartHost();
    std::string host = FindWindow("^Tolvex Host$");
    ExpectModal(host, false);
    CloseFromTheWindowManager(host);
    std::string question = WaitForWindow("^End Tolvex$");
    ASSERT_FALSE(question.empty()) << "no question";
    ExpectDialogOf(question, host);
    CloseFromTheWindowManager(question); // Close is Cancel here
    ASSERT_TRUE(WaitForNoWindow("^End Tolvex$"));
    ClickControl(FindWindow("^Tolvex$"), 176, -1, 2); // any input: the next panel
    EXPECT_TRUE(WaitForText(FindWindow("^Tolvex$"), 178, "2")) << "the bar ended";

    CloseFromTheWindowManager(host);
    question = WaitForWindow("^End Tolvex$");
    ASSERT_FALSE(question.empty());
    ClickControl(question, 1);
    EXPECT_TRUE(WaitForNoWindow("^Tolvex$")) << "OK did not end the bar";
}

// The menu entry's command: the bar alone, the host's window never mapped, Source Args
// buttons with the source files dialog.
TEST_F(WindowManagerTest, TheMenuEntryStartsTheBarAlone) {
    std::string entry = ReadFileBytes(std::string(TOLVEX_SOURCE_DIR) + "/desktop/tolvex.desktop");
    size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << entry;
    std::stringstream words(entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6));
    std::string program;
    words >> program;
    ASSERT_EQ(program, "tolvex-host");
    std::vector<std::string> arguments;
    for (std::string word; words >> word;)
        arguments.push_back(word);
    ASSERT_FALSE(arguments.empty()) << "the menu entry starts the host with its window";
    WriteTestPanel();
    arguments.insert(arguments.end(), {"--exec-log", ExecLog()});
    StartHost(arguments);
    std::string bar = FindWindow("^Tolvex$");
    EXPECT_EQ(Run("xdotool search --name '^Tolvex Host$'"), "") << "the host's window exists";
    EXPECT_EQ(Property(bar, "WM_TRANSIENT_FOR").find("window id"), std::string::npos)
        << "the bar stands above a window nobody sees";
    ClickControl(bar, 1541);
    std::string files = WaitForWindow("^Source Files$");
    ASSERT_FALSE(files.empty()) << "no source files dialog";
    ExpectDialogOf(files, bar);
}

// The window manager hides our windows while another desktop is shown and shows them
// again on the way back. Each change is answered once: the host and the window manager sit
// idle on either desktop, the capture lets the keyboard go while out of sight and takes it
// again, and the windows come back on their desktop, in their order, working.
TEST_F(WindowManagerTest, ADesktopSwitchAndBackLeavesTheWindowsIdleInOrderAndWorking) {
    const DesktopSwitchCase cases[] = {
        {"the capture dialog", 2, KeepOnTop::Off},
        {"the capture dialog kept on top", 2, KeepOnTop::FromTheStart},
        {"keep on top turned on under the capture dialog", 2, KeepOnTop::TurnedOnWhileOpen},
        {"the configuration dialog kept on top", 1, KeepOnTop::FromTheStart},
        {"the bar kept on top", 0, KeepOnTop::FromTheStart},
    };
    for (const DesktopSwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestPanel(c.keepOnTop == KeepOnTop::FromTheStart ? "[Tolvex Desktop]\nalwaysontop=1\n"
                                                              : "");
        StartHost();
        std::vector<std::string> windows = OpenBarAndDialogs(c.dialogs);
        ASSERT_EQ(std::count(windows.begin(), windows.end(), ""), 0);
        if (c.keepOnTop == KeepOnTop::TurnedOnWhileOpen) {
            ASSERT_EQ(RunTolvexCtl({"top", "on"}).status, 0);
        }
        const bool capture = c.dialogs == 2;
        auto inOrder = [&] { return StackedInOrder(windows); };
        EXPECT_TRUE(WaitUntilTrue(inOrder)) << Run("xprop -root _NET_CLIENT_LIST_STACKING");
        if (capture) {
            EXPECT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); })) << "not grabbed";
        }

        Run("wmctrl -s 1");
        ASSERT_TRUE(WaitUntilTrue([&] { return FindWindow("^Tolvex$").empty(); }))
            << "the bar is still shown on the other desktop";
        if (capture) {
            EXPECT_TRUE(WaitUntilTrue([&] { return !KeyboardGrabbed(); }))
                << "grabbed while out of sight";
        }
        ExpectIdle("on the other desktop");

        Run("wmctrl -s 0");
        ASSERT_TRUE(WaitUntilTrue([&] { return !FindWindow("^Tolvex$").empty(); }))
            << "the bar did not come back";
        if (capture) {
            EXPECT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); })) << "not grabbed again";
        }
        ExpectIdle("back on its desktop");
        for (const std::string& window : windows)
            EXPECT_NE(Property(window, "_NET_WM_DESKTOP").find("= 0"), std::string::npos)
                << Property(window, "_NET_WM_DESKTOP");
        EXPECT_TRUE(inOrder()) << Run("xprop -root _NET_CLIENT_LIST_STACKING");

        if (capture) {
            Run("xdotool key F7");
            EXPECT_TRUE(WaitForText(windows[2], 205, "F7")) << "no key captured";
        } else if (c.dialogs == 1) {
            ClickControl(windows[1], 138, -1, 2); // Max Group's upper arrow
            EXPECT_TRUE(WaitForText(windows[1], 139, "3"));
        } else {
            ClickControl(windows[0], 176, -1, 2); // the next panel
            EXPECT_TRUE(WaitForText(windows[0], 178, "2"));
        }
        StopHost();
    }
}

TEST_F(WindowManagerTest, TheCaptureLetsTheKeyboardGoWhileCoveredOrUnmapped) {
    WriteTestPanel();
    StartHost();
    std::string capture = OpenCaptureDialog().second;
    ASSERT_FALSE(capture.empty());
    ASSERT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); }));

    // A window of another client, kept above and raised over the dialog, gets the keys.
    std::string keys = TempPath("keys.txt");
    Spawn({bin_ + "/tolvex-x11-keylog", keys});
    ASSERT_TRUE(WaitUntilTrue([&] { return ReadFileBytes(keys).find("ready") == 0; }, 10));
    std::string other = WaitForWindow("^keylog$");
    std::optional<Geometry> place = WindowGeometry(capture);
    ASSERT_TRUE(place);
    Run("wmctrl -i -r " + other + " -b add,above");
    Run("xdotool windowmove " + other + " " + std::to_string(place->x) + " " +
        std::to_string(place->y));
    Run("wmctrl -i -a " + other);
    EXPECT_TRUE(WaitUntilTrue([&] { return !KeyboardGrabbed(); })) << "still grabbed";
    Run("xdotool key x");
    EXPECT_TRUE(WaitUntilTrue([&] {
        return ReadFileBytes(keys).find("press x") != std::string::npos;
    })) << ReadFileBytes(keys);

    // Uncovered again, the dialog takes the keyboard again.
    Run("xdotool windowmove " + other + " 900 700");
    EXPECT_TRUE(WaitUntilTrue([&] { return KeyboardGrabbed(); })) << "not grabbed again";

    // Out of sight on another desktop, it lets go.
    Run("wmctrl -s 1");
    EXPECT_TRUE(WaitUntilTrue([&] { return !KeyboardGrabbed(); })) << "grabbed while unmapped";
}

} // namespace
} // namespace x11test
