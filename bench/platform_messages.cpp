// The cost of a keystroke through two keyboard hooks to a focused edit, and of one
// SendMessage round trip.
#include "platform/user/display.h"
#include "platform/user/message_loop.h"
#include "platform/user/reset.h"
#include "platform/win16.h"

#include <benchmark/benchmark.h>

namespace {

// Times three paths through the message code on a headless display: a key event passing two hooks,
// a message answered by the dialog procedure and one answered by a list box. Each benchmark gets a
// new dialog from Setup before its loop and resets the platform after it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kItems[] = {
    {10, CC_EDIT, "", 4, 4, 80, 12, kChild | WS_BORDER | WS_TABSTOP},
    {11, CC_LISTBOX, "", 4, 20, 80, 40, kChild | WS_BORDER | LBS_NOTIFY},
};
const DialogTemplate kDialog = {"BENCH", 0, "Bench", 0, 0, 100, 70, WS_POPUP | WS_VISIBLE,
                                "Helv",  8, kItems,  2};

HOOKPROC g_nextOfFirst = nullptr;
HOOKPROC g_nextOfSecond = nullptr;
long g_hookCalls = 0;

LRESULT FirstHook(int code, WPARAM key, LPARAM data) {
    ++g_hookCalls;
    return DefHookProc(code, key, data, &g_nextOfFirst);
}

LRESULT SecondHook(int code, WPARAM key, LPARAM data) {
    ++g_hookCalls;
    return DefHookProc(code, key, data, &g_nextOfSecond);
}

// Returning true for WM_USER marks it as handled here, so the round trip ends in this procedure.
BOOL Proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG || message == WM_USER;
}

HWND Setup() {
    tolvex::ResetPlatformForTests();
    tolvex::StartDisplay("headless", nullptr);
    return CreateDialogIndirect(0, &kDialog, 0, Proc);
}

void BM_KeystrokeThroughTwoHooksToAFocusedEdit(benchmark::State& state) {
    HWND dialog = Setup();
    SetFocus(GetDlgItem(dialog, 10));
    // The hook installed last is called first: a key reaches SecondHook, whose DefHookProc call
    // passes it on to FirstHook through the saved pointer. Each hook needs its own pointer, or the
    // chain would break.
    g_nextOfFirst = SetWindowsHook(WH_KEYBOARD, FirstHook);
    g_nextOfSecond = SetWindowsHook(WH_KEYBOARD, SecondHook);
    tolvex::InputEvent key;
    key.kind = tolvex::InputEvent::Kind::Key;
    key.virtualKey = 'A';
    g_hookCalls = 0;
    for (auto _ : state) {
        key.down = !key.down;
        tolvex::DeliverInput(key);
    }
    // Each iteration delivers one event, a press or a release in turn, and both hooks must count
    // it: 1000 iterations need 2000 calls.
    if (g_hookCalls != 2 * static_cast<long>(state.iterations()))
        state.SkipWithError("the keystroke did not pass both hooks");
    tolvex::ResetPlatformForTests();
}
BENCHMARK(BM_KeystrokeThroughTwoHooksToAFocusedEdit);

void BM_SendMessageToADialogProcedure(benchmark::State& state) {
    HWND dialog = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(dialog, WM_USER, 1, 2));
    tolvex::ResetPlatformForTests();
}
BENCHMARK(BM_SendMessageToADialogProcedure);

void BM_SendMessageToAListBox(benchmark::State& state) {
    HWND dialog = Setup();
    HWND list = GetDlgItem(dialog, 11);
    // LB_GETSEL asks about index 0, so the list needs one entry for the query to find an item.
    SendMessage(list, LB_ADDSTRING, 0, PointerParam("item"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(list, LB_GETSEL, 0, 0));
    tolvex::ResetPlatformForTests();
}
BENCHMARK(BM_SendMessageToAListBox);

} // namespace

BENCHMARK_MAIN();
