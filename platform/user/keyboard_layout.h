// Virtual-key codes for the physical keys of a keyboard layout, worked out once per layout,
// so that a key gives one code whichever group is active. A display (X11 through XKB) or a
// compositor source (through its keymap) hands in the keys; keysyms are the numbers of the
// X keyboard protocol, which xkbcommon shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvex {

struct LayoutKey {
    int keycode = 0;
    std::string name;                          // the XKB key name: "AD01" is the US Q place
    std::vector<std::vector<uint32_t>> groups; // keysyms by group, then by level
};

class KeyboardLayout {
  public:
    KeyboardLayout() = default;
    explicit KeyboardLayout(const std::vector<LayoutKey>& keys);

    // 0 when the key gives no code. Keypad digit keys give the digits while Num Lock is on.
    uint16_t VirtualKey(int keycode, bool numLockOn) const;
    // Whether the key's code depends on Num Lock.
    bool IsKeypadDigit(int keycode) const;
    // The keys that give a code with Num Lock off, lowest keycode first: for binding a
    // hotkey by key where keys cannot be watched.
    std::vector<int> KeycodesOf(uint16_t virtualKey) const;
    std::string KeyNameOf(int keycode) const; // "" for a key the layout does not have

  private:
    struct Key {
        std::string name;
        uint16_t plain = 0;
        uint16_t numLock = 0;
    };
    const Key* Find(int keycode) const;
    std::vector<Key> keys_; // by keycode
};

} // namespace tolvex
