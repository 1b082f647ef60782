// Hotkeys under keyboard layouts: physical keys sent by keycode through XTEST (xdotool) on
// a real X server whose layout setxkbmap changes while the host runs.
#include "x_session.h"

#include "tests/support/button_keys.h"
#include "tests/support/file_bytes.h"
#include "tests/support/keyboard_layout_cases.h"
#include "tests/support/text_parts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace x11test {
namespace {

using namespace layout_cases;

const std::string kF12 = std::to_string(kEndKey);

std::string Settings() {
    return LayoutHotkeySettings();
}

// xdotool's keystrokes for the typing block, the held modifiers around it.
std::string TypingBlockKeys(const std::string& held) {
    std::istringstream words(held);
    std::vector<std::string> modifiers(std::istream_iterator<std::string>(words), {});
    std::string keys;
    for (const std::string& modifier : modifiers)
        keys += "keydown " + modifier + " ";
    keys += "key";
    for (int keycode : kTypingBlock)
        keys += " " + std::to_string(keycode);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        keys += " keyup " + *modifier;
    return keys;
}

class KeyboardLayoutTest : public XSession {
  protected:
    void SetUp() override {
        XSession::SetUp();
        if (IsSkipped())
            return;
        setenv("TOLVEX_X11_TRACE_KEYS", "1", 1); // the host reports each layout it reads
        execLog_ = TempPath("exec.log");
    }
    void TearDown() override {
        unsetenv("TOLVEX_X11_TRACE_KEYS");
        XSession::TearDown();
    }
    void Start(const std::string& settings) {
        WriteSettings(settings);
        StartHost({"--exec-log", execLog_});
        // A client of our own holds the focus, so the keys type into nothing of the host.
        std::string keylog = TempPath("keys.txt");
        Spawn({bin_ + "/tolvex-x11-keylog", keylog});
        ASSERT_TRUE(WaitUntilTrue(
            [&] { return ReadFileBytes(keylog).find("ready") != std::string::npos; }, 10));
    }
    // Changes the layout and waits until the host has read the one named.
    void SetLayout(const std::string& options, const std::string& groupNames) {
        const std::string line = "tolvex-host: keyboard layout " + groupNames + "\n";
        const int before = Occurrences(HostErrors(), line);
        Run("setxkbmap " + options);
        ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostErrors(), line) > before; }, 10))
            << "the host did not read the layout " << groupNames << ":\n"
            << HostErrors();
    }
    void LockGroup(int group) {
        EXPECT_EQ(Run(bin_ + "/tolvex-x11-xkbgroup " + std::to_string(group)),
                  std::to_string(group) + "\n");
    }
    // The hotkeys that fire, in order, when the keys are pressed and released one by one.
    std::string Fired(const std::string& xdotoolCommands) {
        std::ofstream(execLog_, std::ios::trunc).flush();
        Run("xdotool " + xdotoolCommands + " key " + kF12);
        EXPECT_TRUE(WaitUntilTrue(
            [&] { return ReadFileBytes(execLog_).find("true end\n") != std::string::npos; }, 10))
            << "the end marker F12 never fired:\n"
            << HostErrors();
        return FiredBeforeEnd(ReadFileBytes(execLog_));
    }
    std::string execLog_;
};

} // namespace

TEST_F(KeyboardLayoutTest,
       EachLayoutFiresEachHotkeyOnItsKeyAndNoOtherWhicheverGroupAndModifiersAreActive) {
    Start(Settings());
    std::string current;
    for (const LayoutCase& layout : kLayouts) {
        std::string options = std::string("-layout ") + layout.layout;
        if (*layout.variant)
            options += std::string(" -variant ") + layout.variant;
        SCOPED_TRACE(options + ", group " + std::to_string(layout.group) +
                     ", held: " + layout.held);
        if (current != options) {
            SetLayout(options, layout.groupNames);
            current = options;
        }
        LockGroup(layout.group);
        EXPECT_EQ(Fired(TypingBlockKeys(layout.held)), layout.expected) << HostErrors();
    }
}

TEST_F(KeyboardLayoutTest, HotkeyCapturedUnderRussianFiresUnderUsOnTheSameKey) {
    std::string settings = Settings();
    // Button 1 of panel 1 ("Q") carries F9 until the capture gives it Ctrl and the Q key.
    settings = ReplacedOnce(settings, "hotkey1=81", "hotkey1=120");
    Start(settings);
    SetLayout("-layout ru", "Russian");
    auto [config, capture] = OpenCaptureDialog();
    ASSERT_FALSE(capture.empty());
    EXPECT_TRUE(WaitForText(capture, 205, "F9"));
    Run("xdotool keydown ctrl key 24 keyup ctrl"); // the key labelled Й and Q
    EXPECT_TRUE(WaitForText(capture, 205, "Ctl Q")) << ControlText(capture, 205);
    ClickControl(capture, 1);
    EXPECT_TRUE(WaitForText(config, 142, "Ctl Q"));
    ClickControl(config, 1);
    EXPECT_TRUE(WaitForNoWindow("^Config panel"));

    SetLayout("-layout us", "English (US)");
    std::ofstream(execLog_, std::ios::trunc).flush();
    Run("xdotool keydown ctrl key 24 keyup ctrl key 96");
    EXPECT_TRUE(WaitUntilTrue(
        [&] { return ReadFileBytes(execLog_).find("true end\n") != std::string::npos; }, 10));
    EXPECT_EQ(ReadFileBytes(execLog_), "true Q\ntrue end\n");
}

// The German Z key is the US Y key: pressed under one and released under the other, it
// stays the key it was pressed as.
TEST_F(KeyboardLayoutTest, AReleaseKeepsTheCodeOfItsPressWhenTheLayoutChangesBetween) {
    Start(Settings());
    SetLayout("-layout de", "German");
    Run("xdotool keydown 29");
    SetLayout("-layout us", "English (US)");
    EXPECT_EQ(Fired("keyup 29"), "Z");
    EXPECT_EQ(Fired("key 29"), "Y");
}

} // namespace x11test
