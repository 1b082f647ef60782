// The library's only way of telling the user something: a notice before a file is created.
#include "core/core.h"

void ShowAlert(LPCSTR text) {
    MessageBox(g_state.barWindow, text, "Alert", MB_OK);
}
