#include "platform/compositor/sway_bindings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace tolvex::compositor {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string SameModifier(const std::string& name) {
    static const std::map<std::string, std::string> same = {
        {"control", "ctrl"}, {"alt", "mod1"}, {"super", "mod4"}, {"logo", "mod4"}};
    auto found = same.find(name);
    return found == same.end() ? name : found->second;
}

// Sway replaces variables in the text, the longest name first.
std::string Substitute(std::string text, const std::map<std::string, std::string>& variables) {
    std::vector<std::pair<std::string, std::string>> byLength(variables.begin(), variables.end());
    std::sort(byLength.begin(), byLength.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : byLength)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, name.size(), value), at += value.size();
    return text;
}

// The first word that is no --flag: the combination of a binding line.
std::string ComboWord(const std::vector<std::string>& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i)
        if (words[i].rfind("--", 0) != 0)
            return words[i];
    return "";
}

} // namespace

std::string SwayCombo(uint16_t modifiers, const std::string& keysymName) {
    std::string combo;
    if (modifiers & kCtrl)
        combo += "Ctrl+";
    if (modifiers & kAlt)
        combo += "Mod1+";
    if (modifiers & kShift)
        combo += "Shift+";
    return combo + keysymName;
}

std::string NopCommand(Combo combo) {
    return "nop tolvex " + std::to_string(combo.key) + " " + std::to_string(combo.modifiers);
}

std::optional<Combo> ComboOfNop(const std::string& command) {
    std::vector<std::string> words = Words(command);
    if (words.size() != 4 || words[0] != "nop" || words[1] != "tolvex")
        return std::nullopt;
    auto number = [](const std::string& word) -> std::optional<uint16_t> {
        if (word.empty() || word.size() > 5 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(c); }))
            return std::nullopt;
        unsigned value = unsigned(std::stoul(word));
        return value <= 0xFFFF ? std::optional<uint16_t>(uint16_t(value)) : std::nullopt;
    };
    std::optional<uint16_t> key = number(words[2]), modifiers = number(words[3]);
    if (!key || !modifiers || *key == 0 || *key > 0xFF || *modifiers > 7)
        return std::nullopt;
    return Combo{*key, *modifiers};
}

std::string NormalCombo(const std::string& combo) {
    std::vector<std::string> parts;
    std::istringstream in(Lower(combo));
    for (std::string part; std::getline(in, part, '+');)
        parts.push_back(part);
    if (parts.empty())
        return "";
    std::string key = parts.back();
    parts.pop_back();
    for (std::string& part : parts)
        part = SameModifier(part);
    std::sort(parts.begin(), parts.end());
    std::string normal;
    for (const std::string& part : parts)
        normal += part + "+";
    return normal + key;
}

std::set<std::string> ConfiguredCombos(const std::string& config) {
    std::map<std::string, std::string> variables;
    std::set<std::string> combos;
    std::vector<std::string> blocks; // "mode", "bindsym" or "other", innermost last
    std::istringstream in(config);
    for (std::string raw; std::getline(in, raw);) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> words = Words(line);
        if (words[0] == "}") {
            if (!blocks.empty())
                blocks.pop_back();
            continue;
        }
        bool opens = words.back() == "{";
        bool inMode = std::find(blocks.begin(), blocks.end(), "mode") != blocks.end();
        if (words[0] == "set" && words.size() >= 3 && words[1][0] == '$' && blocks.empty()) {
            variables[words[1]] = Substitute(words[2], variables);
        } else if (!inMode && !blocks.empty() && blocks.back() == "bindsym") {
            combos.insert(NormalCombo(Substitute(ComboWord(words, 0), variables)));
        } else if (!inMode && words[0] == "bindsym" && !opens) {
            if (std::string combo = ComboWord(words, 1); !combo.empty())
                combos.insert(NormalCombo(Substitute(combo, variables)));
        }
        if (opens)
            blocks.push_back(words[0] == "mode" || words[0] == "bindsym" ? words[0] : "other");
    }
    return combos;
}

} // namespace tolvex::compositor
