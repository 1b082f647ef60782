/*
 * Builds settings files from one generator whose layout switches cover line ends, blank lines and
 * hotkey keys, and edits such text in place by string search. Each edit first takes the line end
 * from the text, then finds the section's bounds, then the key's line within them. The offsets
 * hold only until the text changes, so each edit looks them up afresh and makes a single change.
 */
#include "tests/support/settings_text.h"

#include <sstream>

namespace {

struct Layout {
    const char* lineEnd;
    bool blankLineBeforePanels;
    bool namedArguments; // "argp.n", else "none"
    bool everyHotkeyKey; // else only the keys of the hotkeys given
};

const TableEntry* HotkeyOf(const std::vector<TableEntry>& hotkeys, int panel, int button) {
    // The search runs through to the end, so the last of several entries for one button wins.
    const TableEntry* found = nullptr;
    for (const TableEntry& e : hotkeys)
        if (e.panel == panel && e.button == button)
            found = &e;
    return found;
}

std::string PanelsText(int count, const std::vector<TableEntry>& hotkeys, const Layout& layout) {
    const std::string end = layout.lineEnd;
    std::ostringstream text;
    text << "[butsys]" << end << "usenum=" << count << end;
    for (int p = 1; p <= count; ++p) {
        text << (layout.blankLineBeforePanels ? end : "") << "[user" << p << "]" << end
             << "panel=Panel " << p << end;
        for (int n = 1; n <= 12; ++n) {
            text << "button" << n << "=L" << p << "." << n << end;
            text << "cmd" << n << "=prog" << p << "." << n << end;
            text << "arg" << n << "=";
            if (layout.namedArguments)
                text << "arg" << p << "." << n;
            else
                text << "none";
            text << end << "sarg" << n << "=0" << end;
            // The entries count buttons from 0 and the keys of the file from 1: button1 looks up
            // entry 0, button12 entry 11.
            const TableEntry off{p, n - 1, 0, 0, 0};
            const TableEntry* hotkey = HotkeyOf(hotkeys, p, n - 1);
            if (!hotkey && layout.everyHotkeyKey)
                hotkey = &off;
            if (hotkey)
                text << "bhotkey" << n << "=" << hotkey->enabled << end << "hotkey" << n << "="
                     << hotkey->key << end << "modkey" << n << "=" << hotkey->modifiers << end;
        }
    }
    return text.str();
}

std::string LineEndOf(const std::string& text) {
    // A single CRLF anywhere decides for the whole text.
    return text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

// The lines of a section: from past its head to past its last line end.
struct Section {
    size_t body = std::string::npos;
    size_t end = std::string::npos;
};

Section FindSection(const std::string& text, const std::string& section, const std::string& eol) {
    const std::string head = "[" + section + "]" + eol;
    // A head counts only at the start of a line: either the text opens with it, or a line end
    // stands before it. In the second case the position is that of the line end, so the head is
    // searched for once more from there.
    size_t at = text.rfind(head, 0) == 0 ? 0 : text.find(eol + head);
    if (at == std::string::npos)
        return {};
    Section found;
    found.body = text.find(head, at) + head.size();
    // The search starts at the head's own line end so that an empty section is seen as empty: in
    // "[a]\n[b]\n" the body starts at 4, the search from 3 finds the next head at once, and the
    // end is 4 as well.
    size_t next = text.find(eol + "[", found.body - eol.size());
    found.end = next == std::string::npos ? text.size() : next + eol.size();
    return found;
}

// The start of the key's line within the section, or npos.
size_t FindKey(const std::string& text, const Section& section, const std::string& key,
               const std::string& eol) {
    // Only line starts are compared, and with the equals sign included, so that "cmd1" does not
    // match the line "cmd10=".
    for (size_t at = section.body; at < section.end;) {
        if (text.compare(at, key.size() + 1, key + "=") == 0)
            return at;
        size_t lineEnd = text.find(eol, at);
        if (lineEnd == std::string::npos)
            break;
        at = lineEnd + eol.size();
    }
    return std::string::npos;
}

} // namespace

std::string SettingsText(int count) {
    return PanelsText(count, {}, {"\r\n", false, true, true});
}

std::string LinuxSettingsText(int count, const std::vector<TableEntry>& hotkeys) {
    return PanelsText(count, hotkeys, {"\n", true, false, false});
}

std::string LinuxSettingsTextWithEveryHotkeyKey(int count, const std::vector<TableEntry>& hotkeys) {
    return PanelsText(count, hotkeys, {"\n", true, false, true});
}

void PutKeyAtSectionEnd(std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string eol = LineEndOf(text);
    const std::string line = key + "=" + value;
    Section found = FindSection(text, section, eol);
    if (found.body == std::string::npos) {
        text += "[" + section + "]" + eol + line + eol;
        return;
    }
    size_t at = FindKey(text, found, key, eol);
    if (at == std::string::npos) {
        // If the text breaks off within its last line, that line is ended first, or the new key
        // would be glued to it. A blank line before the next section counts as part of this one,
        // so the new key lands below the blank line.
        bool endsOpen = found.end == text.size() && !text.ends_with(eol);
        text.insert(found.end, endsOpen ? eol + line + eol : line + eol);
        return;
    }
    // On a last line without a line end, find gives npos, and the resulting count reaches past the
    // text; replace then stops at the text's end.
    text.replace(at, text.find(eol, at) - at, line);
}

void DropKey(std::string& text, const std::string& section, const std::string& key) {
    const std::string eol = LineEndOf(text);
    Section found = FindSection(text, section, eol);
    if (found.body == std::string::npos)
        return;
    size_t at = FindKey(text, found, key, eol);
    if (at != std::string::npos)
        text.erase(at, text.find(eol, at) + eol.size() - at);
}
