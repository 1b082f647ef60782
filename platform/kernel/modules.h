// Module services that the window half of the platform needs.
#pragma once

#include "platform/win16.h"

// The dialog template of a loaded module, by name (without regard to case) or by
// MAKEINTRESOURCE(id); nullptr when the module has no such template.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);

namespace tolvex {
using ::FindDialogTemplate;
} // namespace tolvex
