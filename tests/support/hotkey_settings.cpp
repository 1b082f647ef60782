#include "hotkey_settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    std::ofstream(windir + "/Tolvex.ini") << text;
}

bool MakeHotkeyTableFile(const std::string& windir, const std::string& binDir) {
    std::string command = "echo 'click MSGBOX 1' | env -u SWAYSOCK '" + binDir +
                          "/tolvex-host' --display headless --windir '" + windir +
                          "' --script - >/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(windir + "/tl.tl");
}

int CountLines(const std::string& path) {
    std::ifstream in(path);
    return int(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}
