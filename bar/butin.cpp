// BUTIN: the host's first call. Allocates the scratch buffers and installs the hotkey hook.
#include "core/scratch_buffers.h"
#include "core/tolvex.h"

// A second BUTIN without BUTOUT keeps the buffers and the hook it already has: new
// buffers would leak the old ones and a second hook would chain TLHOOK behind itself.
HINSTANCE BUTIN(HWND host, WORD) {
    g_state.ownerWindow = host;
    if (LibraryStarted()) {
        return g_state.instance;
    }
    g_state.hookInstalled = 0;
    GlobalCompact(0xFFFFFFFFu);
    if (AllocateScratchBuffers()) {
        g_state.hookInstalled = MAKEHOTKEYHOOK();
    }
    g_state.currentPanel = 1;
    return g_state.instance;
}
