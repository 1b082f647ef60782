// The keyboard: hook chain order, hand-on, discard, removal; key state and keystroke data.
#include "windows_fixture.h"

#include <cstdio>
#include <deque>

using namespace windows_test;

namespace {

// A dialog without controls: the focus rests on the dialog itself, which then receives the
// keystrokes that pass the hooks.
const DialogTemplate kEmpty = {"EMPTY",      0,      "Empty", 0,       0, 50, 20,
                               kDialogStyle, "Helv", 8,       nullptr, 0};

// Returning FALSE for the key messages leaves them to default processing after they are logged.
// Nothing here ends the dialog, not even command 1, so it stays open from one script to the next.
BOOL KeyProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        Log(std::string(message == WM_KEYDOWN ? "window down " : "window up ") +
            std::to_string(wParam));
    if (message == WM_COMMAND)
        Log("command " + std::to_string(wParam));
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

// One slot shared by the hooks below. No code here stores the previous head that SetWindowsHook
// returns, so the tests that see "hook A" after "hook C" need DefHookProc to find the successor
// itself when it is called from a running hook.
HOOKPROC g_next = nullptr;
// Procedures that the next NamedHook call removes, whichever hook that is.
std::vector<HOOKPROC> g_unhookDuringCall;
bool g_discard = false;

// Each letter instantiates a function with an address of its own, so one body yields distinct
// procedures that can be installed, compared and removed separately.
template <char Name> LRESULT NamedHook(int code, WPARAM key, LPARAM data) {
    Log(std::string("hook ") + Name);
    // The removal runs before the hand-on below, so DefHookProc has to cope with a chain that
    // changed under the running hook.
    for (HOOKPROC proc : g_unhookDuringCall)
        UnhookWindowsHook(WH_KEYBOARD, proc);
    // Emptied so that the hooks called later do not try the same removals again.
    g_unhookDuringCall.clear();
    // Returning nonzero without calling DefHookProc discards the keystroke: neither the older
    // hooks nor the window get it. Hook C alone reacts to the flag, so an older hook A stays a
    // witness.
    if (Name == 'C' && g_discard)
        return 1;
    return DefHookProc(code, key, data, &g_next);
}

class KeyboardTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // These globals outlive a test, and the base fixture clears g_log but not them.
        g_unhookDuringCall.clear();
        g_discard = false;
    }
    // Runs one script to its end. It may be called repeatedly in a test: each call starts a new
    // display, while hooks, key state and the open dialog carry over.
    void Keys(const std::string& script) {
        Script(script);
        if (!tolvex::FindOpenWindow("EMPTY"))
            CreateDialogIndirect(0, &kEmpty, 0, KeyProc);
        RunMessageLoop();
    }
};

TEST_F(KeyboardTest, SetWindowsHookPutsTheProcedureAtTheHeadAndReturnsThePreviousHead) {
    EXPECT_EQ(SetWindowsHook(WH_KEYBOARD, NamedHook<'A'>), nullptr);
    EXPECT_EQ(SetWindowsHook(WH_KEYBOARD, NamedHook<'B'>), NamedHook<'A'>);
    EXPECT_EQ(SetWindowsHook(WH_KEYBOARD, NamedHook<'C'>), NamedHook<'B'>);
    Keys("key down a\n");
    // The hook installed last runs first. A letter's virtual key is its upper-case character code,
    // hence 65 for "a".
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C", "hook B", "hook A", "window down 65"}));
}

TEST_F(KeyboardTest, ADiscardedKeystrokeGoesNowhereElse) {
    SetWindowsHook(WH_KEYBOARD, NamedHook<'A'>);
    SetWindowsHook(WH_KEYBOARD, NamedHook<'C'>);
    g_discard = true;
    Keys("key press enter\nkey press a\n");
    // Two presses are four keystrokes, a down and an up each, and each stops at C.
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C", "hook C", "hook C", "hook C"}));
    g_discard = false;
    g_log.clear();
    Keys("key down enter\n");
    // Enter reaches the dialog as command 1 (IDOK) although it has no such button, so the
    // discarded Enter above would have shown up in the log too.
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C", "hook A", "command 1"}));
}

TEST_F(KeyboardTest, AHookRemovedFromTheMiddleIsSkipped) {
    SetWindowsHook(WH_KEYBOARD, NamedHook<'A'>);
    SetWindowsHook(WH_KEYBOARD, NamedHook<'B'>);
    SetWindowsHook(WH_KEYBOARD, NamedHook<'C'>);
    EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, NamedHook<'B'>));
    // The second removal fails because the procedure is no longer in the chain.
    EXPECT_FALSE(UnhookWindowsHook(WH_KEYBOARD, NamedHook<'B'>));
    Keys("key down a\n");
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C", "hook A", "window down 65"}));
}

TEST_F(KeyboardTest, HooksRemovedDuringACallLeaveTheRestOfTheChainReachable) {
    SetWindowsHook(WH_KEYBOARD, NamedHook<'A'>);
    SetWindowsHook(WH_KEYBOARD, NamedHook<'B'>);
    SetWindowsHook(WH_KEYBOARD, NamedHook<'C'>);
    // C removes itself and B while it runs; its hand-on still reaches A.
    g_unhookDuringCall = {NamedHook<'C'>, NamedHook<'B'>};
    Keys("key down a\n");
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C", "hook A", "window down 65"}));
    g_log.clear();
    Keys("key up a\n");
    // With C and B gone for good, the next keystroke starts at A.
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook A", "window up 65"}));
}

TEST_F(KeyboardTest, DefHookProcOutsideAHookCallsTheProcedureItIsGiven) {
    HOOKPROC next = NamedHook<'A'>;
    // Here no keystroke is under way, so the pointer passed in decides what is called. Hook A in
    // turn hands on through g_next, which is null, and the result is 0.
    EXPECT_EQ(DefHookProc(0, 'A', 0, &next), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook A"}));
    HOOKPROC none = nullptr;
    EXPECT_EQ(DefHookProc(0, 'A', 0, &none), 0);
}

// What StateHook found during one call: the keystroke itself and three key states sampled at that
// moment.
struct Seen {
    WORD key;
    DWORD data;
    bool keyDown, ctrlDown, altDown;
};
std::vector<Seen> g_seen;

LRESULT StateHook(int code, WPARAM key, LPARAM data) {
    // A negative GetKeyState means the key is down. Sampling inside the hook shows that the state
    // already includes the keystroke being delivered: a key going down reads as down, one going up
    // as up.
    g_seen.push_back({key, static_cast<DWORD>(data), GetKeyState(key) < 0,
                      GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0});
    return DefHookProc(code, key, data, &g_next);
}

TEST_F(KeyboardTest, KeyStateAndDataBitsForCtrlAltF5) {
    // SetUp does not clear this list.
    g_seen.clear();
    SetWindowsHook(WH_KEYBOARD, StateHook);
    Keys("key down ctrl\nkey down alt\nkey down f5\nkey down f5\nkey up f5\nkey up alt\n"
         "key up ctrl\n");
    struct Expected {
        WORD key;
        DWORD data;
        bool keyDown, ctrlDown, altDown;
    };
    // The low word is the repeat count, 1. Bit 29 says Alt is down, bit 30 that the key was down
    // before, bit 31 that it is being released. The repeated F5 has bits 29 and 30, 0x60000001;
    // its release adds bit 31, 0xE0000001. The release of Alt lacks bit 29, as Alt is already up:
    // 0xC0000001.
    const Expected expected[] = {
        {VK_CONTROL, 0x00000001, true, true, false},   {VK_MENU, 0x20000001, true, true, true},
        {VK_F5, 0x20000001, true, true, true},         {VK_F5, 0x60000001, true, true, true},
        {VK_F5, 0xE0000001, false, true, true},        {VK_MENU, 0xC0000001, false, true, false},
        {VK_CONTROL, 0xC0000001, false, false, false},
    };
    // Fatal on a mismatch, since the loop indexes both lists by the size of g_seen.
    ASSERT_EQ(g_seen.size(), std::size(expected));
    for (size_t i = 0; i < g_seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_seen[i].key, expected[i].key);
        EXPECT_EQ(g_seen[i].data, expected[i].data);
        EXPECT_EQ(g_seen[i].keyDown, expected[i].keyDown);
        EXPECT_EQ(g_seen[i].ctrlDown, expected[i].ctrlDown);
        EXPECT_EQ(g_seen[i].altDown, expected[i].altDown);
    }
    // Not compared with 0, because the low toggle bit may be set while the key is up.
    EXPECT_GE(GetKeyState(VK_F5), 0);
}

TEST_F(KeyboardTest, LockKeysToggleTheLowBit) {
    Keys("key press capslock\n");
    // The low bit is the toggle and the sign bit means down. The first press switches the toggle
    // on and leaves the key up, giving 1; the next down switches it off again, so the value is
    // negative with a clear low bit, and the release then gives 0.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    Keys("key down capslock\n");
    EXPECT_LT(GetKeyState(VK_CAPITAL), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    Keys("key up capslock\nkey press numlock\n");
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK), 1);
}

TEST_F(KeyboardTest, TheKeyStateFollowsADiscardedKeystrokeToo) {
    SetWindowsHook(WH_KEYBOARD, NamedHook<'C'>);
    g_discard = true;
    Keys("key down shift\n");
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // The window logged nothing, yet the key state above has changed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook C"}));
}

// Input of a display whose own widgets take the keystrokes.
class EventList : public tolvex::InputSource {
  public:
    explicit EventList(std::deque<tolvex::InputEvent> events) : events_(std::move(events)) {}
    tolvex::InputEvent Next() override {
        // An exhausted list yields a default-constructed event on each further call; front() on an
        // empty deque would be undefined.
        if (events_.empty())
            return {};
        tolvex::InputEvent next = events_.front();
        events_.pop_front();
        return next;
    }

  private:
    std::deque<tolvex::InputEvent> events_;
};

TEST_F(KeyboardTest, AHookOnlyKeystrokeRunsTheChainAndKeyStateOnly) {
    SetWindowsHook(WH_KEYBOARD, NamedHook<'A'>);
    CreateDialogIndirect(0, &kEmpty, 0, KeyProc);
    tolvex::InputEvent enter;
    enter.kind = tolvex::InputEvent::Kind::Key;
    enter.virtualKey = VK_RETURN;
    enter.down = true;
    // Without this flag the Enter would also reach the dialog and log "command 1", as in the
    // discard test above.
    enter.hookOnly = true;
    ASSERT_TRUE(tolvex::StartDisplay(
        "headless", std::make_unique<EventList>(std::deque<tolvex::InputEvent>{enter})));
    RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hook A"}));
    // No release follows, so the key still counts as down.
    EXPECT_LT(GetKeyState(VK_RETURN), 0);
}

} // namespace
