/*
 * Gives key combinations their portal texts and judges whether a desktop's text means the same
 * combination. The id is made and parsed by the compositor's own pair of functions, so it can be
 * turned back into a combination. A desktop's text is matched more loosely: ShowsCombo splits it
 * at the plus signs, turns the leading words into modifier bits and looks for the last part among
 * the texts ShownKeys collects, all in lower case.
 */
#include "platform/portal/shortcut_texts.h"
#include "platform/ascii.h"
#include "platform/kernel/utf8.h"
#include "platform/win16.h"
#include "settings/settings_schema.h"

#include <map>
#include <set>
#include <vector>

namespace tolvex::portal {
namespace {

using compositor::Combo;
using compositor::kAlt;
using compositor::kCtrl;
using compositor::kShift;

// Strips spaces and no other white space; a text of nothing but spaces becomes empty.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The modifier words desktops write, in lower case.
std::optional<uint16_t> ModifierOfWord(const std::string& word) {
    // Looked up in lower case. A word that is not here, such as "meta", makes ShowsCombo reject
    // the whole text.
    static const std::map<std::string, uint16_t> words = {
        {"ctrl", kCtrl}, {"control", kCtrl}, {"strg", kCtrl}, {"alt", kAlt}, {"shift", kShift}};
    auto found = words.find(word);
    return found == words.end() ? std::nullopt : std::optional<uint16_t>(found->second);
}

// What desktops show for a keysym, beside its own name: Qt's and GTK's short forms, the
// character of a punctuation key, the keypad's keys as the keys they double.
const std::map<std::string, std::vector<std::string>>& ShownForms() {
    // The names on the left are matched with their case, before anything is lowered. One form may
    // stand under several names: "-" fits both minus and KP_Subtract.
    static const std::map<std::string, std::vector<std::string>> forms = {
        {"Prior", {"PgUp", "Page Up", "Page_Up"}},
        {"Next", {"PgDown", "Page Down", "Page_Down"}},
        {"Delete", {"Del"}},
        {"Insert", {"Ins"}},
        {"Escape", {"Esc"}},
        {"Return", {"Enter"}},
        {"BackSpace", {"Backspace"}},
        {"Caps_Lock", {"CapsLock", "Caps Lock"}},
        {"Num_Lock", {"NumLock", "Num Lock"}},
        {"Scroll_Lock", {"ScrollLock", "Scroll Lock"}},
        {"Print", {"Print Screen", "SysReq"}},
        {"grave", {"`"}},
        {"apostrophe", {"'"}},
        {"comma", {","}},
        {"period", {"."}},
        {"slash", {"/"}},
        {"backslash", {"\\"}},
        {"semicolon", {";"}},
        {"equal", {"="}},
        {"minus", {"-"}},
        {"bracketleft", {"["}},
        {"bracketright", {"]"}},
        {"KP_Add", {"+"}},
        {"KP_Subtract", {"-"}},
        {"KP_Multiply", {"*"}},
        {"KP_Divide", {"/"}},
        {"KP_Decimal", {"."}},
        {"KP_Separator", {","}},
        {"KP_Enter", {"Enter", "Return"}},
        {"KP_Begin", {"Clear"}},
    };
    return forms;
}

// Every text, in lower case, that may stand for one of the combination's keys.
std::set<std::string> ShownKeys(uint16_t key) {
    // KP_Add yields "kp_add", "add" and "+"; KP_Home yields "kp_home" and "home" without needing a
    // row in the table.
    std::set<std::string> shown;
    for (const std::string& name : compositor::KeysymNames(key)) {
        shown.insert(LowerCopy(name));
        if (name.rfind("KP_", 0) == 0)
            shown.insert(LowerCopy(name.substr(3)));
        auto forms = ShownForms().find(name);
        if (forms != ShownForms().end())
            for (const std::string& form : forms->second)
                shown.insert(LowerCopy(form));
    }
    return shown;
}

} // namespace

std::string ShortcutId(Combo combo) {
    return compositor::ComboText(combo);
}

std::optional<Combo> ComboOfShortcutId(const std::string& id) {
    return compositor::ParseCombo(id);
}

std::string PreferredTrigger(Combo combo) {
    // The first name is the one sent, so the order of KeysymNames matters here, while ShownKeys
    // accepts them all.
    const std::vector<std::string>& names = compositor::KeysymNames(combo.key);
    if (names.empty())
        return "";
    return compositor::ModifierWords(combo.modifiers, {"CTRL+", "ALT+", "SHIFT+"}) + names.front();
}

// The label as the bar shows it: a missing one shows its key's own name.
std::string ShortcutDescription(const compositor::EnabledHotkey& hotkey) {
    // wsprintf is not told the size of these buffers: the formatted names must fit in 16 bytes
    // with their terminator.
    char section[16], key[16];
    wsprintf(section, PANEL_SECTION_FORMAT, hotkey.panel);
    wsprintf(key, LABEL_KEY.name, hotkey.button);
    char label[LABEL_KEY.size] = "";
    GetPrivateProfileString(section, key, LABEL_KEY.missing ? LABEL_KEY.missing : key, label,
                            sizeof label, SETTINGS_FILE);
    // The limit counts characters, not bytes. AnsiNext steps over a double-byte character as a
    // whole, so the cut does not fall inside one.
    const char* end = label;
    for (int i = 0; i < LABEL_CHARACTERS && *end; ++i)
        end = AnsiNext(end);
    return "Panel " + std::to_string(hotkey.panel) + ", button " + std::to_string(hotkey.button) +
           ": " + ShownAsUtf8(std::string_view(label, size_t(end - label)));
}

// The key is the last part; a "+" key itself leaves an empty part before it ("Ctrl++").
bool ShowsCombo(const std::string& shown, Combo combo) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t plus; (plus = shown.find('+', start)) != std::string::npos; start = plus + 1)
        parts.push_back(Trim(shown.substr(start, plus - start)));
    parts.push_back(Trim(shown.substr(start)));
    // "Ctrl++" splits into "Ctrl", "" and "". One empty part goes and the other becomes "+",
    // leaving "Ctrl" and "+". A lone "+" splits into two empty parts and ends as "+" without
    // modifiers.
    if (parts.size() >= 2 && parts.back().empty() && parts[parts.size() - 2].empty()) {
        parts.pop_back();
        parts.back() = "+";
    }
    std::string key = LowerCopy(parts.back());
    parts.pop_back();
    // Collected as bits, so "Shift+Ctrl+Q" and "Ctrl+Shift+Q" come out equal and a repeated word
    // changes nothing.
    uint16_t modifiers = 0;
    for (const std::string& part : parts) {
        std::optional<uint16_t> modifier = ModifierOfWord(LowerCopy(part));
        if (!modifier)
            return false;
        modifiers |= *modifier;
    }
    // The modifiers must be exactly the combination's: one too many fails as surely as one
    // missing.
    return modifiers == combo.modifiers && ShownKeys(combo.key).count(key) > 0;
}

} // namespace tolvex::portal
