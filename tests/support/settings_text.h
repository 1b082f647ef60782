// Settings files (Tolvex.ini) of numbered panels, and edits of their keys.
#pragma once

#include "tests/support/table_file_bytes.h"

#include <string>
#include <vector>

// count panels with CRLF line ends: panel p is named "Panel p", button n of it is labelled
// "Lp.n" and runs "progp.n" with fixed arguments "argp.n" in mode 0; every hotkey key is
// there, off and without a key.
std::string SettingsText(int count);

// The same panels as an editor on Linux leaves them: LF line ends, a blank line before each
// panel, "none" for the fixed arguments, and hotkey keys only for the hotkeys given.
std::string LinuxSettingsText(int count, const std::vector<TableEntry>& hotkeys = {});
// As LinuxSettingsText, with every hotkey key present (off, no key) unless given, so that
// saving a button with unchanged hotkey fields rewrites no other line.
std::string LinuxSettingsTextWithEveryHotkeyKey(int count,
                                                const std::vector<TableEntry>& hotkeys = {});

// Sets a key's value where it stands; a missing key is added as the last line of its
// section, a missing section at the end of the text.
void PutKeyAtSectionEnd(std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);
// Takes the key's line out of its section, if it is there.
void DropKey(std::string& text, const std::string& section, const std::string& key);
