// Appending to commandLine, which never holds more than 1023 characters: a text goes in
// whole or not at all.
#pragma once

#include "core/state.h"

enum { COMMAND_LINE_LIMIT = COMMAND_LINE_SIZE - 1 };

enum class EntryResult { Added, NoRoom, Refused };

EntryResult AppendToCommandLine(LPCSTR text, int length);
// One file of Source Args: the path, then one space. A path with a blank goes in double
// quotes so that the program receives it as one argument; a path holding a double quote
// cannot be passed that way and is refused.
EntryResult AppendFileEntry(LPCSTR path, int length);
