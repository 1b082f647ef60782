/*
 * Hands lines to /bin/sh, and quotes a word by closing, escaping and reopening at each single
 * quote: it's becomes 'it'\''s'.
 */
#include "tests/support/shell_command.h"

ChildResult RunShellCommand(const std::string& command) {
    return RunChild({"/bin/sh", "-c", command}, ChildOptions{});
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
