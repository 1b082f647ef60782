#include "hotkey_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

void WriteHotkeySettings(const std::string& windir, const std::string& binDir,
                         const std::vector<HotkeyButton>& buttons) {
    std::string text = "[butsys]\nusenum=1\n[user1]\npanel=Hotkeys\n";
    for (size_t n = 0; n < buttons.size(); ++n) {
        std::string k = std::to_string(n + 1);
        text += "button" + k + "=Key" + k + "\ncmd" + k + "=" + binDir + "/tolvex-stamp\narg" + k +
                "=" + buttons[n].output + "\nsarg" + k + "=3\nbhotkey" + k + "=1\nhotkey" + k +
                "=" + std::to_string(buttons[n].key) + "\nmodkey" + k + "=" +
                std::to_string(buttons[n].modifiers) + "\n";
    }
    WriteFileBytes(windir + "/Tolvex.ini", text);
}

bool MakeHotkeyTableFile(const std::string& windir, const std::string& binDir) {
    ChildOptions options;
    options.input = "click MSGBOX 1\n";
    options.env = {{"SWAYSOCK", ""}};
    ChildResult run = RunChild(
        {binDir + "/tolvex-host", "--display", "headless", "--windir", windir, "--script", "-"},
        options);
    return run.exited && run.status == 0 && FileExists(windir + "/tl.tl");
}
