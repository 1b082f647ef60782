// Pieces of the automation script interpreter.
#pragma once

#include "platform/win16.h"

#include <string>
#include <vector>

namespace tolvex {

struct ScriptWord {
    std::string text;
    bool quoted = false;
};

// Splits one line into words: blanks separate them, a double-quoted text may hold blanks
// and the escapes \" \\ \n \r \t, and # outside quotes starts a comment. False, with the
// reason, for a malformed line.
bool SplitScriptLine(const std::string& line, std::vector<ScriptWord>* words, std::string* error);

// A text in the script's own quoted form.
std::string QuoteScriptText(const std::string& text);

// The dump of a window, one line for the window and one for each control.
std::string DumpWindow(HWND window);

// The virtual-key code that a script names, or 0 when the name is unknown.
WORD ScriptKeyCode(const std::string& name);

} // namespace tolvex
