// System-wide keystrokes from XInput2 raw key events on the root window, turned into
// Windows virtual-key codes, and the keyboard grab that the hotkey capture needs.
#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>

namespace tolvex::x11 {

// Windows virtual-key code of an X keysym, 0 when it has none. Keypad keys give the
// digit codes while Num Lock is on and the navigation codes while it is off.
uint16_t VirtualKeyOf(KeySym keysym, KeySym numLockKeysym, bool numLockOn);

class KeySource {
  public:
    // Watches every keystroke on the display FLTK uses; false, with a message on
    // standard error, when the server has no XInput 2.2.
    bool Start(::Display* display);
    // While grabbed, no other client receives keystrokes and our widgets see none.
    void SetGrab(bool grabbed);

  private:
    static int OnSystemEvent(void* event, void* self);
    static void RetryGrab(void* self);
    void OnKey(int keycode, bool press, bool ours, unsigned long time);
    bool IsDialogKey(int keycode) const;
    bool CoreEventQueued(int keycode, bool press, unsigned long time);
    bool NumLockOn();

    ::Display* display_ = nullptr;
    int opcode_ = 0;
    bool grabWanted_ = false;
    bool grabbed_ = false;
    bool trace_ = false; // each keystroke on standard error
    std::bitset<256> down_;
};

} // namespace tolvex::x11
