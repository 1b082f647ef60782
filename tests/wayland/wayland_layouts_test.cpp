// The hotkeys of the typing block under the compositor fire on the keys that fire them under
// X11, whatever the layout and its active group, with modifiers held or not: the same table
// as the X11 layout test, typed by the test's own virtual keyboard with each layout's keymap.
#include "wayland_fixture.h"

#include "tests/support/file_bytes.h"
#include "tests/support/keyboard_layout_cases.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace layout_cases;

class WaylandLayouts : public WaylandHotkeys {
  protected:
    void Start() {
        StartSway();
        WriteFileBytes(windir_ + "/Tolvex.ini", LayoutHotkeySettings());
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
        StartFoot();
        execLog_ = Output("exec.log");
        StartHost({"--exec-log", execLog_});
        FocusFoot();
    }

    // A keyboard of the layout, once the host has bound the keys its keymap gives.
    void UseLayout(const LayoutCase& layout) {
        StopKeyboard();
        const std::string line =
            "compositor: keyboard layout " + std::string(layout.groupNames) + "\n";
        const size_t before = HostLog().size();
        StartKeyboard(layout.layout, layout.variant, layout.group);
        // The layout is read, then the keys are bound again.
        ASSERT_TRUE(WaitUntilTrue([&] {
            std::string log = HostLog();
            size_t read = log.find(line, before);
            return read != std::string::npos &&
                   log.find("compositor: bound", read) != std::string::npos;
        })) << "the host did not follow the layout "
            << layout.groupNames << ":\n"
            << HostLog();
    }

    // The hotkeys that fire, in order, when the typing block is typed with the modifiers
    // held, then F12.
    std::string Fired(const std::string& held) {
        std::ofstream(execLog_, std::ios::trunc).flush();
        std::istringstream words(held);
        std::vector<std::string> modifiers(std::istream_iterator<std::string>(words), {});
        for (const std::string& modifier : modifiers)
            Keys("press " + std::to_string(ModifierKeycode(modifier)));
        for (int keycode : kTypingBlock)
            Keys("tap " + std::to_string(keycode));
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            Keys("release " + std::to_string(ModifierKeycode(*modifier)));
        Keys("tap " + std::to_string(kEndKey));
        EXPECT_TRUE(WaitUntilTrue([&] {
            return ReadFileBytes(execLog_).find("true end\n") != std::string::npos;
        })) << "the end marker F12 never fired:\n"
            << HostLog();
        return FiredBeforeEnd(ReadFileBytes(execLog_));
    }

    std::string execLog_;
};

TEST_F(WaylandLayouts, EachLayoutFiresEachHotkeyOnItsKeyAsUnderX11WhicheverGroupAndModifiers) {
    Start();
    std::string current;
    for (const LayoutCase& layout : kLayouts) {
        std::string name = std::string(layout.layout) + "(" + layout.variant + ")";
        SCOPED_TRACE(name + ", group " + std::to_string(layout.group) + ", held: " + layout.held);
        if (current != name) {
            UseLayout(layout);
            current = name;
        } else {
            Keys("group " + std::to_string(layout.group));
        }
        EXPECT_EQ(Fired(layout.held), layout.expected) << HostLog();
    }
}

} // namespace
