// The exit procedure and the do-nothing export.
#include "core/scratch_buffers.h"
#include "core/tolvex.h"

// A host that frees the library without BUTOUT would leave TLHOOK in the hook chain and
// the bar's procedure in a window, both pointing into code that is about to go.
int WEP(int) {
    if (LibraryStarted()) {
        BUTOUT();
    }
    return 1;
}

int ___EXPORTEDSTUB(void) {
    return 0;
}
