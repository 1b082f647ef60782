// Bounded appending to commandLine.
#include "launch/command_line.h"

namespace {

bool Holds(LPCSTR text, int length, char c) {
    for (int i = 0; i < length; ++i) {
        if (text[i] == c) {
            return true;
        }
    }
    return false;
}

// Checks no bound itself, so callers test the full length first. It moves at past the text, so the
// next call overwrites the terminator and joins on.
void Append(int& at, LPCSTR text, int length) {
    for (int i = 0; i < length; ++i) {
        g_state.commandLine[at++] = text[i];
    }
    g_state.commandLine[at] = '\0';
}

} // namespace

EntryResult AppendToCommandLine(LPCSTR text, int length) {
    int at = lstrlen(g_state.commandLine);
    if (at + length > COMMAND_LINE_LIMIT) {
        return EntryResult::NoRoom;
    }
    Append(at, text, length);
    return EntryResult::Added;
}

EntryResult AppendFileEntry(LPCSTR path, int length) {
    // Tested before the room, so such a path never gives NoRoom, which ends the callers' loops;
    // after Refused they go on.
    if (Holds(path, length, '"')) {
        return EntryResult::Refused;
    }
    const bool quoted = Holds(path, length, ' ') || Holds(path, length, '\t');
    int at = lstrlen(g_state.commandLine);
    // Counts everything before the first write: a 6-character path with a blank needs 6 + 2 + 1 =
    // 9.
    if (at + length + (quoted ? 2 : 0) + 1 > COMMAND_LINE_LIMIT) {
        return EntryResult::NoRoom;
    }
    if (quoted) {
        Append(at, "\"", 1);
    }
    Append(at, path, length);
    if (quoted) {
        Append(at, "\"", 1);
    }
    Append(at, " ", 1);
    return EntryResult::Added;
}
