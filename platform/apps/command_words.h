// Words for a command line that WinExec splits (platform/kernel/winexec.h): blanks part
// words, double quotes group them and are dropped, nothing escapes a quote. A word is
// written so that it comes back as exactly one word, or refused when it cannot.
#pragma once

#include "platform/apps/button_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex::apps {

// The word quoted when it holds a blank or is empty; nothing when no command line can
// carry it (a double quote, a line break or another control character).
std::optional<std::string> CommandWord(const std::string& word);
// The words as one command line text; nothing, with the word that cannot be carried in
// *refused, when one of them cannot.
std::optional<std::string> CommandWords(const std::vector<std::string>& words,
                                        std::string* refused);

// The command line that starts the button's program with dropped files: its program, its
// fixed arguments when it has the mode Fixed Args, then every path in double quotes. Each
// path comes back as one word whatever it holds; a path that no command line can carry
// refuses the whole drop, with the reason in *why.
std::optional<std::string> CommandWithFiles(const ButtonSettings& button,
                                            const std::vector<std::string>& paths,
                                            std::string* why);

} // namespace tolvex::apps
