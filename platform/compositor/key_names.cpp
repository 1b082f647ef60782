// One table of names, kept in step with the X11 display's keysym to virtual-key table:
// a hotkey bound by name must fire on exactly the keys that fire it under X11.
#include "platform/compositor/key_names.h"
#include "platform/ascii.h"

#include <algorithm>
#include <map>

namespace tolvex::compositor {
namespace {

// The order of the names matters: ComboText writes the first, and the later ones are twins that
// give the same code, such as KP_Home beside Home.
struct NamedKey {
    uint16_t key;
    std::vector<std::string> names;
};

const std::vector<NamedKey>& FixedNames() {
    static const std::vector<NamedKey> table = {
        {0x08, {"BackSpace"}},
        {0x09, {"Tab"}},
        {0x0C, {"Clear", "KP_Begin"}},
        {0x0D, {"Return", "KP_Enter"}},
        {0x13, {"Pause"}},
        {0x14, {"Caps_Lock"}},
        {0x1B, {"Escape"}},
        {0x20, {"space"}},
        {0x21, {"Prior", "KP_Prior"}},
        {0x22, {"Next", "KP_Next"}},
        {0x23, {"End", "KP_End"}},
        {0x24, {"Home", "KP_Home"}},
        {0x25, {"Left", "KP_Left"}},
        {0x26, {"Up", "KP_Up"}},
        {0x27, {"Right", "KP_Right"}},
        {0x28, {"Down", "KP_Down"}},
        {0x2C, {"Print"}},
        {0x2D, {"Insert", "KP_Insert"}},
        {0x2E, {"Delete", "KP_Delete"}},
        {0x6A, {"KP_Multiply"}},
        {0x6B, {"KP_Add"}},
        {0x6C, {"KP_Separator"}},
        {0x6D, {"KP_Subtract"}},
        {0x6E, {"KP_Decimal"}},
        {0x6F, {"KP_Divide"}},
        {0x90, {"Num_Lock"}},
        {0x91, {"Scroll_Lock"}},
        {0xBA, {"semicolon"}},
        {0xBB, {"equal"}},
        {0xBC, {"comma"}},
        {0xBD, {"minus"}},
        {0xBE, {"period"}},
        {0xBF, {"slash"}},
        {0xC0, {"grave"}},
        {0xDB, {"bracketleft"}},
        {0xDC, {"backslash"}},
        {0xDD, {"bracketright"}},
        {0xDE, {"apostrophe"}},
    };
    return table;
}

// Letters, digits, F1 to F16 and the keypad digits follow their codes.
std::vector<std::string> RangeNames(uint16_t key) {
    // The table's code is that of the capital, the keysym name the small letter: 0x51 gives "q".
    if (key >= 'A' && key <= 'Z')
        return {std::string(1, char(key - 'A' + 'a'))};
    if (key >= '0' && key <= '9')
        return {std::string(1, char(key))};
    // 0x7B gives 0x7B - 0x70 + 1 = 12, hence F12; the keypad digits start at zero and need no 1
    // added, so 0x67 is KP_7.
    if (key >= 0x70 && key <= 0x7F)
        return {"F" + std::to_string(key - 0x70 + 1)};
    if (key >= 0x60 && key <= 0x69)
        return {"KP_" + std::to_string(key - 0x60)};
    return {};
}

const std::vector<std::vector<std::string>>& AllNames() {
    // Built once, on first use, and not changed afterwards, so the references KeysymNames hands
    // out stay valid. Codes in FixedNames index the 256 slots unchecked, so a new entry must stay
    // below 0x100; it replaces whatever RangeNames gave for that code.
    static const std::vector<std::vector<std::string>> names = [] {
        std::vector<std::vector<std::string>> byKey(256);
        for (unsigned key = 0; key < 256; ++key)
            byKey[key] = RangeNames(uint16_t(key));
        for (const NamedKey& named : FixedNames())
            byKey[named.key] = named.names;
        return byKey;
    }();
    return names;
}

// The script's own names for keys whose keysym names differ.
const std::map<std::string, uint16_t>& Aliases() {
    // The names here must be in small letters, since KeyOfName looks them up by a lowered copy.
    static const std::map<std::string, uint16_t> aliases = {
        {"enter", 0x0D},    {"esc", 0x1B},      {"backspace", 0x08}, {"del", 0x2E},
        {"ins", 0x2D},      {"pgup", 0x21},     {"pageup", 0x21},    {"pgdn", 0x22},
        {"pagedown", 0x22}, {"capslock", 0x14}, {"numlock", 0x90},
    };
    return aliases;
}

struct ModifierWord {
    std::string_view word;
    uint16_t bit;
};
// Several words may share a bit. These serve reading only; a ModifierSpelling decides what is
// written.
constexpr ModifierWord kModifierWords[] = {
    {"ctrl", kCtrl}, {"control", kCtrl}, {"alt", kAlt}, {"mod1", kAlt}, {"shift", kShift}};

std::optional<uint16_t> ModifierOfWord(std::string_view word) {
    for (const ModifierWord& modifier : kModifierWords)
        if (EqualsNoCase(modifier.word, word))
            return modifier.bit;
    return std::nullopt;
}

} // namespace

const std::vector<std::string>& KeysymNames(uint16_t key) {
    // The function returns a reference, so even the empty answer needs storage that outlives the
    // call.
    static const std::vector<std::string> none;
    return key < 256 ? AllNames()[key] : none;
}

std::optional<uint16_t> KeyOfName(std::string_view name) {
    // Aliases are tried first, then the names from code 0 up, in any letter case: "PgUp" gives
    // 0x21 by its alias, "kp_home" gives 0x24 by the twin's name.
    std::string wanted = LowerCopy(name);
    if (auto alias = Aliases().find(wanted); alias != Aliases().end())
        return alias->second;
    const auto& names = AllNames();
    for (unsigned key = 0; key < names.size(); ++key)
        for (const std::string& known : names[key])
            if (EqualsNoCase(known, name))
                return uint16_t(key);
    return std::nullopt;
}

// Cuts at each '+': the last part must be a key and the parts before it modifiers. In "ctrl+alt+q"
// the parts start at 0, 5 and 9, and "q" gives 0x51. An empty part fails, as in "ctrl+" or "+q",
// and so does "ctrl" alone, which names no key. A modifier given twice counts once.
std::optional<Combo> ParseCombo(std::string_view text) {
    Combo combo;
    size_t start = 0;
    for (;;) {
        size_t plus = text.find('+', start);
        std::string_view part = text.substr(start, plus == text.npos ? text.npos : plus - start);
        if (part.empty())
            return std::nullopt;
        if (plus == text.npos) {
            std::optional<uint16_t> key = KeyOfName(part);
            if (!key)
                return std::nullopt;
            combo.key = *key;
            return combo;
        }
        std::optional<uint16_t> modifier = ModifierOfWord(part);
        if (!modifier)
            return std::nullopt;
        combo.modifiers |= *modifier;
        start = plus + 1;
    }
}

std::string ModifierWords(uint16_t modifiers, const ModifierSpelling& spelling,
                          const char* between) {
    std::string words;
    // The separator goes only before a word that follows another, so a single modifier carries
    // none.
    for (auto [bit, word] : spelling.Words())
        if (modifiers & bit)
            words += (words.empty() ? "" : between) + std::string(word);
    return words;
}

// Key 0x24 with ctrl and shift gives "ctrl+shift+home", which ParseCombo turns back into the same
// combination.
std::string ComboText(Combo combo) {
    std::string text = ModifierWords(combo.modifiers, {"ctrl+", "alt+", "shift+"});
    const std::vector<std::string>& names = KeysymNames(combo.key);
    return text + (names.empty() ? std::to_string(combo.key) : LowerCopy(names.front()));
}

} // namespace tolvex::compositor
