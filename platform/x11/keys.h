// System-wide keystrokes from XInput2 raw key events on the root window, turned into
// Windows virtual-key codes by the keyboard's layout, and the keyboard grab that the
// hotkey capture needs.
#pragma once

#include "platform/user/keyboard_layout.h"

#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <cstdint>

namespace tolvex::x11 {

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
    void ReadLayout();
    void ReadStaleLayout();
    bool IsLayoutChange(const XEvent& event) const;

    ::Display* display_ = nullptr;
    int opcode_ = 0;
    int xkbEventBase_ = -1;
    KeyboardLayout layout_;
    bool layoutStale_ = false;
    bool grabWanted_ = false;
    bool grabbed_ = false;
    bool trace_ = false; // each keystroke on standard error
    std::bitset<256> down_;
    std::array<uint16_t, 256> pressedAs_{}; // the code each key got when it went down
};

} // namespace tolvex::x11
