// The command line dialog CMDLINE: its template and control id.
#pragma once

#include "platform/win16.h"

enum { ID_LINE_EDIT = 303 };

extern const DialogTemplate CMDLINE_TEMPLATE;
