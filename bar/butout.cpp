// BUTOUT: the host's last call before it frees the library.
#include "core/scratch_buffers.h"
#include "core/tolvex.h"

// A bar still open would go on using the buffers freed here, so it goes first.
int BUTOUT(void) {
    if (!LibraryStarted()) {
        return 0;
    }
    if (g_state.barWindow != 0 && IsWindow(g_state.barWindow)) {
        DestroyWindow(g_state.barWindow);
    }
    g_state.barWindow = 0;
    ReleaseScratchBuffers();
    REMOVEHOTKEYHOOK();
    return 0;
}
