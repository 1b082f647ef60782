// The five scratch buffers as a table, so that BUTIN and BUTOUT treat them alike.
#pragma once

#include "core/state.h"

struct ScratchBuffer {
    char* LibraryState::*pointer;
    HGLOBAL LibraryState::*block;
    DWORD size;
};

inline constexpr ScratchBuffer SCRATCH_BUFFERS[] = {
    {&LibraryState::keyBuffer, &LibraryState::keyBufferBlock, KEY_BUFFER_SIZE},
    {&LibraryState::sectionBuffer, &LibraryState::sectionBufferBlock, SECTION_BUFFER_SIZE},
    {&LibraryState::valueBuffer, &LibraryState::valueBufferBlock, VALUE_BUFFER_SIZE},
    {&LibraryState::dialogLine, &LibraryState::dialogLineBlock, DIALOG_LINE_SIZE},
    {&LibraryState::commandLine, &LibraryState::commandLineBlock, COMMAND_LINE_SIZE},
};

bool AllocateScratchBuffers(void); // all five, zero-filled and locked, or none
void ReleaseScratchBuffers(void);
// BUTIN has run and BUTOUT has not: every routine that touches a buffer needs this.
bool LibraryStarted(void);
