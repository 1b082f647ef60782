// Compares the two files and finds the hotkeys that the hook can never fire: the hook
// scans panels 1 to the count, buttons in order, and an earlier entry wins over a later
// one by the rule that the hook's index keeps (Shadows).
#include "inspect.h"

namespace inspect {
namespace {

bool HasHotkey(const Entry& e) {
    return e.enabled != 0 || e.key != 0;
}

std::string Where(int panel, int button) {
    return "panel " + std::to_string(panel) + " button " + std::to_string(button + 1);
}

// The first earlier entry, in the hook's scan order, that takes every keystroke of e.
std::string ShadowOf(const Table& table, int panel, int button) {
    for (int p = 1; p <= panel; ++p) {
        for (int b = 0; b < (p == panel ? button : int{HOTKEY_BUTTONS}); ++b) {
            if (Shadows(table[p][b], table[panel][button])) {
                return Where(p, b) + " (" + HotkeyName(table[p][b].key, table[p][b].modifiers) +
                       ")";
            }
        }
    }
    return "";
}

std::string AboveTheCount(uint16_t panelCount) {
    return "panel above the count " + std::to_string(panelCount);
}

std::string ReasonNeverFires(const Table& table, int p, int b, uint16_t panelCount) {
    const Entry& e = table[p][b];
    if (p == 0) {
        return "row 0 is never scanned";
    }
    if (p > panelCount) {
        return AboveTheCount(panelCount);
    }
    if (e.enabled == 0) {
        return "disabled";
    }
    if (KeyNamesNothing(e.key)) {
        return "key " + std::to_string(e.key) + " names nothing";
    }
    std::string shadow = ShadowOf(table, p, b);
    return shadow.empty() ? "" : "shadowed by " + shadow;
}

} // namespace

std::vector<Difference> CompareEntries(const Settings& settings, const TableFile& file) {
    std::vector<Difference> found;
    Table built = BuildTable(settings);
    for (int p = 1; p <= settings.panelCount; ++p) {
        for (int b = 0; b < HOTKEY_BUTTONS; ++b) {
            if (!(built[p][b] == file.table[p][b])) {
                found.push_back({p, b, built[p][b], file.table[p][b]});
            }
        }
    }
    return found;
}

std::vector<DeadHotkey> FindDeadHotkeys(const Table& table, const Settings& settings) {
    std::vector<DeadHotkey> dead;
    for (int p = 0; p < HOTKEY_ROWS; ++p) {
        for (int b = 0; b < HOTKEY_BUTTONS; ++b) {
            if (!HasHotkey(table[p][b])) {
                continue;
            }
            std::string reason = ReasonNeverFires(table, p, b, settings.panelCount);
            if (!reason.empty()) {
                dead.push_back({p, b, table[p][b], reason});
            }
        }
    }
    for (int p = settings.panelCount + 1; p < HOTKEY_ROWS; ++p) {
        for (int b = 0; b < HOTKEY_BUTTONS; ++b) {
            const Entry& e = settings.panels[p].buttons[b].hotkey;
            if (HasHotkey(e) && !(e == table[p][b])) {
                dead.push_back(
                    {p, b, e, AboveTheCount(settings.panelCount) + " (in the settings file)"});
            }
        }
    }
    return dead;
}

} // namespace inspect
