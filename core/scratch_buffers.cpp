// Allocation and release of the scratch buffers, and the test that they exist.
#include "core/scratch_buffers.h"

// Clearing both fields makes a second call harmless, since a block of 0 is skipped, and makes
// LibraryStarted false.
void ReleaseScratchBuffers(void) {
    for (const ScratchBuffer& buffer : SCRATCH_BUFFERS) {
        if (g_state.*buffer.block != 0) {
            GlobalUnlock(g_state.*buffer.block);
            GlobalFree(g_state.*buffer.block);
        }
        g_state.*buffer.block = 0;
        g_state.*buffer.pointer = nullptr;
    }
}

bool AllocateScratchBuffers(void) {
    for (const ScratchBuffer& buffer : SCRATCH_BUFFERS) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, buffer.size);
        char* pointer = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
        // Stored before the test, so that a block which was allocated but could not be locked is
        // still found and freed by ReleaseScratchBuffers.
        g_state.*buffer.block = block;
        g_state.*buffer.pointer = pointer;
        if (pointer == nullptr) {
            // Also gives back the buffers made in earlier rounds, so a failure leaves none of the
            // five behind.
            ReleaseScratchBuffers();
            return false;
        }
    }
    return true;
}

bool LibraryStarted(void) {
    for (const ScratchBuffer& buffer : SCRATCH_BUFFERS) {
        if (g_state.*buffer.pointer == nullptr) {
            return false;
        }
    }
    return true;
}
