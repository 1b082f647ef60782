/*
 * Writes the sway commands behind the host's bindings and reads them back. BindCommand and
 * UnbindCommand share Combination, so both name the same flags, modifiers and key. A binding runs
 * a nop command that carries its key and modifiers as numbers, which ComboOfNop recovers. Both
 * readers are strict: text that does not have the host's own form gives nullopt.
 */
#include "platform/compositor/sway_bindings.h"
#include "platform/ascii.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace tolvex::compositor {
namespace {

// sway would also take a release binding's press; --release leaves the press to the
// focused client, as the X11 display does, and never repeats.
constexpr char kFlags[] = "--release";

constexpr ModifierSpelling kSwayModifiers = {"Ctrl+", "Mod1+", "Shift+"};

std::string Combination(const SwayBinding& binding) {
    return std::string(binding.byCode ? "bindcode " : "bindsym ") + kFlags + " " +
           SwayCombo(binding.pressed.modifiers, binding.key);
}

// '+' does not count, which is how BindingOfUnbindCommand refuses modifiers left in front of the
// key.
bool KeyNameChar(char c) {
    return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string SwayCombo(uint16_t modifiers, const std::string& keyName) {
    return ModifierWords(modifiers, kSwayModifiers) + keyName;
}

std::string NopCommand(Combo combo) {
    return "nop tolvex " + std::to_string(combo.key) + " " + std::to_string(combo.modifiers);
}

std::optional<Combo> ComboOfNop(const std::string& command) {
    std::vector<std::string> words = Words(command);
    if (words.size() != 4 || words[0] != "nop" || words[1] != "tolvex")
        return std::nullopt;
    auto number = [](const std::string& word) -> std::optional<uint16_t> {
        // At most five digits reach stoul, so the value cannot exceed 99999; the 0xFFFF test then
        // guards the narrowing.
        if (word.empty() || word.size() > 5 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        unsigned value = unsigned(std::stoul(word));
        return value <= 0xFFFF ? std::optional<uint16_t>(uint16_t(value)) : std::nullopt;
    };
    std::optional<uint16_t> key = number(words[2]), modifiers = number(words[3]);
    // "nop tolvex 81 3" passes as key 81 with modifiers 3; key 0 or 256, or modifiers 8, would
    // not.
    if (!key || !modifiers || *key == 0 || *key > 0xFF || *modifiers > 7)
        return std::nullopt;
    return Combo{*key, *modifiers};
}

std::string BindCommand(const SwayBinding& binding) {
    return Combination(binding) + " " + NopCommand(binding.pressed);
}

std::string UnbindCommand(const SwayBinding& binding) {
    return "un" + Combination(binding);
}

std::optional<SwayBinding> BindingOfUnbindCommand(const std::string& line) {
    std::vector<std::string> words = Words(line);
    // Comparing with the words joined by single blanks refuses a line with extra blanks anywhere.
    if (words.size() != 3 || (words[0] != "unbindsym" && words[0] != "unbindcode") ||
        words[1] != kFlags || line != words[0] + " " + words[1] + " " + words[2])
        return std::nullopt;
    SwayBinding binding;
    binding.byCode = words[0] == "unbindcode";
    std::string combo = words[2];
    // Each prefix comes off once, in the order written: "Ctrl+Shift+q" leaves "q", but
    // "Shift+Ctrl+q" loses only "Shift+", and the '+' in the remaining "Ctrl+q" fails the test
    // below.
    for (auto [bit, prefix] : kSwayModifiers.Words()) {
        if (combo.rfind(prefix, 0) == 0) {
            combo.erase(0, std::string(prefix).size());
            binding.pressed.modifiers |= bit;
        }
    }
    if (combo.empty() || !std::all_of(combo.begin(), combo.end(), KeyNameChar))
        return std::nullopt;
    binding.key = combo;
    return binding;
}

} // namespace tolvex::compositor
