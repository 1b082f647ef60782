#include "platform/compositor/desktop_bindings.h"
#include "platform/compositor/sway_bindings.h"

namespace tolvex::compositor {
namespace {

const std::string kGnomeSchema = "org.gnome.settings-daemon.plugins.media-keys";
const std::string kGnomeFolder =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

std::string KeyCommand(Combo combo) {
    return "tolvex-ctl key " + ComboText(combo);
}

std::vector<std::string> SwayLines(const EnabledHotkey& hotkey) {
    std::vector<std::string> lines;
    for (const std::string& name : KeysymNames(hotkey.combo.key))
        lines.push_back("bindsym --release " + SwayCombo(hotkey.combo.modifiers, name) + " exec " +
                        KeyCommand(hotkey.combo));
    return lines;
}

std::vector<std::string> HyprlandLines(const EnabledHotkey& hotkey) {
    std::string modifiers = ModifierWords(hotkey.combo.modifiers, {"CTRL", "ALT", "SHIFT"}, " ");
    std::vector<std::string> lines;
    for (const std::string& name : KeysymNames(hotkey.combo.key))
        lines.push_back("bind = " + modifiers + ", " + name + ", exec, " +
                        KeyCommand(hotkey.combo));
    return lines;
}

// One custom keybinding for each key name: a GNOME accelerator takes one keysym. The
// key's own name keeps the folder of the hotkey; each twin (KP_Home) gets one of its own.
std::string GnomeFolder(const EnabledHotkey& hotkey, size_t nameIndex) {
    std::string folder = kGnomeFolder + "tolvex-" + std::to_string(hotkey.panel) + "-" +
                         std::to_string(hotkey.button);
    if (nameIndex > 0)
        folder += "-" + KeysymNames(hotkey.combo.key)[nameIndex];
    return folder + "/";
}

std::vector<std::string> GnomeLines(const EnabledHotkey& hotkey) {
    std::string modifiers =
        ModifierWords(hotkey.combo.modifiers, {"<Control>", "<Alt>", "<Shift>"});
    const std::vector<std::string>& names = KeysymNames(hotkey.combo.key);
    std::vector<std::string> lines;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string set =
            "gsettings set " + kGnomeSchema + ".custom-keybinding:" + GnomeFolder(hotkey, i);
        std::string title = "Tolvex panel " + std::to_string(hotkey.panel) + " button " +
                            std::to_string(hotkey.button) + (i > 0 ? " (" + names[i] + ")" : "");
        lines.push_back(set + " name '" + title + "' && " + set + " command '" +
                        KeyCommand(hotkey.combo) + "' && " + set + " binding '" + modifiers +
                        names[i] + "'");
    }
    return lines;
}

std::string GnomeListLine(const std::vector<EnabledHotkey>& hotkeys) {
    std::string list;
    for (const EnabledHotkey& hotkey : hotkeys)
        for (size_t i = 0; i < KeysymNames(hotkey.combo.key).size(); ++i)
            list += std::string(list.empty() ? "" : ", ") + "'" + GnomeFolder(hotkey, i) + "'";
    return "gsettings set " + kGnomeSchema + " custom-keybindings \"[" + list + "]\"";
}

} // namespace

std::optional<std::vector<std::string>>
DesktopBindingLines(const std::string& desktop, const std::vector<EnabledHotkey>& hotkeys) {
    using Format = std::vector<std::string> (*)(const EnabledHotkey&);
    Format format = desktop == "sway"       ? SwayLines
                    : desktop == "hyprland" ? HyprlandLines
                    : desktop == "gnome"    ? GnomeLines
                                            : nullptr;
    if (!format)
        return std::nullopt;
    std::vector<EnabledHotkey> bindable;
    for (const EnabledHotkey& hotkey : DistinctHotkeys(hotkeys))
        if (!KeysymNames(hotkey.combo.key).empty())
            bindable.push_back(hotkey);
    std::vector<std::string> lines;
    if (desktop == "gnome" && !bindable.empty())
        lines.push_back(GnomeListLine(bindable));
    for (const EnabledHotkey& hotkey : bindable)
        for (std::string& line : format(hotkey))
            lines.push_back(std::move(line));
    return lines;
}

} // namespace tolvex::compositor
