// The names the compositor route binds must be the keys that the X11 display turns into
// the same virtual-key codes: each name is typed as its keysym on a real X server and the
// display's own trace says which code it made.
#include "platform/compositor/key_names.h"
#include "tests/support/file_bytes.h"
#include "x_session.h"

#include <cstdio>
#include <cstdlib>

namespace x11test {
namespace {

using tolvex::compositor::KeysymNames;

bool IsKeypadDigit(const std::string& name) {
    return name == "KP_Decimal" || (name.size() == 4 && name.rfind("KP_", 0) == 0 &&
                                    std::isdigit(static_cast<unsigned char>(name[3])));
}

class CompositorKeyNames : public XSession {
  protected:
    // The virtual key of the first key press the host reports after the log's offset,
    // Num Lock left out: xdotool presses it around a keypad digit when it must. The key's
    // release is waited for too, so that the next key finds the lock keys as this one
    // left them.
    int CodeOfKeysym(const std::string& name) {
        size_t offset = HostErrors().size();
        Run("xdotool key " + name);
        int code = -1;
        WaitUntilTrue([&] {
            int pressed = 0;
            for (const std::string& line : SplitLines(HostErrors().substr(offset))) {
                int keycode = 0, found = 0;
                if (!pressed &&
                    std::sscanf(line.c_str(), "tolvex-host: key %d down: virtual key %d", &keycode,
                                &found) == 2 &&
                    (found != kNumLock || name == "Num_Lock")) {
                    code = found;
                    pressed = keycode;
                } else if (pressed &&
                           std::sscanf(line.c_str(), "tolvex-host: key %d up", &keycode) == 1 &&
                           keycode == pressed) {
                    return true;
                }
            }
            return false;
        });
        return code;
    }
    static constexpr int kNumLock = 0x90;
};

TEST_F(CompositorKeyNames, EveryNameIsAKeyOfTheSameCodeUnderX11) {
    setenv("TOLVEX_X11_TRACE_KEYS", "1", 1);
    WriteSettings("[butsys]\nusenum=1\n[user1]\npanel=Keys\n");
    StartHost();
    unsetenv("TOLVEX_X11_TRACE_KEYS");
    Run("xdotool mousemove 1000 900"); // the keys go to no window of ours
    // Num Lock decides what the keypad digits give; it is pressed last of the first pass.
    std::vector<std::pair<int, std::string>> numLockOff, numLockOn;
    for (int key = 1; key < 256; ++key)
        for (const std::string& name : KeysymNames(uint16_t(key)))
            (IsKeypadDigit(name)  ? numLockOn
             : name == "Num_Lock" ? numLockOn
                                  : numLockOff)
                .emplace_back(key, name);
    std::stable_partition(numLockOn.begin(), numLockOn.end(),
                          [](const auto& entry) { return entry.second == "Num_Lock"; });
    // A keysym that no key has is left out: xdotool would map it to a spare key for the
    // moment, and the display may not have read the new layout when the key comes.
    std::string keymap = Run("xmodmap -pke");
    auto onAKey = [&](const std::string& name) {
        return keymap.find(" " + name + " ") != std::string::npos ||
               keymap.find(" " + name + "\n") != std::string::npos;
    };
    int checked = 0;
    for (const auto& pass : {numLockOff, numLockOn}) {
        for (const auto& [key, name] : pass) {
            if (!onAKey(name))
                continue;
            EXPECT_EQ(CodeOfKeysym(name), key) << name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 100) << "the server's keymap lacks most of the names";
}

} // namespace
} // namespace x11test
