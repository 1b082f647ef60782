// The keyboard: key state, the WH_KEYBOARD hook chain and delivery of keystrokes.
#include "platform/user/message_loop.h"
#include "platform/user/reset.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tolvex {
namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

struct Hook {
    HOOKPROC proc;
    uint64_t serial;
};

// A hook procedure being called. If it is removed while it runs, the call keeps the hooks
// that followed it then, so that DefHookProc still knows where the rest of the chain begins.
struct HookCall {
    uint64_t serial;
    bool removed = false;
    std::vector<uint64_t> following;
};

struct Keyboard {
    std::array<BYTE, 256> keys{};
    std::vector<Hook> chain; // head first
    std::vector<HookCall> calls;
    uint64_t lastSerial = 0;
};

Keyboard& Board() {
    static Keyboard keyboard;
    return keyboard;
}

LPARAM KeystrokeData(bool wasDown, bool down) {
    DWORD data = 1; // repeat count
    if (Board().keys[VK_MENU] & kDown)
        data |= 1u << 29;
    if (wasDown)
        data |= 1u << 30;
    if (!down)
        data |= 1u << 31;
    return static_cast<LPARAM>(data);
}

// Updates the key state; returns whether the key was down before.
bool UpdateKeyState(WORD virtualKey, bool down) {
    BYTE& key = Board().keys[virtualKey & 0xFF];
    bool wasDown = key & kDown;
    if (down && !wasDown)
        key ^= kToggled;
    key = static_cast<BYTE>(down ? key | kDown : key & ~kDown);
    return wasDown;
}

std::vector<uint64_t> SerialsAfter(size_t position) {
    std::vector<uint64_t> serials;
    const auto& chain = Board().chain;
    for (size_t i = position; i < chain.size(); ++i)
        serials.push_back(chain[i].serial);
    return serials;
}

// Position in the chain of the hook with this serial, or chain.size().
size_t PositionOf(uint64_t serial) {
    const auto& chain = Board().chain;
    size_t at = 0;
    while (at < chain.size() && chain[at].serial != serial)
        ++at;
    return at;
}

LRESULT CallHookAt(size_t position, int code, WPARAM wParam, LPARAM lParam) {
    Keyboard& board = Board();
    if (position >= board.chain.size())
        return 0;
    Hook hook = board.chain[position];
    board.calls.push_back(HookCall{hook.serial, false, {}});
    LRESULT result = hook.proc(code, wParam, lParam);
    board.calls.pop_back();
    return result;
}

// The hook after the one running now, if any is left in the chain.
size_t NextPosition() {
    Keyboard& board = Board();
    const HookCall& call = board.calls.back();
    if (!call.removed)
        return PositionOf(call.serial) + 1;
    for (uint64_t serial : call.following) {
        size_t next = PositionOf(serial);
        if (next < board.chain.size())
            return next;
    }
    return board.chain.size();
}

LRESULT RunHookChain(int code, WPARAM wParam, LPARAM lParam) {
    return CallHookAt(0, code, wParam, lParam);
}

} // namespace

void DeliverKeystroke(WORD virtualKey, bool down, bool hookOnly) {
    bool wasDown = UpdateKeyState(virtualKey, down);
    LPARAM data = KeystrokeData(wasDown, down);
    if (RunHookChain(HC_ACTION, virtualKey, data) != 0 || hookOnly)
        return;
    if (DialogKey(virtualKey, down))
        return;
    HWND focus = GetFocus();
    Window* target = FindWindow(focus);
    Window* dialog = FindWindow(DialogOf(focus));
    if (!target || !dialog || !dialog->enabled)
        return;
    SendMessage(focus, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, data);
}

void ResetKeyboardForTests() {
    Board() = Keyboard{};
}

} // namespace tolvex

using namespace tolvex;

HOOKPROC SetWindowsHook(int kind, HOOKPROC proc) {
    if (kind != WH_KEYBOARD || !proc)
        return nullptr;
    Keyboard& board = Board();
    HOOKPROC previous = board.chain.empty() ? nullptr : board.chain.front().proc;
    board.chain.insert(board.chain.begin(), Hook{proc, ++board.lastSerial});
    return previous;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC proc) {
    if (kind != WH_KEYBOARD)
        return FALSE;
    auto& chain = Board().chain;
    auto found = std::find_if(chain.begin(), chain.end(),
                              [proc](const Hook& hook) { return hook.proc == proc; });
    if (found == chain.end())
        return FALSE;
    size_t position = static_cast<size_t>(found - chain.begin());
    for (HookCall& call : Board().calls) {
        if (call.serial == found->serial && !call.removed) {
            call.removed = true;
            call.following = SerialsAfter(position + 1);
        }
    }
    chain.erase(found);
    return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    Keyboard& board = Board();
    if (board.calls.empty()) {
        // Called outside a hook call: hand on to the procedure the caller names.
        return next && *next ? (*next)(code, wParam, lParam) : 0;
    }
    return CallHookAt(NextPosition(), code, wParam, lParam);
}

short GetKeyState(int virtualKey) {
    BYTE key = Board().keys[virtualKey & 0xFF];
    short state = (key & kToggled) ? 1 : 0;
    if (key & kDown)
        state = static_cast<short>(state | 0x8000);
    return state;
}
