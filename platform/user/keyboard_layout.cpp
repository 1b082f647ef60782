#include "platform/user/keyboard_layout.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace tolvex {
namespace {

using Keysym = uint32_t;

// Keysyms of printable ASCII are the characters themselves.
constexpr Keysym kKeypad0 = 0xffb0, kKeypad9 = 0xffb9, kKeypadDecimal = 0xffae;
constexpr Keysym kF1 = 0xffbe, kF16 = 0xffcd;

struct KeysymCode {
    Keysym keysym;
    uint16_t virtualKey;
};

// Keys that are not letters or digits, by the name of their keysym.
constexpr KeysymCode kKeysymCodes[] = {
    {0xff08, 0x08},                 // BackSpace
    {0xff09, 0x09},                 // Tab
    {0xfe20, 0x09},                 // ISO_Left_Tab
    {0xff0b, 0x0C},                 // Clear
    {0xff0d, 0x0D},                 // Return
    {0xff8d, 0x0D},                 // KP_Enter
    {0xffe1, 0x10},                 // Shift_L
    {0xffe2, 0x10},                 // Shift_R
    {0xffe3, 0x11},                 // Control_L
    {0xffe4, 0x11},                 // Control_R
    {0xffe9, 0x12},                 // Alt_L
    {0xffea, 0x12},                 // Alt_R
    {0xffe7, 0x12},                 // Meta_L
    {0xffe8, 0x12},                 // Meta_R
    {0xff13, 0x13},                 // Pause
    {0xff6b, 0x03},                 // Break
    {0xffe5, 0x14},                 // Caps_Lock
    {0xff1b, 0x1B},                 // Escape
    {' ', 0x20},    {0xff55, 0x21}, // Prior
    {0xff56, 0x22},                 // Next
    {0xff57, 0x23},                 // End
    {0xff50, 0x24},                 // Home
    {0xff51, 0x25},                 // Left
    {0xff52, 0x26},                 // Up
    {0xff53, 0x27},                 // Right
    {0xff54, 0x28},                 // Down
    {0xff60, 0x29},                 // Select
    {0xff62, 0x2B},                 // Execute
    {0xff61, 0x2C},                 // Print
    {0xff63, 0x2D},                 // Insert
    {0xffff, 0x2E},                 // Delete
    {0xff6a, 0x2F},                 // Help
    {0xffeb, 0x5B},                 // Super_L
    {0xffec, 0x5C},                 // Super_R
    {0xff67, 0x5D},                 // Menu
    {0xffaa, 0x6A},                 // KP_Multiply
    {0xffab, 0x6B},                 // KP_Add
    {0xffac, 0x6C},                 // KP_Separator
    {0xffad, 0x6D},                 // KP_Subtract
    {0xffae, 0x6E},                 // KP_Decimal
    {0xffaf, 0x6F},                 // KP_Divide
    {0xff95, 0x24},                 // KP_Home
    {0xff9c, 0x23},                 // KP_End
    {0xff9a, 0x21},                 // KP_Prior
    {0xff9b, 0x22},                 // KP_Next
    {0xff96, 0x25},                 // KP_Left
    {0xff97, 0x26},                 // KP_Up
    {0xff98, 0x27},                 // KP_Right
    {0xff99, 0x28},                 // KP_Down
    {0xff9e, 0x2D},                 // KP_Insert
    {0xff9f, 0x2E},                 // KP_Delete
    {0xff9d, 0x0C},                 // KP_Begin
    {0xff7f, 0x90},                 // Num_Lock
    {0xff14, 0x91},                 // Scroll_Lock
    {';', 0xBA},    {'=', 0xBB},    {'+', 0xBB}, {',', 0xBC}, {'-', 0xBD},
    {'.', 0xBE},    {'/', 0xBF},    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC},
    {']', 0xDD},    {'\'', 0xDE},   {'<', 0xE2},
};

// The typing block of the US layout, by XKB key name: what each place gives there.
struct PlaceCode {
    const char* name;
    uint16_t virtualKey;
};

constexpr PlaceCode kUsPlaces[] = {
    {"TLDE", 0xC0}, {"AE01", '1'},  {"AE02", '2'},  {"AE03", '3'},  {"AE04", '4'},  {"AE05", '5'},
    {"AE06", '6'},  {"AE07", '7'},  {"AE08", '8'},  {"AE09", '9'},  {"AE10", '0'},  {"AE11", 0xBD},
    {"AE12", 0xBB}, {"AD01", 'Q'},  {"AD02", 'W'},  {"AD03", 'E'},  {"AD04", 'R'},  {"AD05", 'T'},
    {"AD06", 'Y'},  {"AD07", 'U'},  {"AD08", 'I'},  {"AD09", 'O'},  {"AD10", 'P'},  {"AD11", 0xDB},
    {"AD12", 0xDD}, {"BKSL", 0xDC}, {"AC12", 0xDC}, {"AC01", 'A'},  {"AC02", 'S'},  {"AC03", 'D'},
    {"AC04", 'F'},  {"AC05", 'G'},  {"AC06", 'H'},  {"AC07", 'J'},  {"AC08", 'K'},  {"AC09", 'L'},
    {"AC10", 0xBA}, {"AC11", 0xDE}, {"AB01", 'Z'},  {"AB02", 'X'},  {"AB03", 'C'},  {"AB04", 'V'},
    {"AB05", 'B'},  {"AB06", 'N'},  {"AB07", 'M'},  {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
    {"LSGT", 0xE2},
};

std::optional<uint16_t> UsPlaceCode(const std::string& name) {
    for (const PlaceCode& place : kUsPlaces)
        if (name == place.name)
            return place.virtualKey;
    return std::nullopt;
}

uint16_t LetterCode(Keysym keysym) {
    if (keysym >= 'a' && keysym <= 'z')
        return uint16_t('A' + (keysym - 'a'));
    if (keysym >= 'A' && keysym <= 'Z')
        return uint16_t(keysym);
    return 0;
}

uint16_t DigitCode(Keysym keysym) {
    return keysym >= '0' && keysym <= '9' ? uint16_t(keysym) : 0;
}

uint16_t OwnCode(Keysym keysym) {
    if (keysym >= kF1 && keysym <= kF16)
        return uint16_t(0x70 + (keysym - kF1));
    if (keysym >= kKeypad0 && keysym <= kKeypad9)
        return uint16_t(0x60 + (keysym - kKeypad0));
    for (const KeysymCode& entry : kKeysymCodes)
        if (entry.keysym == keysym)
            return entry.virtualKey;
    return 0;
}

// A letter outside A to Z: Latin-1 letters, the older character sets (Cyrillic, Greek,
// Hebrew, Arabic, Kana, ...) and any keysym that names a Unicode character beyond them.
bool IsOtherLetter(Keysym keysym) {
    if (keysym >= 0xc0 && keysym <= 0xff)
        return keysym != 0xd7 && keysym != 0xf7; // multiplication and division signs
    return (keysym >= 0x1a1 && keysym <= 0x13be) || keysym >= 0x1000100;
}

bool IsKeypadDigitKeysym(Keysym keysym) {
    return (keysym >= kKeypad0 && keysym <= kKeypad9) || keysym == kKeypadDecimal;
}

// Keysyms of one key in the layout's order: group after group, level after level.
template <typename Code> uint16_t FirstCode(const LayoutKey& key, Code code) {
    for (const auto& levels : key.groups)
        for (Keysym keysym : levels)
            if (uint16_t found = code(keysym))
                return found;
    return 0;
}

template <typename Test> bool GroupHas(const LayoutKey& key, size_t group, Test test) {
    if (group >= key.groups.size())
        return false;
    for (Keysym keysym : key.groups[group])
        if (test(keysym))
            return true;
    return false;
}

bool AnyGroupHas(const LayoutKey& key, bool (*test)(Keysym)) {
    for (size_t group = 0; group < key.groups.size(); ++group)
        if (GroupHas(key, group, test))
            return true;
    return false;
}

bool IsLatinLetter(Keysym keysym) {
    return LetterCode(keysym) != 0;
}

// A group whose typing block holds more keys with letters A to Z than keys with only
// letters of another script; the first such group decides what punctuation keys give.
std::optional<size_t> LatinGroup(const std::vector<LayoutKey>& keys) {
    size_t groups = 0;
    for (const LayoutKey& key : keys)
        groups = std::max(groups, key.groups.size());
    for (size_t group = 0; group < groups; ++group) {
        int latin = 0, other = 0;
        for (const LayoutKey& key : keys) {
            if (!UsPlaceCode(key.name))
                continue;
            if (GroupHas(key, group, IsLatinLetter))
                ++latin;
            else if (GroupHas(key, group, IsOtherLetter))
                ++other;
        }
        if (latin > other)
            return group;
    }
    return std::nullopt;
}

uint16_t BaseCode(const LayoutKey& key, size_t group) {
    if (group >= key.groups.size() || key.groups[group].empty())
        return 0;
    return OwnCode(key.groups[group][0]);
}

// What the key's base keysym gives, the Latin group's first, then the other groups'.
uint16_t OwnKeyCode(const LayoutKey& key, std::optional<size_t> latinGroup) {
    if (latinGroup)
        if (uint16_t code = BaseCode(key, *latinGroup))
            return code;
    for (size_t group = 0; group < key.groups.size(); ++group)
        if (uint16_t code = BaseCode(key, group))
            return code;
    return 0;
}

bool LacksGroup(const LayoutKey& key, std::optional<size_t> latinGroup) {
    return !latinGroup || *latinGroup >= key.groups.size();
}

// A letter, else a digit, else the base keysym's code: of the Latin group for the typing
// block, where punctuation follows the Latin letters; of any group for the other keys.
// 0 leaves the key to its US place.
uint16_t CodeBeforePlaces(const LayoutKey& key, std::optional<size_t> latinGroup) {
    if (uint16_t letter = FirstCode(key, LetterCode))
        return letter;
    if (uint16_t digit = FirstCode(key, DigitCode))
        return digit;
    if (!UsPlaceCode(key.name))
        return OwnKeyCode(key, latinGroup);
    return LacksGroup(key, latinGroup) ? 0 : BaseCode(key, *latinGroup);
}

// Keys of the typing block that take the code of their US place: those the Latin group
// leaves out (all of them in a layout without Latin letters) and those holding letters of
// another script.
bool TakesUsPlace(const LayoutKey& key, std::optional<size_t> latinGroup) {
    if (!UsPlaceCode(key.name))
        return false;
    return LacksGroup(key, latinGroup) || AnyGroupHas(key, IsOtherLetter);
}

uint16_t NumLockCode(const LayoutKey& key) {
    for (const auto& levels : key.groups)
        for (Keysym keysym : levels)
            if (IsKeypadDigitKeysym(keysym))
                return OwnCode(keysym);
    return 0;
}

} // namespace

KeyboardLayout::KeyboardLayout(const std::vector<LayoutKey>& keys) {
    const std::optional<size_t> latinGroup = LatinGroup(keys);
    std::bitset<65536> given;
    std::vector<const LayoutKey*> waiting; // for their US place, in keycode order
    for (const LayoutKey& layoutKey : keys) {
        if (layoutKey.keycode < 0 || layoutKey.keycode > 255)
            continue;
        if (keys_.size() <= size_t(layoutKey.keycode))
            keys_.resize(size_t(layoutKey.keycode) + 1);
        Key& key = keys_[size_t(layoutKey.keycode)];
        key.name = layoutKey.name;
        key.plain = CodeBeforePlaces(layoutKey, latinGroup);
        if (key.plain != 0)
            given.set(key.plain);
        else if (TakesUsPlace(layoutKey, latinGroup))
            waiting.push_back(&layoutKey);
        uint16_t numLock = NumLockCode(layoutKey);
        key.numLock = numLock != 0 ? numLock : key.plain;
    }
    // A US place whose code another key already gives stays without a code: one code,
    // one key.
    for (const LayoutKey* layoutKey : waiting) {
        uint16_t place = *UsPlaceCode(layoutKey->name);
        if (given.test(place))
            continue;
        given.set(place);
        Key& key = keys_[size_t(layoutKey->keycode)];
        key.plain = key.numLock = place;
    }
}

const KeyboardLayout::Key* KeyboardLayout::Find(int keycode) const {
    if (keycode < 0 || size_t(keycode) >= keys_.size())
        return nullptr;
    return &keys_[size_t(keycode)];
}

uint16_t KeyboardLayout::VirtualKey(int keycode, bool numLockOn) const {
    const Key* key = Find(keycode);
    if (!key)
        return 0;
    return numLockOn ? key->numLock : key->plain;
}

bool KeyboardLayout::IsKeypadDigit(int keycode) const {
    const Key* key = Find(keycode);
    return key && key->numLock != key->plain;
}

std::vector<int> KeyboardLayout::KeycodesOf(uint16_t virtualKey) const {
    std::vector<int> keycodes;
    for (size_t keycode = 0; keycode < keys_.size(); ++keycode)
        if (virtualKey != 0 && keys_[keycode].plain == virtualKey)
            keycodes.push_back(int(keycode));
    return keycodes;
}

std::string KeyboardLayout::KeyNameOf(int keycode) const {
    const Key* key = Find(keycode);
    return key ? key->name : std::string();
}

} // namespace tolvex
