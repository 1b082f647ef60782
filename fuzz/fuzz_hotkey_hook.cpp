// Keystrokes through the hotkey hook on the headless display, against the matching rules:
// panels from 1 to the count, buttons in order, the first enabled entry whose key is being
// released with at least its modifiers held wins (Alt from the keystroke data, Shift and
// Ctrl from the key state). Any table, any count, any keystrokes.
#include "bar/bar.h"
#include "core/tolvex.h"
#include "fuzz/support.h"
#include "hotkeys/hotkeys.h"
#include "platform/user/display.h"
#include "platform/user/reset.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Keys the entries and the keystrokes draw from, so that matches are common.
const WORD KEYS[] = {VK_SHIFT, VK_CONTROL, VK_MENU, 'A', 'B', VK_F5, VK_F1, VK_NUMLOCK};

WORD PickKey(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? KEYS[data.ConsumeIntegralInRange<size_t>(0, 7)]
                              : data.ConsumeIntegral<uint8_t>();
}

struct Expected {
    int16_t panel;
    uint16_t button;
};

// What the rules say after a keystroke, given the keys held once it is taken into account.
Expected AfterKeystroke(Expected before, WORD key, bool down, const std::set<WORD>& held) {
    if (down) {
        return before;
    }
    int last = g_state.panelCount < 99 ? g_state.panelCount : 99;
    for (int p = 1; p <= last; ++p) {
        for (int b = 0; b < 12; ++b) {
            const HotkeyEntry& e = g_state.HotkeyTable[p][b];
            bool alt = !(e.modifiers & MOD_ALT) || held.count(VK_MENU);
            bool shift = !(e.modifiers & MOD_SHIFT) || held.count(VK_SHIFT);
            bool ctrl = !(e.modifiers & MOD_CTRL) || held.count(VK_CONTROL);
            if (e.enabled && alt && shift && ctrl && e.key == key) {
                return {int16_t(p), uint16_t(b)};
            }
        }
    }
    return before;
}

// Hands out the keystrokes and checks the effect of each before it gives the next.
class CheckedKeystrokes : public tolvex::InputSource {
  public:
    explicit CheckedKeystrokes(FuzzedDataProvider& data) : data_(data) {}
    tolvex::InputEvent Next() override {
        if (pending_) {
            Check(g_state.currentPanel == expected_.panel &&
                  g_state.matchedButton == expected_.button);
        }
        tolvex::InputEvent event;
        if (data_.remaining_bytes() == 0) {
            return event;
        }
        event.kind = tolvex::InputEvent::Kind::Key;
        event.virtualKey = PickKey(data_);
        event.down = data_.ConsumeBool();
        if (event.down) {
            held_.insert(event.virtualKey);
        } else {
            held_.erase(event.virtualKey);
        }
        expected_ = AfterKeystroke(expected_, event.virtualKey, event.down, held_);
        pending_ = true;
        return event;
    }
    void Start() { expected_ = {g_state.currentPanel, g_state.matchedButton}; }

  private:
    FuzzedDataProvider& data_;
    std::set<WORD> held_;
    Expected expected_{};
    bool pending_ = false;
};

void Initialise() {
    fuzz::WindowsDirectory();
    RegisterModuleDescriptor(&TOLVEX_MODULE);
    Check(LoadLibrary("TOLVEX") >= 32);
    BUTIN(0, 0); // installs the hook; there is no bar, so a match presses nothing
}

// A few entries anywhere in the table, the count from 0 to above the last row.
void FillTable(FuzzedDataProvider& data) {
    std::memset(g_state.HotkeyTable, 0, sizeof g_state.HotkeyTable);
    g_state.panelCount = data.ConsumeIntegralInRange<uint16_t>(0, 120);
    int entries = data.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < entries; ++i) {
        int row = data.ConsumeBool() ? data.ConsumeIntegralInRange(0, 4)
                                     : data.ConsumeIntegralInRange(0, 99);
        HotkeyEntry& e = g_state.HotkeyTable[row][data.ConsumeIntegralInRange(0, 11)];
        e.enabled = data.ConsumeIntegralInRange<uint16_t>(0, 3) == 0 ? 0 : 1;
        e.key = PickKey(data);
        e.modifiers = data.ConsumeIntegralInRange<uint16_t>(0, 15);
    }
    IndexHotkeyTable(); // as a load of the table does
}

// No key held and the hook at the head of a fresh chain, as after BUTIN.
void FreshKeyboard() {
    tolvex::ResetKeyboardForTests();
    g_state.hookInstalled = 0;
    g_state.hookInstalled = MAKEHOTKEYHOOK();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static bool initialised = (Initialise(), true);
    (void)initialised;
    FuzzedDataProvider data(bytes, size);
    FreshKeyboard();
    FillTable(data);
    auto source = std::make_unique<CheckedKeystrokes>(data);
    source->Start();
    Check(tolvex::StartDisplay("headless", std::move(source)));
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
    }
    return 0;
}
