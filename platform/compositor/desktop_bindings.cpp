/*
 * Turns hotkeys into text that a desktop can take as bindings of its own. DesktopBindingLines
 * picks a formatter by desktop name, expands the hotkeys into the combinations that fire them,
 * drops those whose key has no keysym name, and has the formatter write an entry for each name of
 * the key. All formatters end in the same KeyCommand, so twin keys send the same text. For GNOME a
 * list of folders comes first, and it must agree with the folders that the later commands fill.
 */
#include "platform/compositor/desktop_bindings.h"
#include "platform/compositor/sway_bindings.h"
#include "platform/joined.h"

namespace tolvex::compositor {
namespace {

const std::string kGnomeSchema = "org.gnome.settings-daemon.plugins.media-keys";
const std::string kGnomeFolder =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// Home and KP_Home held with ctrl both yield "tolvex-ctl key ctrl+home", because ComboText writes
// only the key's first name.
std::string KeyCommand(Combo combo) {
    return "tolvex-ctl key " + ComboText(combo);
}

std::vector<std::string> SwayLines(const FiringCombination& fired) {
    std::vector<std::string> lines;
    for (const std::string& name : KeysymNames(fired.held.key))
        lines.push_back("bindsym --release " + SwayCombo(fired.held.modifiers, name) + " exec " +
                        KeyCommand(fired.held));
    return lines;
}

// Without modifiers the first field is empty but its comma stays: "bind = , Home, exec, tolvex-ctl
// key home".
std::vector<std::string> HyprlandLines(const FiringCombination& fired) {
    std::string modifiers = ModifierWords(fired.held.modifiers, {"CTRL", "ALT", "SHIFT"}, " ");
    std::vector<std::string> lines;
    for (const std::string& name : KeysymNames(fired.held.key))
        lines.push_back("bind = " + modifiers + ", " + name + ", exec, " + KeyCommand(fired.held));
    return lines;
}

// What sets a combination apart from its hotkey's own: the modifiers held beyond the
// entry's and a twin's key name (KP_Home), empty for the hotkey's own keys.
std::vector<std::string> GnomeDistinctions(const FiringCombination& fired, size_t nameIndex) {
    std::vector<std::string> parts;
    // An entry with alt, held with alt and shift, leaves only shift here; for KP_Home, at index 1,
    // the parts become "shift" and "KP_Home".
    const uint16_t more = fired.held.modifiers & ~fired.hotkey.combo.modifiers;
    for (auto [bit, word] : ModifierSpelling{"ctrl", "alt", "shift"}.Words())
        if (more & bit)
            parts.push_back(word);
    if (nameIndex > 0)
        parts.push_back(KeysymNames(fired.held.key)[nameIndex]);
    return parts;
}

// One custom keybinding for each combination and key name: a GNOME accelerator takes one
// keysym. The hotkey's own keys keep the hotkey's folder; every other combination gets one
// of its own, named by what sets it apart.
std::string GnomeFolder(const FiringCombination& fired, size_t nameIndex) {
    // Panel 3, button 5 gives "tolvex-3-5/" for the hotkey's own keys, and
    // "tolvex-3-5-shift-KP_Home/" when those two parts set it apart.
    std::string folder = kGnomeFolder + "tolvex-" + std::to_string(fired.hotkey.panel) + "-" +
                         std::to_string(fired.hotkey.button);
    for (const std::string& part : GnomeDistinctions(fired, nameIndex))
        folder += "-" + part;
    return folder + "/";
}

std::vector<std::string> GnomeLines(const FiringCombination& fired) {
    std::string modifiers = ModifierWords(fired.held.modifiers, {"<Control>", "<Alt>", "<Shift>"});
    const std::vector<std::string>& names = KeysymNames(fired.held.key);
    std::vector<std::string> lines;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string set =
            "gsettings set " + kGnomeSchema + ".custom-keybinding:" + GnomeFolder(fired, i);
        const std::vector<std::string> parts = GnomeDistinctions(fired, i);
        std::string title = "Tolvex panel " + std::to_string(fired.hotkey.panel) + " button " +
                            std::to_string(fired.hotkey.button) +
                            (parts.empty() ? "" : " (" + Joined(parts, " ") + ")");
        // The quotes keep the shell from taking the < and > of "<Control>" as redirections, and &&
        // stops at the first set that fails.
        lines.push_back(set + " name '" + title + "' && " + set + " command '" +
                        KeyCommand(fired.held) + "' && " + set + " binding '" + modifiers +
                        names[i] + "'");
    }
    return lines;
}

std::string GnomeListLine(const std::vector<FiringCombination>& combinations) {
    std::vector<std::string> folders;
    // Walks the same combinations and name indexes as GnomeLines, so each folder listed is one
    // that those commands fill.
    for (const FiringCombination& fired : combinations)
        for (size_t i = 0; i < KeysymNames(fired.held.key).size(); ++i)
            folders.push_back("'" + GnomeFolder(fired, i) + "'");
    return "gsettings set " + kGnomeSchema + " custom-keybindings \"[" + Joined(folders, ", ") +
           "]\"";
}

} // namespace

std::optional<std::vector<std::string>>
DesktopBindingLines(const std::string& desktop, const std::vector<EnabledHotkey>& hotkeys) {
    using Format = std::vector<std::string> (*)(const FiringCombination&);
    Format format = desktop == "sway"       ? SwayLines
                    : desktop == "hyprland" ? HyprlandLines
                    : desktop == "gnome"    ? GnomeLines
                                            : nullptr;
    if (!format)
        return std::nullopt;
    // Filtered before the list line, so that hotkeys whose keys all lack names give no lines
    // rather than an empty GNOME list. An empty result still differs from nullopt, which stands
    // for an unknown desktop.
    std::vector<FiringCombination> bindable;
    for (const FiringCombination& fired : FiringCombinations(hotkeys))
        if (!KeysymNames(fired.held.key).empty())
            bindable.push_back(fired);
    std::vector<std::string> lines;
    if (desktop == "gnome" && !bindable.empty())
        lines.push_back(GnomeListLine(bindable));
    for (const FiringCombination& fired : bindable)
        for (std::string& line : format(fired))
            lines.push_back(std::move(line));
    return lines;
}

} // namespace tolvex::compositor
