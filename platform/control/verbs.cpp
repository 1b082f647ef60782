// The verbs of the control protocol: one entry each, shared by the host and tolvex-ctl.
#include "platform/compositor/key_names.h"
#include "platform/control/control.h"

namespace control {
namespace {

// A combination as the host posts it: its key, then its modifiers.
bool ReadCombo(std::string_view word, std::vector<long>* numbers) {
    std::optional<tolvex::compositor::Combo> combo = tolvex::compositor::ParseCombo(word);
    if (!combo)
        return false;
    // One word yields two numbers here, so a request's numbers can outnumber its arguments.
    numbers->push_back(combo->key);
    numbers->push_back(combo->modifiers);
    return true;
}

} // namespace

const std::vector<VerbEntry>& Verbs() {
    // Built on the first call and kept for the rest of the run. In an argument rule the two
    // figures are the least and greatest number, with 0 and 0 for a word that is not a plain
    // number; the list of choices follows, then a reader function and the phrase that completes
    // "must be" in its error.
    static const std::vector<VerbEntry> verbs = {
        {"press",
         {{"PANEL", 1, 99}, {"BUTTON", 1, 12}},
         "start the program of that button as a click on the bar would"},
        {"panel", {{"N", 1, 99}}, "show panel N"},
        {"show", {}, "show the bar (open it again when it was closed)"},
        {"hide", {}, "hide the bar"},
        {"toggle", {}, "show the bar when it is hidden, else hide it"},
        {"reload", {}, "read the settings again and rebuild the hotkey table"},
        {"top",
         {{"on|off", 0, 0, {"on", "off"}}},
         "keep the bar above other windows, or stop doing so"},
        {"quit", {}, "end the host as Exit does"},
        {"status",
         {},
         "print pid, display, panel, whether the bar is shown, settings file, hotkey route"},
        {"key",
         {{"COMBO",
           0,
           0,
           {},
           ReadCombo,
           "modifiers (ctrl, alt, shift) and one key joined by +, as ctrl+alt+q"}},
         "one keystroke through the hotkey hook, as ctrl+alt+q or f9"},
        {"bindings",
         {{"DESKTOP", 0, 0, {"sway", "hyprland", "gnome", "portal"}}},
         "lines binding each hotkey to tolvex-ctl key: sway, hyprland or gnome; portal: "
         "what the desktop portal bound to each hotkey"},
    };
    return verbs;
}

// The match is exact, case included, and null means no such verb. The pointer leads into the
// static table, so callers may keep it and must not free it.
const VerbEntry* FindVerb(std::string_view name) {
    for (const VerbEntry& verb : Verbs())
        if (name == verb.name)
            return &verb;
    return nullptr;
}

// For press this gives "press PANEL BUTTON", which RequestFromWords sends back when the count of
// arguments is wrong.
std::string Usage(const VerbEntry& verb) {
    std::string usage = verb.name;
    for (const ArgumentRule& argument : verb.arguments)
        usage += std::string(" ") + argument.name;
    return usage;
}

} // namespace control
