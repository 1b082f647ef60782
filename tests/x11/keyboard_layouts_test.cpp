// Hotkeys under keyboard layouts: physical keys sent by keycode through XTEST (xdotool) on
// a real X server whose layout setxkbmap changes while the host runs.
#include "x_session.h"

#include "tests/support/button_keys.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text_parts.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace x11test {
namespace {

// The keys of the typing block by their evdev keycodes, in keycode order: the top row
// (AE01 to AE12), the three letter rows, the key left of 1 (TLDE), the backslash key and
// the key beside the left Shift (LSGT).
const char kTypingBlock[] = "10 11 12 13 14 15 16 17 18 19 20 21 24 25 26 27 28 29 30 31 32 "
                            "33 34 35 38 39 40 41 42 43 44 45 46 47 48 49 51 52 53 54 55 56 "
                            "57 58 59 60 61 94";
const char kF12[] = "96"; // the end marker

struct Hotkey {
    const char* name;
    int key;
};

// Each hotkey starts `true NAME` without modifiers; F12 marks the end of a run.
const Hotkey kHotkeys[] = {
    {"Q", 'Q'},       {"W", 'W'},      {"Y", 'Y'},      {"Z", 'Z'},    {"A", 'A'},
    {"M", 'M'},       {"1", '1'},      {"2", '2'},      {"0", '0'},    {"comma", 0xBC},
    {"period", 0xBE}, {"minus", 0xBD}, {"slash", 0xBF}, {"end", 0x7B},
};

std::string Settings() {
    std::string text = "[butsys]\nusenum=2\n";
    for (int panel = 1; panel <= 2; ++panel) {
        text += "[user" + std::to_string(panel) + "]\npanel=Keys " + std::to_string(panel) + "\n";
        for (int n = 1; n <= 12; ++n) {
            const size_t index = size_t((panel - 1) * 12 + n - 1);
            const bool used = index < std::size(kHotkeys);
            ButtonKeys button{.argumentMode = 3};
            if (used)
                button = {kHotkeys[index].name, "true", kHotkeys[index].name, 3, true,
                          kHotkeys[index].key};
            text += ButtonKeysText(n, button);
        }
    }
    return text;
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
        std::istringstream lines(ReadFileBytes(execLog_));
        std::string fired;
        for (std::string line; std::getline(lines, line) && line != "true end";)
            fired += (fired.empty() ? "" : " ") + line.substr(line.find(' ') + 1);
        return fired;
    }
    std::string execLog_;
};

struct LayoutCase {
    const char* options; // for setxkbmap
    const char* groupNames;
    int group;            // the group active while the keys are pressed
    const char* expected; // the hotkeys fired by the typing block in keycode order
};

const char kUsOrder[] = "1 2 0 minus Q W Y A Z M comma period slash";

// Letters follow the letters on the keys, digits the digits at any level, punctuation its
// own code; keys of another script give what the key in the same place of the US layout
// gives. No code belongs to two keys.
const LayoutCase kLayouts[] = {
    {"-layout us", "English (US)", 0, kUsOrder},
    {"-layout de", "German", 0, "1 2 0 Q W Z A Y M comma period minus"},
    {"-layout fr", "French", 0, "1 2 0 A Z Y Q M W comma"},
    {"-layout ru", "Russian", 0, kUsOrder},
    {"-layout ru,us", "Russian, English (US)", 0, kUsOrder},
    {"-layout ru,us", "Russian, English (US)", 1, kUsOrder},
    {"-layout us,ru", "English (US), Russian", 0, kUsOrder},
    {"-layout us,ru", "English (US), Russian", 1, kUsOrder},
    {"-layout us -variant dvorak", "English (Dvorak)", 0,
     "1 2 0 comma period Y slash A minus Q M W Z"},
};

} // namespace

TEST_F(KeyboardLayoutTest, EachLayoutFiresEachHotkeyOnItsKeyAndNoOtherWhicheverGroupIsActive) {
    Start(Settings());
    std::string current;
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(std::string(layout.options) + ", group " + std::to_string(layout.group));
        if (current != layout.options) {
            SetLayout(layout.options, layout.groupNames);
            current = layout.options;
        }
        LockGroup(layout.group);
        EXPECT_EQ(Fired(std::string("key ") + kTypingBlock), layout.expected) << HostErrors();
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
