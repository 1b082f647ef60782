#include "tests/support/keyboard_layout_cases.h"
#include "tests/support/button_keys.h"

#include <iterator>
#include <sstream>

namespace layout_cases {
namespace {

struct Hotkey {
    const char* name;
    int key;
};

const Hotkey kHotkeys[] = {
    {"Q", 'Q'},       {"W", 'W'},      {"Y", 'Y'},      {"Z", 'Z'},    {"A", 'A'},
    {"M", 'M'},       {"1", '1'},      {"2", '2'},      {"0", '0'},    {"comma", 0xBC},
    {"period", 0xBE}, {"minus", 0xBD}, {"slash", 0xBF}, {"end", 0x7B},
};

const char kUsOrder[] = "1 2 0 minus Q W Y A Z M comma period slash";

} // namespace

const std::vector<int> kTypingBlock = {
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 94};

int ModifierKeycode(const std::string& name) {
    return name == "ctrl" ? 37 : name == "alt" ? 64 : name == "shift" ? 50 : 0;
}

const std::vector<LayoutCase> kLayouts = {
    {"us", "", "English (US)", 0, "", kUsOrder},
    {"us", "", "English (US)", 0, "ctrl alt shift", kUsOrder},
    {"de", "", "German", 0, "shift", "1 2 0 Q W Z A Y M comma period minus"},
    {"fr", "", "French", 0, "", "1 2 0 A Z Y Q M W comma"},
    {"fr", "", "French", 0, "alt", "1 2 0 A Z Y Q M W comma"},
    {"ru", "", "Russian", 0, "", kUsOrder},
    {"ru", "", "Russian", 0, "ctrl alt", kUsOrder},
    {"ru,us", "", "Russian, English (US)", 0, "ctrl alt", kUsOrder},
    {"ru,us", "", "Russian, English (US)", 1, "", kUsOrder},
    {"us,ru", "", "English (US), Russian", 0, "", kUsOrder},
    {"us,ru", "", "English (US), Russian", 1, "ctrl alt", kUsOrder},
    {"us", "dvorak", "English (Dvorak)", 0, "", "1 2 0 comma period Y slash A minus Q M W Z"},
};

std::string LayoutHotkeySettings() {
    std::string text = "[butsys]\nusenum=2\n";
    for (int panel = 1; panel <= 2; ++panel) {
        text += "[user" + std::to_string(panel) + "]\npanel=Keys " + std::to_string(panel) + "\n";
        for (int n = 1; n <= 12; ++n) {
            const size_t index = size_t((panel - 1) * 12 + n - 1);
            ButtonKeys button{.argumentMode = 3};
            if (index < std::size(kHotkeys))
                button = {kHotkeys[index].name, "true", kHotkeys[index].name, 3, true,
                          kHotkeys[index].key};
            text += ButtonKeysText(n, button);
        }
    }
    return text;
}

std::string FiredBeforeEnd(const std::string& execLog) {
    std::istringstream lines(execLog);
    std::string fired;
    for (std::string line; std::getline(lines, line) && line != "true end";)
        fired += (fired.empty() ? "" : " ") + line.substr(line.find(' ') + 1);
    return fired;
}

} // namespace layout_cases
