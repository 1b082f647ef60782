// What the source files dialog's routines share: its control ids and block sizes.
#pragma once

#include "core/tolvex.h"

enum {
    ID_FILE_LIST = 100,
    ID_DIRECTORY_LIST = 101,
    ID_LISTED_DIRECTORY = 104,
    ID_MARK_NONE = 105,
    ID_MARK_ALL = 106,
};

enum {
    WORK_BLOCK_SIZE = 256,      // selectionText, listSpec, dialogDirectory, fileSpec
    CHOSEN_DIRECTORY_SIZE = 128 // at most 127 characters
};

#define DIRECTORY_ATTRIBUTES (DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY)
#define FILE_ATTRIBUTES DDL_READWRITE

#define BLOCK_FLAGS (GMEM_MOVEABLE | GMEM_ZEROINIT)
