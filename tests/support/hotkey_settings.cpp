#include "hotkey_settings.h"
#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

void WriteHotkeySettings(const std::string& windir, const std::string& binDir,
                         const std::vector<HotkeyButton>& buttons) {
    std::string text = "[butsys]\nusenum=1\n[user1]\npanel=Hotkeys\n";
    for (size_t n = 0; n < buttons.size(); ++n) {
        const int k = int(n) + 1;
        text +=
            ButtonKeysText(k, {"Key" + std::to_string(k), binDir + "/tolvex-stamp",
                               buttons[n].output, 3, true, buttons[n].key, buttons[n].modifiers});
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
