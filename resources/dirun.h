// The source files dialog DIRUN: its template and control ids.
#pragma once

#include "platform/win16.h"

enum {
    ID_FILE_LIST = 100,
    ID_DIRECTORY_LIST = 101,
    ID_LISTED_DIRECTORY = 104,
    ID_MARK_NONE = 105,
    ID_MARK_ALL = 106,
};

extern const DialogTemplate DIRUN_TEMPLATE;
